#pragma once
// A test hook for driving the player without a mouse: LUMO_SCRIPT names a text file of steps,
// one a line, run in order on the window thread (also inside modal windows). Blank lines and
// lines starting with "#" are skipped. A step that waits for a control gives up after 10 s and
// ends the program with exit code 3, as does a failed "expect-page".
//
//   next | prev | return         the Next, Previous or Return button is released
//   page N | goto TARGET          ShowPage(N) | JumpToPage(TARGET)
//   answer ok|cancel              the answer to the next message box
//   exit ok|cancel                the exit button with that answer to its question
//   click NAME                    clicks the control of that object name in the top window
//   type NAME TEXT                puts TEXT into the text box or list of that name
//   expect-page N                 fails unless page N is on show
//   grab FILE                     saves a picture of Form1 as PNG
//   quit                          ends the program at once (nothing is saved)
//
// Movie pages (the first Flash movie may take long to start: these wait up to 120 s):
//   movie-command NAME            waits until a Flash movie has sent the command NAME
//   movie-painted                 waits until the Flash player shows a frame of its movie
//                                 (its centre neither black nor white)
//   geometry NAME                 prints "geometry NAME x y width height" of that control of
//                                 Form1 on stdout
#include <QString>
#include <QStringList>
#include <QTimer>
#include <optional>

namespace lumo::app {

class Application;

class Script {
public:
    explicit Script(Application &app);
    // An empty path runs nothing. False when the file cannot be read.
    bool Load(const QString &path);

private:
    void Tick();
    bool Run(const QStringList &words);  // false: not ready yet, try again
    // A step of movie pages: nothing when cmd is none, else whether it was ready.
    std::optional<bool> RunMovieStep(const QString &cmd, const QString &arg);

    Application &m_app;
    QStringList m_steps;
    int m_next = 0;
    int m_waitedMs = 0;
    bool m_scheduled = false;
    QTimer m_timer;
};

} // namespace lumo::app
