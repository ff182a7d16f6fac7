#include "player/navigation/MovieCommands.h"

#include "player/core/CompanionFile.h"

#include <algorithm>
#include <cmath>

namespace lumo::navigation {

using namespace core;

namespace {

// A whole number of pixels; blanks around it are allowed, nothing else.
std::optional<int> WholePixels(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Refuses signs, which toInt would accept, so "+5" and "-5" are not sizes.
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const int value = t.toInt(&ok);
    // A movie is never larger than a few screens; larger values would overflow in twips.
    if (!ok || value > 100000)
        return std::nullopt;
    return value;
}

// A movie grows at most to the page area's right and bottom edges from where the page placed
// it: larger, it would cover the buttons below the page (Modules, Return, Previous, Next).
void ResizeFlash(FlashFrameView &w, const MovieSize &size)
{
    using namespace PageArea;
    const int factor = w.TwipsPerPixel();
    const long height = std::lround(double(size.height) * factor);
    const long width = std::lround(double(size.width) * factor);
    const long maxHeight = std::max(0, kBottom - w.Picture5Top());
    const long maxWidth = std::max(0, kRight - w.Picture5Left());
    w.SetFlashHeight(static_cast<int>(std::min(height, maxHeight)));
    w.SetFlashWidth(static_cast<int>(std::min(width, maxWidth)));
    w.SetPicture5Height(w.FlashHeight());
    w.SetPicture5Width(w.FlashWidth());
    w.MoveFlash(0, 0);
}

}  // namespace

std::optional<MovieSize> ParseMovieSize(const QString &argument)
{
    // Only the first x splits: "640x480" gives width 640 and height 480, while "640x480x2" leaves
    // "480x2" as the height and is refused.
    const int p = argument.indexOf(u'x', 0, Qt::CaseInsensitive);
    if (p < 0)
        return std::nullopt;
    const auto height = WholePixels(argument.mid(p + 1));
    const auto width = WholePixels(argument.left(p));
    if (!height || !width)
        return std::nullopt;
    return MovieSize{*width, *height};
}

MovieCommand ParseMovieCommand(const QString &command, const QString &argument)
{
    using Name = MovieCommand::Name;
    static const std::pair<const char *, Name> kNames[] = {
        {"ModuleCode", Name::ModuleCode},
        {"startTest", Name::StartTest},
        {"repositoryOpen", Name::RepositoryOpen},
        {"quit", Name::Quit},
        {"progressOpen", Name::ProgressOpen},
        {"glossary", Name::Glossary},
        {"compleFlag", Name::CompleFlag},
        {"toggleWin", Name::ToggleWin},
        {"openFileMin", Name::OpenFile},
        {"openFileMax", Name::OpenFile},
        {"size", Name::Size},
    };
    MovieCommand c;
    c.argument = argument;
    for (const auto &[name, value] : kNames)
        if (command == QLatin1String(name))
            c.name = value;
    if (c.name == Name::StartTest) {
        if (argument == QLatin1String("1"))
            c.test = TestKind::Module;
        else if (argument == QLatin1String("2"))
            c.test = TestKind::PreTest;
    } else if (c.name == Name::Size) {
        c.size = ParseMovieSize(argument);
    }
    return c;
}

void HandleMovieCommand(MovieHost &w, FlashFrameView &frame, const MovieCommand &c)
{
    using Name = MovieCommand::Name;
    switch (c.name) {
    case Name::ModuleCode: w.MakeModuleCurrent(c.argument); break;
    case Name::StartTest: w.StartTest(c.test); break;
    case Name::RepositoryOpen: w.ShowRepository(); break;
    case Name::Quit:
        // The program ends even when the save fails.
        try {
            w.SaveProgress();
        } catch (...) {
        }
        w.EndProgram();
        break;
    case Name::ProgressOpen: w.ShowProgressView(); break;
    case Name::Glossary: w.ShowGlossary(); break;
    case Name::CompleFlag: w.FlagModuleComplete(); break;
    case Name::OpenFile: w.PrintDocumentMinimized(c.argument); break;
    case Name::Size:
        if (c.size)
            ResizeFlash(frame, *c.size);
        break;
    case Name::ToggleWin:  // recognised; it has no effect
    case Name::Unknown: break;
    }
}

}  // namespace lumo::navigation
