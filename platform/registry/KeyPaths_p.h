#pragma once
// Key paths of the store (private to the registry): parts separated by "\", compared without
// regard to case.
#include <QString>
#include <QStringList>
#include <optional>

namespace lumo::registry {

// The parts of a key path. One leading and one trailing "\" are allowed; an empty part
// inside ("a\\b") makes the path invalid (nullopt). The empty path is the hive itself.
inline std::optional<QStringList> SplitKeyPath(QString path)
{
    if (path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    if (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    if (path.isEmpty())
        return QStringList();
    const QStringList parts = path.split(QLatin1Char('\\'));
    for (const QString &p : parts)
        if (p.isEmpty())
            return std::nullopt;
    return parts;
}

}  // namespace lumo::registry

namespace lumo::registry {

// A key path in its folded form, as the stores look keys up: one leading and one trailing "\"
// dropped, every part case-folded, the parts joined by "\"; the empty path is the hive itself.
// False for a path with an empty part inside. Same result as folding SplitKeyPath's parts,
// in one pass over the path (most paths are plain ASCII, folded by hand).
inline bool FoldKeyPath(const QString &path, QString &folded)
{
    QStringView p(path);
    if (p.startsWith(u'\\'))
        p = p.mid(1);
    if (p.endsWith(u'\\'))
        p.chop(1);
    if (!p.isEmpty() && (p.front() == u'\\' || p.back() == u'\\'))
        return false;
    const char16_t *s = p.utf16();
    const qsizetype n = p.size();
    bool upper = false, ascii = true;
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] == u'\\' && s[i + 1] == u'\\')
            return false;  // an empty part
        ascii &= s[i] < 0x80;
        upper |= s[i] >= u'A' && s[i] <= u'Z';
    }
    if (!ascii) {
        folded = p.toString().toCaseFolded();
        return true;
    }
    if (!upper) {
        // Nothing to fold: the path itself (shared, no copy) when nothing was dropped.
        folded = p.size() == path.size() ? path : p.toString();
        return true;
    }
    folded = QString(n, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(folded.data());
    for (qsizetype i = 0; i < n; ++i)
        out[i] = s[i] >= u'A' && s[i] <= u'Z' ? char16_t(s[i] + 32) : s[i];
    return true;
}

// The case-folded form of one name (a part or a value's name), by hand for plain ASCII.
inline QString FoldName(const QString &name)
{
    const char16_t *s = reinterpret_cast<const char16_t *>(name.utf16());
    const qsizetype n = name.size();
    bool upper = false;
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] >= 0x80)
            return name.toCaseFolded();
        upper |= s[i] >= u'A' && s[i] <= u'Z';
    }
    if (!upper)
        return name;
    QString out(n, Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < n; ++i)
        o[i] = s[i] >= u'A' && s[i] <= u'Z' ? char16_t(s[i] + 32) : s[i];
    return out;
}

// The parts of path after its first skip parts, as given (their case kept), without the "\"
// that may open or close it: the folded path's parts match them one to one, as folding leaves
// every "\" where it is. The view is into path.
inline QStringView PartsAfter(const QString &path, qsizetype skip)
{
    QStringView given(path);
    if (given.startsWith(u'\\'))
        given = given.mid(1);
    if (given.endsWith(u'\\'))
        given.chop(1);
    for (; skip > 0; --skip)
        given = given.mid(given.indexOf(u'\\') + 1);
    return given;
}

}  // namespace lumo::registry
