#pragma once
// Where the RTF reader puts what it read. The reader decides what the file says; a sink decides
// how it lands: in a QTextDocument (the page the player shows) or as plain text.
#include "platform/rtf/core/RtfProps.h"

#include <string>

namespace lumo::rtf {

class Sink {
public:
    virtual ~Sink() = default;
    // The tables live as long as the reading; the sink may keep the reference.
    virtual void Begin(const DocumentTables &tables) { (void)tables; }
    // Content of the current paragraph; inTable says whether it belongs to a table row.
    virtual void Text(const std::u16string &text, const CharProps &ch, bool inTable) = 0;
    virtual void Picture(PictureData picture, const CharProps &ch, bool inTable) = 0;
    virtual void EndParagraph(const ParaProps &pa, const CharProps &ch, bool inTable) = 0;
    virtual void EndCell(const ParaProps &pa) = 0;
    virtual void EndRow() = 0;
    virtual void SetRowDefinition(const RowDefinition &row) = 0;
    virtual void SetDefaultTab(int twips) { (void)twips; }
    virtual void Finish(const ParaProps &pa) = 0;
};

}  // namespace lumo::rtf
