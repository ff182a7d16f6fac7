// Lists: the list table and its overrides, and the number or bullet each list paragraph shows.
#include "platform/rtf/core/RtfParser.h"

#include "platform/text/Windows1252.h"

#include <algorithm>
#include <string>

namespace lumo::rtf::detail {

namespace {

// Bounds both the list table and the override map; entries past it are dropped and parsing goes
// on.
constexpr int kMaxLists = 4096;

// Widens each byte to one UTF-16 unit, which is right for ASCII only; the callers pass digits, a
// minus sign or roman letters.
std::u16string Ascii(const std::string &s) { return std::u16string(s.begin(), s.end()); }

std::u16string Roman(int n, bool upper)
{
    // Numbers the roman signs can't express, such as 0 or 4000, come out in decimal instead.
    if (n <= 0 || n >= 4000)
        return Ascii(std::to_string(n));
    // Must stay in descending order with the subtractive pairs in place, since the loop below
    // takes the largest part that still fits: 1994 gives m, cm, xc, iv.
    static const std::pair<int, const char *> parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                                         {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                                         {5, "v"},    {4, "iv"},   {1, "i"}};
    std::string out;
    for (const auto &[v, s] : parts)
        while (n >= v) {
            out += s;
            n -= v;
        }
    if (upper)
        std::transform(out.begin(), out.end(), out.begin(), [](char c) { return static_cast<char>(c - 32); });
    return Ascii(out);
}

std::u16string Letters(int n, bool upper)
{
    // Guards the remainder and division below, which assume n starts at 1.
    if (n <= 0)
        return Ascii(std::to_string(n));
    // a..z, then aa..zz, as word processors count.
    const char16_t c = static_cast<char16_t>((upper ? u'A' : u'a') + (n - 1) % 26);
    // The letter repeats once more for each full round of 26: n = 28 gives (27 % 26) = 1, so b,
    // and 27 / 26 + 1 = 2, so "bb". The cap of 64 keeps a huge start number from building a huge
    // label.
    return std::u16string(static_cast<std::size_t>(std::min((n - 1) / 26 + 1, 64)), c);
}

std::u16string FormatNumber(int n, int format)
{
    switch (format) {
    case 1: return Roman(n, true);
    case 2: return Roman(n, false);
    case 3: return Letters(n, true);
    case 4: return Letters(n, false);
    // Pads to two digits: 7 gives "07", 12 stays "12".
    case 22: return Ascii((n < 10 ? "0" : "") + std::to_string(n));
    // These formats contribute no number; a level with format 23 can still show the literal
    // characters of its text.
    case 23:
    case 255: return {};
    default: return Ascii(std::to_string(n));
    }
}

}  // namespace

// Returns true for every list word, even one ignored in the current destination, so OnWord stops
// there; false passes the word on. When deep is set, s belongs to an outer group, so its
// destination must not be switched.
bool Parser::ListWord(const Token &t, const KwEntry &e, State &s, bool deep)
{
    const int p = t.param;
    // The level being defined is the last one of the last list, because both are appended as their
    // words arrive. It is null outside the list table or before the first level, and each use
    // below checks that.
    ListLevel *level = s.dest == Dest::ListTable && !m_lists.empty() && !m_lists.back().levels.empty()
                           ? &m_lists.back().levels.back()
                           : nullptr;
    switch (e.kw) {
    case Kw::ListText:
    case Kw::PnText:
        // The number the paragraph brings as text: held back until its content starts.
        if (!deep && s.dest == Dest::Body && t.text != "nesttableprops" && m_listTextDepth < 0) {
            // Must come before m_listTextDepth is set: FlushRun sends text to m_listText once that
            // is set, and the body text read so far belongs to the sink.
            FlushRun();
            m_listText.clear();
            m_listTextDepth = m_depth;
        }
        return true;
    case Kw::ListTable:
        if (!deep)
            s.dest = Dest::ListTable;
        return true;
    case Kw::ListOverrideTable:
        if (!deep)
            s.dest = Dest::ListOverrides;
        return true;
    case Kw::List:
        if (s.dest == Dest::ListTable && static_cast<int>(m_lists.size()) < kMaxLists)
            m_lists.emplace_back();
        return true;
    case Kw::ListLevel:
        // ListLabel keeps one counter per level up to kMaxListLevels, so a list may not hold more
        // levels than that.
        if (s.dest == Dest::ListTable && !m_lists.empty() && m_lists.back().levels.size() < kMaxListLevels)
            m_lists.back().levels.emplace_back();
        return true;
    case Kw::LevelText:
        if (!deep && s.dest == Dest::ListTable)
            s.dest = Dest::LevelText;
        return true;
    case Kw::LevelNfc:
        if (level)
            level->format = p;
        return true;
    case Kw::LevelStartAt:
        if (level)
            level->start = std::clamp(p, 0, 1'000'000);
        return true;
    case Kw::LevelFollow:
        if (level)
            level->follow = p;
        return true;
    // Arrives here only from the list table, where DocumentWord declines it; elsewhere it picks a
    // font for text or opens a font entry.
    case Kw::FontNum:
        if (level)
            level->font = p;
        return true;
    case Kw::ListOverride:
        // Clears the id of the previous override so it can't leak into this one.
        if (s.dest == Dest::ListOverrides)
            m_overrideListId = 0;
        return true;
    case Kw::ListId:
        if (s.dest == Dest::ListTable && !m_lists.empty())
            m_lists.back().id = p;
        else if (s.dest == Dest::ListOverrides)
            m_overrideListId = p;
        return true;
    case Kw::Ls:
        // Inside the override table this word completes a pair, mapping its number to the list id
        // read just before it; in other places it names the override that the paragraph uses.
        if (s.dest == Dest::ListOverrides) {
            if (static_cast<int>(m_overrides.size()) < kMaxLists)
                m_overrides[p] = m_overrideListId;
        } else {
            s.pa.ls = p;
        }
        return true;
    case Kw::Ilvl: s.pa.ilvl = std::clamp(p, 0, kMaxListLevels - 1); return true;
    default: return false;
    }
}

void Parser::LevelTextChar(char16_t c)
{
    // Text may come before a list or level exists, and then it has nowhere to go.
    if (m_lists.empty() || m_lists.back().levels.empty())
        return;
    std::u16string &text = m_lists.back().levels.back().text;
    // The first unit stored is the length of the template and the rest is its content; ListLabel
    // reads it in that form.
    if (text.size() < 64)
        text.push_back(c);
}

// The paragraph's first content: its number goes first.
void Parser::BeginContent(bool atEnd)
{
    if (m_paraContent)
        return;
    // Set before anything is emitted: EmitString calls back into this method while the flag is
    // false and would recurse without end.
    m_paraContent = true;
    const ParaProps &pa = St().pa;
    // An empty paragraph shows no number of its own making.
    const std::u16string label = pa.ls > 0 && !atEnd ? ListLabel(pa.ls, pa.ilvl) : std::u16string();
    // Text made only of spaces, tabs and no-break spaces doesn't count as a number, so a label
    // built from the list table replaces it.
    const bool ownVisible = std::any_of(m_listText.begin(), m_listText.end(),
                                        [](char16_t c) { return c != ' ' && c != '\t' && c != 0xA0; });
    // Visible text from the file wins over the built label, yet ListLabel has already advanced the
    // counter by then, so later paragraphs without such text carry on from the right number.
    if (!label.empty() && !ownVisible) {
        EmitString(label);
    } else if (!m_listText.empty()) {
        // Leading spaces can be waiting in the run, as they don't start the content; they go out
        // first to keep the order.
        FlushRun();
        m_sink.Text(m_listText, m_listTextProps, pa.inTable);
    }
    m_listText.clear();
}

// The number or bullet of the next paragraph of list override ls at level ilvl, from the list
// table, with what follows it; empty when the list is unknown.
std::u16string Parser::ListLabel(int ls, int ilvl)
{
    // Two steps lead to the list: the override number gives a list id, and the id is then searched
    // for in the list table.
    const auto ov = m_overrides.find(ls);
    if (ov == m_overrides.end())
        return {};
    const auto list =
        std::find_if(m_lists.begin(), m_lists.end(), [&](const ListDef &l) { return l.id == ov->second; });
    if (list == m_lists.end() || list->levels.empty())
        return {};
    const auto &levels = list->levels;
    const auto level = static_cast<std::size_t>(std::clamp(ilvl, 0, static_cast<int>(levels.size()) - 1));
    // Counters are kept per override, not per list, so two overrides of one list count apart.
    auto &counters = m_counters.try_emplace(ls).first->second;
    const ListLevel &lv = levels[level];
    // A counter of 0 means the level hasn't started: with a start of 3 the first paragraph gets 3
    // and the next 4.
    counters[level] = counters[level] ? counters[level] + 1 : lv.start;
    // A new item restarts the levels below it: after 1, 1.1, 1.2 and 2, the next second-level item
    // begins at its start again.
    for (std::size_t i = level + 1; i < kMaxListLevels; ++i)
        counters[i] = 0;
    // Checked after counting, so a paragraph without a visible number still takes its place in the
    // sequence.
    if (lv.text.empty() || lv.format == 255)
        return {};
    const auto font = m_tables.fonts.find(lv.font);
    const bool symbol = font != m_tables.fonts.end() && font->second.symbol;
    std::u16string out;
    // The stated length is cut to what was really stored. With text {2, 0, '.'} and level 0 at 3
    // in decimal, the loop reads two units and yields "3.".
    const std::size_t len = std::min<std::size_t>(lv.text[0], lv.text.size() - 1);
    for (std::size_t i = 1; i <= len; ++i) {
        const char16_t c = lv.text[i];
        if (c < kMaxListLevels) {
            // A placeholder: the current number of that level, in that level's format.
            const bool known = c < levels.size();
            // A level that hasn't counted yet shows its start number, and one the list doesn't
            // define shows 1 in decimal.
            const int n = counters[c] ? counters[c] : known ? levels[c].start : 1;
            out += FormatNumber(n, known ? levels[c].format : 0);
        } else if (symbol && c < 0x100) {
            out.push_back(SymbolToUnicode(static_cast<unsigned char>(c)));
        } else if (symbol && c >= 0xF020 && c <= 0xF0FF) {
            out.push_back(SymbolToUnicode(static_cast<unsigned char>(c - 0xF000)));
        } else if (c >= 0x80 && c < 0xA0) {
            // LevelTextChar stores raw byte values, and in Unicode 0x80 to 0x9F are control codes;
            // read as Windows-1252, 0x95 becomes a bullet.
            out.push_back(text::Windows1252Char(static_cast<unsigned char>(c)));
        } else {
            out.push_back(c);
        }
    }
    // Returns before the separator is added, so a label of nothing but a tab can't displace the
    // text from the file.
    if (out.empty())
        return {};
    if (lv.follow == 0)
        out.push_back('\t');
    else if (lv.follow == 1)
        out.push_back(' ');
    return out;
}

}  // namespace lumo::rtf::detail
