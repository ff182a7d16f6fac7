#pragma once
// A test hook for driving the player without a mouse: LUMO_SCRIPT names a text file of steps,
// one a line, run in order on the window thread (also inside modal windows). Blank lines and
// lines starting with "#" are skipped. A step that waits for a control gives up after 10 s and
// ends the program with exit code 3, as does a failed "expect-page".
//
//   next | prev | return         the Next, Previous or Return button is released
//   page N | goto TARGET          ShowPage(N) | JumpToPage(TARGET)
//   answer ok|cancel              the answer to the next message box (or to the one on show):
//                                 cancel also takes a box's button that gives something up
//   exit ok|cancel                the exit button with that answer to its question
//   exit-unsigned ok|cancel       the same once the sign-in decision is over, with no page on
//                                 show (the sign-in window was left without a sign-in)
//   click NAME                    clicks the control of that object name in the top window
//   type NAME TEXT                puts TEXT into the text box or list of that name
//   expect-page N                 fails unless page N is on show
//   grab FILE                     saves a picture of Form1 as PNG
//   quit                          ends the program at once (nothing is saved)
//   choose TEXT | choose #N       clicks the answer of that caption, or answer control N, in
//                                 the question window (waits for it to be up)
//   type Text1 TEXT               also types the free-text answer of the question window
//   grab-window FILE              saves a picture of the modal window on top (waits for one;
//                                 without one, a shown window other than Form1: the course list)
//   grab-screen FILE              saves a picture of the whole screen
//   expect-text NAME TEXT         waits until the label or text box of that name (in the
//                                 window on top first) shows TEXT; fails as a control that never comes
//   expect-disabled NAME          waits until the control of that name is shown and disabled
//   point NAME X Y                the mouse moves to X,Y over that control (a list or grid:
//                                 over its rows)
//   signal FILE                   makes the empty file FILE (tells a test driving the player
//                                 that the script has come this far)
//   wait-file FILE                waits until FILE exists (the test's answer); fails as a
//                                 control that never comes
//   click-link TEXT               the mouse moves onto the first whole word TEXT of the page
//                                 shown and clicks it (waits until the page shows it)
//   expect-message TEXT           waits until a message holding TEXT has been shown or asked
//
// Steps for pictures of the menus:
//   hover NAME                    the mouse moves onto the control of that object name (the
//                                 pointer is put on its centre and the control hears the move)
//   hover-in MS NAME              as hover, MS milliseconds from now, through the event queue
//                                 while the following steps run; then prints "hover-answered
//                                 NAME LATE PICTURE" on stdout: how many milliseconds late the
//                                 move was answered, and the control's picture then
//   rest MS                       the script waits MS milliseconds while the program runs on
//   frames PREFIX MS              for the next MS milliseconds, while the following steps run,
//                                 Form1 is saved as PREFIX-NN.png each time its picture changes
//
// Movie pages (the first Flash movie may take long to start: these wait up to 120 s):
//   movie-command NAME            waits until a Flash movie has sent the command NAME
//   movie-painted                 waits until the Flash player shows a frame of its movie
//                                 (its centre neither black nor white)
//   movie-click X Y COMMAND       clicks the Flash player's corner, then X,Y (again every 45 s) until its
//                                 movie has sent COMMAND
//   geometry NAME                 prints "geometry NAME x y width height" of that control of
//                                 Form1 on stdout
//   messages                      prints "message TITLE|TEXT" on stdout for every message shown
//                                 or asked so far, in order
//
// Steps of the keyboard (the key goes to the control with the keyboard focus, else to the
// window on top, and on to its parents as a real key press does):
//   key NAME                      presses and releases a key: Tab, Shift+Tab, Return, Space,
//                                 Right, Left, Down, Up, PgDown, PgUp, Escape, ... (names as
//                                 Qt spells key sequences)
//   keys TEXT                     types TEXT, one key per character
//   tab-to NAME | tab-to PREFIX*  presses Tab, one press a step, until the control of that
//                                 object name (or a name that begins so) has the focus (fails as
//                                 a control that never comes)
//   expect-focus NAME             waits until the control of that object name has the focus
//   expect-enabled NAME           waits until the control of that object name is shown and
//                                 enabled (a button a window enables on its timer)
//   x-click NAME | x-key KEY      real input through the X server (xdotool): a click at the
//                                 centre of that control once its window is on the screen, or a
//                                 key (xdotool's names: Right, Return), to whichever window the
//                                 server gives the keyboard focus
//   await-page N                  waits until page N is on show
//   mouse-events                  prints "mouse-events N" on stdout: how many mouse events
//                                 (presses, releases, moves, wheel turns) the program got so far
#include <QElapsedTimer>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <vector>

namespace lumo::app {

class Application;

class Script {
public:
    // Watches the movie commands of app from now on.
    explicit Script(Application &app);
    ~Script();
    Script(const Script &) = delete;
    Script &operator=(const Script &) = delete;
    // An empty path runs nothing. False when the file cannot be read.
    bool Load(const QString &path);

private:
    // The table of steps and its rows (Script.cpp): a step's row by its name, null for none.
    struct Step;
    static const Step *FindStep(const QString &name);

    void Tick();
    bool Run(const QStringList &words);  // false: not ready yet, try again

    Application &m_app;
    QSet<QString> m_movieCommands;  // names only: a movie sending every frame adds nothing
    QStringList m_steps;
    int m_next = 0;
    int m_waitedMs = 0;
    int m_stepWaitedMs = 0;  // how long the running step has waited so far (m_waitedMs is 0 while it runs)
    bool m_scheduled = false;
    QTimer m_timer;
    // Mouse events seen by the whole program, for "mouse-events".
    class MouseCounter;
    MouseCounter *m_mouseCounter = nullptr;

    // The menu picture steps that keep a state: hover-in, rest, frames.
    bool HoverIn(int ms, const QString &name);
    bool Rest(int ms);
    bool Frames(const QString &prefix, int ms);
    void RecordFrame();
    QElapsedTimer m_clock;
    qint64 m_restUntil = -1;
    QTimer m_frameTimer;
    qint64 m_framesUntil = 0;
    QString m_framePrefix;
    std::vector<QImage> m_frames;
};

}  // namespace lumo::app
