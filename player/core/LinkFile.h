#pragma once
// One line of a course's link file ("\Content\Links.txt"): link text + " <" + target, the
// target running to the end of the line.
#include <QString>
#include <optional>

namespace lumo::core {

struct LinkEntry {
    QString text;    // the words searched for on the page
    QString target;  // a document, an address, a page ("00010003") or anything else
};

// The link of one line; nullopt for an empty line and for a line without " <".
std::optional<LinkEntry> ParseLinkLine(const QString &line);

}  // namespace lumo::core
