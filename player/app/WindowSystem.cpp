/*
 * Steers Qt to X11 by setting QT_QPA_PLATFORM in the process environment, which works only if the
 * constructor runs before the application object does.
 */
#include "player/app/WindowSystem.h"

#include <QtGlobal>
#include <cstring>

namespace lumo::app {

namespace {
constexpr char kPlatformVariable[] = "QT_QPA_PLATFORM";

bool PlatformNamed(int argc, char **argv)
{
    // A variable that is set but empty counts as named too.
    if (qEnvironmentVariableIsSet(kPlatformVariable))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}
}  // namespace

WindowSystemChoice::WindowSystemChoice(int argc, char **argv)
{
    // Without an X server beside the compositor, Qt's own choice (Wayland) stands.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("DISPLAY")
        || PlatformNamed(argc, argv))
        return;
    qputenv(kPlatformVariable, "xcb");
    m_chose = true;
}

void WindowSystemChoice::Release()
{
    // m_chose implies the variable was unset before, so unsetting restores it.
    if (m_chose)
        qunsetenv(kPlatformVariable);
}

}  // namespace lumo::app
