/*
 * Turns RTF bytes into calls on a Sink: styled text, paragraph and cell ends, and a closing call.
 * Run pulls tokens one by one; braces push and pop a State with the character, paragraph and
 * destination settings, words change the top State, and text goes where its destination sends it.
 * Body text gathers in one pending run, kept as raw bytes until a new codepage, a decoded
 * character or a flush has them decoded. FlushRun then cleans the run and passes it to the sink,
 * or to the list text while a paragraph's own number is being read.
 */
#include "platform/rtf/core/RtfParser.h"

#include "platform/text/Windows1252.h"

#include <algorithm>

namespace lumo::rtf {

using namespace detail;

namespace {
constexpr int kMaxDepth = 10000;  // deeper groups are read as part of their parent
constexpr int kMaxFonts = 10000;
constexpr int kMaxColours = 10000;

// Folds only ASCII letters; other characters must match exactly.
bool EqualsNoCase(std::u16string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t c = a[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char16_t>(c + 32);
        char d = b[i];
        if (d >= 'A' && d <= 'Z')
            d = static_cast<char>(d + 32);
        // The cast keeps a byte above 0x7F from being sign-extended into a different value.
        if (c != static_cast<unsigned char>(d))
            return false;
    }
    return true;
}

// The result points into the argument's storage, so it lasts only as long as that text stays
// unchanged.
std::u16string_view Trimmed(std::u16string_view s)
{
    auto space = [](char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}
}  // namespace

bool LooksLikeRtf(std::string_view data)
{
    std::size_t i = 0;
    // A UTF-8 byte order mark is passed over, and so is white space before the opening brace.
    if (data.substr(0, 3) == "\xEF\xBB\xBF")
        i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.substr(i, 5) == "{\\rtf";
}

ParseStats ParseRtf(std::string_view data, Sink &sink)
{
    // Each document gets its own parser, because Run doesn't reset the tables, counters or state
    // stack.
    Parser parser(sink);
    return parser.Run(data);
}

namespace detail {

void Parser::ResetCharProps(CharProps &ch) const
{
    const int anchor = ch.anchor;  // a hyperlink's result stays a link through \plain
    ch = CharProps{};
    ch.font = m_defaultFont;
    ch.anchor = anchor;
}

ParseStats Parser::Run(std::string_view data)
{
    Tokenizer tok(data);
    // OnWord takes binary data straight from the tokenizer; the pointer is to a local and holds
    // only during Run.
    m_tok = &tok;
    m_states.reserve(64);
    // A base state below the first group, so St() has something to return even when text comes
    // before any brace. PopGroup leaves it in place.
    m_states.push_back(State{});
    m_sink.Begin(m_tables);
    // Tab stops every half inch unless \deftab says otherwise, after the last stop a paragraph sets.
    m_sink.SetDefaultTab(720);
    for (;;) {
        if (m_finished)
            break;
        const Token t = tok.Next();
        if (t.type == TokenType::End)
            break;
        switch (t.type) {
        case TokenType::GroupStart:
            m_skipChars = 0;
            PushGroup();
            break;
        case TokenType::GroupEnd:
            m_skipChars = 0;
            PopGroup();
            break;
        case TokenType::Word:
            // While skipping, a word counts as one fallback character. \bin is let through because
            // its raw bytes must be taken out of the stream.
            if (m_skipChars > 0 && t.text != "bin") {
                --m_skipChars;
                break;
            }
            OnWord(t);
            break;
        case TokenType::Symbol:
            if (m_skipChars > 0) {
                --m_skipChars;
                break;
            }
            OnSymbol(t.symbol);
            break;
        case TokenType::HexByte:
            if (m_skipChars > 0) {
                --m_skipChars;
                break;
            }
            OnByte(t.byte);
            break;
        case TokenType::Text: {
            std::string_view text = t.text;
            if (m_skipChars > 0) {
                const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(m_skipChars), text.size());
                text.remove_prefix(n);
                m_skipChars -= static_cast<int>(n);
            }
            if (!text.empty())
                OnText(text);
            break;
        }
        case TokenType::End: break;
        }
    }
    // A truncated file: close what is open so pictures and fields still land.
    while (m_depth > 1)
        PopGroup();
    // The outermost group's state is still on the stack here, and the last paragraph ends with it.
    Finish();
    return m_stats;
}

void Parser::PushGroup()
{
    ++m_depth;
    // Beyond the limit only the depth is counted, so closing braces still match, and the group
    // works on its ancestor's state.
    if (m_depth <= kMaxDepth) {
        // The child starts as a copy of its parent; dropping the copy in PopGroup brings the outer
        // formatting back.
        State s = St();
        m_states.push_back(std::move(s));
        // A style entry starts from plain formatting and number 0, so nothing leaks in from the
        // text around the table or from the entry before.
        if (m_states.back().dest == Dest::StyleSheet) {
            ResetCharProps(m_states.back().ch);
            m_states.back().pa = ParaProps{};
            m_states.back().style = 0;
            m_styleName.clear();
        }
    }
    // \* applies to the word right after it, not across a brace.
    m_starPending = false;
}

void Parser::PopGroup()
{
    if (m_depth == 0)
        return;  // a stray closing brace: ignore it
    if (m_depth == 1) {
        // The document's own group ends, and with it the document: what follows is not RTF
        // (writers leave padding or junk there), as RichEdit and LibreOffice also read it.
        FlushRun();
        // Depth and state are left as they are, since Finish still needs the paragraph properties.
        m_finished = true;
        return;
    }
    if (m_depth <= kMaxDepth) {
        // This reference points into the stack, so the work below has to be done before pop_back.
        const State &closing = m_states.back();
        const Dest parentDest = m_states[m_states.size() - 2].dest;
        // Groups nested inside the picture inherit its destination; only the one that opened it
        // may complete it.
        if (closing.dest == Dest::Pict && parentDest != Dest::Pict && m_pictDepth == m_depth)
            FinishPicture();
        if (m_fldInstDepth == m_depth)
            FinishFieldInstruction();
        if (m_listTextDepth == m_depth) {
            // Flushed while the depth is still set, so the text lands in m_listText; the other way
            // round it would go to the sink as body text.
            FlushRun();
            m_listTextDepth = -1;
        }
        // OnText stores a style at its semicolon; storing it here as well covers an entry whose
        // name has none.
        if (parentDest == Dest::StyleSheet && closing.dest == Dest::StyleSheet && !m_styleName.empty())
            m_styles[closing.style] = Style{closing.ch, closing.pa};
        if (closing.dest == Dest::StyleSheet && parentDest == Dest::StyleSheet)
            m_styleName.clear();
        if (closing.dest == Dest::FontTable)
            m_currentFontEntry = -1;
        // Fields nest, so the innermost is at the back, and it ends with the group in which it was
        // opened.
        if (!m_fields.empty() && m_fields.back().depth == m_depth) {
            EndField(m_fields.back());
            m_fields.pop_back();
        }
        // Text of one group ends before the formats of the outer group come back.
        if (closing.dest == Dest::Body && !(closing.ch == m_states[m_states.size() - 2].ch))
            FlushRun();
        m_states.pop_back();
    }
    --m_depth;
    m_starPending = false;
}

// The most specific source wins: a symbol font, then the font's own codepage, then its charset,
// then the document's codepage. Charsets 0 and 1 fall through to the document's.
int Parser::CurrentCodepage() const
{
    const auto &ch = m_states.back().ch;
    auto it = m_tables.fonts.find(ch.font);
    if (it != m_tables.fonts.end()) {
        if (it->second.symbol)
            return kSymbolCodepage;
        if (it->second.codepage > 0)
            return it->second.codepage;
        if (it->second.charset > 0 && it->second.charset != 1) {
            const int cp = CodepageOfCharset(it->second.charset);
            if (cp > 0)
                return cp;
        }
    }
    return m_ansiCodepage;
}

void Parser::EmitBytes(std::string_view bytes)
{
    // Hidden text is dropped before it can start the paragraph, so it neither shows a number nor
    // counts as content.
    if (St().ch.hidden)
        return;
    // Bytes that are only spaces don't start the content, so they can't bring out the list number.
    // While list text is being read the check is off, as that text is the number itself.
    if (!m_paraContent && m_listTextDepth < 0 && bytes.find_first_not_of(' ') != std::string_view::npos)
        BeginContent();
    const State &s = St();
    const int cp = CurrentCodepage();
    // A run has one set of properties, so a change sends out the old run first.
    if (m_runActive && !(m_runProps == s.ch))
        FlushRun();
    if (!m_runActive) {
        m_runActive = true;
        m_runProps = s.ch;
        m_runCodepage = cp;
    } else if (cp != m_runCodepage && !m_runBytes.empty()) {
        // The codepage can change while the properties stay equal; earlier bytes are decoded with
        // their own codepage and the run goes on.
        m_decoders.Append(m_runText, m_runBytes, m_runCodepage);
        m_runBytes.clear();
    }
    m_runCodepage = cp;
    // Kept undecoded because a double-byte character can arrive as two tokens: in Shift-JIS
    // \'82\'a0 is one character, and neither half can be decoded alone.
    m_runBytes.append(bytes);
    ++m_shown;
}

void Parser::EmitString(std::u16string_view str)
{
    if (St().ch.hidden)
        return;
    // Unlike in EmitBytes, any string starts the content, even a tab or a no-break space.
    if (!m_paraContent && m_listTextDepth < 0)
        BeginContent();
    const State &s = St();
    if (m_runActive && !(m_runProps == s.ch))
        FlushRun();
    if (!m_runActive) {
        m_runActive = true;
        m_runProps = s.ch;
        m_runCodepage = CurrentCodepage();
    }
    if (!m_runBytes.empty()) {
        // Keep a double-byte character whose lead byte came just before intact.
        m_decoders.Append(m_runText, m_runBytes, m_runCodepage);
        m_runBytes.clear();
    }
    m_runText += str;
    ++m_shown;
}

void Parser::FlushRun()
{
    if (!m_runActive)
        return;
    if (!m_runBytes.empty()) {
        m_decoders.Append(m_runText, m_runBytes, m_runCodepage);
        m_runBytes.clear();
    }
    // Cleared before the empty check, so a run that decoded to nothing is closed too.
    m_runActive = false;
    if (m_runText.empty())
        return;
    // Control characters other than tab have no place in the shown text, nor do halves of
    // surrogate pairs without their other half.
    const std::size_t n = m_runText.size();
    auto high = [](char16_t u) { return u >= 0xD800 && u < 0xDC00; };
    auto low = [](char16_t u) { return u >= 0xDC00 && u < 0xE000; };
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = m_runText[i];
        if (u < 0x20 && u != '\t') {
            m_runText[i] = u' ';
        } else if (high(u)) {
            if (i + 1 < n && low(m_runText[i + 1]))
                ++i;
            else
                m_runText[i] = 0xFFFD;
        } else if (low(u)) {
            m_runText[i] = 0xFFFD;
        }
    }
    if (m_listTextDepth >= 0) {
        // The list text keeps the properties of its first piece, even if later pieces differ.
        if (m_listText.empty())
            m_listTextProps = m_runProps;
        m_listText += m_runText;
    } else {
        // inTable is read now, not when the run began, so code that changes it should flush first.
        m_sink.Text(m_runText, m_runProps, St().pa.inTable);
    }
    m_runText.clear();
}

void Parser::EndParagraph()
{
    // Does nothing if the content has begun. Otherwise the paragraph is empty: list text from the
    // file is still shown, but no number is built.
    BeginContent(true);
    FlushRun();
    m_paraContent = false;
    const State &s = St();
    m_sink.EndParagraph(s.pa, s.ch, s.pa.inTable);
    // The break belongs to the paragraph just ended; the other paragraph properties carry over to
    // the next.
    St().pa.pageBreakBefore = false;
}

void Parser::EndCell()
{
    BeginContent(true);
    FlushRun();
    m_paraContent = false;
    m_sink.EndCell(St().pa);
}

void Parser::Finish()
{
    // Text after the last paragraph mark is still pending here and must reach the sink before it
    // is told to finish.
    BeginContent(true);
    FlushRun();
    m_sink.Finish(St().pa);
}

void Parser::OnText(std::string_view bytes)
{
    State &s = St();
    switch (s.dest) {
    case Dest::Body: EmitBytes(bytes); break;
    case Dest::FontTable: {
        // Text between font entries, such as after a semicolon, has no font to name.
        if (m_currentFontEntry < 0)
            break;
        Font &font = m_tables.fonts[m_currentFontEntry];
        // A name can arrive in pieces, some as hex bytes, so it is trimmed and compared only when
        // the semicolon shows it is complete.
        for (char c : bytes) {
            if (c == ';') {
                m_currentFontEntry = -1;
                break;
            }
            if (font.name.size() < 128)
                font.name.push_back(static_cast<unsigned char>(c));
        }
        if (m_currentFontEntry < 0) {
            // The copy is made before the assignment, since Trimmed returns a view into this same
            // string.
            font.name = std::u16string(Trimmed(font.name));
            font.symbol = EqualsNoCase(font.name, "Symbol");
        }
        break;
    }
    case Dest::ColourTable:
        // Only semicolons count, as the components come as words. Each one adds a colour, even if
        // no component was given: a leading ";" stores an entry with the set flag false, which
        // keeps the indexes of later colours right.
        for (char c : bytes) {
            if (c != ';')
                continue;
            if (m_tables.colours.size() < kMaxColours)
                m_tables.colours.push_back(Rgb{m_red, m_green, m_blue, m_colourSet});
            m_red = m_green = m_blue = 0;
            m_colourSet = false;
        }
        break;
    case Dest::StyleSheet:
        for (char c : bytes) {
            if (c == ';') {
                // Takes the formatting gathered so far in this group, under the number that its
                // style word gave.
                m_styles[s.style] = Style{s.ch, s.pa};
                continue;
            }
            if (m_styleName.size() < 256)
                m_styleName.push_back(c);
        }
        break;
    case Dest::Pict: PictureHex(bytes); break;
    case Dest::FieldInst:
        if (m_fldInstBytes.size() < 4096)
            m_fldInstBytes.append(bytes);
        break;
    case Dest::LevelText:
        // Bytes are stored as they are; the first is the template's length, so control values must
        // get through.
        for (char c : bytes)
            LevelTextChar(static_cast<unsigned char>(c));
        break;
    case Dest::Skip:
    case Dest::ShapeInst:
    case Dest::ListTable:
    case Dest::ListOverrides: break;
    }
}

void Parser::OnByte(unsigned char b)
{
    const char c = static_cast<char>(b);
    if (St().dest == Dest::Body) {
        // The view covers a local variable, which is fine because EmitBytes copies the bytes into
        // the run.
        EmitBytes(std::string_view(&c, 1));
    } else if (St().dest == Dest::FieldInst) {
        if (m_fldInstBytes.size() < 4096)
            m_fldInstBytes.push_back(c);
    } else if (St().dest == Dest::LevelText) {
        LevelTextChar(b);
    } else if (St().dest == Dest::FontTable && m_currentFontEntry >= 0) {
        Font &font = m_tables.fonts[m_currentFontEntry];
        if (font.name.size() < 128)
            font.name.push_back(text::Windows1252Char(b));
    }
}

void Parser::OnSymbol(char c)
{
    switch (c) {
    case '*': m_starPending = true; return;
    case '\\':
    case '{':
    // An escaped brace or backslash is plain text and goes through OnText, so font names and field
    // instructions receive it as well.
    case '}': OnText(std::string_view(&c, 1)); break;
    case '~':
        if (St().dest == Dest::Body)
            EmitString(u"\u00A0");
        break;
    case '_':
        if (St().dest == Dest::Body)
            EmitString(u"\u2011");
        break;
    case '\t':
        if (St().dest == Dest::Body)
            EmitString(u"\t");
        break;
    default: break;  // \- optional hyphen (shown only where a line breaks), \: index sub-entry, \|
    }
}

void Parser::OnWord(const Token &t)
{
    const KwEntry *entry = FindKeyword(t.text);
    const bool star = m_starPending;
    // Cleared by each word, used or not, so a star can't affect a later one.
    m_starPending = false;
    State &s = St();
    if (!entry) {
        // An unknown word without a star is ignored and the text after it still shows. With a star
        // the rest of the group is dropped, unless the group is too deep to have a state of its
        // own.
        if (star && m_depth <= kMaxDepth)
            s.dest = Dest::Skip;  // an unknown ignorable destination
        return;
    }
    if (entry->kw == Kw::Bin) {
        // Comes before the Skip test: the bytes must leave the stream even in a skipped group, or
        // braces among them would be taken for groups.
        const std::string_view data = m_tok->TakeBinary(t.hasParam ? t.param : 0);
        if (s.dest == Dest::Pict)
            m_pict.data.append(data);
        return;
    }
    if (s.dest == Dest::Skip)
        return;
    const bool deep = m_depth > kMaxDepth;  // the state belongs to an outer group: change no destination
    // The first handler to return true ends the search, so the order matters where a word has two
    // meanings: a font number in the list table is declined here and reaches ListWord.
    if (DocumentWord(t, *entry, s, deep))
        return;
    if (CharWord(t, *entry, s))
        return;
    if (ParaWord(t, *entry, s))
        return;
    if (ListWord(t, *entry, s, deep))
        return;
    if (TableWord(t, *entry, s))
        return;
    if (PictureWord(t, *entry, s, deep))
        return;
    FieldWord(t, *entry, s, deep);
}

// Destinations, the document's encoding, the font, colour and style tables.
bool Parser::DocumentWord(const Token &t, const KwEntry &e, State &s, bool deep)
{
    const int p = t.param;
    switch (e.kw) {
    case Kw::FontTable:
        if (!deep)
            s.dest = Dest::FontTable;
        return true;
    case Kw::ColourTable:
        if (!deep)
            s.dest = Dest::ColourTable;
        return true;
    case Kw::StyleSheet:
        if (!deep)
            s.dest = Dest::StyleSheet;
        return true;
    case Kw::SkipDest:
        if (!deep)
            s.dest = Dest::Skip;
        return true;
    case Kw::ShpPict: return true;  // its \pict is the picture to show
    case Kw::ShpInst:
        // The shape's properties are hidden, but a text box inside it switches its own group back
        // to the body.
        if (!deep && s.dest == Dest::Body)
            s.dest = Dest::ShapeInst;
        return true;
    case Kw::ShpTxt:
        if (!deep && s.dest == Dest::ShapeInst)
            s.dest = Dest::Body;  // a text box's text
        return true;
    case Kw::Rtf:
    case Kw::Ansi: return true;
    case Kw::Mac: m_ansiCodepage = 10000; return true;
    case Kw::Pc: m_ansiCodepage = 437; return true;
    case Kw::Pca: m_ansiCodepage = 850; return true;
    case Kw::AnsiCpg:
        // An unknown codepage is ignored, and the one set earlier stays in force.
        if (t.hasParam && p > 0 && KnownCodepage(p))
            m_ansiCodepage = p;
        return true;
    case Kw::Deff:
        m_defaultFont = p;
        // States already on the stack were made before the default font was known. All of them are
        // filled in, not just the top one, or closing a group would bring back an unset font.
        for (State &st : m_states)
            if (st.ch.font < 0)
                st.ch.font = p;
        return true;
    case Kw::Uc: s.uc = std::clamp(p, 0, 16); return true;
    case Kw::U: {
        // RTF writes the value as a signed 16-bit number, so -10179 stands for 55357, which is
        // U+D83D.
        int v = p;
        if (v < 0)
            v += 65536;
        if (v < 0 || v > 0xFFFF)
            v = 0xFFFD;
        m_skipChars = s.uc;
        if (s.dest == Dest::Body) {
            // Symbol-font characters written as U+F020..U+F0FF stand for the font's bytes.
            if (v >= 0xF020 && v <= 0xF0FF && CurrentCodepage() == kSymbolCodepage)
                v = SymbolToUnicode(static_cast<unsigned char>(v - 0xF000));
            const char16_t c = static_cast<char16_t>(v);
            EmitString(std::u16string_view(&c, 1));
        } else if (s.dest == Dest::FieldInst) {
            // Field instructions are kept as bytes until decoded: only ASCII matters there.
            if (v < 0x80 && m_fldInstBytes.size() < 4096)
                m_fldInstBytes.push_back(static_cast<char>(v));
        } else if (s.dest == Dest::FontTable && m_currentFontEntry >= 0) {
            m_tables.fonts[m_currentFontEntry].name.push_back(static_cast<char16_t>(v));
        } else if (s.dest == Dest::LevelText) {
            LevelTextChar(static_cast<char16_t>(v));
        }
        return true;
    }
    case Kw::FontNum:
        if (s.dest == Dest::ListTable)
            return false;  // a list level's font
        if (s.dest == Dest::FontTable) {
            // Once the table is full, a font already in it may still be defined again.
            if (static_cast<int>(m_tables.fonts.size()) < kMaxFonts || m_tables.fonts.count(p)) {
                m_currentFontEntry = p;
                m_tables.fonts[p] = Font{};
            }
        } else {
            s.ch.font = p;
        }
        return true;
    case Kw::FCharset:
        if (s.dest == Dest::FontTable && m_currentFontEntry >= 0)
            m_tables.fonts[m_currentFontEntry].charset = p;
        return true;
    case Kw::Cpg:
        if (s.dest == Dest::FontTable && m_currentFontEntry >= 0 && KnownCodepage(p))
            m_tables.fonts[m_currentFontEntry].codepage = p;
        return true;
    case Kw::Red:
        m_red = std::clamp(p, 0, 255);
        // Tells a colour given as black from an entry with no components; OnText clears it after
        // each semicolon.
        m_colourSet = true;
        return true;
    case Kw::Green:
        m_green = std::clamp(p, 0, 255);
        m_colourSet = true;
        return true;
    case Kw::Blue:
        m_blue = std::clamp(p, 0, 255);
        m_colourSet = true;
        return true;
    case Kw::StyleNum:
        if (s.dest == Dest::StyleSheet) {
            s.style = p;
        } else if (s.dest == Dest::Body) {
            auto st = m_styles.find(p);
            if (st != m_styles.end()) {
                // Being in a table depends on where the paragraph stands, not on its style, so the
                // flag is carried across.
                const bool inTable = s.pa.inTable;
                s.pa = st->second.pa;
                s.pa.inTable = inTable;
            }
        }
        return true;
    case Kw::CharStyleNum:
        if (s.dest == Dest::StyleSheet) {
            // Character styles share one map with paragraph styles; the offset keeps the two
            // apart, so character style 15 is stored as 100015.
            s.style = 100000 + p;
        } else if (s.dest == Dest::Body) {
            auto st = m_styles.find(100000 + p);
            if (st != m_styles.end()) {
                // The link belongs to the text, so applying a style must not cut it off.
                const int anchor = s.ch.anchor;
                s.ch = st->second.ch;
                s.ch.anchor = anchor;
            }
        }
        return true;
    // Breaks and special characters of the body.
    case Kw::Par:
        if (s.dest == Dest::Body)
            EndParagraph();
        return true;
    case Kw::Line:
        // U+2028 breaks the line but stays inside the run, so the paragraph and its number go on.
        if (s.dest == Dest::Body)
            EmitString(u"\u2028");
        return true;
    case Kw::Page:
    case Kw::Sect:
        if (s.dest == Dest::Body) {
            EndParagraph();
            // Has to follow EndParagraph, which clears the flag; set before it, the break would
            // apply to the paragraph just ended.
            St().pa.pageBreakBefore = true;
        }
        return true;
    case Kw::Column:
        if (s.dest == Dest::Body)
            EndParagraph();
        return true;
    case Kw::Tab:
        if (s.dest == Dest::Body)
            EmitString(u"\t");
        return true;
    case Kw::Char:
        if (s.dest == Dest::Body)
            EmitString(std::u16string_view(&e.ch, 1));
        return true;
    case Kw::FootnoteRef:
        if (s.dest == Dest::Body) {
            // The changed properties apply to the number alone. It starts a run of its own if they
            // differ from the pending text, and the saved ones return for the text after it.
            CharProps saved = s.ch;
            s.ch.vert = 1;
            // References are numbered from 1 in the order they appear in the body.
            const std::string n = std::to_string(++m_footnotes);
            EmitString(std::u16string(n.begin(), n.end()));
            St().ch = saved;
        }
        return true;
    default: return false;
    }
}

}  // namespace detail
}  // namespace lumo::rtf
