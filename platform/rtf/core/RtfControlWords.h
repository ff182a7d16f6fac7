#pragma once
// The control words the RTF reader knows, in one table: each name maps to what it does.
#include <string_view>

namespace lumo::rtf {

enum class Kw {
    // destinations
    FontTable,
    ColourTable,
    StyleSheet,
    Pict,
    Field,
    FldInst,
    FldRslt,
    ShpPict,
    ShpInst,
    ListText,
    PnText,
    SkipDest,
    ShpTxt,
    ListTable,
    ListOverrideTable,
    List,
    ListLevel,
    LevelText,
    ListOverride,
    ListId,
    LevelNfc,
    LevelStartAt,
    LevelFollow,
    Ls,
    Ilvl,
    DefTab,
    // document
    Rtf,
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    Uc,
    U,
    Bin,
    // font and colour table entries
    FontNum,
    FCharset,
    Cpg,
    Red,
    Green,
    Blue,
    // styles
    StyleNum,
    CharStyleNum,
    // character formatting
    Plain,
    FontSize,
    Bold,
    Italic,
    Underline,
    UnderlineKind,
    UnderlineNone,
    Strike,
    StrikeDouble,
    Super,
    Sub,
    NoSuperSub,
    Caps,
    SmallCaps,
    Hidden,
    Foreground,
    Background,
    Highlight,
    // paragraph formatting
    Pard,
    AlignLeft,
    AlignCentre,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    LineSpacing,
    LineMultiple,
    TabStop,
    TabBar,
    TabKindRight,
    TabKindCentre,
    TabKindDecimal,
    InTable,
    Itap,
    PageBreakBefore,
    // breaks and special characters
    Par,
    Line,
    Page,
    Sect,
    Column,
    Tab,
    Char,
    FootnoteRef,
    // tables
    Trowd,
    Cellx,
    Cell,
    Row,
    NestCell,
    NestRow,
    TrLeft,
    CellBorder,
    MergeFirst,
    MergeNext,
    VMergeFirst,
    VMergeNext,
    // pictures
    PngBlip,
    JpegBlip,
    DibBitmap,
    OtherBlip,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
};

struct KwEntry {
    Kw kw;
    char16_t ch = 0;  // the character of a Char entry, or the underline kind
};

// The entry of a control word, or nullptr for a word the reader does not know.
const KwEntry *FindKeyword(std::string_view name);

}  // namespace lumo::rtf
