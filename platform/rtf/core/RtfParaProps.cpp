// Paragraph formatting words: alignment, indents, spacing, tab stops, and the default tab stop.
#include "platform/rtf/core/RtfParser.h"

#include <algorithm>

namespace lumo::rtf::detail {

namespace {
// Tab stops past this count are dropped for the paragraph.
constexpr int kMaxTabs = 64;
}

bool Parser::ParaWord(const Token &t, const KwEntry &e, State &s)
{
    const int p = t.param;
    // For switch words: a bare word or a non-zero parameter turns the property on, and a parameter
    // of 0 turns it off.
    const bool on = !t.hasParam || p != 0;
    ParaProps &pa = s.pa;
    switch (e.kw) {
    case Kw::Pard:
        // FlushRun reads inTable from the current state, so pending text must go out before the
        // reset clears it.
        FlushRun();
        pa = ParaProps{};
        return true;
    case Kw::AlignLeft: pa.align = Align::Left; return true;
    case Kw::AlignCentre: pa.align = Align::Centre; return true;
    case Kw::AlignRight: pa.align = Align::Right; return true;
    case Kw::AlignJustify: pa.align = Align::Justify; return true;
    // Indents may be negative, to reach into the margin, while the space before and after a
    // paragraph may not.
    case Kw::LeftIndent: pa.li = std::clamp(p, -kMaxTwips, kMaxTwips); return true;
    case Kw::RightIndent: pa.ri = std::clamp(p, -kMaxTwips, kMaxTwips); return true;
    case Kw::FirstIndent: pa.fi = std::clamp(p, -kMaxTwips, kMaxTwips); return true;
    case Kw::SpaceBefore: pa.sb = std::clamp(p, 0, kMaxTwips); return true;
    case Kw::SpaceAfter: pa.sa = std::clamp(p, 0, kMaxTwips); return true;
    case Kw::LineSpacing:
        pa.sl = std::clamp(p, -kMaxTwips, kMaxTwips);
        if (pa.sl == 1000)
            pa.sl = 0;  // Word writes 1000 for "single"
        return true;
    case Kw::LineMultiple: pa.slMult = on; return true;
    case Kw::TabStop:
    case Kw::TabBar:
        // The kind word comes before its stop, so a stop with none pending is a left one.
        if (static_cast<int>(pa.tabs.size()) < kMaxTabs && p >= 0)
            pa.tabs.push_back(TabStop{std::min(p, kMaxTwips), m_pendingTabKind.value_or(TabKind::Left)});
        // Cleared even when the stop was dropped, or its kind would pass to the next stop.
        m_pendingTabKind.reset();
        return true;
    case Kw::TabKindRight: m_pendingTabKind = TabKind::Right; return true;
    case Kw::TabKindCentre: m_pendingTabKind = TabKind::Centre; return true;
    case Kw::TabKindDecimal: m_pendingTabKind = TabKind::Decimal; return true;
    case Kw::DefTab:
        // Zero or negative values are ignored and the earlier default stays.
        if (p > 0)
            m_sink.SetDefaultTab(std::min(p, kMaxTwips));
        return true;
    case Kw::InTable: pa.inTable = on; return true;
    // Nesting depth is reduced to a flag: 2 and 1 both mean inside a table.
    case Kw::Itap: pa.inTable = p > 0; return true;
    case Kw::PageBreakBefore: pa.pageBreakBefore = on; return true;
    default: return false;
    }
}

}  // namespace lumo::rtf::detail
