#pragma once
// Starting a helper program (gio, xdg-open) detached from the player, with a short report.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

namespace lumo::desktop {

struct LaunchReport {
    bool started = false;    // the program could be started at all
    bool finished = false;   // it ended within the waiting time
    int exitCode = -1;       // when finished: its exit code (127 when it could not be executed)
    QByteArray errorOutput;  // when finished: the start of what it wrote to its error output
};

// Runs program (an absolute path) with the arguments as given, as an argument list: no shell
// sees them. The program runs in a session of its own and is never a child of the player, so
// the player neither waits for it nor stops it. Waits at most timeoutMs for it to end and
// reports how; a program still running then is reported started but not finished. Standard
// input and output are /dev/null. workingFolder is used when not empty.
LaunchReport LaunchDetached(const QString &program, const QStringList &arguments, const QString &workingFolder,
                            int timeoutMs);

// Starts program as LaunchDetached does but never waits: the report is handed to done later,
// on context's thread through its event loop, when the program has ended or timeoutMs have
// passed. False, and done is never called, when the program could not be started at all;
// done is not called either once context is gone.
bool LaunchDetachedLater(const QString &program, const QStringList &arguments, const QString &workingFolder,
                         int timeoutMs, QObject *context, std::function<void(const LaunchReport &)> done);

}  // namespace lumo::desktop
