/*
 * Carries out one command sent by a Flash movie by calling the MovieWindows it is given.
 * HandleMovieCommand picks the action by name; for a new movie size it goes through ResizeFlash,
 * which has ParseMovieSize check the argument before anything is changed. A malformed size
 * therefore leaves the frame as it was, with no message.
 */
#include "player/mainwindow/MovieCommands.h"

#include <cmath>

namespace lumo {

namespace {

// A whole number of pixels; blanks around it are allowed, nothing else.
std::optional<int> WholePixels(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // toInt alone would accept a sign, so "-5" and "+5" are refused here, as are inner blanks and
    // decimal points.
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

void ResizeFlash(MovieWindows &w, const QString &argument)
{
    const auto size = ParseMovieSize(argument);
    if (!size)
        return;
    const int factor = w.TwipsPerPixel();
    // Example: "640x480" at 15 twips per pixel gives a height of 7200 and a width of 9600.
    // Picture5 then takes the sizes read back from the Flash control, so the two agree even if the
    // control changed them.
    w.SetFlashHeight(static_cast<int>(std::lround(double(size->height) * factor)));
    w.SetFlashWidth(static_cast<int>(std::lround(double(size->width) * factor)));
    w.SetPicture5Height(w.FlashHeight());
    w.SetPicture5Width(w.FlashWidth());
    w.MoveFlash(0, 0);
}

} // namespace

std::optional<MovieSize> ParseMovieSize(const QString &argument)
{
    const int p = argument.indexOf(u'x', 0, Qt::CaseInsensitive);
    if (p < 0)
        return std::nullopt;
    // For "640x480x2" the height part is "480x2", which WholePixels refuses; a missing part, as in
    // "640x", is refused as empty.
    const auto height = WholePixels(argument.mid(p + 1));
    const auto width = WholePixels(argument.left(p));
    if (!height || !width)
        return std::nullopt;
    return MovieSize{*width, *height};
}

void HandleMovieCommand(MovieWindows &w, const QString &command, const QString &argument)
{
    if (command == QLatin1String("ModuleCode")) {
        w.MakeModuleCurrent(argument);
    } else if (command == QLatin1String("startTest")) {
        if (argument == QLatin1String("1"))
            w.StartModuleTest();
        else if (argument == QLatin1String("2"))
            w.StartPreTest();
        w.PresentNextQuestion();
        w.ResizeQuestionForm();
    } else if (command == QLatin1String("repositoryOpen")) {
        w.ShowRepository();
    } else if (command == QLatin1String("quit")) {
        // The program ends even when the save fails.
        try {
            w.SaveProgress();
        } catch (...) {
        }
        w.EndProgram();
    } else if (command == QLatin1String("progressOpen")) {
        // ShowStatus is modal, so the view must be cleared and filled before it.
        w.ClearStatus();
        w.FillProgressView();
        w.ShowStatus();
    } else if (command == QLatin1String("glossary")) {
        w.ShowGlossary();
    } else if (command == QLatin1String("compleFlag")) {
        w.FlagModuleComplete();
    } else if (command == QLatin1String("toggleWin")) {
        // Recognised; it has no effect.
    } else if (command == QLatin1String("openFileMin") || command == QLatin1String("openFileMax")) {
        // Both names act alike: the document is handed over minimised for openFileMax too.
        w.PrintDocumentMinimized(argument);
    } else if (command == QLatin1String("size")) {
        ResizeFlash(w, argument);
    }
}

} // namespace lumo
