#pragma once
// ShockWave: turns the commands a Flash movie sends into actions of the player. Each command is
// read once into a MovieCommand; the dispatcher keeps no state and acts through MovieHost,
// which the course session implements and tests record, and, for "size", directly on the main
// window's FlashFrameView.
#include "player/core/TestStartHost.h"
#include "player/navigation/FlashFrameView.h"
#include "player/navigation/MovieHost.h"

#include <QString>

#include <optional>

namespace lumo::navigation {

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
        Unknown,
        ModuleCode,
        StartTest,
        RepositoryOpen,
        Quit,
        ProgressOpen,
        Glossary,
        CompleFlag,
        ToggleWin,
        OpenFile,
        Size
    };
    Name name = Name::Unknown;
    QString argument;
    std::optional<core::TestKind> test;  // "startTest": "1" the module test, "2" the pre-test
    std::optional<MovieSize> size;       // "size": nothing when the argument is not a size
};
MovieCommand ParseMovieCommand(const QString &command, const QString &argument);

// Carries out one command; an unknown name does nothing. "size" acts on frame, the rest on host.
void HandleMovieCommand(MovieHost &host, FlashFrameView &frame, const MovieCommand &command);
inline void HandleMovieCommand(MovieHost &host, FlashFrameView &frame, const QString &command, const QString &argument)
{
    HandleMovieCommand(host, frame, ParseMovieCommand(command, argument));
}

}  // namespace lumo::navigation
