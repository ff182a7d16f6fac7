/*
 * Supplies compile-time paths, writes test files, and swaps the process-wide LUMO_REGISTRY
 * variable while a ScopedRegistry lives.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumo::test {

QString sourceDir() { return QStringLiteral(LUMO_SOURCE_DIR); }
QString binaryDir() { return QStringLiteral(LUMO_BINARY_DIR); }
QString binDir() { return QStringLiteral(LUMO_BINARY_DIR) + QStringLiteral("/bin"); }
QString corpusDir() { return QDir::cleanPath(QStringLiteral(LUMO_CORPUS_DIR)); }

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // The path is returned even when the open fails.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

ScopedRegistry::ScopedRegistry(const QString &folder) : m_path(folder + QStringLiteral("/registry.db"))
{
    // Kept apart from the value because qgetenv returns an empty array for both unset and empty
    // variables.
    m_hadOld = qEnvironmentVariableIsSet("LUMO_REGISTRY");
    m_old = qgetenv("LUMO_REGISTRY");
    qputenv("LUMO_REGISTRY", m_path.toUtf8());
}

// Nested objects must end in reverse order to restore the outermost value.
ScopedRegistry::~ScopedRegistry()
{
    if (m_hadOld)
        qputenv("LUMO_REGISTRY", m_old);
    else
        qunsetenv("LUMO_REGISTRY");
}

}  // namespace lumo::test
