// The player in a Wayland session, as GNOME Shell, its compositor mutter and weston run one: each
// compositor nested in an Xvfb of 1920 x 1080 (the pictures are the Xvfb's screen, so what the
// compositor shows, its panel included), the player started with the session's environment
// (WAYLAND_DISPLAY and Xwayland's DISPLAY, no platform named), and once as a Wayland client
// (the platform named). The design fills the screen above the panel with its bar of buttons on
// it, the windows opened over it stand centred where the compositor honours the player's
// places (GNOME Shell, mutter), and the main window carries the launcher's name.
#include "support/PlayerSession.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>
#include <memory>

using namespace lumo;

namespace {

const QColor kBand(34, 37, 84);
constexpr const char *kCourse = "Coffee_Brewing_PCK";
constexpr double kFactor = 1080.0 / 768;  // 1024 x 768 grown to 1440 x 1080
constexpr int kDesignLeft = (1920 - 1440) / 2;
constexpr const char *kSocket = "lumo-wayland";

bool Have(const char *program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

// A process that ends with the test.
struct Owned {
    std::unique_ptr<QProcess> p = std::make_unique<QProcess>();
    ~Owned()
    {
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished();
            }
        }
    }
};

// The share of the pixels of window that screen shows with its top-left corner at `at`
// (every stride-th pixel each way).
double ShareAt(const QImage &screen, const QImage &window, QPoint at, int stride = 4)
{
    int same = 0, all = 0;
    for (int y = 0; y < window.height(); y += stride)
        for (int x = 0; x < window.width(); x += stride) {
            const QPoint p = at + QPoint(x, y);
            if (!screen.rect().contains(p))
                continue;
            ++all;
            same += screen.pixel(p) == window.pixel(x, y);
        }
    return all ? double(same) / all : 0;
}

struct Found {
    QPoint at;
    double share = 0;
};

// Where on the screen the window shows best, searched within radius of near (coarse, then fine).
Found FindWindow(const QImage &screen, const QImage &window, QPoint near, int radius)
{
    Found best;
    auto look = [&](QPoint centre, int reach, int step) {
        for (int dy = -reach; dy <= reach; dy += step)
            for (int dx = -reach; dx <= reach; dx += step) {
                const QPoint at = centre + QPoint(dx, dy);
                if (const double s = ShareAt(screen, window, at); s > best.share)
                    best = {at, s};
            }
    };
    look(near, radius, std::max(1, radius / 16));
    look(best.at, std::max(1, radius / 16), 1);
    return best;
}

QImage Load(const QString &file) { return QImage(file).convertToFormat(QImage::Format_RGB32); }

class WaylandSession : public test::PlayerSession {
public:
    using PlayerSession::kRegisterAnn;

    void SetUp() override
    {
        demo = test::binaryDir() + "/demo";
        if (!QFileInfo::exists(demo + "/" + kCourse + "/Content") || !QFileInfo::exists(demo + "/GUIimages"))
            GTEST_SKIP() << "build the demo program folder first: cmake --build build --target lumo_demo";
        for (const char *tool : {"Xvfb", "import", "xprop", "xwininfo", "dbus-daemon"})
            if (!Have(tool))
                GTEST_SKIP() << "needs " << tool << " (scripts/deps.sh installs it)";
        PlayerSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(LinkDemo(kCourse));
        InstallPlayer();
        ASSERT_EQ(Reg({"add", QString("SOFTWARE\\LUMO\\LUMO_Package\\") + kCourse, "/f"}).exitCode, 0);
        runtime = dir.path() + "/run";
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // An Xvfb of 1920 x 1080 on a free display and a private session bus.
    void StartScreen()
    {
        screenServer.p->start("Xvfb", {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return screenServer.p->canReadLine(); }, 20000)) << "Xvfb did not start";
        screenDisplay = ":" + QString::fromLatin1(screenServer.p->readLine()).trimmed();
        bus.p->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return bus.p->canReadLine(); }, 20000)) << "no session bus";
        busAddress = QString::fromLatin1(bus.p->readLine()).trimmed();
    }

    // Starts the compositor on the screen; its Xwayland display comes from its log.
    void StartCompositor(const QString &name, const QStringList &args, const QRegularExpression &xDisplayLine,
                         const QProcessEnvironment &extra = {})
    {
        StartScreen();
        ASSERT_FALSE(HasFatalFailure());
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DISPLAY", screenDisplay);
        e.insert("XDG_RUNTIME_DIR", runtime);
        e.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        e.remove("WAYLAND_DISPLAY");
        for (const QString &k : extra.keys())
            e.insert(k, extra.value(k));
        compositor.p->setProcessEnvironment(e);
        compositor.p->setProcessChannelMode(QProcess::MergedChannels);
        compositor.p->start(name, args);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                log += compositor.p->readAll();
                return QFileInfo::exists(runtime + "/" + kSocket)
                       && xDisplayLine.match(QString::fromUtf8(log)).hasMatch();
            },
            30000))
            << name.toStdString() << " did not start:\n"
            << log.toStdString();
        xDisplay = xDisplayLine.match(QString::fromUtf8(log)).captured(1);
        // mutter's Xwayland asks for the key it wrote beside its socket.
        const QStringList keys = QDir(runtime).entryList({".mutter-Xwaylandauth.*"}, QDir::Files | QDir::Hidden);
        if (!keys.isEmpty())
            xAuthority = runtime + "/" + keys.first();
        QTest::qWait(1000);  // the shell's panel and background come up
    }

    void StartWeston()
    {
        StartCompositor("weston",
                        {"--backend=x11-backend.so", "--xwayland", "--socket=" + QString(kSocket), "--width=1920",
                         "--height=1080", "--idle-time=0", "--debug"},
                        QRegularExpression("xserver listening on display (:[0-9]+)"));
    }

    // Starts the player with the session's environment; extra entries (a platform) on top.
    void StartPlayer(const QByteArray &steps, const QProcessEnvironment &extra = {})
    {
        QProcessEnvironment e = env;
        e.insert("LUMO_SCRIPT", test::writeFile(dir.path() + "/script.txt", steps));
        e.insert("WAYLAND_DISPLAY", kSocket);
        e.insert("DISPLAY", xDisplay);
        e.insert("XDG_RUNTIME_DIR", runtime);
        e.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        if (!xAuthority.isEmpty())
            e.insert("XAUTHORITY", xAuthority);
        for (const char *k : {"QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "XDG_SESSION_TYPE"})
            e.remove(k);
        for (const QString &k : extra.keys())
            e.insert(k, extra.value(k));
        player.p->setProcessEnvironment(e);
        player.p->start(program + "/LUMO_pack", {});
    }

    // Steps that show the windows one after the other: each picture is taken by the test
    // (signal NAME, then the test's NAME-done) from the compositor's screen.
    QByteArray Pause(const char *name) const
    {
        const QByteArray at = (dir.path() + "/" + name).toUtf8();
        return "rest 1500\nsignal " + at + "\nwait-file " + at + "-done\n";
    }

    // Waits for the player's signal and takes the whole screen.
    QImage TakeScreen(const char *name)
    {
        const QString at = dir.path() + "/" + name;
        const bool signalled =
            QTest::qWaitFor([&] { return QFileInfo::exists(at) || player.p->state() == QProcess::NotRunning; }, 60000);
        if (!signalled || !QFileInfo::exists(at)) {
            ADD_FAILURE() << "the player did not reach " << name << ": "
                          << player.p->readAllStandardError().toStdString();
            return {};
        }
        const QString shot = Shot(name);
        const test::ProgramResult r = Run("import", {"-display", screenDisplay, "-window", "root", shot},
                                          QProcessEnvironment::systemEnvironment());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // For review: LUMO_SCREENSHOT_DIR keeps the pictures, named after the test.
        if (const QString keep = qEnvironmentVariable("LUMO_SCREENSHOT_DIR"); !keep.isEmpty()) {
            QDir().mkpath(keep);
            const QString test = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
            QFile::remove(keep + "/" + test + "-" + name + ".png");
            QFile::copy(shot, keep + "/" + test + "-" + name + ".png");
        }
        return Load(shot);
    }

    void Go(const char *name) { test::writeFile(dir.path() + "/" + name + "-done", ""); }

    void EndPlayer()
    {
        ASSERT_TRUE(player.p->waitForFinished(60000)) << "the player did not end";
        EXPECT_EQ(player.p->exitCode(), 0) << player.p->readAllStandardError().toStdString();
    }

    // The X window of the main window on Xwayland and what the desktop reads from it.
    QString MainWindowProperties()
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        if (!xAuthority.isEmpty())
            e.insert("XAUTHORITY", xAuthority);
        const QString tree = QString::fromUtf8(Run("xwininfo", {"-display", xDisplay, "-root", "-tree"}, e).out);
        const QRegularExpressionMatch m = QRegularExpression(R"((0x[0-9a-f]+) "Dravix 300")").match(tree);
        if (!m.hasMatch())
            return {};
        return QString::fromUtf8(
            Run("xprop", {"-display", xDisplay, "-id", m.captured(1), "WM_CLASS", "_NET_WM_STATE"}, e).out);
    }

    QString Shot(const char *name) const { return dir.path() + "/" + name + ".png"; }

    // The design fills the screen: bands either side, nothing of a panel over its top, and its
    // exit button (top right) and Next button (the bar at the bottom) at their places scaled.
    static void ExpectDesignFillsTheScreen(const QImage &screen)
    {
        ASSERT_EQ(screen.size(), QSize(1920, 1080));
        // (The pointer rests at the top left corner.)
        for (const QPoint p : {QPoint(40, 0), QPoint(1919, 0), QPoint(120, 540), QPoint(1919, 1079), QPoint(1700, 0)})
            EXPECT_EQ(screen.pixelColor(p), kBand) << "not the design's band at " << p.x() << "," << p.y();
        for (const QPoint design : {QPoint(1003, 9), QPoint(969, 751)}) {
            const QColor c = screen.pixelColor(kDesignLeft + int(design.x() * kFactor), int(design.y() * kFactor));
            EXPECT_GT(c.blue(), c.red() + 60) << "no button at design " << design.x() << "," << design.y();
        }
    }

    // The launcher's name for the window: the desktop file names the window class it carries.
    static QString DesktopFileWindowClass()
    {
        QSettings desktop(QStringLiteral(LUMO_SOURCE_DIR) + "/packaging/org.lumo.Player.desktop", QSettings::IniFormat);
        return desktop.value("Desktop Entry/StartupWMClass").toString();
    }

    QString demo, runtime, screenDisplay, xDisplay, xAuthority, busAddress;
    QByteArray log;
    Owned screenServer, bus, compositor, player;
};

// The main window on Xwayland: full screen, filling the screen with the design, and of the
// window class that the desktop file names.
void CheckMainWindow(WaylandSession &t)
{
    SCOPED_TRACE("main window");
    const QImage main = t.TakeScreen("main");
    ASSERT_FALSE(main.isNull());
    WaylandSession::ExpectDesignFillsTheScreen(main);
    const QString props = t.MainWindowProperties();
    EXPECT_TRUE(props.contains("_NET_WM_STATE_FULLSCREEN")) << props.toStdString();
    const QString windowClass = WaylandSession::DesktopFileWindowClass();
    EXPECT_FALSE(windowClass.isEmpty());
    EXPECT_TRUE(props.contains("WM_CLASS(STRING) = \"" + windowClass + "\", \"" + windowClass + "\""))
        << props.toStdString();
}

// A session whose compositor honours the places the player gives (mutter, and GNOME Shell on
// it): the main window, then the progress view centred over the design, then the exit question
// over the design, each on top.
void CheckCentredSession(WaylandSession &t, const QProcessEnvironment &playerExtra = {})
{
    t.StartPlayer(QByteArray(WaylandSession::kRegisterAnn) + t.Pause("main")
                      + "click toolBar_But\nclick toolBar_Slice(1)\nrest 300\ngrab-window "
                      + t.Shot("status-window").toUtf8() + "\n" + t.Pause("status")
                      + "click Prog_Cancel\nclick Exit_Pic\nrest 300\ngrab-window " + t.Shot("exit-window").toUtf8()
                      + "\n" + t.Pause("exit") + "answer ok\n",
                  playerExtra);
    CheckMainWindow(t);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    t.Go("main");

    const QImage status = t.TakeScreen("status");
    const QImage statusWindow = Load(t.Shot("status-window"));
    ASSERT_FALSE(status.isNull());
    ASSERT_FALSE(statusWindow.isNull());
    {
        SCOPED_TRACE("progress view");
        // Centred over the design, which is centred on the screen (within the rounding of
        // logical pixels to the screen's), and on top.
        const QPoint centred((1920 - statusWindow.width()) / 2, (1080 - statusWindow.height()) / 2);
        const Found f = FindWindow(status, statusWindow, centred, 6);
        EXPECT_GT(f.share, 0.97) << "the progress view is not on top";
        EXPECT_NEAR(f.at.x(), centred.x(), 3);
        EXPECT_NEAR(f.at.y(), centred.y(), 3);
        std::printf("progress view at %d,%d (centred: %d,%d)\n", f.at.x(), f.at.y(), centred.x(), centred.y());
        // The full-screen main window stays above everything else while a window stands over it.
        EXPECT_EQ(status.pixelColor(1919, 0), kBand);
    }
    t.Go("status");

    QImage exit = t.TakeScreen("exit");
    const QImage exitWindow = Load(t.Shot("exit-window"));
    ASSERT_FALSE(exit.isNull());
    ASSERT_FALSE(exitWindow.isNull());
    {
        SCOPED_TRACE("exit question");
        // Qt places the stock box over its owner before the box takes its last size, as on
        // X11: centred across within a few pixels, a little above the middle, over the design.
        // GNOME Shell slides an attached dialog into place: on a busy machine the first look may
        // catch it on its way, so the screen is looked at again until it has settled (5 s).
        const QPoint centred((1920 - exitWindow.width()) / 2, (1080 - exitWindow.height()) / 2);
        auto settled = [&](const Found &f) {
            return f.share > 0.97 && std::abs(f.at.x() + exitWindow.width() / 2 - 960) <= 24;
        };
        Found f = FindWindow(exit, exitWindow, centred, 96);
        for (int look = 1; look < 20 && !settled(f); ++look) {
            QTest::qWait(250);
            exit = t.TakeScreen("exit");
            ASSERT_FALSE(exit.isNull());
            f = FindWindow(exit, exitWindow, centred, 96);
        }
        EXPECT_GT(f.share, 0.97) << "the exit question is not on top";
        EXPECT_NEAR(f.at.x() + exitWindow.width() / 2, 960, 24);
        std::printf("exit question at %d,%d, %d x %d\n", f.at.x(), f.at.y(), exitWindow.width(), exitWindow.height());
        EXPECT_TRUE(QRect(kDesignLeft, 0, 1440, 1080).contains(QRect(f.at, exitWindow.size())));
        // Scaled with the design, as every window of the player.
        EXPECT_GT(exitWindow.width(), 300);
    }
    t.Go("exit");
    t.EndPlayer();
}

}  // namespace

TEST_F(WaylandSession, GnomesCompositorShowsTheDesignFullScreenWithItsWindowsCentred)
{
    if (!Have("mutter") || !Have("Xwayland"))
        GTEST_SKIP() << "needs mutter and Xwayland (scripts/deps.sh installs them)";
    QProcessEnvironment extra;
    extra.insert("MUTTER_DEBUG_DUMMY_MODE_SPECS", "1920x1080");
    StartCompositor("mutter", {"--nested", "--wayland", "--wayland-display=" + QString(kSocket)},
                    QRegularExpression("Using public X11 display (:[0-9]+)"), extra);
    ASSERT_FALSE(HasFatalFailure());
    CheckCentredSession(*this);
}

TEST_F(WaylandSession, GnomeShellShowsTheDesignFullScreenOverItsTopBarWithItsWindowsCentred)
{
    if (!Have("gnome-shell") || !Have("Xwayland") || !Have("gdbus"))
        GTEST_SKIP() << "needs gnome-shell, Xwayland and gdbus (scripts/deps.sh installs them)";
    // GNOME Shell asks the system bus for its login manager (a stand-in answers), starts in
    // the overview (left through its property), and shows no banners (set in a settings file
    // of the test's own).
    Owned systemBus;
    systemBus.p->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return systemBus.p->canReadLine(); }, 20000)) << "no stand-in system bus";
    const QString config = dir.path() + "/config";
    test::writeFile(config + "/glib-2.0/settings/keyfile", "[org/gnome/desktop/notifications]\nshow-banners=false\n");
    QProcessEnvironment extra;
    extra.insert("MUTTER_DEBUG_DUMMY_MODE_SPECS", "1920x1080");
    extra.insert("DBUS_SYSTEM_BUS_ADDRESS", QString::fromLatin1(systemBus.p->readLine()).trimmed());
    extra.insert("XDG_CURRENT_DESKTOP", "GNOME");
    extra.insert("XDG_CONFIG_HOME", config);
    extra.insert("GSETTINGS_BACKEND", "keyfile");
    StartCompositor("gnome-shell", {"--nested", "--wayland", "--wayland-display=" + QString(kSocket)},
                    QRegularExpression("Using public X11 display (:[0-9]+)"), extra);
    ASSERT_FALSE(HasFatalFailure());
    // Out of the overview, and still out of it a second later: the shell may enter it again
    // as its start-up ends.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    const auto property = [&](const QStringList &call) {
        return Run("gdbus",
                   QStringList{"call", "--session", "--dest", "org.gnome.Shell", "--object-path", "/org/gnome/Shell",
                               "--method"}
                       + call,
                   e);
    };
    int outFor = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            property({"org.freedesktop.DBus.Properties.Set", "org.gnome.Shell", "OverviewActive", "<false>"});
            QTest::qWait(500);
            const QByteArray state =
                property({"org.freedesktop.DBus.Properties.Get", "org.gnome.Shell", "OverviewActive"}).out;
            outFor = state.contains("false") ? outFor + 1 : 0;
            return outFor >= 3;
        },
        30000))
        << "GNOME Shell did not leave its overview";
    QProcessEnvironment gnome;
    gnome.insert("XDG_CURRENT_DESKTOP", "GNOME");
    CheckCentredSession(*this, gnome);
}

TEST_F(WaylandSession, WestonShowsTheDesignFullScreenAboveItsPanel)
{
    if (!Have("weston") || !Have("Xwayland"))
        GTEST_SKIP() << "needs weston and Xwayland (scripts/deps.sh installs them)";
    StartWeston();
    ASSERT_FALSE(HasFatalFailure());
    // (weston's own shell puts a window opened over another where it likes, centred or not.)
    StartPlayer(QByteArray(kRegisterAnn) + Pause("main") + "exit ok\n");
    CheckMainWindow(*this);
    Go("main");
    EndPlayer();
}

TEST_F(WaylandSession, AsANativeWaylandClientTheWindowIsFullScreenAndCarriesTheAppId)
{
    // A user who asks for Wayland itself (QT_QPA_PLATFORM=wayland) gets the design on the
    // whole screen too, the window named after the desktop file.
    if (!Have("weston") || !Have("weston-debug"))
        GTEST_SKIP() << "needs weston (scripts/deps.sh installs it)";
    StartWeston();
    ASSERT_FALSE(HasFatalFailure());
    QProcessEnvironment wayland;
    wayland.insert("QT_QPA_PLATFORM", "wayland");
    StartPlayer(QByteArray(kRegisterAnn) + Pause("main") + "exit ok\n", wayland);
    // The compositor's own record of its windows: each one's place and app id.
    const QImage main = TakeScreen("main");
    ASSERT_FALSE(main.isNull());
    // weston keeps its panel above a full-screen window once another window had the
    // keyboard (the sign-in): the bar at the bottom is on the screen.
    const QColor next = main.pixelColor(kDesignLeft + int(969 * kFactor), int(751 * kFactor));
    EXPECT_GT(next.blue(), next.red() + 60) << "no Next button";
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("WAYLAND_DISPLAY", kSocket);
    e.insert("XDG_RUNTIME_DIR", runtime);
    const QString scene = QString::fromUtf8(Run("timeout", {"5", "weston-debug", "scene-graph"}, e).out);
    const QRegularExpressionMatch m =
        QRegularExpression(
            R"(top-level window 'Dravix 300' of ([^,]+),[^\n]*\n\s*position: \((\d+), (\d+)\) -> \((\d+), (\d+)\))")
            .match(scene);
    ASSERT_TRUE(m.hasMatch()) << scene.toStdString();
    EXPECT_EQ(m.captured(1), "org.lumo.Player");
    EXPECT_EQ(QStringList({m.captured(2), m.captured(3), m.captured(4), m.captured(5)}).join(','), "0,0,1920,1080");
    Go("main");
    EndPlayer();
}
