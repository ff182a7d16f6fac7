#pragma once
// The RTF reader proper: reads tokens, keeps the group state (destination, character and
// paragraph properties) and the document's tables, and hands content to a Sink.
//
// The reader never fails: malformed input (unbalanced braces, truncated data, unknown or absurd
// control words) gives the document that could be read. Its parts live in files of their own:
// RtfParser.cpp (groups, destinations, text), RtfCharProps.cpp, RtfParaProps.cpp, RtfLists.cpp,
// RtfTables.cpp, RtfPictures.cpp and RtfFields.cpp.
#include "platform/rtf/core/RtfControlWords.h"
#include "platform/rtf/core/RtfEncoding.h"
#include "platform/rtf/core/RtfProps.h"
#include "platform/rtf/core/RtfSink.h"
#include "platform/rtf/core/RtfTokenizer.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumo::rtf {

struct ParseStats {
    int hyperlinks = 0;
};

// Reads RTF bytes (which must start with the RTF header) into the sink.
ParseStats ParseRtf(std::string_view data, Sink &sink);

// Whether the bytes start (after a byte-order mark and white space) with "{\rtf".
bool LooksLikeRtf(std::string_view data);

namespace detail {

enum class Dest : std::uint8_t {
    Body,
    Skip,
    FontTable,
    ColourTable,
    StyleSheet,
    Pict,
    FieldInst,
    ShapeInst,
    ListTable,
    LevelText,
    ListOverrides
};

struct State {
    Dest dest = Dest::Body;
    CharProps ch;
    ParaProps pa;
    int uc = 1;
    int style = 0;  // the entry being read in the style sheet
};

struct Style {
    CharProps ch;
    ParaProps pa;
};

struct FieldInfo {
    int depth = 0;  // group depth of the \field group
    std::u16string instruction;
    int anchor = -2;               // -2: not worked out yet; -1: no hyperlink
    long long shownAtResult = -1;  // what had been shown when \fldrslt began; -1: no result group
};

// One level of a list of the list table: how its number is written.
struct ListLevel {
    int format = 0;  // \levelnfc: 0 decimal, 1/2 upper/lower Roman, 3/4 upper/lower letter, 23 bullet, 255 none
    int start = 1;
    int follow = 0;  // 0 a tab, 1 a space, 2 nothing
    int font = -1;
    std::u16string text;  // \leveltext: its length, then characters and level placeholders (0..8)
};

struct ListDef {
    int id = 0;
    std::vector<ListLevel> levels;
};

constexpr int kMaxListLevels = 9;

class Parser {
public:
    explicit Parser(Sink &sink) : m_sink(sink) {}
    ParseStats Run(std::string_view data);

private:
    State &St() { return m_states.back(); }
    void OnWord(const Token &t);
    void OnSymbol(char c);
    void OnText(std::string_view bytes);
    void OnByte(unsigned char b);
    void PushGroup();
    void PopGroup();

    void EmitBytes(std::string_view bytes);
    void EmitString(std::u16string_view s);
    void FlushRun();
    void EndParagraph();
    void EndCell();
    void Finish();
    int CurrentCodepage() const;
    void ResetCharProps(CharProps &ch) const;

    // The words of each part; each returns whether it knew the word.
    bool DocumentWord(const Token &t, const KwEntry &e, State &s, bool deep);
    bool CharWord(const Token &t, const KwEntry &e, State &s);
    bool ParaWord(const Token &t, const KwEntry &e, State &s);
    bool ListWord(const Token &t, const KwEntry &e, State &s, bool deep);
    bool TableWord(const Token &t, const KwEntry &e, State &s);
    bool PictureWord(const Token &t, const KwEntry &e, State &s, bool deep);
    bool FieldWord(const Token &t, const KwEntry &e, State &s, bool deep);

    // Lists.
    void BeginContent(bool atEnd = false);
    std::u16string ListLabel(int ls, int ilvl);
    void LevelTextChar(char16_t c);
    // Pictures.
    void PictureHex(std::string_view bytes);
    void FinishPicture();
    // Fields.
    void FinishFieldInstruction();
    int FieldAnchor(FieldInfo &f);
    void EndField(const FieldInfo &field);

    Sink &m_sink;
    Tokenizer *m_tok = nullptr;
    std::vector<State> m_states;
    int m_depth = 0;      // group depth, including groups too deep to keep a state for
    int m_skipChars = 0;  // fallback characters still to skip after \uN
    bool m_starPending = false;
    bool m_finished = false;  // the document's group has closed
    int m_ansiCodepage = 1252;
    int m_defaultFont = -1;

    DocumentTables m_tables;
    Decoders m_decoders;
    int m_currentFontEntry = -1;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colourSet = false;
    std::map<int, Style> m_styles;
    std::string m_styleName;

    // Pending text run.
    std::string m_runBytes;
    int m_runCodepage = 0;
    std::u16string m_runText;
    CharProps m_runProps;
    bool m_runActive = false;
    long long m_shown = 0;  // pieces of body content shown so far

    // Tables.
    RowDefinition m_row;
    CellMerge m_nextCellMerge = CellMerge::None;  // for the cell whose \cellx comes next

    PictureData m_pict;
    int m_pictDepth = -1;
    std::vector<FieldInfo> m_fields;
    int m_fldInstDepth = -1;
    std::string m_fldInstBytes;
    int m_footnotes = 0;
    std::optional<TabKind> m_pendingTabKind;
    ParseStats m_stats;

    // Lists: the list table, its overrides (\ls number to list id) and the running numbers.
    std::vector<ListDef> m_lists;
    std::map<int, int> m_overrides;
    int m_overrideListId = 0;
    std::map<int, std::array<int, kMaxListLevels>> m_counters;  // per \ls: last number of each level, 0 unset
    bool m_paraContent = false;  // the paragraph has shown something (its number included)
    // The number a paragraph brings as text (\listtext, \pntext), held back until the paragraph's
    // content starts. It is shown when it shows anything; otherwise the number worked out from the
    // list table is (a paragraph of a list with no such text, or one whose text decodes to nothing).
    int m_listTextDepth = -1;
    std::u16string m_listText;
    CharProps m_listTextProps;
};

}  // namespace detail
}  // namespace lumo::rtf
