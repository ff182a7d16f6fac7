#pragma once
// The companion text file of a page: title lines (a MOD page: module title and first topic
// title; a TOP page: topic title) followed by media lines that place movies and pictures on
// the page. Positions and sizes are in twips; file names are relative to the course's
// "\Content\images" folder.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace lumo::core {

struct MediaEntry {
    enum class Kind { Director, Flash, Picture };
    Kind kind = Kind::Picture;
    QString file;             // the movie or picture file as written
    int holder = -1;          // Picture: holder number 0-7
    std::optional<int> left;  // empty when the line is empty (or missing)
    std::optional<int> top;
    int width = 0;  // Director: an empty line gives 0
    int height = 0;
};

struct CompanionFile {
    QString title;       // MOD: module title; TOP: topic title
    QString topicTitle;  // MOD: title of the module's first topic
    std::vector<MediaEntry> media;
    // Media entries that could not be used (a holder number that is not 0-7 or not a number),
    // by their first line, for course checks.
    QStringList rejected;
};

// How many title lines precede the media: 2 for a name containing "MOD", 1 for "TOP", else 0
// (case ignored, as page display reads them).
int CompanionTitleLines(const QString &pageFileName);

// Where the main window places what a companion file names, in twips: the whole window, and
// its page area (the page text's place below the header line and its buttons).
namespace PageArea {
constexpr int kWindowWidth = 15360, kWindowHeight = 11520;
constexpr int kLeft = 180, kTop = 1080, kWidth = 14940, kHeight = 9660;
constexpr int kRight = kLeft + kWidth, kBottom = kTop + kHeight;
// The Flash frame's size, and what the page display adds to a Flash movie's written position.
constexpr int kFlashWidth = 11100, kFlashHeight = 6750;
constexpr int kFlashOffsetLeft = 60, kFlashOffsetTop = 240;
}  // namespace PageArea

// The media as the page shows them. Numbers that make no sense for a window (negative, beyond
// it, a frame larger than the page area; a number too large for 32 bits reads as the largest
// one) would let a frame cover the window and its exit button: such an entry is moved and cut
// to lie inside the page area. Entries within the window are kept as written. bounded, when
// given, receives the file of each entry that was moved.
std::vector<MediaEntry> BoundToPageArea(const std::vector<MediaEntry> &media, QStringList *bounded = nullptr);

// Parses a companion file's text. titleLines as CompanionTitleLines gives. An empty first media
// line places nothing; empty lines between entries are skipped; the list ends with the text.
CompanionFile ParseCompanionFile(const QString &text, int titleLines);

}  // namespace lumo::core
