#include "platform/rtf/core/RtfTextSink.h"

#include "platform/rtf/core/RtfParser.h"
#include "platform/text/Windows1252.h"

#include <algorithm>

namespace lumo::rtf {

namespace {
// Characters the document's plain text shows otherwise: line and paragraph separators and
// frame marks read "\n", a no-break space reads " ".
char16_t Shown(char16_t c)
{
    switch (c) {
    case 0x2028:
    case 0x2029:
    case 0xFDD0:
    case 0xFDD1: return u'\n';
    case 0x00A0: return u' ';
    default: return c;
    }
}
}  // namespace

std::u16string &TextSink::Target()
{
    if (m_targetRow < 0)
        return m_out;
    return m_grid[static_cast<std::size_t>(m_targetRow)][static_cast<std::size_t>(m_targetCol)].text;
}

void TextSink::InsertBlock() { Target().push_back(u'\n'); }

void TextSink::InsertText(const std::u16string &text, const CharProps &)
{
    std::u16string_view shown = text;
    // A zero-width no-break space that opens a paragraph is a byte-order mark to the document,
    // which keeps none; elsewhere it is a character like any other.
    if (!BlockHasContent() && shown.front() == 0xFEFF)
        shown.remove_prefix(1);
    InsertPlain(shown);
}

void TextSink::InsertPlain(std::u16string_view text)
{
    std::u16string &t = Target();
    for (char16_t c : text)
        t.push_back(Shown(c));
}

void TextSink::InsertPicture(PictureData, const CharProps &) { Target().push_back(u'\uFFFC'); }

void TextSink::OpenTable(int columns)
{
    m_grid.assign(1, std::vector<Cell>(static_cast<std::size_t>(columns)));
    m_targetRow = 0;
    m_targetCol = 0;
}

// The table's start, each boundary between its cells and its end each read "\n".
void TextSink::CloseTable()
{
    m_out.push_back(u'\n');
    bool first = true;
    for (const auto &row : m_grid)
        for (const Cell &cell : row) {
            if (cell.covered)
                continue;
            if (!first)
                m_out.push_back(u'\n');
            first = false;
            m_out += cell.text;
        }
    m_out.push_back(u'\n');
    m_grid.clear();
    m_targetRow = m_targetCol = -1;
}

void TextSink::AppendRow() { m_grid.emplace_back(static_cast<std::size_t>(Columns())); }

void TextSink::AppendColumn()
{
    for (auto &row : m_grid)
        row.emplace_back();
}

void TextSink::MoveToCell(int row, int column, bool)
{
    m_targetRow = row;
    m_targetCol = column;
}

// Joins cells as a QTextTable does: a cell's text joins the cell before it in the same row
// after a space, and the first cell of a further row starts a new line; empty cells add nothing.
// A merge that would cut through another merged cell does nothing.
void TextSink::MergeCells(int row, int col, int rows, int cols)
{
    const int rowCount = static_cast<int>(m_grid.size());
    if (rows < 1 || cols < 1 || row < 0 || col < 0 || row + rows > rowCount || col + cols > Columns())
        return;
    Cell &anchor = m_grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    if (anchor.covered || rows < anchor.rowSpan || cols < anchor.colSpan)
        return;
    for (int r = row; r < row + rows; ++r)
        for (int c = col; c < col + cols; ++c) {
            const Cell &x = m_grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            if (!x.covered && (r + x.rowSpan > row + rows || c + x.colSpan > col + cols))
                return;
        }
    // A covered cell must belong to a merged cell inside the range: its anchor is inside when
    // every covered cell's row and column reach back to an anchor within the range.
    for (int r = row; r < row + rows; ++r)
        for (int c = col; c < col + cols; ++c) {
            const Cell &x = m_grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            if (!x.covered)
                continue;
            bool inside = false;
            for (int ar = row; ar <= r && !inside; ++ar)
                for (int ac = col; ac <= c && !inside; ++ac) {
                    const Cell &a = m_grid[static_cast<std::size_t>(ar)][static_cast<std::size_t>(ac)];
                    inside = !a.covered && ar + a.rowSpan > r && ac + a.colSpan > c && (ar != r || ac != c);
                }
            if (!inside)
                return;
        }
    int lastRow = row;
    for (int r = row; r < row + rows; ++r)
        for (int c = col; c < col + cols; ++c) {
            if (r == row && c == col)
                continue;
            Cell &x = m_grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            if (!x.covered && !x.text.empty()) {
                anchor.text.push_back(r == lastRow ? u' ' : u'\n');
                anchor.text += x.text;
                lastRow = r;
            }
            x.text.clear();
            x.covered = true;
            x.rowSpan = x.colSpan = 1;
        }
    anchor.rowSpan = rows;
    anchor.colSpan = cols;
    if (m_targetRow >= row && m_targetRow < row + rows && m_targetCol >= col && m_targetCol < col + cols) {
        m_targetRow = row;
        m_targetCol = col;
    }
}

namespace {

// Decodes UTF-8; false at the first malformed sequence unless lenient (then U+FFFD for it).
bool DecodeUtf8(std::string_view in, std::u16string &out, bool lenient)
{
    out.reserve(in.size());
    std::size_t i = 0;
    const std::size_t n = in.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(in[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0, min = 0;
        if ((b & 0xE0) == 0xC0)
            len = 2, cp = b & 0x1F, min = 0x80;
        else if ((b & 0xF0) == 0xE0)
            len = 3, cp = b & 0x0F, min = 0x800;
        else if ((b & 0xF8) == 0xF0)
            len = 4, cp = b & 0x07, min = 0x10000;
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            const auto c = static_cast<unsigned char>(in[i + static_cast<std::size_t>(k)]);
            ok = (c & 0xC0) == 0x80;
            cp = cp << 6 | (c & 0x3F);
        }
        ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp < 0xE000);
        if (!ok) {
            if (!lenient)
                return false;
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += static_cast<std::size_t>(len);
    }
    return true;
}

}  // namespace

std::u16string DecodePlainText(std::string_view data)
{
    std::u16string text;
    if (data.substr(0, 3) == "\xEF\xBB\xBF") {
        DecodeUtf8(data.substr(3), text, true);
        if (!text.empty())
            return text;
    }
    text.clear();
    if (DecodeUtf8(data, text, false))
        return text;
    text.clear();
    text::AppendWindows1252(text, data);
    return text;
}

std::u16string RtfToText(std::string_view data)
{
    if (!LooksLikeRtf(data)) {
        // As a document shows plain text: CR LF, CR and LF each end a line.
        const std::u16string text = DecodePlainText(data);
        std::u16string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\r') {
                if (i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
                out.push_back(u'\n');
            } else {
                out.push_back(Shown(text[i]));
            }
        }
        return out;
    }
    TextSink sink;
    ParseRtf(data, sink);
    return sink.Result();
}

std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | c >> 6));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | c >> 12));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | c >> 18));
            out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace lumo::rtf
