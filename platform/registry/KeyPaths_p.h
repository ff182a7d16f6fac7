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

} // namespace lumo::registry
