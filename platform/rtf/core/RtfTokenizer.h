#pragma once
// Splits RTF bytes into tokens: group braces, control words with their optional number,
// control symbols, \'hh bytes and runs of plain text. It never allocates per token: words
// and text runs are views into the input, which must outlive the tokenizer.
#include <cstdint>
#include <string_view>

namespace lumo::rtf {

enum class TokenType {
    End,         // no more input
    GroupStart,  // {
    GroupEnd,    // }
    Word,        // \word or \wordN (name in text, number in param when hasParam)
    Symbol,      // \x for a non-letter x (in symbol), except \'
    HexByte,     // \'hh (the byte in byte)
    Text,        // a run of plain bytes (no braces, backslashes or line ends)
};

struct Token {
    TokenType type = TokenType::End;
    std::string_view text;   // word name or text run
    std::int32_t param = 0;  // clamped to the 32-bit range
    bool hasParam = false;
    char symbol = 0;
    unsigned char byte = 0;
};

class Tokenizer {
public:
    explicit Tokenizer(std::string_view data) : m_data(data) {}

    Token Next();
    // Skips up to n raw bytes (the data of \bin) and returns them; fewer at the end of input.
    std::string_view TakeBinary(std::int64_t n);
    std::size_t Position() const { return m_pos; }
    std::size_t Size() const { return m_data.size(); }

private:
    std::string_view m_data;
    std::size_t m_pos = 0;
};

}  // namespace lumo::rtf
