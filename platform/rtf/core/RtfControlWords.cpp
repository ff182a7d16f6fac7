/*
 * Turns the name of a control word into a keyword and, for some words, one extra value: the
 * character it stands for or the kind of underline. FindKeyword looks the name up in a hash table
 * that is built on the first lookup and only read after that. Several names may share a keyword,
 * and what distinguished them is then gone unless the extra value carries it. Handlers such as
 * Parser::CharWord switch on the keyword, so a new spelling of a known word needs only a line
 * here, while new behaviour also needs a Kw value and a case in a handler.
 */
#include "platform/rtf/core/RtfControlWords.h"

#include <unordered_map>

namespace lumo::rtf {

namespace {

// The static local is built once, on the first call, and C++ makes that initialisation
// thread-safe. The keys are views of string literals, which live as long as the program, so no
// name is copied; a key made from a temporary string would dangle.
const std::unordered_map<std::string_view, KwEntry> &Keywords()
{
    static const std::unordered_map<std::string_view, KwEntry> table = [] {
        std::unordered_map<std::string_view, KwEntry> t;
        // emplace keeps the entry already there, so if a name is added twice the first one counts
        // and the second is silently dropped.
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
        // Both spellings of the number format give the same keyword, so a level that carries both
        // has it handled twice, not ignored once.
        add("levelnfc", Kw::LevelNfc);
        add("levelnfcn", Kw::LevelNfc);
        add("levelstartat", Kw::LevelStartAt);
        add("levelfollow", Kw::LevelFollow);
        add("ls", Kw::Ls);
        add("ilvl", Kw::Ilvl);
        add("deftab", Kw::DefTab);
        // Destinations whose content is never shown in the body.
        for (std::string_view n : {"info",         "header",
                                   "headerl",      "headerr",
                                   "headerf",      "footer",
                                   "footerl",      "footerr",
                                   "footerf",      "footnote",
                                   "annotation",   "pn",
                                   "pntxta",       "pntxtb",
                                   "pnseclvl",     "listname",
                                   "levelnumbers", "revtbl",
                                   "rsidtbl",      "xmlnstbl",
                                   "filetbl",      "pgdsctbl",
                                   "author",       "operator",
                                   "title",        "subject",
                                   "keywords",     "comment",
                                   "doccomm",      "company",
                                   "manager",      "category",
                                   "hlinkbase",    "buptim",
                                   "creatim",      "printim",
                                   "revtim",       "objdata",
                                   "objclass",     "objname",
                                   "objalias",     "objsect",
                                   "objtime",      "bkmkstart",
                                   "bkmkend",      "txe",
                                   "xe",           "tc",
                                   "rxe",          "template",
                                   "docvar",       "userprops",
                                   "nonshppict",   "shprslt",
                                   "do",           "picprop",
                                   "blipuid",      "fldtype",
                                   "ftnsep",       "ftnsepc",
                                   "ftncn",        "aftnsep",
                                   "aftnsepc",     "aftncn",
                                   "latentstyles", "datastore",
                                   "themedata",    "colorschememapping",
                                   "defchp",       "defpap",
                                   "generator",    "falt",
                                   "panose",       "fname",
                                   "atnid",        "atnauthor",
                                   "atnicn",       "atnref",
                                   "atntime",      "atrfstart",
                                   "atrfend",      "listpicture",
                                   "pgptbl",       "mmathPr",
                                   "sp",           "sn",
                                   "sv",           "nonesttables",
                                   "protusertbl",  "wgrffmtfilter",
                                   "fchars",       "lchars",
                                   "ud",           "upr",
                                   "private",      "passwordhash",
                                   "ebcstart",     "ebcend",
                                   "formfield",    "datafield",
                                   "tcn",          "background",
                                   "oldcprops",    "oldpprops",
                                   "oldsprops",    "oldtprops",
                                   "mhtmltag",     "htmltag",
                                   "stylesheetx",  "keycode",
                                   "ipgp"})
            add(n, Kw::SkipDest);
        // Document and encoding.
        add("rtf", Kw::Rtf);
        // Names match whole and by case, so ansi and ansicpg do not collide and the order of these
        // lines has no effect on lookup.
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
        // The words s, ds and ts share StyleNum, while cs has a keyword of its own, so a handler
        // can tell a character style from the rest.
        add("s", Kw::StyleNum);
        add("cs", Kw::CharStyleNum);
        add("ds", Kw::StyleNum);
        add("ts", Kw::StyleNum);
        // Character formatting.
        add("plain", Kw::Plain);
        add("fs", Kw::FontSize);
        add("b", Kw::Bold);
        add("i", Kw::Italic);
        // Needs no kind here: CharWord stores 1 for Underline by itself.
        add("ul", Kw::Underline);
        add("ulnone", Kw::UnderlineNone);
        // For UnderlineKind the third argument is the number CharWord stores in the underline
        // property: 1 plain line, 2 dashes, 3 dots, 4 dash-dot, 5 dash-dot-dot, 6 wave. It must
        // not be 0, which CharWord uses for no underline.
        add("uld", Kw::UnderlineKind, 3);  // dotted
        add("uldash", Kw::UnderlineKind, 2);
        add("uldashd", Kw::UnderlineKind, 4);
        add("uldashdd", Kw::UnderlineKind, 5);
        add("uldb", Kw::UnderlineKind, 1);
        add("ulth", Kw::UnderlineKind, 1);
        add("ulw", Kw::UnderlineKind, 1);
        add("ulwave", Kw::UnderlineKind, 6);
        // Heavy and double waves are reduced to the one wave kind.
        add("ulhwave", Kw::UnderlineKind, 6);
        add("ululdbwave", Kw::UnderlineKind, 6);
        add("ulthd", Kw::UnderlineKind, 3);
        add("ulthdash", Kw::UnderlineKind, 2);
        add("ulldash", Kw::UnderlineKind, 2);
        add("ulthldash", Kw::UnderlineKind, 2);
        add("ulthdashd", Kw::UnderlineKind, 4);
        add("ulthdashdd", Kw::UnderlineKind, 5);
        add("strike", Kw::Strike);
        // Kept as a separate keyword, although CharWord sets the same strike flag for both.
        add("striked", Kw::StrikeDouble);
        add("super", Kw::Super);
        add("sub", Kw::Sub);
        add("nosupersub", Kw::NoSuperSub);
        add("caps", Kw::Caps);
        add("scaps", Kw::SmallCaps);
        add("v", Kw::Hidden);
        add("cf", Kw::Foreground);
        // \cb and \chcbpat write the same background property, so the later one in a group
        // replaces the earlier.
        add("cb", Kw::Background);
        add("chcbpat", Kw::Background);
        add("highlight", Kw::Highlight);
        // Paragraph formatting.
        add("pard", Kw::Pard);
        add("ql", Kw::AlignLeft);
        add("qc", Kw::AlignCentre);
        add("qr", Kw::AlignRight);
        add("qj", Kw::AlignJustify);
        // Distributed text is treated as justified.
        add("qd", Kw::AlignJustify);
        // \li and \lin, like \ri and \rin below, become one keyword each, so a handler cannot tell
        // which spelling it was given.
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
        // For Char the third argument is the UTF-16 unit the word stands for, so one keyword
        // covers all these words: \emdash carries U+2014. A new word of this sort needs no new Kw
        // value as long as its character fits in one unit.
        add("emdash", Kw::Char, 0x2014);
        add("endash", Kw::Char, 0x2013);
        add("emspace", Kw::Char, 0x2003);
        add("enspace", Kw::Char, 0x2002);
        // A quarter of an em, which Unicode names the four-per-em space.
        add("qmspace", Kw::Char, 0x2005);
        add("bullet", Kw::Char, 0x2022);
        add("lquote", Kw::Char, 0x2018);
        add("rquote", Kw::Char, 0x2019);
        add("ldblquote", Kw::Char, 0x201C);
        add("rdblquote", Kw::Char, 0x201D);
        // The joiners and direction marks below have no visible shape, but they change how
        // neighbouring letters join or in which order they run.
        add("zwj", Kw::Char, 0x200D);
        add("zwnj", Kw::Char, 0x200C);
        add("ltrmark", Kw::Char, 0x200E);
        add("rtlmark", Kw::Char, 0x200F);
        // Tables.
        add("trowd", Kw::Trowd);
        add("cellx", Kw::Cellx);
        add("cell", Kw::Cell);
        add("row", Kw::Row);
        // Nested cells and rows keep keywords apart from \cell and \row, so the end of an inner
        // cell is not mistaken for the end of an outer one.
        add("nestcell", Kw::NestCell);
        add("nestrow", Kw::NestRow);
        add("trleft", Kw::TrLeft);
        // Sides are not told apart: all ten words get the same entry with no extra value, so a
        // handler learns only that a border word came.
        for (std::string_view n : {"clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr", "trbrdrt", "trbrdrl", "trbrdrb",
                                   "trbrdrr", "trbrdrh", "trbrdrv"})
            add(n, Kw::CellBorder);
        // In each pair the first word marks the cell where a merge starts and the second a cell
        // that continues it; clm words merge across a row, clv words down a column.
        add("clmgf", Kw::MergeFirst);
        add("clmrg", Kw::MergeNext);
        add("clvmgf", Kw::VMergeFirst);
        add("clvmrg", Kw::VMergeNext);
        // Pictures.
        add("pngblip", Kw::PngBlip);
        add("jpegblip", Kw::JpegBlip);
        add("dibitmap", Kw::DibBitmap);
        // These formats share one keyword, so the entry does not say which of them a picture uses.
        for (std::string_view n : {"wmetafile", "emfblip", "macpict", "pmmetafile", "wbitmap"})
            add(n, Kw::OtherBlip);
        add("picw", Kw::PicW);
        add("pich", Kw::PicH);
        // The goal words give the wanted size in twips (1440 to the inch) and the scale words give
        // percentages, so the two must not be mixed in a calculation.
        add("picwgoal", Kw::PicWGoal);
        add("pichgoal", Kw::PicHGoal);
        add("picscalex", Kw::PicScaleX);
        add("picscaley", Kw::PicScaleY);
        return t;
    }();
    return table;
}

}  // namespace

// The pointer leads into the static table, which does not change once built, so it stays valid
// across later calls and the caller must not free it.
const KwEntry *FindKeyword(std::string_view name)
{
    const auto &table = Keywords();
    const auto it = table.find(name);
    // An unknown name is an ordinary result, not an error; find, unlike operator[], adds nothing
    // to the table.
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace lumo::rtf
