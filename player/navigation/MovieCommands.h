#pragma once
// ShockWave: turns the commands a Flash movie sends into actions of the player. Each command is
// read once into a MovieCommand; the dispatcher keeps no state and acts through MovieWindows,
// which the course session implements and tests record, and, for "size", directly on the main
// window's FlashFrameView.
#include "player/core/CourseModel.h"

#include <QString>

#include <optional>

namespace lumo {

// The Flash frame of the main window (ShockwaveFlash1 inside Picture5), for the movie's "size"
// command. Sizes are in twips.
class FlashFrameView {
public:
    virtual ~FlashFrameView() = default;
    // The screen's twips per pixel (15 at the design resolution).
    virtual int TwipsPerPixel() const = 0;
    virtual void SetFlashHeight(int twips) = 0;
    virtual void SetFlashWidth(int twips) = 0;
    virtual int FlashHeight() const = 0;
    virtual int FlashWidth() const = 0;
    virtual void SetPicture5Height(int twips) = 0;
    virtual void SetPicture5Width(int twips) = 0;
    virtual void MoveFlash(int left, int top) = 0;  // within Picture5
    // Where the page placed Picture5 in the window.
    virtual int Picture5Left() const = 0;
    virtual int Picture5Top() const = 0;
};

// What the movie commands act on besides the Flash frame: the progress store, the test engine,
// the modal windows and the desktop.
class MovieWindows {
public:
    virtual ~MovieWindows() = default;

    virtual void MakeModuleCurrent(const QString &moduleName) = 0;

    // "startTest": prepares the named test (none: the test left from before), shows QuestionForm
    // modally when not yet visible and lays it out again once it has closed.
    virtual void StartTest(std::optional<TestStarter::Kind> test) = 0;

    virtual void ShowRepository() = 0;      // modal, owned by Form1
    virtual void ShowGlossary() = 0;        // modal, owned by Form1
    // Status: Clear_Form, FillProgressView, then shown modally, owned by Form1.
    virtual void ShowProgressView() = 0;

    virtual void FlagModuleComplete() = 0;

    // "quit": the save, then the end of the program without any question or further saving.
    virtual void SaveProgress() = 0;
    virtual void EndProgram() = 0;

    // Hands a document to the desktop with the verb, minimised, no parameters, no working folder,
    // owned by Form1; failures are told to the learner by that operation. A relative path ("\" a
    // folder separator) names a file of the program folder, however the player was started.
    virtual void PrintDocumentMinimized(const QString &path) = 0;
};

// The width and height in pixels of a "size" argument: two whole numbers joined by the first
// "x" or "X". Nothing when there is no x or a part is not a whole number of at least 0.
struct MovieSize {
    int width = 0;
    int height = 0;
};
std::optional<MovieSize> ParseMovieSize(const QString &argument);

// One command of a Flash movie as read: names are compared exactly; a name not known is Unknown.
struct MovieCommand {
    enum class Name {
        Unknown, ModuleCode, StartTest, RepositoryOpen, Quit, ProgressOpen, Glossary, CompleFlag, ToggleWin,
        OpenFile, Size
    };
    Name name = Name::Unknown;
    QString argument;
    std::optional<TestStarter::Kind> test;  // "startTest": "1" the module test, "2" the pre-test
    std::optional<MovieSize> size;          // "size": nothing when the argument is not a size
};
MovieCommand ParseMovieCommand(const QString &command, const QString &argument);

// Carries out one command; an unknown name does nothing. "size" acts on frame, the rest on windows.
void HandleMovieCommand(MovieWindows &windows, FlashFrameView &frame, const MovieCommand &command);
inline void HandleMovieCommand(MovieWindows &windows, FlashFrameView &frame, const QString &command,
                               const QString &argument)
{
    HandleMovieCommand(windows, frame, ParseMovieCommand(command, argument));
}

} // namespace lumo
