#pragma once
// Small helpers shared by the tests: temporary folders, a private settings store, paths of
// the source tree, the build tree and the shared corpus.
#include <QString>
#include <QTemporaryDir>
#include <ostream>

// Readable QString and QByteArray values in GoogleTest failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.toStdString() << '"'; }

namespace lumo::test {

QString sourceDir();  // the project's source tree
QString binaryDir();  // the build tree
QString binDir();     // where programs and tools are built
QString corpusDir();  // the shared test corpus (RTF files and references)

// Writes a file (creating its folders) and returns its path.
QString writeFile(const QString &path, const QByteArray &bytes);

// Points LUMO_REGISTRY at a fresh file inside the given folder for the life of the object.
class ScopedRegistry {
public:
    explicit ScopedRegistry(const QString &folder);
    ~ScopedRegistry();
    QString path() const { return m_path; }

private:
    QString m_path;
    QByteArray m_old;
    bool m_hadOld = false;
};

}  // namespace lumo::test
