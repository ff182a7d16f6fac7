// The window system the player asks for: X11 (Xwayland) in a Wayland session that has an X
// server beside it, else Qt's own choice, and always the platform the user named.
#include "player/app/WindowSystem.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Sets the variables of a case for the life of the object and puts the old ones back.
class Variables {
public:
    explicit Variables(std::vector<std::pair<const char *, const char *>> values)
    {
        for (const auto &[name, value] : values) {
            m_saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            if (value)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }
    ~Variables()
    {
        for (const Saved &s : m_saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    struct Saved {
        const char *name;
        bool set;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
};

}  // namespace

TEST(WindowSystem, XwaylandInAWaylandSessionThatHasItElseTheChoiceStands)
{
    struct Case {
        const char *what;
        const char *wayland, *display, *platform;
        bool platformArgument;
        const char *platformWhileStarting;  // QT_QPA_PLATFORM as the application starts
    } cases[] = {
        {"Wayland session with Xwayland", "wayland-0", ":0", nullptr, false, "xcb"},
        {"the user named Wayland", "wayland-0", ":0", "wayland", false, "wayland"},
        {"the user named a platform on the command line", "wayland-0", ":0", nullptr, true, nullptr},
        {"Wayland without an X server", "wayland-0", nullptr, nullptr, false, nullptr},
        {"an X11 session", nullptr, ":0", nullptr, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Variables v({{"WAYLAND_DISPLAY", c.wayland}, {"DISPLAY", c.display}, {"QT_QPA_PLATFORM", c.platform}});
        char program[] = "LUMO_pack", option[] = "-platform", name[] = "wayland";
        char *argv[] = {program, option, name, nullptr};
        lumo::app::WindowSystemChoice choice(c.platformArgument ? 3 : 1, argv);
        EXPECT_EQ(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), c.platformWhileStarting != nullptr);
        if (c.platformWhileStarting) {
            EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(c.platformWhileStarting));
        }
        EXPECT_EQ(choice.ChoseXwayland(), QByteArray(c.platformWhileStarting) == "xcb");
        // Once the application runs, the programs it starts choose for themselves again; a
        // platform the user named stays theirs.
        choice.Release();
        EXPECT_EQ(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), c.platform != nullptr);
    }
}
