/*
 * Cuts a link line at its first " <": "Glossary <00010003" yields text "Glossary" and target
 * "00010003".
 */
#include "player/core/LinkFile.h"

namespace lumo::core {

std::optional<LinkEntry> ParseLinkLine(const QString &line)
{
    if (line.isEmpty())
        return std::nullopt;
    const qsizetype at = line.indexOf(QLatin1String(" <"));
    if (at < 0)
        return std::nullopt;
    return LinkEntry{line.left(at), line.mid(at + 2)};
}

}  // namespace lumo::core
