#pragma once
// Windows-1252, the code page of the player's 8-bit text files and of most RTF files. Plain
// C++ so that every part of the program (and tools that link no Qt) shares this one table.
#include <string>
#include <string_view>

namespace lumo::text {

// Characters of bytes 0x80..0x9F; 0 marks the five unassigned codes, which stand for the C1
// controls of the same value. Every other byte is its own Latin-1 character.
inline constexpr char16_t kWindows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

inline char16_t Windows1252Char(unsigned char b)
{
    if (b >= 0x80 && b < 0xA0 && kWindows1252High[b - 0x80] != 0)
        return kWindows1252High[b - 0x80];
    return b;
}

inline void AppendWindows1252(std::u16string &out, std::string_view bytes)
{
    out.reserve(out.size() + bytes.size());
    for (char c : bytes)
        out.push_back(Windows1252Char(static_cast<unsigned char>(c)));
}

}  // namespace lumo::text
