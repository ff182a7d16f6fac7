#pragma once
// The main window as the learner's screen sees it: a borderless top-level that covers the
// screen's free area (in a Wayland session, full screen over the compositor's panels), paints the margin in the skin's band colour and holds the 1024 x 768
// design (Form1) centred in it. The program's one scale factor (set before the application
// starts) has already made the design as large as the screen allows; the stage only places it.
//
// Beside it, the rule that keeps the windows a learner must answer above the main window in
// every setup: a window manager keeps a dialog over its owner, but without one (a kiosk
// session) the X server stacks a newly mapped window on top, and the main window's native
// window is made anew when the Flash player's web view joins it (its surface must turn to
// OpenGL). Whenever the main window's native window is made or shown, the open answer windows
// are raised above it again.
#include "platform/widgets/BandBackdrop.h"

#include <QPointer>
#include <QWidget>
#include <vector>

namespace lumo::mainwindow {

class MainStage : public widgets::BandBackdrop {
    Q_OBJECT
public:
    // Takes design as its child. The stage covers the primary screen's free area.
    explicit MainStage(QWidget *design);

    QWidget *Design() const { return m_design; }
    // Covers area (logical pixels) with the design centred in it; the design's top-left corner
    // stays on the area when the area is smaller than the design.
    void Cover(const QRect &area);

    // Whether the main window should stand on a stage on this platform: a real screen, not
    // the offscreen one (which has no screen to fill; there the design is its own window).
    static bool Wanted();
    // Whether the stage asks to be full screen: on Wayland, where a window cannot place itself
    // and learns nothing of the compositor's panels.
    static bool FullScreenWanted();

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // The design centred in the stage as it stands.
    void PlaceDesign();
    void ForwardKey(QKeyEvent *e);

    QPointer<QWidget> m_design;
    bool m_forwarding = false;
};

// The shown top-level windows other than mainWindow, in the order they must be raised so that
// they all stand above it and the window the learner answers now (the active modal one) ends
// on top: the others first, then the modal windows in the order they were opened.
std::vector<QWidget *> AnswerWindowsAbove(const QWidget *mainWindow);

// Keeps the answer windows above mainWindow from now on: whenever its native window is made
// anew or it is shown, they are raised again (after the pending window-system requests).
void KeepAnswerWindowsAbove(QWidget *mainWindow);

}  // namespace lumo::mainwindow
