/*
 * Cuts the input into tokens with a single position that only moves forward. Next looks at the
 * byte there, takes one whole token and leaves the position just behind it; TakeBinary moves the
 * same position over raw bytes. So the two calls must alternate exactly as the data does: binary
 * data has to be taken before Next is asked for another token.
 */
#include "platform/rtf/core/RtfTokenizer.h"

#include <limits>

namespace lumo::rtf {

namespace {

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int HexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Control words are at most 32 letters and numbers at most 10 digits in valid RTF; longer
// ones are read whole (so they cannot leak into the text) but cut to these lengths.
constexpr std::size_t kMaxWordLength = 32;

}  // namespace

Token Tokenizer::Next()
{
    Token t;
    const std::size_t n = m_data.size();
    while (m_pos < n) {
        const unsigned char c = static_cast<unsigned char>(m_data[m_pos]);
        if (c == '\r' || c == '\n' || c == 0) {
            ++m_pos;
            continue;
        }
        if (c == '{') {
            ++m_pos;
            t.type = TokenType::GroupStart;
            return t;
        }
        if (c == '}') {
            ++m_pos;
            t.type = TokenType::GroupEnd;
            return t;
        }
        if (c == '\\') {
            ++m_pos;
            // A lone backslash at the very end gives End; the position is already at the end, so
            // later calls give End too.
            if (m_pos >= n) {
                t.type = TokenType::End;
                return t;
            }
            const unsigned char d = static_cast<unsigned char>(m_data[m_pos]);
            if (IsLetter(d)) {
                const std::size_t start = m_pos;
                while (m_pos < n && IsLetter(static_cast<unsigned char>(m_data[m_pos])))
                    ++m_pos;
                t.type = TokenType::Word;
                t.text = m_data.substr(start, std::min(m_pos - start, kMaxWordLength));
                bool negative = false;
                // The hyphen is a sign only when a digit follows it: "\li-360" has the parameter
                // -360, while "\par-x" leaves "-x" as text.
                if (m_pos + 1 < n && m_data[m_pos] == '-' && IsDigit(static_cast<unsigned char>(m_data[m_pos + 1]))) {
                    negative = true;
                    ++m_pos;
                }
                if (m_pos < n && IsDigit(static_cast<unsigned char>(m_data[m_pos]))) {
                    std::int64_t v = 0;
                    while (m_pos < n && IsDigit(static_cast<unsigned char>(m_data[m_pos]))) {
                        // Stops adding digits once v reaches 2^40, so v stays below about 1.1e13
                        // and cannot overflow, however long the number. The remaining digits are
                        // still passed over. "99999999999" becomes 2147483647 in the clamp below.
                        if (v < (std::int64_t(1) << 40))
                            v = v * 10 + (m_data[m_pos] - '0');
                        ++m_pos;
                    }
                    // Negating before the clamp lets -2147483648, which has no positive 32-bit
                    // counterpart, come through intact.
                    if (negative)
                        v = -v;
                    if (v > std::numeric_limits<std::int32_t>::max())
                        v = std::numeric_limits<std::int32_t>::max();
                    if (v < std::numeric_limits<std::int32_t>::min())
                        v = std::numeric_limits<std::int32_t>::min();
                    t.param = static_cast<std::int32_t>(v);
                    t.hasParam = true;
                }
                if (m_pos < n && m_data[m_pos] == ' ')
                    ++m_pos;  // the delimiting space belongs to the word
                return t;
            }
            if (d == '\'') {
                ++m_pos;
                int hi = m_pos < n ? HexValue(static_cast<unsigned char>(m_data[m_pos])) : -1;
                int lo = m_pos + 1 < n ? HexValue(static_cast<unsigned char>(m_data[m_pos + 1])) : -1;
                // Both digits are needed for a full byte: "\'e9" gives 14 * 16 + 9 = 233.
                if (hi >= 0 && lo >= 0) {
                    m_pos += 2;
                    t.type = TokenType::HexByte;
                    t.byte = static_cast<unsigned char>(hi * 16 + lo);
                    return t;
                }
                if (hi >= 0)
                    ++m_pos;  // a single digit: take what is there
                t.type = TokenType::HexByte;
                // With no hex digit at all the byte is '?', and what follows the quote is left to
                // be read as usual: "\'zz" gives '?' and then the text "zz".
                t.byte = static_cast<unsigned char>(hi >= 0 ? hi : '?');
                return t;
            }
            ++m_pos;
            // Of a CR LF pair only the CR is taken here; the next call skips the LF, so the pair
            // makes one paragraph mark. The name is a view of a literal, not of the input.
            if (d == '\r' || d == '\n') {  // a backslash before a line end is a paragraph mark
                t.type = TokenType::Word;
                t.text = "par";
                return t;
            }
            t.type = TokenType::Symbol;
            t.symbol = static_cast<char>(d);
            return t;
        }
        const std::size_t start = m_pos;
        while (m_pos < n) {
            const unsigned char e = static_cast<unsigned char>(m_data[m_pos]);
            // The first byte is none of these, so a run holds at least one byte and the position
            // always advances.
            if (e == '{' || e == '}' || e == '\\' || e == '\r' || e == '\n' || e == 0)
                break;
            ++m_pos;
        }
        t.type = TokenType::Text;
        t.text = m_data.substr(start, m_pos - start);
        return t;
    }
    t.type = TokenType::End;
    return t;
}

std::string_view Tokenizer::TakeBinary(std::int64_t count)
{
    if (count <= 0)
        return {};
    const std::size_t left = m_data.size() - m_pos;
    // The comparison is made in 64 bits, before narrowing, so a huge count cannot wrap where
    // size_t is smaller.
    const std::size_t take = static_cast<std::uint64_t>(count) < left ? static_cast<std::size_t>(count) : left;
    std::string_view out = m_data.substr(m_pos, take);
    m_pos += take;
    return out;
}

}  // namespace lumo::rtf
