/*
 * Turns the bytes of RTF text into UTF-16 according to the code page of their font.
 * Decoders::Append picks one of three ways: the Symbol tables, a direct Windows-1252 reading, or
 * an iconv converter that is opened on first use and kept in a map by code page. Input that cannot
 * be converted never stops the reading: a code page without a converter is read as Windows-1252,
 * and a rejected byte or byte pair is replaced by one character. The lead and trail byte tests
 * serve only that last step, to decide how many bytes to pass over.
 */
#include "platform/rtf/core/RtfEncoding.h"

#include "platform/text/Windows1252.h"

#include <cerrno>
#include <iconv.h>

namespace lumo::rtf {

namespace {

// The Symbol font's characters 0x20..0xFF as Unicode (0 where there is none).
constexpr char16_t kSymbolHigh[96] = {
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191,
    0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
    0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283,
    0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211,
    0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0,      0x232A, 0x222B, 0x2320,
    0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0};
// Covers bytes 0x40..0x7F, indexed by the byte minus 0x40; a 0 entry sends SymbolToUnicode to the
// private-use area.
constexpr char16_t kSymbolLow[64] = {
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B,
    0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8,
    0x0396, '[',    0x2234, ']',    0x22A5, '_',    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6,
    0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, '{',    '|',    '}',    0x223C, 0};

// The converter name of a code page, or nullptr.
const char *CodepageName(int cp)
{
    // A code page missing here makes KnownCodepage false and leaves Append with its Windows-1252
    // fallback. kSymbolCodepage is not listed either, since Append handles it before any name is
    // needed.
    switch (cp) {
    case 10000: return "MACINTOSH";
    case 10001: return "SHIFT_JIS";
    case 10002: return "BIG5";
    case 10003: return "CP949";
    case 10007: return "MAC-CYRILLIC";
    case 10008: return "GBK";
    case 10029: return "MAC-CENTRALEUROPE";
    case 65001: return "UTF-8";
    case 20932: return "EUC-JP";
    case 1200: return "UTF-16LE";
    case 437: return "CP437";
    case 850: return "CP850";
    case 852: return "CP852";
    case 855: return "CP855";
    case 857: return "CP857";
    case 860: return "CP860";
    case 861: return "CP861";
    case 862: return "CP862";
    case 863: return "CP863";
    case 864: return "CP864";
    case 865: return "CP865";
    case 866: return "CP866";
    case 869: return "CP869";
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 1361: return "JOHAB";
    default: return nullptr;
    }
}

// Single-byte code pages land in the default, so their bytes are replaced one at a time.
bool IsLeadByte(int cp, unsigned char b)
{
    switch (cp) {
    case 932:
    // The gap 0xA0..0xDF is there because Shift-JIS uses 0xA1..0xDF for single-byte katakana.
    case 10001: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950:
    case 10002:
    case 10003:
    case 10008:
    case 1361: return b >= 0x81 && b <= 0xFE;
    default: return false;
    }
}

// Takes an int so that -1, meaning no next byte, can be passed; it lies in none of the ranges.
bool IsTrailByte(int cp, int b)
{
    switch (cp) {
    case 932:
    case 10001: return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
    case 950:
    case 10002: return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
    case 949:
    case 10003: return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
    default: return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
    }
}

// Windows code page 950 puts its user-defined rows in the private-use area, 157 codes a row.
char16_t Big5UserDefined(unsigned char lead, int trail)
{
    // Closes the gap between the two trail ranges: 0x40..0x7E give columns 0..62 and 0xA1..0xFE
    // give 63..156, 157 in all.
    const int column = trail <= 0x7E ? trail - 0x40 : trail - 0xA1 + 63;
    struct Rows {
        unsigned char first, last;
        char16_t base;
    };
    // Each base follows on from the block before: 0xFA..0xFE is 5 rows, 5 * 157 = 785 = 0x311,
    // hence 0xE311 next. Lead 0xFB with trail 0x40 gives 0xE000 + 157 = 0xE09D.
    static constexpr Rows rows[] = {{0xFA, 0xFE, 0xE000}, {0x8E, 0xA0, 0xE311}, {0x81, 0x8D, 0xEEB8}};
    for (const Rows &r : rows)
        if (lead >= r.first && lead <= r.last)
            return static_cast<char16_t>(r.base + (lead - r.first) * 157 + column);
    return 0xFFFD;
}

}  // namespace

// Below 0x40 only the five bytes in the switch differ from ASCII; the others there return
// unchanged.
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
    // Byte 0x61 reads entry 0x21, the Greek alpha U+03B1; byte 0x7F has a 0 entry and becomes
    // U+F07F.
    if (b >= 0x40 && b < 0x80)
        return kSymbolLow[b - 0x40] ? kSymbolLow[b - 0x40] : char16_t(0xF000 + b);
    if (b >= 0xA0)
        return kSymbolHigh[b - 0xA0] ? kSymbolHigh[b - 0xA0] : char16_t(0xF000 + b);
    // Bytes 0x80..0x9F belong to neither table and go straight to U+F080..U+F09F.
    if (b >= 0x80)
        return char16_t(0xF000 + b);
    return b;
}

int CodepageOfCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return 1252;  // symbol fonts: bytes stand for themselves
    case 77: return 10000;
    case 78: return 932;  // Mac Shift-JIS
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
    // 0 is no code page of its own; Append reads it as Windows-1252.
    default: return 0;
    }
}

bool KnownCodepage(int cp) { return CodepageName(cp) != nullptr; }

// Owns one iconv descriptor. The value -1 is what iconv_open returns on failure, so an unopened or
// failed converter can be stored and destroyed without a close.
struct Decoders::Converter {
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    ~Converter()
    {
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
};

// Defined here because the header only declares Converter, and unique_ptr needs the complete type
// to destroy it.
Decoders::Decoders() = default;
Decoders::~Decoders() = default;

// Adds to out without clearing it. Each call stands alone: a character split between two calls is
// not joined.
void Decoders::Append(std::u16string &out, std::string_view bytes, int cp)
{
    if (bytes.empty())
        return;
    if (cp == kSymbolCodepage) {
        for (char c : bytes)
            out.push_back(SymbolToUnicode(static_cast<unsigned char>(c)));
        return;
    }
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Plain ASCII skips the converter, except in code page 1200, where two bytes make one
    // character: 41 00 is a single A.
    if (cp == 1252 || cp == 0 || (ascii && cp != 1200)) {
        text::AppendWindows1252(out, bytes);
        return;
    }
    auto it = m_converters.find(cp);
    // A failed open is stored as well, so an unsupported code page is tried once, not for every
    // run of text.
    if (it == m_converters.end()) {
        auto c = std::make_unique<Converter>();
        if (const char *name = CodepageName(cp))
            c->cd = iconv_open("UTF-16LE", name);
        it = m_converters.emplace(cp, std::move(c)).first;
    }
    iconv_t cd = it->second->cd;
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        text::AppendWindows1252(out, bytes);
        return;
    }
    // Puts the kept converter back in its initial state, so nothing from an earlier run affects
    // this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(bytes.data());
    std::size_t inLeft = bytes.size();
    char16_t buffer[512];
    while (inLeft > 0) {
        char *outPtr = reinterpret_cast<char *>(buffer);
        std::size_t outLeft = sizeof buffer;
        const std::size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const std::size_t got = (sizeof buffer - outLeft) / sizeof(char16_t);
        for (std::size_t i = 0; i < got; ++i) {
            const auto *p = reinterpret_cast<const unsigned char *>(buffer + i);
            // Joins the bytes low first, as UTF-16LE orders them, whatever the machine's own
            // order: AC 20 gives 0x20AC.
            out.push_back(static_cast<char16_t>(p[0] | p[1] << 8));
        }
        if (r != static_cast<std::size_t>(-1))
            break;
        // Only the buffer was full; iconv has already moved in and inLeft forward, so the next
        // round goes on from there.
        if (errno == E2BIG)
            continue;
        if (errno == EINVAL)
            break;  // a character cut off at the end: nothing to show
        // A byte the code page does not have reads as the substitute control (shown as a
        // space); a double-byte code the converter does not map reads as U+FFFD, or for
        // Big5 codes in the user-defined rows as the private-use character Windows gives them.
        const auto lead = static_cast<unsigned char>(in[0]);
        // After a rejected sequence iconv leaves in at its first byte, so that byte and the next
        // are the ones to judge.
        const int trail = inLeft > 1 ? static_cast<unsigned char>(in[1]) : -1;
        if (trail >= 0 && IsLeadByte(cp, lead) && IsTrailByte(cp, trail)) {
            out.push_back(cp == 950 ? Big5UserDefined(lead, trail) : char16_t(0xFFFD));
            in += 2;
            inLeft -= 2;
        } else {
            out.push_back(0x1A);
            // Each replacement uses up at least one byte, which is what guarantees that the loop
            // ends.
            ++in;
            --inLeft;
        }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
}

}  // namespace lumo::rtf
