#pragma once
// Code pages of RTF text: which one a font's character set stands for, and decoding bytes in
// it to UTF-16. Plain C++ (iconv for the code pages other than Windows-1252 and Symbol).
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lumo::rtf {

// Code page number standing for the Symbol font's own encoding.
constexpr int kSymbolCodepage = -2;

// The code page of an RTF \fcharset, or 0 when there is none.
int CodepageOfCharset(int charset);
// Whether bytes in code page cp can be decoded (else they are read as Windows-1252).
bool KnownCodepage(int cp);
// The Symbol font's character of a byte (Greek letters and signs; U+F0xx where none).
char16_t SymbolToUnicode(unsigned char b);

// Decodes bytes in any code page; keeps one converter per code page for the reading.
class Decoders {
public:
    Decoders();
    ~Decoders();
    void Append(std::u16string &out, std::string_view bytes, int cp);

private:
    struct Converter;
    std::unordered_map<int, std::unique_ptr<Converter>> m_converters;
};

}  // namespace lumo::rtf
