// Character formatting words: they change the character properties of the current group.
#include "platform/rtf/core/RtfParser.h"

#include <algorithm>

namespace lumo::rtf::detail {

// Changes s.ch in place and returns true once the word is dealt with; a keyword that is not
// character formatting returns false and leaves the state as it was.
bool Parser::CharWord(const Token &t, const KwEntry &e, State &s)
{
    const int p = t.param;
    // A switch word without a number, or with one other than 0, turns on: \b and \b1 set bold, \b0
    // clears it.
    const bool on = !t.hasParam || p != 0;
    CharProps &ch = s.ch;
    switch (e.kw) {
    case Kw::Plain: ResetCharProps(ch); return true;
    // RTF counts sizes in half-points, so the default 24 is 12 pt; the clamp turns \fs0 into 1.
    case Kw::FontSize: ch.size = t.hasParam ? std::clamp(p, 1, 3276) : 24; return true;
    case Kw::Bold: ch.bold = on; return true;
    case Kw::Italic: ch.italic = on; return true;
    case Kw::Underline: ch.underline = on ? 1 : 0; return true;
    case Kw::UnderlineKind: ch.underline = on ? static_cast<std::uint8_t>(e.ch) : 0; return true;
    case Kw::UnderlineNone: ch.underline = 0; return true;
    case Kw::Strike:
    case Kw::StrikeDouble: ch.strike = on; return true;
    case Kw::Super: ch.vert = on ? 1 : 0; return true;
    case Kw::Sub: ch.vert = on ? 2 : 0; return true;
    case Kw::NoSuperSub: ch.vert = 0; return true;
    case Kw::Caps: ch.caps = on; return true;
    case Kw::SmallCaps: ch.smallCaps = on; return true;
    case Kw::Hidden: ch.hidden = on; return true;
    // -1 means no colour chosen, which keeps it apart from an explicit index 0.
    case Kw::Foreground: ch.fg = t.hasParam ? p : -1; return true;
    case Kw::Background: ch.bg = t.hasParam ? p : -1; return true;
    case Kw::Highlight: ch.hl = t.hasParam ? p : -1; return true;
    default: return false;
    }
}

}  // namespace lumo::rtf::detail
