// LUMO_pack: the course player. Built a second time as LUMO_pack_scripted, which runs the
// steps of the file LUMO_SCRIPT names (Script.h) for the tests and the pictures for review.
#include "player/app/Application.h"
#include "player/app/WindowSystem.h"
#ifdef LUMO_SCRIPTED
#include "player/app/Script.h"
#endif

#include "platform/movies/FlashProcess.h"
#include "platform/program/ProgramInfo.h"
#include "platform/widgets/ScreenScale.h"
#include "player/mainwindow/windows/MainStage.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char kScaleVariable[] = "QT_SCALE_FACTOR";

// The scale factor the user set for Qt programs (1 when none or not a usable number).
double UserScaleFactor()
{
    bool ok = false;
    const double f = qEnvironmentVariable(kScaleVariable).toDouble(&ok);
    return ok && f > 0 && std::isfinite(f) ? f : 1.0;
}

bool ScreenlessPlatform(int argc, char **argv)
{
    QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            platform = QString::fromLocal8Bit(argv[i + 1]);
    return platform.startsWith(QLatin1String("offscreen")) || platform.startsWith(QLatin1String("minimal"));
}

// The one factor by which the whole 1024 x 768 design, every window, menu, font and picture,
// grows (or shrinks) to fill the primary screen, learned from a short-lived connection to the
// window system made before the program's own. Nothing when the design stays as it is: no
// screen to fill, or a factor of 1.
std::optional<double> DesignScale(int argc, char **argv)
{
    if (ScreenlessPlatform(argc, argv))
        return std::nullopt;
    // The probe gets its own copy of the arguments: a Qt application takes its options out.
    std::vector<QByteArray> copies(argv, argv + argc);
    std::vector<char *> args;
    for (QByteArray &a : copies)
        args.push_back(a.data());
    args.push_back(nullptr);
    int probeArgc = argc;
    double factor = 1.0;
    {
        QGuiApplication probe(probeArgc, args.data());
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const double ratio = screen->devicePixelRatio();
            // A full-screen main window has the whole screen, panels and all.
            const QRect area =
                lumo::mainwindow::MainStage::FullScreenWanted() ? screen->geometry() : screen->availableGeometry();
            factor = lumo::widgets::FitDesign(area, ratio).factor;
            // The main window covers the screen: no column of device pixels left bare.
            const QSize device = area.size() * ratio;
            factor = lumo::widgets::CoveringScale(device, ratio * factor) / ratio;
        }
    }
    if (std::abs(factor - 1.0) < 1e-9)
        return std::nullopt;
    return factor;
}

// Keeps one connection to the X server open from before the look at the screen until the
// program's own connection exists. An X server whose last client disconnects resets itself
// (Xvfb, and Xorg in a kiosk session that runs only the player), and a connection made during
// the reset fails: without this, the probe's leaving could leave the player without a display.
// libxcb is loaded at run time: it is there wherever Qt's X11 platform runs.
class XServerHold {
public:
    XServerHold()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return;
        m_lib = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!m_lib)
            return;
        using Connect = void *(*)(const char *, int *);
        if (auto connect = reinterpret_cast<Connect>(dlsym(m_lib, "xcb_connect")))
            m_connection = connect(nullptr, nullptr);
    }
    ~XServerHold()
    {
        using Disconnect = void (*)(void *);
        if (m_connection)
            if (auto disconnect = reinterpret_cast<Disconnect>(dlsym(m_lib, "xcb_disconnect")))
                disconnect(m_connection);
        if (m_lib)
            dlclose(m_lib);
    }
    XServerHold(const XServerHold &) = delete;
    XServerHold &operator=(const XServerHold &) = delete;

private:
    void *m_lib = nullptr;
    void *m_connection = nullptr;
};

// The name the player answers by: "lumo" when the system's starter runs it under that name,
// else its own.
const char *ProgramName(const char *argv0)
{
    const char *slash = argv0 ? std::strrchr(argv0, '/') : nullptr;
    const char *base = slash ? slash + 1 : argv0;
    return base && std::strcmp(base, "lumo") == 0 ? "lumo" : "LUMO_pack";
}

// The player takes no options of its own; Qt's own (QApplication takes them out of the command
// line) are left to Qt, as "-name value", "--name value" or "--name=value". Returns what is
// wrong with the first argument that is neither, else an empty text.
std::string RefusedArgument(int argc, char **argv)
{
    static const char *const withValue[] = {
        "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
        "qwindowicon", "qwindowtitle",       "session",       "display", "name",
        "style",       "stylesheet"};
    static const char *const flags[] = {"reverse", "nograb", "dograb", "sync", "widgetcount"};
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (a[0] != '-' || a[1] == 0)
            return std::string("unknown argument ") + a;
        const char *option = a[1] == '-' ? a + 2 : a + 1;
        const char *equals = std::strchr(option, '=');
        const size_t length = equals ? size_t(equals - option) : std::strlen(option);
        auto is = [&](const char *name) {
            return std::strlen(name) == length && std::strncmp(option, name, length) == 0;
        };
        if (std::any_of(std::begin(withValue), std::end(withValue), is)) {
            if (!equals && ++i >= argc)
                return std::string("the option ") + a + " needs a value";
            continue;
        }
        if (!equals && std::any_of(std::begin(flags), std::end(flags), is))
            continue;
        return std::string("unknown option ") + a;
    }
    return {};
}

// While the player connects to the display, Qt's messages about its platform are held back: a
// display that cannot be reached is told in one sentence with exit status 1 (Qt would abort
// with its own lines); once connected, the held messages are passed on.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
QtMessageHandler g_messagesAfterStart = nullptr;
std::vector<HeldMessage> g_heldMessages;
const char *g_programName = "LUMO_pack";

void StartMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin"))) {
        const QByteArray display = qgetenv("DISPLAY"), wayland = qgetenv("WAYLAND_DISPLAY");
        if (display.isEmpty() && wayland.isEmpty())
            std::fprintf(stderr, "%s: there is no display to show the player on (DISPLAY is not set).\n",
                         g_programName);
        else
            std::fprintf(stderr, "%s: the player cannot open its window on the display %s.\n", g_programName,
                         (display.isEmpty() ? wayland : display).constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0) {
        g_heldMessages.push_back({type, context.category, text});
        return;
    }
    g_messagesAfterStart(type, context, text);
}

void PassHeldMessages()
{
    qInstallMessageHandler(g_messagesAfterStart);
    for (const HeldMessage &m : g_heldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
    g_heldMessages.clear();
}

}  // namespace

int main(int argc, char **argv)
{
    // The Flash player: this program started again by itself when a Flash page is near, the
    // web engine in a process of its own (it alone asks for the GL contexts the engine shares).
    if (argc >= 2 && qstrcmp(argv[1], "--flash-player") == 0)
        return lumo::movies::RunFlashHost(argc, argv);
    g_programName = ProgramName(argc > 0 ? argv[0] : nullptr);
    const std::string usage = std::string("usage: ") + g_programName
                              + "\n"
                                "Plays the training courses installed beside the program: lists the registered course\n"
                                "packages (NAME_PCK) of its folder and opens the one chosen.\n"
                                "The settings store is $LUMO_REGISTRY, else $XDG_CONFIG_HOME/LUMO/registry.db.\n"
                                "Qt's own options (-platform NAME, -style NAME, ...) are taken as Qt takes them.\n";
    if (const int answered = lumo::program::AnswerHelpOrVersion(argc, argv, g_programName, usage.c_str());
        answered >= 0)
        return answered;
    if (const std::string refused = RefusedArgument(argc, argv); !refused.empty())
        return lumo::program::UsageError(g_programName, refused.c_str(), usage.c_str());
    // Started as "lumo", the player still shows itself to the window system by its own name.
    static char ownName[] = "LUMO_pack";
    if (argc > 0 && std::strcmp(g_programName, "lumo") == 0)
        argv[0] = ownName;
    g_messagesAfterStart = qInstallMessageHandler(StartMessages);
    // Qt scales everything by QT_SCALE_FACTOR (on top of the screen's own ratio), read once as
    // the application starts; the user's own factor stays part of it. Afterwards the user's
    // setting comes back, so the programs the player starts (document viewers) keep theirs.
    const bool userScaleSet = qEnvironmentVariableIsSet(kScaleVariable);
    const QByteArray userScale = qgetenv(kScaleVariable);
    lumo::app::WindowSystemChoice windowSystem(argc, argv);
    auto hold = ScreenlessPlatform(argc, argv) ? nullptr : std::make_unique<XServerHold>();
    const std::optional<double> scale = DesignScale(argc, argv);
    if (scale)
        qputenv(kScaleVariable, QByteArray::number(UserScaleFactor() * *scale, 'g', 17));
    QApplication qapp(argc, argv);
    PassHeldMessages();
    hold.reset();
    windowSystem.Release();
    if (scale) {
        if (userScaleSet)
            qputenv(kScaleVariable, userScale);
        else
            qunsetenv(kScaleVariable);
    }
    QApplication::setApplicationName(QStringLiteral("LUMO_pack"));
    // The window's app id on Wayland: the desktop ties it to the launcher and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.lumo.Player"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("lumo")));
    QApplication::setQuitOnLastWindowClosed(false);
    lumo::app::Application app;
#ifdef LUMO_SCRIPTED
    // Made before the start so that it sees every movie command.
    lumo::app::Script script(app);
#endif
    if (!app.Start())
        return 0;
#ifdef LUMO_SCRIPTED
    if (!script.Load(qEnvironmentVariable("LUMO_SCRIPT")))
        return 2;
#endif
    return qapp.exec();
}
