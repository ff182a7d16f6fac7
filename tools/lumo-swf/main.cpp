// lumo-swf: writes an uncompressed AVM1 Flash movie (SWF 6) that sends commands to the player
// through fscommand, from its frames and from labelled buttons, for trying Flash pages and the
// command protocol.
//
//   lumo-swf OUT.swf [WIDTHxHEIGHT] [ITEM ...]
//
// Items, in the order of the movie's timeline:
//   command=argument        a frame that sends the command ("quit" alone sends an empty argument)
//   --pause N               N frames (12 a second) in which the movie's progress bar grows
//   --title TEXT            a title band at the top of the stage
//   --text TEXT             a line of text under the title
//   --button LABEL|command|argument   a labelled button that sends the command when clicked
//   --loop                  the movie starts again after its last frame (and sends its frame
//                           commands again, round after round)
//
// Without commands the movie sends "size" with its own size and then "ModuleCode" "module1".
// With a title, a text or buttons the movie draws a page: the title band, the text, a row of
// coloured discs, a progress bar that fills over the pauses, and the buttons along the bottom.
// Without --loop the last frame stops the movie, so its frame commands are sent once.
#include "Swf.h"
#include "platform/program/ProgramInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace lumo::swf;

struct Button {
    std::string label, command, argument;
};

struct Step {
    bool pause = false;
    int frames = 0;
    std::string command, argument;
};

struct MovieLayout {
    unsigned width = 320, height = 240;
    std::string title, text;
    std::vector<Button> buttons;
    std::vector<Step> steps;
    bool loop = false;
    bool Decorated() const { return !title.empty() || !text.empty() || !buttons.empty(); }
};

constexpr Rgba kBackground{0xfb, 0xf6, 0xee};
constexpr Rgba kBand{0x4a, 0x2c, 0x1a};
constexpr Rgba kTitleText{0xff, 0xff, 0xff};
constexpr Rgba kBodyText{0x3a, 0x3a, 0x3a};
constexpr Rgba kTrack{0xe6, 0xdc, 0xcf};
constexpr Rgba kBar{0xc8, 0x6b, 0x2a};
constexpr Rgba kDiscs[] = {
    {0x6f, 0x3b, 0x1e}, {0xa8, 0x62, 0x2f}, {0xd9, 0xa4, 0x41}, {0x7a, 0x9a, 0x4b}, {0x3f, 0x6e, 0x9e}};
constexpr Rgba kButtonUp{0x2f, 0x5d, 0x8a};
constexpr Rgba kButtonOver{0x44, 0x7b, 0xb3};
constexpr Rgba kButtonDown{0x1f, 0x40, 0x62};

// The timeline: each frame's tags, the first frame holding the definitions.
Bytes BuildMovie(const MovieLayout &layout)
{
    Movie movie(layout.width, layout.height, 12, kBackground);
    const int w = int(layout.width) * 20, h = int(layout.height) * 20;
    std::uint16_t depth = 1;
    std::uint16_t barDepth = 0;
    int barY = 0;
    if (layout.Decorated()) {
        const std::uint16_t font = movie.DefineDeviceFont("_sans", false);
        const std::uint16_t bold = movie.DefineDeviceFont("_sans", true);
        const int band = std::min(h / 6, 1400);
        movie.Place(movie.DefineShape(Path::Rect(0, 0, w, band), kBand), depth++, 0, 0);
        if (!layout.title.empty()) {
            const int size = band * 45 / 100;
            movie.Place(movie.DefineText(layout.title, bold, size, kTitleText, w - 600, band, Align::Left), depth++,
                        300, (band - size * 13 / 10) / 2);
        }
        int y = band + 300;
        if (!layout.text.empty()) {
            movie.Place(movie.DefineText(layout.text, font, 320, kBodyText, w - 600, 900, Align::Left), depth++, 300,
                        y);
            y += 900;
        }
        // A row of coloured discs.
        const int discs = int(std::size(kDiscs));
        const int radius = std::min(w / (discs * 3), 900);
        const int step = w / (discs + 1);
        for (int i = 0; i < discs; ++i)
            movie.Place(movie.DefineShape(Path::Circle(0, 0, radius), kDiscs[i]), depth++, step * (i + 1), y + radius);
        y += 2 * radius + 400;
        // The progress bar: a track and a bar of the full width, scaled as the pauses pass.
        const int barWidth = w - 1200;
        barY = y;
        movie.Place(movie.DefineShape(Path::RoundRect(0, 0, barWidth, 360, 180), kTrack), depth++, 600, y);
        barDepth = depth++;
        movie.Place(movie.DefineShape(Path::RoundRect(0, 0, barWidth, 360, 180), kBar), barDepth, 600, y, 0.001);
        // The buttons, side by side along the bottom.
        if (!layout.buttons.empty()) {
            const int n = int(layout.buttons.size());
            const int gap = 300, bh = 700;
            const int bw = std::min((w - gap * (n + 1)) / n, 4000);
            const int left = (w - (bw * n + gap * (n - 1))) / 2;
            for (int i = 0; i < n; ++i) {
                const Button &b = layout.buttons[i];
                const std::uint16_t label = movie.DefineText(b.label, bold, 300, kTitleText, bw, bh, Align::Center);
                const std::uint16_t up = movie.DefineShape(Path::RoundRect(0, 0, bw, bh, 200), kButtonUp);
                const std::uint16_t over = movie.DefineShape(Path::RoundRect(0, 0, bw, bh, 200), kButtonOver);
                const std::uint16_t down = movie.DefineShape(Path::RoundRect(0, 0, bw, bh, 200), kButtonDown);
                const std::uint16_t id = movie.DefineButton(up, over, down, label, (bh - 300 * 13 / 10) / 2,
                                                            FsCommandAction(b.command, b.argument));
                movie.Place(id, depth++, left + i * (bw + gap), h - bh - 400);
            }
        }
    }

    int pausesTotal = 0;
    for (const Step &s : layout.steps)
        pausesTotal += s.pause ? s.frames : 0;
    int pausesDone = 0;
    for (std::size_t i = 0; i < layout.steps.size(); ++i) {
        const Step &s = layout.steps[i];
        const bool last = i + 1 == layout.steps.size() && !layout.loop;
        if (s.pause) {
            for (int f = 0; f < s.frames; ++f) {
                ++pausesDone;
                if (barDepth)
                    movie.Move(barDepth, 600, barY, double(pausesDone) / pausesTotal);
                if (last && f + 1 == s.frames)
                    movie.Action(StopAction());
                movie.ShowFrame();
            }
        } else {
            Bytes action = FsCommandAction(s.command, s.argument);
            if (last) {
                const Bytes stop = StopAction();
                action.insert(action.end() - 1, stop.begin(), stop.end() - 1);  // before the end flag
            }
            movie.Action(action);
            movie.ShowFrame();
        }
    }
    return movie.Finish();
}

int Usage()
{
    std::fprintf(stderr, "usage: lumo-swf OUT.swf [WIDTHxHEIGHT] [command=argument | --pause N | --title TEXT |"
                         " --text TEXT | --button LABEL|command|argument | --loop ...]\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (const int answered = lumo::program::AnswerHelpOrVersion(
            argc, argv, "lumo-swf",
            "usage: lumo-swf OUT.swf [WIDTHxHEIGHT] [command=argument | --pause N | --title TEXT |\n"
            "                --text TEXT | --button LABEL|command|argument | --loop ...]\n"
            "Writes a small Flash movie that sends player commands from its frames and buttons.\n");
        answered >= 0)
        return answered;
    if (argc < 2)
        return Usage();
    MovieLayout layout;
    int first = 2;
    if (argc > 2 && std::sscanf(argv[2], "%ux%u", &layout.width, &layout.height) == 2)
        first = 3;
    if (layout.width == 0 || layout.height == 0 || layout.width > 2000 || layout.height > 2000) {
        std::fprintf(stderr, "lumo-swf: the size must be between 1x1 and 2000x2000 pixels\n");
        return 2;
    }
    for (int i = first; i < argc; ++i) {
        const std::string s = argv[i];
        const bool hasValue = i + 1 < argc;
        if (s == "--loop") {
            layout.loop = true;
            continue;
        }
        if (s == "--pause" || s == "--title" || s == "--text" || s == "--button") {
            if (!hasValue)
                return Usage();
            const std::string value = argv[++i];
            if (s == "--pause") {
                Step step;
                step.pause = true;
                step.frames = std::atoi(value.c_str());
                if (step.frames < 1 || step.frames > 1000) {
                    std::fprintf(stderr, "lumo-swf: a pause is 1 to 1000 frames\n");
                    return 2;
                }
                layout.steps.push_back(step);
            } else if (s == "--title") {
                layout.title = value;
            } else if (s == "--text") {
                layout.text = value;
            } else {
                const auto bar1 = value.find('|');
                const auto bar2 = bar1 == std::string::npos ? bar1 : value.find('|', bar1 + 1);
                if (bar1 == std::string::npos) {
                    std::fprintf(stderr, "lumo-swf: a button is LABEL|command|argument\n");
                    return 2;
                }
                layout.buttons.push_back({value.substr(0, bar1), value.substr(bar1 + 1, bar2 - bar1 - 1),
                                          bar2 == std::string::npos ? std::string() : value.substr(bar2 + 1)});
            }
            continue;
        }
        const auto eq = s.find('=');
        Step step;
        step.command = s.substr(0, eq);
        step.argument = eq == std::string::npos ? std::string() : s.substr(eq + 1);
        layout.steps.push_back(step);
    }
    bool anyCommand = false;
    for (const Step &s : layout.steps)
        anyCommand |= !s.pause;
    if (!anyCommand) {
        const std::string size = std::to_string(layout.width) + "x" + std::to_string(layout.height);
        layout.steps.insert(layout.steps.begin(),
                            {Step{false, 0, "size", size}, Step{false, 0, "ModuleCode", "module1"}});
    }

    const Bytes file = BuildMovie(layout);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
    if (!out) {
        std::fprintf(stderr, "lumo-swf: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
