#pragma once
// The window system the player asks Qt for. In a Wayland session that offers Xwayland (GNOME,
// weston), the player runs as an X11 client on purpose: a Wayland client cannot place its own
// windows, and the compositors place a window opened over the main window each their own way
// (mutter at the top left, weston anywhere), where the learner's windows belong centred over
// the design. Under Xwayland they honour the places the player gives, and full screen covers
// their panels as on Wayland. A platform the user named (QT_QPA_PLATFORM, -platform) stands.
#include <QByteArray>

namespace lumo::app {

class WindowSystemChoice {
public:
    // Chooses the X11 platform for a Wayland session with Xwayland, before the application starts.
    WindowSystemChoice(int argc, char **argv);
    // Once the application runs: the programs it starts (document viewers) choose their own.
    void Release();

    bool ChoseXwayland() const { return m_chose; }

private:
    bool m_chose = false;
};

}  // namespace lumo::app
