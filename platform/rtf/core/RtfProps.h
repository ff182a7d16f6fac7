#pragma once
// What the RTF reader keeps while it reads: character and paragraph properties, the font,
// colour and list tables, pictures and fields. Plain C++: the text-only path links no Qt.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lumo::rtf {

constexpr int kMaxTwips = 31680;  // 22 inches: larger indents and sizes are clamped
constexpr double kTwipsPerPixel = 15.0;

struct CharProps {
    int font = -1;
    int size = 24;  // half-points
    int fg = -1, bg = -1, hl = -1;
    int anchor = -1;             // index of the hyperlink target
    std::uint8_t underline = 0;  // 0 none, 1 single, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot, 6 wave
    std::uint8_t vert = 0;       // 0 normal, 1 super, 2 sub
    bool bold = false, italic = false, strike = false, caps = false, smallCaps = false, hidden = false;
    bool operator==(const CharProps &) const = default;
};

enum class TabKind : std::uint8_t { Left, Right, Centre, Decimal };
enum class Align : std::uint8_t { Left, Centre, Right, Justify };

struct TabStop {
    int pos = 0;  // twips from the page margin
    TabKind kind = TabKind::Left;
    bool operator==(const TabStop &) const = default;
};

struct ParaProps {
    Align align = Align::Left;
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slMult = false;
    bool inTable = false;
    bool pageBreakBefore = false;
    int ls = 0, ilvl = 0;  // list (override number) and level of a numbered paragraph
    std::vector<TabStop> tabs;
};

struct Font {
    std::u16string name;
    int charset = -1;
    int codepage = 0;
    bool symbol = false;  // the Symbol font: its bytes are Greek letters and signs
};

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool set = false;  // false: the "auto" entry
};

// The document's tables, which a sink needs to turn properties into formats.
struct DocumentTables {
    std::map<int, Font> fonts;
    std::vector<Rgb> colours;
    std::vector<std::u16string> anchors;  // hyperlink targets
};

// How a cell of a table row joins its neighbours: with the cells after it in the row (First,
// Next) or with the cells below it (VFirst, VNext).
enum class CellMerge : std::uint8_t { None, First, Next, VFirst, VNext };

struct RowDefinition {
    std::vector<int> cellRights;  // right edges of the cells, twips
    std::vector<CellMerge> merges;
    int rowLeft = 0;
    bool borders = false;
};

struct PictureData {
    enum Kind { None, Png, Jpeg, Dib, Other } kind = None;
    std::string data;
    int nibble = -1;
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
};

}  // namespace lumo::rtf
