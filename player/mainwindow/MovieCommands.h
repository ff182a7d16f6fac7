#pragma once
// ShockWave: turns the commands a Flash movie sends into actions of the player. The dispatcher
// keeps no state; it acts through MovieWindows, which the main window implements and tests
// record.
#include <QString>

#include <optional>

namespace lumo {

// What the movie commands act on: the progress store, the test engine, the modal windows, the
// desktop and the Flash frame (ShockwaveFlash1 inside Picture5). Sizes are in twips.
class MovieWindows {
public:
    virtual ~MovieWindows() = default;

    virtual void MakeModuleCurrent(const QString &moduleName) = 0;

    // "startTest"
    virtual void StartModuleTest() = 0;     // the current module's test
    virtual void StartPreTest() = 0;
    virtual void PresentNextQuestion() = 0; // shows QuestionForm modally when not yet visible
    virtual void ResizeQuestionForm() = 0;  // QuestionForm's Resize_Form

    virtual void ShowRepository() = 0;      // modal, owned by Form1
    virtual void ShowGlossary() = 0;        // modal, owned by Form1
    virtual void ClearStatus() = 0;         // Status's Clear_Form
    virtual void FillProgressView() = 0;
    virtual void ShowStatus() = 0;          // modal, owned by Form1

    virtual void FlagModuleComplete() = 0;

    // "quit": the save, then the end of the program without any question or further saving.
    virtual void SaveProgress() = 0;
    virtual void EndProgram() = 0;

    // Hands a document to the desktop with the verb, minimised, no parameters, no working folder,
    // owned by Form1; failures are told to the learner by that operation.
    virtual void PrintDocumentMinimized(const QString &path) = 0;

    // The screen's twips per pixel (15 at the design resolution).
    virtual int TwipsPerPixel() const = 0;
    virtual void SetFlashHeight(int twips) = 0;
    virtual void SetFlashWidth(int twips) = 0;
    virtual int FlashHeight() const = 0;
    virtual int FlashWidth() const = 0;
    virtual void SetPicture5Height(int twips) = 0;
    virtual void SetPicture5Width(int twips) = 0;
    virtual void MoveFlash(int left, int top) = 0;  // within Picture5
};

// The width and height in pixels of a "size" argument: two whole numbers joined by the first
// "x" or "X". Nothing when there is no x or a part is not a whole number of at least 0.
struct MovieSize {
    int width = 0;
    int height = 0;
};
std::optional<MovieSize> ParseMovieSize(const QString &argument);

// One command of a Flash movie; names are compared exactly and a name not known does nothing.
void HandleMovieCommand(MovieWindows &windows, const QString &command, const QString &argument);

} // namespace lumo
