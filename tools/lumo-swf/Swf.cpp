/*
 * Builds an SWF movie in memory as a growing run of tags. The Define methods each take an id from
 * nextId_, write one character and return the id for Place, DefineText or DefineButton to refer
 * to, so a character is defined before its use. Bodies are put together in local buffers and
 * appended to tags_ by Tag, so the order of calls is the order in the file. ShowFrame closes a
 * frame; its placements, moves and actions must come before it. Finish puts the header in front
 * and leaves tags_ unchanged.
 */
#include "Swf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lumo::swf {

namespace {

void U8(Bytes &b, unsigned v) { b.push_back(std::uint8_t(v)); }
// Low byte first, and bits above the sixteenth are dropped: 0x1234 becomes 34 12.
void U16(Bytes &b, unsigned v)
{
    b.push_back(v & 0xff);
    b.push_back((v >> 8) & 0xff);
}
void U32(Bytes &b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((v >> (8 * i)) & 0xff);
}
// The zero byte is the only mark of the end, so a string with a zero inside would be read as
// ending there.
void Str(Bytes &b, const std::string &s)
{
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}
void Colour(Bytes &b, Rgba c) { b.insert(b.end(), {c.r, c.g, c.b, c.a}); }

// Bit fields, most significant bit first, padded to a whole byte by Align().
class Bits {
public:
    explicit Bits(Bytes &out) : out_(out) {}
    // The last partial byte reaches the buffer only here or in Align(), so a Bits must go out of
    // scope before anything else is appended to its buffer.
    ~Bits() { Align(); }
    // Writes the low width bits of value; a width of 0 writes nothing.
    void Put(std::uint32_t value, unsigned width)
    {
        for (int i = int(width) - 1; i >= 0; --i) {
            acc_ = std::uint8_t((acc_ << 1) | ((value >> i) & 1u));
            if (++count_ == 8) {
                out_.push_back(acc_);
                acc_ = 0;
                count_ = 0;
            }
        }
    }
    // Two's complement cut to the width: -3 in 3 bits is 101. Width 32 has its own case because
    // shifting a 32-bit value by 32 is undefined.
    void Signed(int value, unsigned width)
    {
        Put(std::uint32_t(value) & ((width >= 32) ? ~0u : ((1u << width) - 1)), width);
    }
    void Align()
    {
        if (count_)
            Put(0, 8 - count_);
    }

private:
    Bytes &out_;
    std::uint8_t acc_ = 0;
    unsigned count_ = 0;
};

// Bits a signed field needs to hold every value.
unsigned SignedBits(std::initializer_list<int> values)
{
    unsigned n = 1;
    for (int v : values) {
        // A negative value needs as many bits as its complement: -4 becomes 3, and both take 3
        // bits with the sign, while 4 takes 4. The wider type keeps the smallest int from
        // overflowing.
        const long long m = v < 0 ? -(long long)v - 1 : v;
        unsigned bits = 1;
        while ((m >> (bits - 1)) != 0)
            ++bits;
        n = std::max(n, bits);
    }
    return n;
}

void Rect(Bytes &b, int xmin, int xmax, int ymin, int ymax)
{
    // One width serves all four fields: for 0, 6400, 0, 4800 it is 14, giving 5 + 4 * 14 = 61
    // bits, padded to 8 bytes.
    const unsigned n = SignedBits({xmin, xmax, ymin, ymax});
    Bits bits(b);
    bits.Put(n, 5);
    for (int v : {xmin, xmax, ymin, ymax})
        bits.Signed(v, n);
}

void Matrix(Bytes &b, int x, int y, double scaleX = 1.0)
{
    Bits bits(b);
    if (scaleX != 1.0) {
        // Scales are 16.16 fixed point, so 0.5 is 32768. Only the horizontal scale varies, but
        // both are written, in a common width.
        const int sx = int(std::lround(scaleX * 65536.0)), sy = 65536;
        const unsigned n = SignedBits({sx, sy});
        bits.Put(1, 1);
        bits.Put(n, 5);
        bits.Signed(sx, n);
        bits.Signed(sy, n);
    } else {
        bits.Put(0, 1);
    }
    bits.Put(0, 1);  // no rotation
    // A zero offset is written as width 0 with no values after it; SignedBits would give at least
    // 1.
    const unsigned n = (x == 0 && y == 0) ? 0 : SignedBits({x, y});
    bits.Put(n, 5);
    if (n) {
        bits.Signed(x, n);
        bits.Signed(y, n);
    }
}

}  // namespace

// The corners run clockwise on screen, y growing downwards, which is the direction DefineShape
// needs to fill the inside.
Path Path::Rect(int x, int y, int w, int h)
{
    Path p;
    p.MoveTo(x, y);
    p.LineTo(x + w, y);
    p.LineTo(x + w, y + h);
    p.LineTo(x, y + h);
    p.LineTo(x, y);
    return p;
}

Path Path::RoundRect(int x, int y, int w, int h, int r)
{
    // Keeps opposite corners from overlapping: w 100, h 40 and r 30 give 20.
    r = std::min({r, w / 2, h / 2});
    Path p;
    p.MoveTo(x + r, y);
    p.LineTo(x + w - r, y);
    p.CurveTo(x + w, y, x + w, y + r);
    p.LineTo(x + w, y + h - r);
    p.CurveTo(x + w, y + h, x + w - r, y + h);
    p.LineTo(x + r, y + h);
    p.CurveTo(x, y + h, x, y + h - r);
    p.LineTo(x, y + r);
    p.CurveTo(x, y, x + r, y);
    return p;
}

Path Path::Circle(int cx, int cy, int radius)
{
    // Eight quadratic arcs; each control point lies where the tangents of its arc meet.
    const double pi = 3.14159265358979323846;
    // For radius 900 this is about 974, so the first arc has its control point at (900, 373) and
    // ends at (636, 636). The eighth ends on the exact start, so rounding leaves no gap.
    const double control = radius / std::cos(pi / 8);
    Path p;
    p.MoveTo(cx + radius, cy);
    for (int k = 1; k <= 8; ++k) {
        const double mid = (k - 0.5) * pi / 4, end = k * pi / 4;
        p.CurveTo(cx + int(std::lround(control * std::cos(mid))), cy + int(std::lround(control * std::sin(mid))),
                  k == 8 ? cx + radius : cx + int(std::lround(radius * std::cos(end))),
                  k == 8 ? cy : cy + int(std::lround(radius * std::sin(end))));
    }
    return p;
}

// The payload is built first because its length, both terminators included, precedes it. The last
// byte is the end flag, so further actions must be inserted before it.
Bytes FsCommandAction(const std::string &command, const std::string &argument)
{
    Bytes payload;
    Str(payload, "FSCommand:" + command);
    Str(payload, argument);
    Bytes a;
    U8(a, 0x83);  // ActionGetURL
    U16(a, unsigned(payload.size()));
    a.insert(a.end(), payload.begin(), payload.end());
    U8(a, 0);  // end of actions
    return a;
}

Bytes StopAction() { return Bytes{0x07, 0x00}; }

Movie::Movie(unsigned widthPx, unsigned heightPx, unsigned fps, Rgba background)
    : width_(widthPx), height_(heightPx), fps_(fps)
{
    // Written in the constructor, so it precedes every definition; the alpha is left out.
    Tag(9, Bytes{background.r, background.g, background.b});  // SetBackgroundColor
}

// The code sits above six length bits, which all set mean that a 32-bit length follows: tag 9 with
// 3 bytes starts 7f 02 03 00 00 00.
void Movie::Tag(unsigned code, const Bytes &body)
{
    U16(tags_, (code << 6) | 0x3f);  // the long form, whatever the length
    U32(tags_, std::uint32_t(body.size()));
    tags_.insert(tags_.end(), body.begin(), body.end());
}

std::uint16_t Movie::DefineDeviceFont(const std::string &name, bool bold)
{
    const std::uint16_t id = nextId_++;
    Bytes b;
    U16(b, id);
    U8(b, 0x04 | (bold ? 0x01 : 0x00));  // wide codes, as from SWF 6 on; bold
    U8(b, 1);                            // Latin
    // The length counts the terminator, so "_sans" gives 6, and a name may have at most 254 bytes.
    U8(b, unsigned(name.size() + 1));
    Str(b, name);
    U16(b, 0);   // no glyphs: the player draws the text with its own font of that name
    U16(b, 0);   // code table offset
    Tag(48, b);  // DefineFont2
    return id;
}

std::uint16_t Movie::DefineShape(const Path &path, Rgba fill)
{
    const std::uint16_t id = nextId_++;
    int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bool first = true;
    for (const auto &s : path.Segments()) {
        // Control points count towards the bounds because a curve stays within the hull of its
        // points; the box may be larger than the outline but never cuts it.
        for (auto [x, y] : {std::pair{s.x, s.y}, std::pair{s.kind == Path::Segment::CurveTo ? s.cx : s.x,
                                                           s.kind == Path::Segment::CurveTo ? s.cy : s.y}}) {
            xmin = first ? x : std::min(xmin, x);
            xmax = first ? x : std::max(xmax, x);
            ymin = first ? y : std::min(ymin, y);
            ymax = first ? y : std::max(ymax, y);
            first = false;
        }
    }
    Bytes b;
    U16(b, id);
    Rect(b, xmin, xmax, ymin, ymax);
    U8(b, 1);     // one fill style
    U8(b, 0x00);  // solid
    Colour(b, fill);
    U8(b, 0);  // no line styles
    {
        // The block ends the Bits, and so flushes its last byte, before Tag copies the buffer.
        Bits bits(b);
        bits.Put(1, 4);  // fill style index bits
        bits.Put(0, 4);  // line style index bits
        // The pen position: moves are written as absolute points, lines and curves as differences
        // from here.
        int px = 0, py = 0;
        for (const auto &s : path.Segments()) {
            switch (s.kind) {
            case Path::Segment::MoveTo: {
                // A style change: move to the point, fill on the right of the outline (clockwise
                // on screen).
                bits.Put(0, 1);
                bits.Put(0b00101, 5);  // fill style 1, move to
                const unsigned n = SignedBits({s.x, s.y});
                bits.Put(n, 5);
                bits.Signed(s.x, n);
                bits.Signed(s.y, n);
                bits.Put(1, 1);  // fill style 1 = the first style
                break;
            }
            case Path::Segment::LineTo: {
                const int dx = s.x - px, dy = s.y - py;
                // The width is stored less 2 in four bits, so it runs from 2 to 17 and a
                // difference must lie within -65536 to 65535.
                const unsigned n = std::max(2u, SignedBits({dx, dy}));
                bits.Put(0b11, 2);
                bits.Put(n - 2, 4);
                if (dx != 0 && dy != 0) {
                    bits.Put(1, 1);
                    bits.Signed(dx, n);
                    bits.Signed(dy, n);
                } else {
                    bits.Put(0, 1);
                    // An upright or level line stores one difference, and this bit says which. A
                    // line of no length, as RoundRect makes at full radius, is written as an
                    // upright one of 0.
                    bits.Put(dx == 0 ? 1 : 0, 1);
                    bits.Signed(dx == 0 ? dy : dx, n);
                }
                break;
            }
            case Path::Segment::CurveTo: {
                // The control point is relative to the pen, the end point to the control point: a
                // corner of radius 200 gives 200, 0, 0, 200.
                const int cdx = s.cx - px, cdy = s.cy - py, adx = s.x - s.cx, ady = s.y - s.cy;
                const unsigned n = std::max(2u, SignedBits({cdx, cdy, adx, ady}));
                bits.Put(0b10, 2);
                bits.Put(n - 2, 4);
                for (int v : {cdx, cdy, adx, ady})
                    bits.Signed(v, n);
                break;
            }
            }
            px = s.x;
            py = s.y;
        }
        bits.Put(0, 6);  // end of shape
    }
    Tag(32, b);  // DefineShape3
    return id;
}

std::uint16_t Movie::DefineText(const std::string &text, std::uint16_t font, int heightTwips, Rgba colour, int boxW,
                                int boxH, Align align)
{
    const std::uint16_t id = nextId_++;
    Bytes b;
    U16(b, id);
    // The box starts at the field's own origin; where it stands comes from Place or a button
    // record.
    Rect(b, 0, boxW, 0, boxH);
    U8(b, 0x80 | 0x40 | 0x20 | 0x08 | 0x04 | 0x01);  // text, word wrap, multiline, read-only, colour, font
    U8(b, 0x20 | 0x10);                              // layout, not selectable; device font
    U16(b, font);
    U16(b, unsigned(heightTwips));
    Colour(b, colour);
    U8(b, unsigned(align));
    U16(b, 0);   // left margin
    U16(b, 0);   // right margin
    U16(b, 0);   // indent
    U16(b, 0);   // leading
    Str(b, "");  // no variable
    Str(b, text);
    Tag(37, b);  // DefineEditText
    return id;
}

std::uint16_t Movie::DefineButton(std::uint16_t up, std::uint16_t over, std::uint16_t down, std::uint16_t label,
                                  int labelY, const Bytes &actions)
{
    const std::uint16_t id = nextId_++;
    Bytes records;
    auto record = [&](unsigned states, std::uint16_t character, std::uint16_t depth, int y) {
        U8(records, states);
        U16(records, character);
        U16(records, depth);
        Matrix(records, 0, y);
        U8(records, 0);  // no colour transform
    };
    // The up shape is the hit area in every state, so the clickable region stays the same while
    // the other shapes show.
    record(0x01 | 0x08, up, 1, 0);  // up and hit area
    record(0x02, over, 1, 0);
    record(0x04, down, 1, 0);
    record(0x01 | 0x02 | 0x04, label, 2, labelY);
    U8(records, 0);  // end of records

    Bytes b;
    U16(b, id);
    U8(b, 0);                              // not a menu button
    // The offset counts its own two bytes: with a label 155 twips down the records take 32 bytes,
    // so it is 34.
    U16(b, unsigned(2 + records.size()));  // from this field to the first condition
    b.insert(b.end(), records.begin(), records.end());
    U16(b, 0);    // the last (only) condition
    U8(b, 0x08);  // released over the button
    U8(b, 0x00);
    b.insert(b.end(), actions.begin(), actions.end());
    Tag(34, b);  // DefineButton2
    return id;
}

void Movie::Place(std::uint16_t character, std::uint16_t depth, int x, int y, double scaleX)
{
    Bytes b;
    U8(b, 0x04 | 0x02);  // matrix, character
    U16(b, depth);
    U16(b, character);
    Matrix(b, x, y, scaleX);
    Tag(26, b);  // PlaceObject2
}

// Names no character, so whatever Place put at this depth stays. The matrix is replaced whole, so
// x and y must be given again even when only the scale changes.
void Movie::Move(std::uint16_t depth, int x, int y, double scaleX)
{
    Bytes b;
    U8(b, 0x04 | 0x01);  // matrix, move
    U16(b, depth);
    Matrix(b, x, y, scaleX);
    Tag(26, b);
}

void Movie::Action(const Bytes &actions) { Tag(12, actions); }

void Movie::ShowFrame()
{
    Tag(1, {});
    ++frames_;
}

Bytes Movie::Finish()
{
    Bytes body;
    // Twenty twips make a pixel.
    Rect(body, 0, int(width_) * 20, 0, int(height_) * 20);
    // Whole frames go in the high byte, so 12 is written as 00 0c and fps must stay below 256.
    U16(body, fps_ << 8);  // frames a second, 8.8 fixed point
    U16(body, frames_);
    body.insert(body.end(), tags_.begin(), tags_.end());
    U16(body, 0);  // End
    Bytes file{'F', 'W', 'S', 6};
    // The length is that of the whole file: the 8 bytes are the signature, the version and this
    // field itself.
    U32(file, std::uint32_t(8 + body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

}  // namespace lumo::swf
