// Fields: the instruction is read; a HYPERLINK's result becomes a link, and a field without a
// result shows what word processors show for it.
#include "platform/rtf/core/RtfParser.h"

namespace lumo::rtf::detail {

namespace {
// The no-break space 0xA0 counts too, so it is trimmed and separates arguments like a plain space.
bool IsSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0; }

// The result is a view into the caller's text, so that text must outlive it.
std::u16string_view Trimmed(std::u16string_view s)
{
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Only s is folded to upper case, so prefix must be given in capitals.
bool StartsWithNoCase(std::u16string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = s[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char16_t>(c - 32);
        if (c != static_cast<unsigned char>(prefix[i]))
            return false;
    }
    return true;
}
}  // namespace

// Returns true for the three field words even when they change nothing. With deep set, \field and
// \fldinst are accepted without effect.
bool Parser::FieldWord(const Token &t, const KwEntry &e, State &s, bool deep)
{
    switch (e.kw) {
    case Kw::Field:
        // -2 means the link target is not worked out yet, -1 that no result has been seen.
        if (!deep && s.dest == Dest::Body)
            m_fields.push_back(FieldInfo{m_depth, {}, -2, -1});
        return true;
    case Kw::FldInst:
        if (deep)
            return true;
        // The instruction must sit exactly one group inside its field: a field at depth 3 takes
        // one at depth 4. Elsewhere its text is skipped.
        if (s.dest == Dest::Body && !m_fields.empty() && m_fields.back().depth == m_depth - 1) {
            s.dest = Dest::FieldInst;
            m_fldInstDepth = m_depth;
            m_fldInstBytes.clear();
        } else {
            s.dest = Dest::Skip;
        }
        return true;
    case Kw::FldRslt:
        if (s.dest == Dest::Body && !m_fields.empty()) {
            // EndField compares this count with the later one to learn whether the result showed
            // anything.
            m_fields.back().shownAtResult = m_shown;
            // Reads the stored instruction, so FinishFieldInstruction must have run first. Without
            // a target the anchor already in force stays.
            const int a = FieldAnchor(m_fields.back());
            if (a >= 0)
                s.ch.anchor = a;
        }
        return true;
    default: (void)t; return false;
    }
}

// Decodes the collected bytes in one go, so a multi-byte character is not cut between pieces.
void Parser::FinishFieldInstruction()
{
    if (!m_fields.empty()) {
        std::u16string inst;
        m_decoders.Append(inst, m_fldInstBytes, m_ansiCodepage);
        m_fields.back().instruction = std::u16string(Trimmed(inst));
    }
    m_fldInstBytes.clear();
    m_fldInstDepth = -1;
}

// Works out the target of a HYPERLINK field: HYPERLINK "url" or HYPERLINK \l "bookmark".
int Parser::FieldAnchor(FieldInfo &f)
{
    if (f.anchor != -2)
        return f.anchor;
    // Set before the early returns, so a field without a link is remembered as well and is not
    // parsed again.
    f.anchor = -1;
    const std::u16string &inst = f.instruction;
    if (!StartsWithNoCase(inst, "HYPERLINK"))
        return -1;
    std::vector<std::u16string> args;
    std::u16string current;
    bool quoted = false, any = false;
    // Starts at 9, the length of HYPERLINK.
    for (std::size_t i = 9; i < inst.size(); ++i) {
        const char16_t c = inst[i];
        if (c == '"') {
            if (quoted) {
                args.push_back(current);
                current.clear();
                any = false;
            }
            quoted = !quoted;
            continue;
        }
        if (!quoted && IsSpace(c)) {
            if (any)
                args.push_back(current);
            current.clear();
            any = false;
            continue;
        }
        if (!quoted && c == '\\' && i + 1 < inst.size() && inst[i + 1] == '\\')
            ++i;  // "\\" in a path
        current.push_back(c);
        any = true;
    }
    if (any || !current.empty())
        args.push_back(current);
    std::u16string url, bookmark;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::u16string &a = args[i];
        // For HYPERLINK "a.htm" \l "top" the arguments are a.htm, \l and top, which give
        // a.htm#top; a bookmark alone gives #top.
        if (a == u"\\l" && i + 1 < args.size()) {
            bookmark = args[++i];
        } else if ((a == u"\\o" || a == u"\\t") && i + 1 < args.size()) {
            // Passes over the value of \o or \t, which would otherwise be taken for the address.
            ++i;
        } else if (!a.empty() && a[0] == '\\') {
            continue;
        } else if (url.empty()) {
            url = a;
        }
    }
    if (!bookmark.empty())
        url += u'#' + bookmark;
    if (url.empty())
        return -1;
    m_tables.anchors.push_back(url);
    ++m_stats.hyperlinks;
    // The anchor is the index of the entry just added, so entries must keep their places in the
    // list.
    f.anchor = static_cast<int>(m_tables.anchors.size()) - 1;
    return f.anchor;
}

// A field without a result (or with an empty one) shows what word processors show for it: a
// MACROBUTTON its text after the macro's name; other fields nothing.
void Parser::EndField(const FieldInfo &field)
{
    if (field.shownAtResult >= 0 && field.shownAtResult != m_shown)
        return;
    std::u16string_view inst = field.instruction;
    constexpr std::string_view kMacro = "MACROBUTTON";
    if (!StartsWithNoCase(inst, kMacro))
        return;
    inst.remove_prefix(kMacro.size());
    // Requires a space after the word, so a longer name that merely begins with MACROBUTTON does
    // not match.
    if (inst.empty() || !IsSpace(inst.front()))
        return;
    inst = Trimmed(inst);
    std::size_t gap = 0;
    while (gap < inst.size() && !IsSpace(inst[gap]))
        ++gap;  // the macro's name
    // MACROBUTTON NoMacro Click here stops at gap 7 and shows Click here; with no text after the
    // name, nothing is shown.
    const std::u16string_view shown = Trimmed(inst.substr(gap));
    if (!shown.empty() && St().dest == Dest::Body)
        EmitString(shown);
}

}  // namespace lumo::rtf::detail
