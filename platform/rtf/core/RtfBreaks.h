#pragma once
// Where shown text may break into lines, and how long a run without a break chance may grow
// before the document reader gives it one. Laying out a line that offers no break chance costs
// time in the length of what is left of its run for every line the run fills, so an unbroken
// run (a page of one "word", a long address) would take time growing with its square; as
// browsers do with very long words, the reader breaks such a run every kMaxUnbrokenRun
// characters. lumo-check warns about the pages where it does.
namespace lumo::rtf {

constexpr int kMaxUnbrokenRun = 200;
constexpr char16_t kZeroWidthSpace = 0x200B;

// Spaces, hyphens, the zero-width space, the soft hyphen, and the scripts that break between
// their characters (CJK and after).
constexpr bool IsBreakChance(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'-' || c == kZeroWidthSpace || c == 0x00AD
           || c == 0x2028 || c == 0x2029 || c >= 0x2E80 || (c >= 0x2000 && c <= 0x200A);
}

}  // namespace lumo::rtf
