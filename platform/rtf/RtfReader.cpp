#include "platform/rtf/RtfReader.h"

#include "platform/rtf/RtfDocumentSink.h"
#include "platform/rtf/RtfTokenizer.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace lumo::rtf {

namespace {

constexpr int kMaxDepth = 10000;          // deeper groups are read as part of their parent
constexpr int kMaxFonts = 10000;
constexpr int kMaxColours = 10000;
constexpr int kMaxTabs = 64;
constexpr int kMaxTwips = 31680;          // 22 inches: larger indents and sizes are clamped
constexpr qint64 kMaxImagePixels = 40'000'000;
constexpr double kTwipsPerPixel = 15.0;

// ---------------------------------------------------------------------------------------------
// The control words the reader knows, in one table: each name maps to what it does.

enum class Kw {
    // destinations
    FontTable, ColourTable, StyleSheet, Pict, Field, FldInst, FldRslt, ShpPict, ShpInst,
    ListText, PnText, SkipDest, ShpTxt, ListTable, ListOverrideTable, List, ListLevel, LevelText,
    ListOverride, ListId, LevelNfc, LevelStartAt, LevelFollow, Ls, Ilvl, DefTab,
    // document
    Rtf, Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U, Bin,
    // font and colour table entries
    FontNum, FCharset, Cpg, Red, Green, Blue,
    // styles
    StyleNum, CharStyleNum,
    // character formatting
    Plain, FontSize, Bold, Italic, Underline, UnderlineKind, UnderlineNone, Strike, StrikeDouble,
    Super, Sub, NoSuperSub, Caps, SmallCaps, Hidden, Foreground, Background, Highlight,
    // paragraph formatting
    Pard, AlignLeft, AlignCentre, AlignRight, AlignJustify, LeftIndent, RightIndent, FirstIndent,
    SpaceBefore, SpaceAfter, LineSpacing, LineMultiple, TabStop, TabBar, TabKindRight,
    TabKindCentre, TabKindDecimal, InTable, Itap, PageBreakBefore,
    // breaks and special characters
    Par, Line, Page, Sect, Column, Tab, Char, FootnoteRef,
    // tables
    Trowd, Cellx, Cell, Row, NestCell, NestRow, TrLeft, CellBorder, MergeFirst, MergeNext, VMergeFirst,
    VMergeNext,
    // pictures
    PngBlip, JpegBlip, DibBitmap, OtherBlip, PicW, PicH, PicWGoal, PicHGoal, PicScaleX, PicScaleY,
};

struct KwEntry {
    Kw kw;
    char16_t ch = 0;  // the character of a Char entry, or the underline kind
};

const std::unordered_map<std::string_view, KwEntry> &Keywords()
{
    static const std::unordered_map<std::string_view, KwEntry> table = [] {
        std::unordered_map<std::string_view, KwEntry> t;
        auto add = [&t](std::string_view n, Kw k, char16_t c = 0) { t.emplace(n, KwEntry{k, c}); };
        add("fonttbl", Kw::FontTable);
        add("colortbl", Kw::ColourTable);
        add("stylesheet", Kw::StyleSheet);
        add("pict", Kw::Pict);
        add("field", Kw::Field);
        add("fldinst", Kw::FldInst);
        add("fldrslt", Kw::FldRslt);
        add("shppict", Kw::ShpPict);
        add("shpinst", Kw::ShpInst);
        add("listtext", Kw::ListText);
        add("nesttableprops", Kw::ListText);  // row properties; some writers put cell text in it
        add("pntext", Kw::PnText);
        add("shptxt", Kw::ShpTxt);
        add("listtable", Kw::ListTable);
        add("listoverridetable", Kw::ListOverrideTable);
        add("list", Kw::List);
        add("listlevel", Kw::ListLevel);
        add("leveltext", Kw::LevelText);
        add("listoverride", Kw::ListOverride);
        add("listid", Kw::ListId);
        add("levelnfc", Kw::LevelNfc);
        add("levelnfcn", Kw::LevelNfc);
        add("levelstartat", Kw::LevelStartAt);
        add("levelfollow", Kw::LevelFollow);
        add("ls", Kw::Ls);
        add("ilvl", Kw::Ilvl);
        add("deftab", Kw::DefTab);
        // Destinations whose content is never shown in the body.
        for (std::string_view n : {"info", "header", "headerl", "headerr", "headerf", "footer", "footerl",
                                   "footerr", "footerf", "footnote", "annotation", "pn", "pntxta", "pntxtb",
                                   "pnseclvl", "listname", "levelnumbers", "revtbl", "rsidtbl", "xmlnstbl",
                                   "filetbl", "pgdsctbl", "author", "operator", "title", "subject", "keywords",
                                   "comment", "doccomm", "company", "manager", "category", "hlinkbase",
                                   "buptim", "creatim", "printim", "revtim", "objdata", "objclass", "objname",
                                   "objalias", "objsect", "objtime", "bkmkstart", "bkmkend", "txe", "xe", "tc",
                                   "rxe", "template", "docvar", "userprops", "nonshppict", "shprslt", "do",
                                   "picprop", "blipuid", "fldtype", "ftnsep", "ftnsepc", "ftncn", "aftnsep",
                                   "aftnsepc", "aftncn", "latentstyles", "datastore", "themedata",
                                   "colorschememapping", "defchp", "defpap", "generator", "falt", "panose",
                                   "fname", "atnid", "atnauthor", "atnicn", "atnref", "atntime", "atrfstart",
                                   "atrfend", "listpicture", "pgptbl", "mmathPr", "sp", "sn", "sv",
                                   "nonesttables", "protusertbl", "wgrffmtfilter", "fchars", "lchars",
                                   "ud", "upr", "private", "passwordhash", "ebcstart", "ebcend", "formfield",
                                   "datafield", "tcn", "background", "oldcprops", "oldpprops", "oldsprops",
                                   "oldtprops", "mhtmltag", "htmltag", "stylesheetx", "keycode", "ipgp"})
            add(n, Kw::SkipDest);
        // Document and encoding.
        add("rtf", Kw::Rtf);
        add("ansi", Kw::Ansi);
        add("mac", Kw::Mac);
        add("pc", Kw::Pc);
        add("pca", Kw::Pca);
        add("ansicpg", Kw::AnsiCpg);
        add("deff", Kw::Deff);
        add("uc", Kw::Uc);
        add("u", Kw::U);
        add("bin", Kw::Bin);
        add("f", Kw::FontNum);
        add("fcharset", Kw::FCharset);
        add("cpg", Kw::Cpg);
        add("red", Kw::Red);
        add("green", Kw::Green);
        add("blue", Kw::Blue);
        add("s", Kw::StyleNum);
        add("cs", Kw::CharStyleNum);
        add("ds", Kw::StyleNum);
        add("ts", Kw::StyleNum);
        // Character formatting.
        add("plain", Kw::Plain);
        add("fs", Kw::FontSize);
        add("b", Kw::Bold);
        add("i", Kw::Italic);
        add("ul", Kw::Underline);
        add("ulnone", Kw::UnderlineNone);
        add("uld", Kw::UnderlineKind, 3);     // dotted
        add("uldash", Kw::UnderlineKind, 2);
        add("uldashd", Kw::UnderlineKind, 4);
        add("uldashdd", Kw::UnderlineKind, 5);
        add("uldb", Kw::UnderlineKind, 1);
        add("ulth", Kw::UnderlineKind, 1);
        add("ulw", Kw::UnderlineKind, 1);
        add("ulwave", Kw::UnderlineKind, 6);
        add("ulhwave", Kw::UnderlineKind, 6);
        add("ululdbwave", Kw::UnderlineKind, 6);
        add("ulthd", Kw::UnderlineKind, 3);
        add("ulthdash", Kw::UnderlineKind, 2);
        add("ulldash", Kw::UnderlineKind, 2);
        add("ulthldash", Kw::UnderlineKind, 2);
        add("ulthdashd", Kw::UnderlineKind, 4);
        add("ulthdashdd", Kw::UnderlineKind, 5);
        add("strike", Kw::Strike);
        add("striked", Kw::StrikeDouble);
        add("super", Kw::Super);
        add("sub", Kw::Sub);
        add("nosupersub", Kw::NoSuperSub);
        add("caps", Kw::Caps);
        add("scaps", Kw::SmallCaps);
        add("v", Kw::Hidden);
        add("cf", Kw::Foreground);
        add("cb", Kw::Background);
        add("chcbpat", Kw::Background);
        add("highlight", Kw::Highlight);
        // Paragraph formatting.
        add("pard", Kw::Pard);
        add("ql", Kw::AlignLeft);
        add("qc", Kw::AlignCentre);
        add("qr", Kw::AlignRight);
        add("qj", Kw::AlignJustify);
        add("qd", Kw::AlignJustify);
        add("li", Kw::LeftIndent);
        add("lin", Kw::LeftIndent);
        add("ri", Kw::RightIndent);
        add("rin", Kw::RightIndent);
        add("fi", Kw::FirstIndent);
        add("sb", Kw::SpaceBefore);
        add("sa", Kw::SpaceAfter);
        add("sl", Kw::LineSpacing);
        add("slmult", Kw::LineMultiple);
        add("tx", Kw::TabStop);
        add("tb", Kw::TabBar);
        add("tqr", Kw::TabKindRight);
        add("tqc", Kw::TabKindCentre);
        add("tqdec", Kw::TabKindDecimal);
        add("intbl", Kw::InTable);
        add("itap", Kw::Itap);
        add("pagebb", Kw::PageBreakBefore);
        // Breaks and special characters.
        add("par", Kw::Par);
        add("line", Kw::Line);
        add("page", Kw::Page);
        add("sect", Kw::Sect);
        add("column", Kw::Column);
        add("tab", Kw::Tab);
        add("chftn", Kw::FootnoteRef);
        add("emdash", Kw::Char, 0x2014);
        add("endash", Kw::Char, 0x2013);
        add("emspace", Kw::Char, 0x2003);
        add("enspace", Kw::Char, 0x2002);
        add("qmspace", Kw::Char, 0x2005);
        add("bullet", Kw::Char, 0x2022);
        add("lquote", Kw::Char, 0x2018);
        add("rquote", Kw::Char, 0x2019);
        add("ldblquote", Kw::Char, 0x201C);
        add("rdblquote", Kw::Char, 0x201D);
        add("zwj", Kw::Char, 0x200D);
        add("zwnj", Kw::Char, 0x200C);
        add("ltrmark", Kw::Char, 0x200E);
        add("rtlmark", Kw::Char, 0x200F);
        // Tables.
        add("trowd", Kw::Trowd);
        add("cellx", Kw::Cellx);
        add("cell", Kw::Cell);
        add("row", Kw::Row);
        add("nestcell", Kw::NestCell);
        add("nestrow", Kw::NestRow);
        add("trleft", Kw::TrLeft);
        for (std::string_view n : {"clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr", "trbrdrt", "trbrdrl", "trbrdrb",
                                   "trbrdrr", "trbrdrh", "trbrdrv"})
            add(n, Kw::CellBorder);
        add("clmgf", Kw::MergeFirst);
        add("clmrg", Kw::MergeNext);
        add("clvmgf", Kw::VMergeFirst);
        add("clvmrg", Kw::VMergeNext);
        // Pictures.
        add("pngblip", Kw::PngBlip);
        add("jpegblip", Kw::JpegBlip);
        add("dibitmap", Kw::DibBitmap);
        for (std::string_view n : {"wmetafile", "emfblip", "macpict", "pmmetafile", "wbitmap"})
            add(n, Kw::OtherBlip);
        add("picw", Kw::PicW);
        add("pich", Kw::PicH);
        add("picwgoal", Kw::PicWGoal);
        add("pichgoal", Kw::PicHGoal);
        add("picscalex", Kw::PicScaleX);
        add("picscaley", Kw::PicScaleY);
        return t;
    }();
    return table;
}

// ---------------------------------------------------------------------------------------------
// Reader state

enum class Dest : std::uint8_t {
    Body, Skip, FontTable, ColourTable, StyleSheet, Pict, FieldInst, ShapeInst, ListTable, LevelText, ListOverrides
};

struct CharProps {
    int font = -1;
    int size = 24;  // half-points
    int fg = -1, bg = -1, hl = -1;
    int anchor = -1;  // index of the hyperlink target
    std::uint8_t underline = 0;  // 0 none, 1 single, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot, 6 wave
    std::uint8_t vert = 0;       // 0 normal, 1 super, 2 sub
    bool bold = false, italic = false, strike = false, caps = false, smallCaps = false, hidden = false;
    bool operator==(const CharProps &) const = default;
};

struct TabStop {
    int pos = 0;
    QTextOption::TabType type = QTextOption::LeftTab;
    bool operator==(const TabStop &) const = default;
};

struct ParaProps {
    Qt::Alignment align = Qt::AlignLeft;
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slMult = false;
    bool inTable = false;
    bool pageBreakBefore = false;
    int ls = 0, ilvl = 0;  // list (override number) and level of a numbered paragraph
    std::vector<TabStop> tabs;
};

struct State {
    Dest dest = Dest::Body;
    CharProps ch;
    ParaProps pa;
    int uc = 1;
    int style = 0;  // the entry being read in the style sheet
};

struct Font {
    QString name;
    int charset = -1;
    int codepage = 0;
    bool symbol = false;  // the Symbol font: its bytes are Greek letters and signs
};

// Code page number standing for the Symbol font's own encoding.
constexpr int kSymbolCodepage = -2;

// The Symbol font's characters 0x20..0xFF as Unicode (0 where there is none).
constexpr char16_t kSymbolHigh[96] = {
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
    0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118,
    0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
    0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0,      0x232A, 0x222B, 0x2320,
    0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0};
constexpr char16_t kSymbolLow[64] = {
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A,
    0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
    0x039E, 0x03A8, 0x0396, '[',    0x2234, ']',    0x22A5, '_',    0x203E, 0x03B1, 0x03B2, 0x03C7,
    0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, '{',
    '|',    '}',    0x223C, 0};

char16_t SymbolToUnicode(unsigned char b)
{
    switch (b) {
    case 0x22: return 0x2200;
    case 0x24: return 0x2203;
    case 0x27: return 0x220B;
    case 0x2A: return 0x2217;
    case 0x2D: return 0x2212;
    default: break;
    }
    if (b >= 0x40 && b < 0x80) return kSymbolLow[b - 0x40] ? kSymbolLow[b - 0x40] : char16_t(0xF000 + b);
    if (b >= 0xA0) return kSymbolHigh[b - 0xA0] ? kSymbolHigh[b - 0xA0] : char16_t(0xF000 + b);
    if (b >= 0x80) return char16_t(0xF000 + b);
    return b;
}

struct Style {
    CharProps ch;
    ParaProps pa;
};

struct Picture {
    enum Kind { None, Png, Jpeg, Dib, Other } kind = None;
    QByteArray data;
    int nibble = -1;
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
};

struct FieldInfo {
    int depth = 0;  // group depth of the \field group
    QString instruction;
    int anchor = -2;  // -2: not worked out yet; -1: no hyperlink
    long long shownAtResult = -1;  // what had been shown when \fldrslt began; -1: no result group
};

// One level of a list of the list table: how its number is written.
struct ListLevel {
    int format = 0;       // \levelnfc: 0 decimal, 1/2 upper/lower Roman, 3/4 upper/lower letter, 23 bullet, 255 none
    int start = 1;
    int follow = 0;       // 0 a tab, 1 a space, 2 nothing
    int font = -1;
    QString text;         // \leveltext: its length, then characters and level placeholders (0..8)
};

struct ListDef {
    int id = 0;
    std::vector<ListLevel> levels;
};

constexpr int kMaxListLevels = 9;
constexpr int kMaxLists = 4096;

QString Roman(int n, bool upper)
{
    if (n <= 0 || n >= 4000) return QString::number(n);
    static const std::pair<int, const char *> parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                         {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                         {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"}};
    QString out;
    for (const auto &[v, s] : parts)
        while (n >= v) {
            out += QLatin1String(s);
            n -= v;
        }
    return upper ? out.toUpper() : out;
}

QString Letters(int n, bool upper)
{
    if (n <= 0) return QString::number(n);
    // a..z, then aa..zz, as word processors count.
    const QChar c(char16_t((upper ? u'A' : u'a') + (n - 1) % 26));
    return QString(std::min((n - 1) / 26 + 1, 64), c);
}

QString FormatNumber(int n, int format)
{
    switch (format) {
    case 1: return Roman(n, true);
    case 2: return Roman(n, false);
    case 3: return Letters(n, true);
    case 4: return Letters(n, false);
    case 22: return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
    case 23: case 255: return {};
    default: return QString::number(n);
    }
}

int CodepageOfCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return 1252;  // symbol fonts: bytes stand for themselves
    case 77: return 10000;
    case 78: return 932;   // Mac Shift-JIS
    case 79: return 949;
    case 80: return 10008;
    case 81: return 950;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

QByteArray CodepageName(int cp)
{
    switch (cp) {
    case 10000: return "macintosh";
    case 10001: return "Shift_JIS";
    case 10002: return "Big5";
    case 10003: return "cp949";
    case 10004: return "x-mac-arabic";
    case 10005: return "x-mac-hebrew";
    case 10006: return "x-mac-greek";
    case 10007: return "x-mac-cyrillic";
    case 10008: return "GBK";
    case 10029: return "x-mac-ce";
    case 10081: return "x-mac-turkish";
    case 65001: return "UTF-8";
    case 20932: return "EUC-JP";
    case 1200: return "UTF-16LE";
    case 437: case 850: case 852: case 855: case 857: case 860: case 861: case 862: case 863: case 864:
    case 865: case 866: case 869: case 874: case 932: case 936: case 949: case 950:
        return "cp" + QByteArray::number(cp);
    default:
        if (cp >= 1250 && cp <= 1258) return "windows-" + QByteArray::number(cp);
        return {};
    }
}

// Windows-1252, the fallback when a code page has no converter.
QString DecodeWindows1252(const QByteArray &bytes)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        *d++ = (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

class Reader {
public:
    Reader(QTextDocument &doc) : m_doc(doc), m_sink(doc) {}
    ReadStats Run(std::string_view data);

private:
    State &St() { return m_states.back(); }
    void OnWord(const Token &t);
    void OnSymbol(char c);
    void OnText(std::string_view bytes);
    void OnByte(unsigned char b);
    void PushGroup();
    void PopGroup();

    void EmitBytes(std::string_view bytes);
    void EmitString(const QString &s);
    void FlushRun();
    void EndParagraph();
    void EndCell();
    void Finish();

    int CurrentCodepage() const;
    QString Decode(const QByteArray &bytes, int cp);
    QTextCharFormat CharFormat(const CharProps &ch);
    QTextBlockFormat BlockFormat(const ParaProps &pa) const;
    QColor Colour(int index) const;
    void FinishPicture();
    void FinishFieldInstruction();
    int FieldAnchor(FieldInfo &f);
    void ResetCharProps(CharProps &ch) const;

    QTextDocument &m_doc;
    DocumentSink m_sink;
    Tokenizer *m_tok = nullptr;
    std::vector<State> m_states;
    int m_depth = 0;          // group depth, including groups too deep to keep a state for
    int m_skipChars = 0;      // fallback characters still to skip after \uN
    bool m_starPending = false;
    bool m_finished = false;  // the document's group has closed
    bool m_groupJustOpened = false;
    int m_ansiCodepage = 1252;
    int m_defaultFont = -1;

    std::map<int, Font> m_fonts;
    int m_currentFontEntry = -1;
    std::vector<QColor> m_colours;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colourSet = false;
    std::map<int, Style> m_styles;
    QByteArray m_styleName;

    // Pending text run.
    QByteArray m_runBytes;
    int m_runCodepage = 0;
    QString m_runText;
    CharProps m_runProps;
    bool m_runActive = false;
    CharProps m_cachedProps;
    QTextCharFormat m_cachedFormat;
    bool m_haveCachedFormat = false;
    QHash<int, std::shared_ptr<QStringDecoder>> m_decoders;

    // Tables.
    std::vector<int> m_cellRights;
    int m_rowLeft = 0;
    bool m_rowBorders = false;
    CellMerge m_nextCellMerge = CellMerge::None;  // for the cell whose \cellx comes next
    std::vector<CellMerge> m_cellMerges;

    Picture m_pict;
    int m_pictDepth = -1;
    std::vector<FieldInfo> m_fields;
    int m_fldInstDepth = -1;
    QByteArray m_fldInstBytes;
    std::vector<QString> m_anchors;
    int m_footnotes = 0;
    std::optional<QTextOption::TabType> m_pendingTabKind;
    ReadStats m_stats;

    // Lists: the list table, its overrides (\ls number to list id) and the running numbers.
    void BeginContent(bool atEnd = false);
    QString ListLabel(int ls, int ilvl);
    std::vector<ListDef> m_lists;
    std::map<int, int> m_overrides;
    int m_overrideListId = 0;
    std::map<int, std::array<int, kMaxListLevels>> m_counters;  // per \ls: last number of each level, 0 unset
    bool m_paraContent = false;   // the paragraph has shown something (its number included)
    // The number a paragraph brings as text (\listtext, \pntext), held back until the paragraph's
    // content starts. It is shown when it shows anything; otherwise the number worked out from the
    // list table is (a paragraph of a list with no such text, or one whose text decodes to nothing).
    int m_listTextDepth = -1;
    QString m_listText;
    QTextCharFormat m_listTextFormat;
    long long m_shown = 0;        // pieces of body content shown so far
    void EndField(const FieldInfo &field);
};

void Reader::BeginContent(bool atEnd)
{
    if (m_paraContent) return;
    m_paraContent = true;
    const ParaProps &pa = St().pa;
    // An empty paragraph shows no number of its own making.
    const QString label = pa.ls > 0 && !atEnd ? ListLabel(pa.ls, pa.ilvl) : QString();
    const bool ownVisible = std::any_of(m_listText.begin(), m_listText.end(), [](QChar c) { return !c.isSpace(); });
    if (!label.isEmpty() && !ownVisible) {
        EmitString(label);
    } else if (!m_listText.isEmpty()) {
        FlushRun();
        m_sink.Text(m_listText, m_listTextFormat, pa.inTable);
    }
    m_listText.clear();
}

// The number or bullet of the next paragraph of list override ls at level ilvl, from the list
// table, with what follows it; empty when the list is unknown.
QString Reader::ListLabel(int ls, int ilvl)
{
    const auto ov = m_overrides.find(ls);
    if (ov == m_overrides.end()) return {};
    const auto list = std::find_if(m_lists.begin(), m_lists.end(), [&](const ListDef &l) { return l.id == ov->second; });
    if (list == m_lists.end() || list->levels.empty()) return {};
    const auto &levels = list->levels;
    const int level = std::clamp(ilvl, 0, static_cast<int>(levels.size()) - 1);
    auto found = m_counters.find(ls);
    if (found == m_counters.end()) found = m_counters.emplace(ls, std::array<int, kMaxListLevels>{}).first;
    auto &counters = found->second;
    const ListLevel &lv = levels[static_cast<std::size_t>(level)];
    counters[static_cast<std::size_t>(level)] = counters[static_cast<std::size_t>(level)] ? counters[static_cast<std::size_t>(level)] + 1 : lv.start;
    for (int i = level + 1; i < kMaxListLevels; ++i) counters[static_cast<std::size_t>(i)] = 0;
    if (lv.text.isEmpty() || lv.format == 255) return {};
    const auto font = m_fonts.find(lv.font);
    const bool symbol = font != m_fonts.end() && font->second.symbol;
    QString out;
    const int len = std::min<int>(lv.text[0].unicode(), static_cast<int>(lv.text.size()) - 1);
    for (int i = 1; i <= len; ++i) {
        const char16_t c = lv.text[i].unicode();
        if (c < kMaxListLevels) {
            // A placeholder: the current number of that level, in that level's format.
            const std::size_t at = c;
            const bool known = at < levels.size();
            const int n = counters[at] ? counters[at] : known ? levels[at].start : 1;
            out += FormatNumber(n, known ? levels[at].format : 0);
        } else if (symbol && c < 0x100) {
            out += QChar(SymbolToUnicode(static_cast<unsigned char>(c)));
        } else if (symbol && c >= 0xF020 && c <= 0xF0FF) {
            out += QChar(SymbolToUnicode(static_cast<unsigned char>(c - 0xF000)));
        } else if (c >= 0x80 && c < 0xA0) {
            out += DecodeWindows1252(QByteArray(1, static_cast<char>(c)));
        } else {
            out += QChar(c);
        }
    }
    if (out.isEmpty()) return {};
    if (lv.follow == 0) out += '\t';
    else if (lv.follow == 1) out += ' ';
    return out;
}

// A field without a result shows what word processors show for it: a MACROBUTTON its text
// after the macro's name; other fields nothing.
void Reader::EndField(const FieldInfo &field)
{
    if (field.shownAtResult >= 0 && field.shownAtResult != m_shown) return;
    const QString &inst = field.instruction;
    static const QLatin1String kMacro("MACROBUTTON");
    if (!inst.startsWith(kMacro, Qt::CaseInsensitive)) return;
    QString rest = inst.mid(kMacro.size());
    if (rest.isEmpty() || !rest[0].isSpace()) return;
    rest = rest.trimmed();
    const qsizetype gap = rest.indexOf(QRegularExpression(QStringLiteral("\\s")));
    if (gap < 0) return;
    const QString shown = rest.mid(gap).trimmed();
    if (!shown.isEmpty() && St().dest == Dest::Body) EmitString(shown);
}

void Reader::ResetCharProps(CharProps &ch) const
{
    const int anchor = ch.anchor;  // a hyperlink's result stays a link through \plain
    ch = CharProps{};
    ch.font = m_defaultFont;
    ch.anchor = anchor;
}

ReadStats Reader::Run(std::string_view data)
{
    Tokenizer tok(data);
    m_tok = &tok;
    m_states.reserve(64);
    m_states.push_back(State{});
    m_stats.rtf = true;
    // Tab stops every half inch unless \deftab says otherwise, after the last stop a paragraph sets.
    QTextOption option = m_doc.defaultTextOption();
    option.setTabStopDistance(720 / kTwipsPerPixel);
    m_doc.setDefaultTextOption(option);
    for (;;) {
        if (m_finished) break;
        const Token t = tok.Next();
        if (t.type == TokenType::End) break;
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
            if (m_skipChars > 0 && t.text != "bin") {
                --m_skipChars;
                break;
            }
            OnWord(t);
            m_groupJustOpened = false;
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
            m_groupJustOpened = false;
            break;
        case TokenType::Text: {
            std::string_view text = t.text;
            if (m_skipChars > 0) {
                const std::size_t n = std::min<std::size_t>(m_skipChars, text.size());
                text.remove_prefix(n);
                m_skipChars -= static_cast<int>(n);
            }
            if (!text.empty()) OnText(text);
            m_groupJustOpened = false;
            break;
        }
        case TokenType::End:
            break;
        }
    }
    // A truncated file: close what is open so pictures and fields still land.
    while (m_depth > 1)
        PopGroup();
    Finish();
    m_stats.tables = m_sink.Tables();
    return m_stats;
}

void Reader::PushGroup()
{
    ++m_depth;
    if (m_depth <= kMaxDepth) {
        State s = St();
        m_states.push_back(std::move(s));
        if (m_states.back().dest == Dest::StyleSheet) {
            ResetCharProps(m_states.back().ch);
            m_states.back().pa = ParaProps{};
            m_states.back().style = 0;
            m_styleName.clear();
        }
    }
    m_starPending = false;
    m_groupJustOpened = true;
}

void Reader::PopGroup()
{
    if (m_depth == 0) return;  // a stray closing brace: ignore it
    if (m_depth == 1) {
        // The document's own group ends, and with it the document: what follows is not RTF
        // (writers leave padding or junk there), as RichEdit and LibreOffice also read it.
        FlushRun();
        m_finished = true;
        return;
    }
    if (m_depth <= kMaxDepth) {
        const State &closing = m_states.back();
        const Dest parentDest = m_states[m_states.size() - 2].dest;
        if (closing.dest == Dest::Pict && parentDest != Dest::Pict && m_pictDepth == m_depth)
            FinishPicture();
        if (m_fldInstDepth == m_depth)
            FinishFieldInstruction();
        if (m_listTextDepth == m_depth) {
            FlushRun();
            m_listTextDepth = -1;
        }
        if (parentDest == Dest::StyleSheet && closing.dest == Dest::StyleSheet && !m_styleName.isEmpty())
            m_styles[closing.style] = Style{closing.ch, closing.pa};
        if (closing.dest == Dest::StyleSheet && parentDest == Dest::StyleSheet)
            m_styleName.clear();
        if (closing.dest == Dest::FontTable)
            m_currentFontEntry = -1;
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

int Reader::CurrentCodepage() const
{
    const auto &ch = m_states.back().ch;
    auto it = m_fonts.find(ch.font);
    if (it != m_fonts.end()) {
        if (it->second.symbol) return kSymbolCodepage;
        if (it->second.codepage > 0) return it->second.codepage;
        if (it->second.charset > 0 && it->second.charset != 1) {
            const int cp = CodepageOfCharset(it->second.charset);
            if (cp > 0) return cp;
        }
    }
    return m_ansiCodepage;
}

QString Reader::Decode(const QByteArray &bytes, int cp)
{
    if (cp == 1252 || cp == 0) return DecodeWindows1252(bytes);
    if (cp == kSymbolCodepage) {
        QString out(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            out[i] = QChar(SymbolToUnicode(static_cast<unsigned char>(bytes[i])));
        return out;
    }
    auto it = m_decoders.find(cp);
    if (it == m_decoders.end()) {
        const QByteArray name = CodepageName(cp);
        std::shared_ptr<QStringDecoder> d;
        if (!name.isEmpty()) {
            d = std::make_shared<QStringDecoder>(name.constData(), QStringConverter::Flag::Stateless);
            if (!d->isValid()) d.reset();
        }
        it = m_decoders.insert(cp, d);
    }
    if (!it.value()) return DecodeWindows1252(bytes);
    return it.value()->decode(bytes);
}

void Reader::EmitBytes(std::string_view bytes)
{
    if (St().ch.hidden) return;
    if (!m_paraContent && m_listTextDepth < 0 && bytes.find_first_not_of(' ') != std::string_view::npos)
        BeginContent();
    const State &s = St();
    const int cp = CurrentCodepage();
    if (m_runActive && !(m_runProps == s.ch)) FlushRun();
    if (!m_runActive) {
        m_runActive = true;
        m_runProps = s.ch;
        m_runCodepage = cp;
    } else if (cp != m_runCodepage && !m_runBytes.isEmpty()) {
        m_runText += Decode(m_runBytes, m_runCodepage);
        m_runBytes.clear();
    }
    m_runCodepage = cp;
    m_runBytes.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    ++m_shown;
}

void Reader::EmitString(const QString &str)
{
    if (St().ch.hidden) return;
    if (!m_paraContent && m_listTextDepth < 0) BeginContent();
    const State &s = St();
    if (m_runActive && !(m_runProps == s.ch)) FlushRun();
    if (!m_runActive) {
        m_runActive = true;
        m_runProps = s.ch;
        m_runCodepage = CurrentCodepage();
    }
    if (!m_runBytes.isEmpty()) {
        // Keep a double-byte character whose lead byte came just before intact.
        m_runText += Decode(m_runBytes, m_runCodepage);
        m_runBytes.clear();
    }
    m_runText += str;
    ++m_shown;
}

void Reader::FlushRun()
{
    if (!m_runActive) return;
    if (!m_runBytes.isEmpty()) {
        m_runText += Decode(m_runBytes, m_runCodepage);
        m_runBytes.clear();
    }
    m_runActive = false;
    if (m_runText.isEmpty()) return;
    // Control characters other than tab have no place in the shown text, nor do halves of
    // surrogate pairs without their other half.
    QChar *d = m_runText.data();
    const qsizetype n = m_runText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = d[i].unicode();
        if (u < 0x20 && u != '\t') {
            d[i] = QChar(' ');
        } else if (QChar::isHighSurrogate(u)) {
            if (i + 1 < n && d[i + 1].isLowSurrogate()) ++i;
            else d[i] = QChar(QChar::ReplacementCharacter);
        } else if (QChar::isLowSurrogate(u)) {
            d[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    if (m_listTextDepth >= 0) {
        if (m_listText.isEmpty()) m_listTextFormat = CharFormat(m_runProps);
        m_listText += m_runText;
    } else {
        m_sink.Text(m_runText, CharFormat(m_runProps), St().pa.inTable);
    }
    m_runText.clear();
}

QColor Reader::Colour(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_colours.size())) return {};
    return m_colours[static_cast<std::size_t>(index)];
}

QTextCharFormat Reader::CharFormat(const CharProps &ch)
{
    if (m_haveCachedFormat && m_cachedProps == ch) return m_cachedFormat;
    QTextCharFormat f;
    auto font = m_fonts.find(ch.font);
    // Symbol-font text is already Unicode: any font with the signs shows it.
    if (font != m_fonts.end() && !font->second.name.isEmpty() && !font->second.symbol)
        f.setFontFamilies(QStringList{font->second.name});
    f.setFontPointSize(std::clamp(ch.size, 2, 3276) / 2.0);
    if (ch.bold) f.setFontWeight(QFont::Bold);
    if (ch.italic) f.setFontItalic(true);
    if (ch.strike) f.setFontStrikeOut(true);
    switch (ch.underline) {
    case 0: break;
    case 2: f.setUnderlineStyle(QTextCharFormat::DashUnderline); break;
    case 3: f.setUnderlineStyle(QTextCharFormat::DotLine); break;
    case 4: f.setUnderlineStyle(QTextCharFormat::DashDotLine); break;
    case 5: f.setUnderlineStyle(QTextCharFormat::DashDotDotLine); break;
    case 6: f.setUnderlineStyle(QTextCharFormat::WaveUnderline); break;
    default: f.setUnderlineStyle(QTextCharFormat::SingleUnderline); break;
    }
    if (ch.vert == 1) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (ch.vert == 2) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (ch.caps) f.setFontCapitalization(QFont::AllUppercase);
    else if (ch.smallCaps) f.setFontCapitalization(QFont::SmallCaps);
    const QColor fg = Colour(ch.fg);
    if (fg.isValid()) f.setForeground(fg);
    QColor bg = Colour(ch.hl);
    if (!bg.isValid()) bg = Colour(ch.bg);
    if (bg.isValid()) f.setBackground(bg);
    if (ch.anchor >= 0 && ch.anchor < static_cast<int>(m_anchors.size())) {
        f.setAnchor(true);
        f.setAnchorHref(m_anchors[static_cast<std::size_t>(ch.anchor)]);
    }
    m_cachedProps = ch;
    m_cachedFormat = f;
    m_haveCachedFormat = true;
    return f;
}

QTextBlockFormat Reader::BlockFormat(const ParaProps &pa) const
{
    QTextBlockFormat f;
    f.setAlignment(pa.align);
    if (pa.li) f.setLeftMargin(pa.li / kTwipsPerPixel);
    if (pa.ri) f.setRightMargin(pa.ri / kTwipsPerPixel);
    if (pa.fi) f.setTextIndent(pa.fi / kTwipsPerPixel);
    if (pa.sb) f.setTopMargin(pa.sb / kTwipsPerPixel);
    if (pa.sa) f.setBottomMargin(pa.sa / kTwipsPerPixel);
    if (pa.sl > 0 && pa.slMult)
        f.setLineHeight(std::clamp(pa.sl * 100.0 / 240.0, 50.0, 500.0), QTextBlockFormat::ProportionalHeight);
    else if (pa.sl > 0)
        f.setLineHeight(pa.sl / kTwipsPerPixel, QTextBlockFormat::MinimumHeight);
    else if (pa.sl < 0)
        f.setLineHeight(-pa.sl / kTwipsPerPixel, QTextBlockFormat::FixedHeight);
    // RTF measures tab stops from the page margin, Qt from where the first line starts. A
    // hanging indent is itself a tab stop, which is how list numbers line up with their text.
    const int lineStart = pa.li + pa.fi;
    QList<QTextOption::Tab> tabs;
    bool hangingStop = pa.fi < 0;
    for (const TabStop &t : pa.tabs) {
        if (t.pos <= lineStart) continue;
        if (hangingStop && t.pos <= pa.li) hangingStop = false;
        if (hangingStop && t.pos > pa.li) {
            tabs.append(QTextOption::Tab(-pa.fi / kTwipsPerPixel, QTextOption::LeftTab));
            hangingStop = false;
        }
        tabs.append(QTextOption::Tab((t.pos - lineStart) / kTwipsPerPixel, t.type));
    }
    if (hangingStop) tabs.append(QTextOption::Tab(-pa.fi / kTwipsPerPixel, QTextOption::LeftTab));
    if (!tabs.isEmpty()) f.setTabPositions(tabs);
    if (pa.pageBreakBefore) f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return f;
}

void Reader::EndParagraph()
{
    BeginContent(true);
    FlushRun();
    m_paraContent = false;
    const State &s = St();
    QTextCharFormat cf = CharFormat(s.ch);
    m_sink.EndParagraph(BlockFormat(s.pa), cf, s.pa.inTable);
    St().pa.pageBreakBefore = false;
}

void Reader::EndCell()
{
    BeginContent(true);
    FlushRun();
    m_paraContent = false;
    m_sink.EndCell(BlockFormat(St().pa), true);
}

void Reader::Finish()
{
    BeginContent(true);
    FlushRun();
    m_sink.Finish(BlockFormat(St().pa));
}

void Reader::OnText(std::string_view bytes)
{
    State &s = St();
    switch (s.dest) {
    case Dest::Body:
        EmitBytes(bytes);
        break;
    case Dest::FontTable: {
        if (m_currentFontEntry < 0) break;
        Font &font = m_fonts[m_currentFontEntry];
        for (char c : bytes) {
            if (c == ';') {
                m_currentFontEntry = -1;
                break;
            }
            if (font.name.size() < 128) font.name.append(QChar(static_cast<unsigned char>(c)));
        }
        if (m_currentFontEntry < 0) {
            font.name = font.name.trimmed();
            font.symbol = font.name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
        }
        break;
    }
    case Dest::ColourTable:
        for (char c : bytes) {
            if (c != ';') continue;
            if (m_colours.size() < kMaxColours)
                m_colours.push_back(m_colourSet ? QColor(m_red, m_green, m_blue) : QColor());
            m_red = m_green = m_blue = 0;
            m_colourSet = false;
        }
        break;
    case Dest::StyleSheet:
        for (char c : bytes) {
            if (c == ';') {
                m_styles[s.style] = Style{s.ch, s.pa};
                continue;
            }
            if (m_styleName.size() < 256) m_styleName.append(c);
        }
        break;
    case Dest::Pict:
        for (char c : bytes) {
            int v;
            if (c >= '0' && c <= '9') v = c - '0';
            else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
            else continue;
            if (m_pict.nibble < 0) {
                m_pict.nibble = v;
            } else {
                m_pict.data.append(static_cast<char>(m_pict.nibble * 16 + v));
                m_pict.nibble = -1;
            }
        }
        break;
    case Dest::FieldInst:
        if (m_fldInstBytes.size() < 4096) m_fldInstBytes.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
        break;
    case Dest::LevelText:
        if (!m_lists.empty() && !m_lists.back().levels.empty()) {
            QString &text = m_lists.back().levels.back().text;
            for (char c : bytes)
                if (text.size() < 64) text.append(QChar(static_cast<unsigned char>(c)));
        }
        break;
    case Dest::Skip:
    case Dest::ShapeInst:
    case Dest::ListTable:
    case Dest::ListOverrides:
        break;
    }
}

void Reader::OnByte(unsigned char b)
{
    const char c = static_cast<char>(b);
    if (St().dest == Dest::Body) {
        EmitBytes(std::string_view(&c, 1));
    } else if (St().dest == Dest::FieldInst) {
        if (m_fldInstBytes.size() < 4096) m_fldInstBytes.append(c);
    } else if (St().dest == Dest::LevelText) {
        OnText(std::string_view(&c, 1));
    } else if (St().dest == Dest::FontTable && m_currentFontEntry >= 0) {
        Font &font = m_fonts[m_currentFontEntry];
        if (font.name.size() < 128) font.name += Decode(QByteArray(1, c), 1252);
    }
}

void Reader::OnSymbol(char c)
{
    switch (c) {
    case '*':
        m_starPending = true;
        return;
    case '\\': case '{': case '}':
        OnText(std::string_view(&c, 1));
        break;
    case '~':
        if (St().dest == Dest::Body) EmitString(QString(QChar(0x00A0)));
        break;
    case '_':
        if (St().dest == Dest::Body) EmitString(QString(QChar(0x2011)));
        break;
    case '-':
        break;  // optional hyphen: shown only where a line breaks
    case ':':
        break;  // index sub-entry
    case '|':
        break;
    case '\t':
        if (St().dest == Dest::Body) EmitString(QStringLiteral("\t"));
        break;
    default:
        break;
    }
    m_groupJustOpened = false;
}

void Reader::FinishFieldInstruction()
{
    if (!m_fields.empty())
        m_fields.back().instruction = Decode(m_fldInstBytes, m_ansiCodepage).trimmed();
    m_fldInstBytes.clear();
    m_fldInstDepth = -1;
}

// Works out the target of a HYPERLINK field: HYPERLINK "url" or HYPERLINK \l "bookmark".
int Reader::FieldAnchor(FieldInfo &f)
{
    if (f.anchor != -2) return f.anchor;
    f.anchor = -1;
    const QString inst = f.instruction;
    if (!inst.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) return -1;
    QStringList args;
    QString current;
    bool quoted = false, any = false;
    for (qsizetype i = 9; i < inst.size(); ++i) {
        const QChar c = inst[i];
        if (c == '"') {
            if (quoted) {
                args.append(current);
                current.clear();
                any = false;
            }
            quoted = !quoted;
            continue;
        }
        if (!quoted && c.isSpace()) {
            if (any) args.append(current);
            current.clear();
            any = false;
            continue;
        }
        if (!quoted && c == '\\' && i + 1 < inst.size() && inst[i + 1] == '\\') ++i;  // "\\" in a path
        current.append(c);
        any = true;
    }
    if (any || !current.isEmpty()) args.append(current);
    QString url;
    QString bookmark;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("\\l") && i + 1 < args.size()) {
            bookmark = args[++i];
        } else if ((a == QLatin1String("\\o") || a == QLatin1String("\\t")) && i + 1 < args.size()) {
            ++i;
        } else if (a.startsWith('\\')) {
            continue;
        } else if (url.isEmpty()) {
            url = a;
        }
    }
    if (!bookmark.isEmpty()) url += '#' + bookmark;
    if (url.isEmpty()) return -1;
    m_anchors.push_back(url);
    ++m_stats.hyperlinks;
    f.anchor = static_cast<int>(m_anchors.size()) - 1;
    return f.anchor;
}

void Reader::FinishPicture()
{
    Picture p = std::move(m_pict);
    m_pict = Picture{};
    m_pictDepth = -1;
    // Size in twips: the goal size scaled, else what the picture says about itself.
    double wTw = p.goalw > 0 ? p.goalw : 0, hTw = p.goalh > 0 ? p.goalh : 0;
    QImage image;
    if (p.kind == Picture::Png || p.kind == Picture::Jpeg || p.kind == Picture::Dib) {
        QByteArray bytes = p.data;
        if (p.kind == Picture::Dib && bytes.size() >= 40) {
            // A device-independent bitmap: give it the file header a BMP reader expects.
            const auto u32 = [&](int at) {
                return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 |
                       quint32(quint8(bytes[at + 2])) << 16 | quint32(quint8(bytes[at + 3])) << 24;
            };
            const quint32 headerSize = u32(0);
            const quint32 bitCount = quint8(bytes[14]) | quint8(bytes[15]) << 8;
            quint32 colours = u32(32);
            if (colours == 0 && bitCount <= 8) colours = 1u << bitCount;
            const quint32 offset = 14 + std::min<quint32>(headerSize, 1024) + std::min<quint32>(colours, 256) * 4;
            QByteArray header(14, '\0');
            header[0] = 'B';
            header[1] = 'M';
            const quint32 total = 14 + static_cast<quint32>(bytes.size());
            for (int i = 0; i < 4; ++i) {
                header[2 + i] = static_cast<char>((total >> (8 * i)) & 0xFF);
                header[10 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
            }
            bytes.prepend(header);
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, p.kind == Picture::Png ? "png" : p.kind == Picture::Jpeg ? "jpeg" : "bmp");
        const QSize s = reader.size();
        if (s.isValid() && qint64(s.width()) * s.height() <= kMaxImagePixels)
            image = reader.read();
        if (image.isNull()) {
            // Some writers label a picture with the wrong kind: let the reader guess.
            buffer.seek(0);
            QImageReader guess(&buffer);
            const QSize g = guess.size();
            if (g.isValid() && qint64(g.width()) * g.height() <= kMaxImagePixels)
                image = guess.read();
        }
        if (wTw <= 0 || hTw <= 0) {
            const double pw = !image.isNull() ? image.width() : p.picw;
            const double ph = !image.isNull() ? image.height() : p.pich;
            if (wTw <= 0) wTw = pw * kTwipsPerPixel;
            if (hTw <= 0) hTw = ph * kTwipsPerPixel;
        }
    } else if (wTw <= 0 || hTw <= 0) {
        // Metafiles give their size in hundredths of a millimetre.
        if (wTw <= 0) wTw = p.picw * 1440.0 / 2540.0;
        if (hTw <= 0) hTw = p.pich * 1440.0 / 2540.0;
    }
    wTw = wTw * std::clamp(p.scalex, 1, 1000) / 100.0;
    hTw = hTw * std::clamp(p.scaley, 1, 1000) / 100.0;
    if (wTw <= 0) wTw = 1440;
    if (hTw <= 0) hTw = 1440;
    const QSizeF size(std::clamp(wTw, 15.0, 31680.0) / kTwipsPerPixel, std::clamp(hTw, 15.0, 31680.0) / kTwipsPerPixel);
    if (image.isNull()) {
        // A kind we cannot draw: a light box of the picture's size keeps the layout.
        image = QImage(64, 64, QImage::Format_RGB32);
        image.fill(QColor(0xF0, 0xF0, 0xF0));
        QPainter painter(&image);
        painter.setPen(QColor(0xA0, 0xA0, 0xA0));
        painter.drawRect(0, 0, 63, 63);
        painter.drawLine(0, 0, 63, 63);
        painter.drawLine(0, 63, 63, 0);
        ++m_stats.placeholders;
    } else {
        ++m_stats.pictures;
    }
    if (!m_paraContent && m_listTextDepth < 0) BeginContent();
    FlushRun();
    ++m_shown;
    // The picture belongs to the body only when its group sits in body text.
    m_sink.Image(image, size, CharFormat(m_states[m_states.size() - 2].ch), m_states[m_states.size() - 2].pa.inTable);
}

void Reader::OnWord(const Token &t)
{
    const auto &table = Keywords();
    auto it = table.find(t.text);
    const bool star = m_starPending;
    m_starPending = false;
    State &s = St();
    if (it == table.end()) {
        if (star && m_depth <= kMaxDepth) s.dest = Dest::Skip;  // an unknown ignorable destination
        return;
    }
    const Kw kw = it->second.kw;
    const int p = t.param;
    const bool on = !t.hasParam || p != 0;
    if (kw == Kw::Bin) {
        const std::string_view data = m_tok->TakeBinary(t.hasParam ? p : 0);
        if (s.dest == Dest::Pict) m_pict.data.append(data.data(), static_cast<qsizetype>(data.size()));
        return;
    }
    if (s.dest == Dest::Skip) return;
    const bool deep = m_depth > kMaxDepth;  // the state belongs to an outer group: change no destination
    switch (kw) {
    // Destinations.
    case Kw::FontTable:
        if (!deep) s.dest = Dest::FontTable;
        break;
    case Kw::ColourTable:
        if (!deep) s.dest = Dest::ColourTable;
        break;
    case Kw::StyleSheet:
        if (!deep) s.dest = Dest::StyleSheet;
        break;
    case Kw::SkipDest:
        if (!deep) s.dest = Dest::Skip;
        break;
    case Kw::Pict:
        if (deep) break;
        if (s.dest == Dest::Body || s.dest == Dest::ShapeInst) {
            FlushRun();
            m_pict = Picture{};
            m_pictDepth = m_depth;
            s.dest = Dest::Pict;
        } else {
            s.dest = Dest::Skip;
        }
        break;
    case Kw::ShpPict:
        break;  // its \pict is the picture to show
    case Kw::ShpInst:
        if (!deep && s.dest == Dest::Body) s.dest = Dest::ShapeInst;
        break;
    case Kw::Field:
        if (!deep && s.dest == Dest::Body) m_fields.push_back(FieldInfo{m_depth, {}, -2});
        break;
    case Kw::FldInst:
        if (deep) break;
        if (s.dest == Dest::Body && !m_fields.empty() && m_fields.back().depth == m_depth - 1) {
            s.dest = Dest::FieldInst;
            m_fldInstDepth = m_depth;
            m_fldInstBytes.clear();
        } else {
            s.dest = Dest::Skip;
        }
        break;
    case Kw::FldRslt:
        if (s.dest == Dest::Body && !m_fields.empty()) {
            m_fields.back().shownAtResult = m_shown;
            const int a = FieldAnchor(m_fields.back());
            if (a >= 0) s.ch.anchor = a;
        }
        break;
    case Kw::ListText:
    case Kw::PnText:
        // The list's number or bullet, shown as text in place of one worked out from the list table.
        if (!deep && s.dest == Dest::Body && t.text != "nesttableprops" && m_listTextDepth < 0) {
            FlushRun();
            m_listText.clear();
            m_listTextDepth = m_depth;
        }
        break;
    case Kw::ShpTxt:
        if (!deep && s.dest == Dest::ShapeInst) s.dest = Dest::Body;  // a text box's text
        break;
    case Kw::ListTable:
        if (!deep) s.dest = Dest::ListTable;
        break;
    case Kw::ListOverrideTable:
        if (!deep) s.dest = Dest::ListOverrides;
        break;
    case Kw::List:
        if (s.dest == Dest::ListTable && static_cast<int>(m_lists.size()) < kMaxLists) m_lists.emplace_back();
        break;
    case Kw::ListLevel:
        if (s.dest == Dest::ListTable && !m_lists.empty() && m_lists.back().levels.size() < kMaxListLevels)
            m_lists.back().levels.emplace_back();
        break;
    case Kw::LevelText:
        if (!deep && s.dest == Dest::ListTable) s.dest = Dest::LevelText;
        break;
    case Kw::LevelNfc:
    case Kw::LevelStartAt:
    case Kw::LevelFollow:
        if (s.dest == Dest::ListTable && !m_lists.empty() && !m_lists.back().levels.empty()) {
            ListLevel &lv = m_lists.back().levels.back();
            if (kw == Kw::LevelNfc) lv.format = p;
            else if (kw == Kw::LevelStartAt) lv.start = std::clamp(p, 0, 1'000'000);
            else lv.follow = p;
        }
        break;
    case Kw::ListOverride:
        if (s.dest == Dest::ListOverrides) m_overrideListId = 0;
        break;
    case Kw::ListId:
        if (s.dest == Dest::ListTable && !m_lists.empty()) m_lists.back().id = p;
        else if (s.dest == Dest::ListOverrides) m_overrideListId = p;
        break;
    case Kw::Ls:
        if (s.dest == Dest::ListOverrides) {
            if (static_cast<int>(m_overrides.size()) < kMaxLists) m_overrides[p] = m_overrideListId;
        } else {
            s.pa.ls = p;
        }
        break;
    case Kw::Ilvl:
        s.pa.ilvl = std::clamp(p, 0, kMaxListLevels - 1);
        break;
    case Kw::DefTab:
        if (p > 0) {
            QTextOption option = m_doc.defaultTextOption();
            option.setTabStopDistance(std::min(p, kMaxTwips) / kTwipsPerPixel);
            m_doc.setDefaultTextOption(option);
        }
        break;
    // Document.
    case Kw::Rtf:
    case Kw::Ansi:
        break;
    case Kw::Mac:
        m_ansiCodepage = 10000;
        break;
    case Kw::Pc:
        m_ansiCodepage = 437;
        break;
    case Kw::Pca:
        m_ansiCodepage = 850;
        break;
    case Kw::AnsiCpg:
        if (t.hasParam && p > 0 && !CodepageName(p).isEmpty()) m_ansiCodepage = p;
        break;
    case Kw::Deff:
        m_defaultFont = p;
        for (State &st : m_states)
            if (st.ch.font < 0) st.ch.font = p;
        break;
    case Kw::Uc:
        s.uc = std::clamp(p, 0, 16);
        break;
    case Kw::U: {
        int v = p;
        if (v < 0) v += 65536;
        if (v < 0 || v > 0xFFFF) v = 0xFFFD;
        m_skipChars = s.uc;
        if (s.dest == Dest::Body) {
            // Symbol-font characters written as U+F020..U+F0FF stand for the font's bytes.
            if (v >= 0xF020 && v <= 0xF0FF && CurrentCodepage() == kSymbolCodepage)
                v = SymbolToUnicode(static_cast<unsigned char>(v - 0xF000));
            EmitString(QString(QChar(static_cast<char16_t>(v))));
        } else if (s.dest == Dest::FieldInst) {
            // Field instructions are kept as UTF-8 until decoded: only ASCII matters there.
            if (v < 0x80 && m_fldInstBytes.size() < 4096) m_fldInstBytes.append(static_cast<char>(v));
        } else if (s.dest == Dest::FontTable && m_currentFontEntry >= 0) {
            m_fonts[m_currentFontEntry].name.append(QChar(static_cast<char16_t>(v)));
        } else if (s.dest == Dest::LevelText && !m_lists.empty() && !m_lists.back().levels.empty()) {
            QString &text = m_lists.back().levels.back().text;
            if (text.size() < 64) text.append(QChar(static_cast<char16_t>(v)));
        }
        break;
    }
    // Font and colour tables.
    case Kw::FontNum:
        if (s.dest == Dest::ListTable && !m_lists.empty() && !m_lists.back().levels.empty()) {
            m_lists.back().levels.back().font = p;
        } else if (s.dest == Dest::FontTable) {
            if (static_cast<int>(m_fonts.size()) < kMaxFonts || m_fonts.count(p)) {
                m_currentFontEntry = p;
                m_fonts[p] = Font{};
            }
        } else {
            s.ch.font = p;
        }
        break;
    case Kw::FCharset:
        if (s.dest == Dest::FontTable && m_currentFontEntry >= 0) m_fonts[m_currentFontEntry].charset = p;
        break;
    case Kw::Cpg:
        if (s.dest == Dest::FontTable && m_currentFontEntry >= 0 && !CodepageName(p).isEmpty())
            m_fonts[m_currentFontEntry].codepage = p;
        break;
    case Kw::Red:
        m_red = std::clamp(p, 0, 255);
        m_colourSet = true;
        break;
    case Kw::Green:
        m_green = std::clamp(p, 0, 255);
        m_colourSet = true;
        break;
    case Kw::Blue:
        m_blue = std::clamp(p, 0, 255);
        m_colourSet = true;
        break;
    // Styles.
    case Kw::StyleNum:
        if (s.dest == Dest::StyleSheet) {
            s.style = p;
        } else if (s.dest == Dest::Body) {
            auto st = m_styles.find(p);
            if (st != m_styles.end()) {
                const bool inTable = s.pa.inTable;
                s.pa = st->second.pa;
                s.pa.inTable = inTable;
            }
        }
        break;
    case Kw::CharStyleNum:
        if (s.dest == Dest::StyleSheet) {
            s.style = 100000 + p;
        } else if (s.dest == Dest::Body) {
            auto st = m_styles.find(100000 + p);
            if (st != m_styles.end()) {
                const int anchor = s.ch.anchor;
                s.ch = st->second.ch;
                s.ch.anchor = anchor;
            }
        }
        break;
    // Character formatting.
    case Kw::Plain:
        ResetCharProps(s.ch);
        break;
    case Kw::FontSize:
        s.ch.size = t.hasParam ? std::clamp(p, 1, 3276) : 24;
        break;
    case Kw::Bold:
        s.ch.bold = on;
        break;
    case Kw::Italic:
        s.ch.italic = on;
        break;
    case Kw::Underline:
        s.ch.underline = on ? 1 : 0;
        break;
    case Kw::UnderlineKind:
        s.ch.underline = on ? static_cast<std::uint8_t>(it->second.ch) : 0;
        break;
    case Kw::UnderlineNone:
        s.ch.underline = 0;
        break;
    case Kw::Strike:
    case Kw::StrikeDouble:
        s.ch.strike = on;
        break;
    case Kw::Super:
        s.ch.vert = on ? 1 : 0;
        break;
    case Kw::Sub:
        s.ch.vert = on ? 2 : 0;
        break;
    case Kw::NoSuperSub:
        s.ch.vert = 0;
        break;
    case Kw::Caps:
        s.ch.caps = on;
        break;
    case Kw::SmallCaps:
        s.ch.smallCaps = on;
        break;
    case Kw::Hidden:
        s.ch.hidden = on;
        break;
    case Kw::Foreground:
        s.ch.fg = t.hasParam ? p : -1;
        break;
    case Kw::Background:
        s.ch.bg = t.hasParam ? p : -1;
        break;
    case Kw::Highlight:
        s.ch.hl = t.hasParam ? p : -1;
        break;
    // Paragraph formatting.
    case Kw::Pard: {
        FlushRun();
        s.pa = ParaProps{};
        break;
    }
    case Kw::AlignLeft:
        s.pa.align = Qt::AlignLeft;
        break;
    case Kw::AlignCentre:
        s.pa.align = Qt::AlignHCenter;
        break;
    case Kw::AlignRight:
        s.pa.align = Qt::AlignRight;
        break;
    case Kw::AlignJustify:
        s.pa.align = Qt::AlignJustify;
        break;
    case Kw::LeftIndent:
        s.pa.li = std::clamp(p, -kMaxTwips, kMaxTwips);
        break;
    case Kw::RightIndent:
        s.pa.ri = std::clamp(p, -kMaxTwips, kMaxTwips);
        break;
    case Kw::FirstIndent:
        s.pa.fi = std::clamp(p, -kMaxTwips, kMaxTwips);
        break;
    case Kw::SpaceBefore:
        s.pa.sb = std::clamp(p, 0, kMaxTwips);
        break;
    case Kw::SpaceAfter:
        s.pa.sa = std::clamp(p, 0, kMaxTwips);
        break;
    case Kw::LineSpacing:
        s.pa.sl = std::clamp(p, -kMaxTwips, kMaxTwips);
        if (s.pa.sl == 1000) s.pa.sl = 0;  // Word writes 1000 for "single"
        break;
    case Kw::LineMultiple:
        s.pa.slMult = on;
        break;
    case Kw::TabStop:
    case Kw::TabBar:
        if (static_cast<int>(s.pa.tabs.size()) < kMaxTabs && p >= 0) {
            QTextOption::TabType type = QTextOption::LeftTab;
            if (m_pendingTabKind) type = *m_pendingTabKind;
            s.pa.tabs.push_back(TabStop{std::min(p, kMaxTwips), type});
        }
        m_pendingTabKind.reset();
        break;
    case Kw::TabKindRight:
        m_pendingTabKind = QTextOption::RightTab;
        break;
    case Kw::TabKindCentre:
        m_pendingTabKind = QTextOption::CenterTab;
        break;
    case Kw::TabKindDecimal:
        m_pendingTabKind = QTextOption::DelimiterTab;
        break;
    case Kw::InTable:
        s.pa.inTable = on;
        break;
    case Kw::Itap:
        s.pa.inTable = p > 0;
        break;
    case Kw::PageBreakBefore:
        s.pa.pageBreakBefore = on;
        break;
    // Breaks and characters.
    case Kw::Par:
        if (s.dest == Dest::Body) EndParagraph();
        break;
    case Kw::Line:
        if (s.dest == Dest::Body) EmitString(QString(QChar(QChar::LineSeparator)));
        break;
    case Kw::Page:
    case Kw::Sect:
        if (s.dest == Dest::Body) {
            EndParagraph();
            St().pa.pageBreakBefore = true;
        }
        break;
    case Kw::Column:
        if (s.dest == Dest::Body) EndParagraph();
        break;
    case Kw::Tab:
        if (s.dest == Dest::Body) EmitString(QStringLiteral("\t"));
        break;
    case Kw::Char:
        if (s.dest == Dest::Body) EmitString(QString(QChar(it->second.ch)));
        break;
    case Kw::FootnoteRef:
        if (s.dest == Dest::Body) {
            CharProps saved = s.ch;
            s.ch.vert = 1;
            EmitString(QString::number(++m_footnotes));
            St().ch = saved;
        }
        break;
    // Tables.
    case Kw::Trowd:
        m_cellRights.clear();
        m_rowLeft = 0;
        m_rowBorders = false;
        m_cellMerges.clear();
        m_nextCellMerge = CellMerge::None;
        break;
    case Kw::Cellx:
        if (m_cellRights.size() < 63) {
            m_cellRights.push_back(std::clamp(p, -kMaxTwips, 4 * kMaxTwips));
            m_cellMerges.push_back(m_nextCellMerge);
        }
        m_nextCellMerge = CellMerge::None;
        m_sink.SetRowDefinition(m_cellRights, m_rowLeft, m_rowBorders, m_cellMerges);
        break;
    case Kw::TrLeft:
        m_rowLeft = std::clamp(p, -kMaxTwips, kMaxTwips);
        break;
    case Kw::CellBorder:
        m_rowBorders = true;
        break;
    case Kw::MergeFirst:
        m_nextCellMerge = CellMerge::First;
        break;
    case Kw::MergeNext:
        m_nextCellMerge = CellMerge::Next;
        break;
    case Kw::VMergeFirst:
        m_nextCellMerge = CellMerge::VFirst;
        break;
    case Kw::VMergeNext:
        m_nextCellMerge = CellMerge::VNext;
        break;
    case Kw::Cell:
        if (s.dest == Dest::Body) EndCell();
        break;
    case Kw::Row:
        if (s.dest == Dest::Body) {
            FlushRun();
            m_sink.EndRow();
        }
        break;
    case Kw::NestCell:
    case Kw::NestRow:
        // Tables inside tables are shown flat inside their outer cell.
        if (s.dest == Dest::Body) EndParagraph();
        break;
    // Pictures.
    case Kw::PngBlip:
        m_pict.kind = Picture::Png;
        break;
    case Kw::JpegBlip:
        m_pict.kind = Picture::Jpeg;
        break;
    case Kw::DibBitmap:
        m_pict.kind = Picture::Dib;
        break;
    case Kw::OtherBlip:
        m_pict.kind = Picture::Other;
        break;
    case Kw::PicW:
        m_pict.picw = std::clamp(p, 0, 1'000'000);
        break;
    case Kw::PicH:
        m_pict.pich = std::clamp(p, 0, 1'000'000);
        break;
    case Kw::PicWGoal:
        m_pict.goalw = std::clamp(p, 0, 1'000'000);
        break;
    case Kw::PicHGoal:
        m_pict.goalh = std::clamp(p, 0, 1'000'000);
        break;
    case Kw::PicScaleX:
        m_pict.scalex = p;
        break;
    case Kw::PicScaleY:
        m_pict.scaley = p;
        break;
    case Kw::Bin:
        break;
    }
}

} // namespace

bool LooksLikeRtf(const QByteArray &data)
{
    qsizetype i = 0;
    if (data.startsWith("\xEF\xBB\xBF")) i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

ReadStats ReadRtf(const QByteArray &data, QTextDocument &document)
{
    document.clear();
    document.setUndoRedoEnabled(false);
    if (!LooksLikeRtf(data)) {
        // Not rich text: the bytes are shown as plain text.
        QString text = data.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(data.mid(3)) : QString();
        if (text.isEmpty()) {
            QStringDecoder utf8(QStringConverter::Utf8);
            text = utf8.decode(data);
            if (utf8.hasError()) text = DecodeWindows1252(data);
        }
        document.setPlainText(text);
        return ReadStats{};
    }
    // One edit block: the document tells its layout about the changes once, at the end.
    QTextCursor(&document).beginEditBlock();
    Reader reader(document);
    const ReadStats stats = reader.Run(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
    QTextCursor(&document).endEditBlock();
    return stats;
}

QString PlainText(const QTextDocument &document) { return document.toPlainText(); }

QString RtfToPlainText(const QByteArray &data)
{
    QTextDocument doc;
    ReadRtf(data, doc);
    return PlainText(doc);
}

} // namespace lumo::rtf
