/*
 * Keeps the package's files in a vector for zip order, with hashes beside it for lookup by path,
 * by lower-cased path and by source. Both ways of adding end in AddFixed, which keeps the vector
 * and the two path indexes in step.
 */
#include "PackageFiles.h"

namespace lumo::exporter {

// Decomposition splits "É" into "E" and a combining accent; the accent is dropped, so "É?.PNG"
// becomes "e_.png".
QString SafeFileName(const QString &name)
{
    QString out;
    for (const QChar c : name.normalized(QString::NormalizationForm_KD)) {
        const char16_t u = c.toLower().unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_' || u == '.')
            out += QChar(u);
        else if (c.category() != QChar::Mark_NonSpacing)
            out += u'_';
    }
    // No hidden files, no names made only of dots.
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    // A name of dots only becomes "file", and "?" becomes "file_".
    if (out.isEmpty() || out == QLatin1String("_"))
        out = QStringLiteral("file") + out;
    return out;
}

// A replaced file keeps its place in the order.
void PackageFiles::AddFixed(const QString &path, QByteArray data)
{
    const auto it = m_byPath.constFind(path);
    if (it != m_byPath.constEnd()) {
        m_files[size_t(*it)].data = std::move(data);
        return;
    }
    m_byPath.insert(path, qsizetype(m_files.size()));
    m_takenLower.insert(path.toLower());
    m_files.push_back({path, std::move(data)});
}

QString PackageFiles::AddUnique(const QString &folder, const QString &name, QByteArray data, const QString &source)
{
    // An empty source is never matched or remembered, so such data is stored anew each time.
    if (!source.isEmpty()) {
        const QString known = m_bySource.value(source);
        if (!known.isEmpty())
            return known;
    }
    const QString safe = SafeFileName(name);
    const qsizetype dot = safe.lastIndexOf(u'.');
    const QString stem = dot > 0 ? safe.left(dot) : safe;
    const QString ext = dot > 0 ? safe.mid(dot) : QString();
    QString path = folder + u'/' + safe;
    // Compared in lower case, so paths stay distinct on file systems that ignore case.
    for (int n = 2; m_takenLower.contains(path.toLower()); ++n)
        path = folder + u'/' + stem + u'-' + QString::number(n) + ext;
    AddFixed(path, std::move(data));
    if (!source.isEmpty())
        m_bySource.insert(source, path);
    return path;
}

// The pointer is good only until the next file is added, which may move the vector's elements.
const QByteArray *PackageFiles::DataOf(const QString &path) const
{
    const auto it = m_byPath.constFind(path);
    return it == m_byPath.constEnd() ? nullptr : &m_files[size_t(*it)].data;
}

qint64 PackageFiles::TotalBytes() const
{
    qint64 n = 0;
    for (const PackageFile &f : m_files)
        n += f.data.size();
    return n;
}

}  // namespace lumo::exporter
