#pragma once
// MovieHost: what the commands of a Flash movie act on besides the Flash frame. The course
// session implements it over the progress store, the test engine and the windows; tests record it.
#include "player/core/TestStartHost.h"

#include <QString>

#include <optional>

namespace lumo::navigation {

// What the movie commands act on besides the Flash frame: the progress store, the test engine,
// the modal windows and the desktop.
class MovieHost {
public:
    virtual ~MovieHost() = default;

    virtual void MakeModuleCurrent(const QString &moduleName) = 0;

    // "startTest": prepares the named test (none: the test left from before), shows QuestionForm
    // modally when not yet visible and lays it out again once it has closed.
    virtual void StartTest(std::optional<core::TestKind> test) = 0;

    virtual void ShowRepository() = 0;  // modal, owned by Form1
    virtual void ShowGlossary() = 0;    // modal, owned by Form1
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

}  // namespace lumo::navigation
