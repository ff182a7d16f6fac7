// A small writer of uncompressed SWF 6 movies: filled shapes, device-font text fields, buttons
// with ActionScript 1 actions, and a timeline of placements and frame actions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumo::swf {

using Bytes = std::vector<std::uint8_t>;

struct Rgba {
    std::uint8_t r, g, b, a = 0xff;
};

enum class Align : std::uint8_t { Left = 0, Right = 1, Center = 2 };

// A closed outline in twips, from moves, straight lines and quadratic curves.
class Path {
public:
    struct Segment {
        enum Kind { MoveTo, LineTo, CurveTo } kind;
        int cx, cy, x, y;  // control point (curves only) and end point
    };
    static Path Rect(int x, int y, int w, int h);
    static Path RoundRect(int x, int y, int w, int h, int radius);
    static Path Circle(int cx, int cy, int radius);

    void MoveTo(int x, int y) { segments_.push_back({Segment::MoveTo, 0, 0, x, y}); }
    void LineTo(int x, int y) { segments_.push_back({Segment::LineTo, 0, 0, x, y}); }
    void CurveTo(int cx, int cy, int x, int y) { segments_.push_back({Segment::CurveTo, cx, cy, x, y}); }
    const std::vector<Segment> &Segments() const { return segments_; }

private:
    std::vector<Segment> segments_;
};

// ActionScript 1: getURL("FSCommand:" + command, argument), which is how a movie calls fscommand.
Bytes FsCommandAction(const std::string &command, const std::string &argument);
// ActionScript 1: stop().
Bytes StopAction();

class Movie {
public:
    Movie(unsigned widthPx, unsigned heightPx, unsigned fps, Rgba background);

    std::uint16_t DefineDeviceFont(const std::string &name, bool bold);
    std::uint16_t DefineShape(const Path &path, Rgba fill);
    // A read-only, unselectable text field of boxW x boxH twips in a device font.
    std::uint16_t DefineText(const std::string &text, std::uint16_t font, int heightTwips, Rgba colour, int boxW,
                             int boxH, Align align);
    // A button drawn by three shapes (up, over, down; the up shape is also its hit area) under a
    // label placed labelY twips down; actions run when the button is released over it.
    std::uint16_t DefineButton(std::uint16_t up, std::uint16_t over, std::uint16_t down, std::uint16_t label,
                               int labelY, const Bytes &actions);

    void Place(std::uint16_t character, std::uint16_t depth, int x, int y, double scaleX = 1.0);
    void Move(std::uint16_t depth, int x, int y, double scaleX);
    void Action(const Bytes &actions);
    void ShowFrame();
    // The whole file: header, the tags so far and the end tag.
    Bytes Finish();

private:
    void Tag(unsigned code, const Bytes &body);

    unsigned width_, height_, fps_;
    Bytes tags_;
    std::uint16_t nextId_ = 1;
    unsigned frames_ = 0;
};

}  // namespace lumo::swf
