// A Flash page's commands reach the player: lumo-swf makes a movie that sends two commands from
// its frames, Ruffle plays it in the web view and the commands come back as signals.
#include "platform/files/Files.h"
#include <gtest/gtest.h>

#include "platform/movies/FlashControl.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using lumo::movies::FlashControl;
using lumo::movies::FlashFrame;

namespace {

// A player that records what the frame asks of it.
class RecordingPlayer : public FlashControl {
public:
    using FlashControl::FlashControl;
    void SetMovieFile(const QString &path) override
    {
        calls << "movie " + path;
        m_movie = path;
    }
    QString MovieFile() const override { return m_movie; }
    void Clear() override
    {
        calls << "clear";
        m_movie.clear();
        hide();
    }
    void SetContentFolder(const QString &folder) override { calls << "content " + folder; }
    void Warm() override { calls << "warm"; }
    void CommandDone() override { calls << "done"; }
    QStringList calls;
    QString m_movie;
};

TEST(FlashFrame, NamesItsMovieWhenNoPlayerCanBeMade)
{
    QWidget page;
    FlashFrame frame(&page);
    int asked = 0;
    frame.SetPlayerFactory([&](QWidget *) -> FlashControl * {
        ++asked;
        return nullptr;
    });
    frame.SetMovieFile(QStringLiteral("/c/Course_PCK/Content/images/Intro.swf"));
    frame.SetMovieFile(QStringLiteral("C:\\Course_PCK\\Content\\images\\Next.swf"));
    EXPECT_EQ(asked, 1);  // a player that cannot be made is not asked for on every page
    const auto *notice = frame.findChild<QLabel *>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().endsWith(QStringLiteral("\n\nNext.swf"))) << notice->text().toStdString();
    frame.Clear();
    EXPECT_TRUE(notice->text().isEmpty());
    EXPECT_TRUE(frame.MovieFile().isEmpty());
    EXPECT_EQ(frame.Player(), nullptr);
}

TEST(FlashFrame, MakesItsPlayerOnTheFirstMovieAndRelaysItsCommands)
{
    QWidget page;
    FlashFrame frame(&page);
    RecordingPlayer *player = nullptr;
    frame.SetPlayerFactory([&](QWidget *parent) { return player = new RecordingPlayer(parent); });
    frame.SetContentFolder(QStringLiteral("/c/images"));
    EXPECT_EQ(player, nullptr);  // nothing before the first movie
    frame.SetMovieFile(QStringLiteral("/c/images/a.swf"));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(frame.Player(), player);
    frame.Clear();
    frame.SetMovieFile(QStringLiteral("/c/images/b.swf"));
    frame.Warm();
    EXPECT_EQ(player->calls,
              (QStringList{"content /c/images", "movie /c/images/a.swf", "clear", "movie /c/images/b.swf", "warm"}));

    QSignalSpy commands(&frame, &FlashControl::Command);
    emit player->Command(QStringLiteral("ModuleCode"), QStringLiteral("module3"));
    EXPECT_EQ(commands.size(), 0);  // never inside the player's own call
    QTRY_COMPARE(commands.size(), 1);
    EXPECT_EQ(commands[0], (QVariantList{"ModuleCode", "module3"}));
    EXPECT_EQ(player->calls.last(), "done");
}

// A command whose action opens a window returns when the window has closed: commands the movie
// sends meanwhile wait and follow in order, each answered once its action is over; a movie that
// is left takes its waiting commands with it.
TEST(FlashFrame, CommandsWaitForTheActionBeforeThem)
{
    QWidget page;
    FlashFrame frame(&page);
    RecordingPlayer *player = nullptr;
    frame.SetPlayerFactory([&](QWidget *parent) { return player = new RecordingPlayer(parent); });
    frame.SetMovieFile(QStringLiteral("/c/images/a.swf"));
    ASSERT_NE(player, nullptr);
    player->calls.clear();

    QStringList log;
    QObject::connect(&frame, &FlashControl::Command, [&](const QString &command, const QString &argument) {
        log << "begin " + command + " " + argument;
        if (command == "startTest") {
            // The question window: the movie sends two more commands while it is open.
            QEventLoop window;
            emit player->Command(QStringLiteral("ModuleCode"), QStringLiteral("module2"));
            emit player->Command(QStringLiteral("quit"), QString());
            QTimer::singleShot(50, &window, &QEventLoop::quit);
            window.exec();
        }
        log << "end " + command;
        player->calls << "(" + command + " over)";
    });
    emit player->Command(QStringLiteral("startTest"), QStringLiteral("1"));
    QTRY_COMPARE(log.size(), 6);
    EXPECT_EQ(log, (QStringList{"begin startTest 1", "end startTest", "begin ModuleCode module2", "end ModuleCode",
                                "begin quit ", "end quit"}));
    EXPECT_EQ(player->calls,
              (QStringList{"(startTest over)", "done", "(ModuleCode over)", "done", "(quit over)", "done"}));

    // Left while a window of its command is open: what it sent meanwhile never runs.
    log.clear();
    QObject::disconnect(&frame, &FlashControl::Command, nullptr, nullptr);
    QObject::connect(&frame, &FlashControl::Command, [&](const QString &command, const QString &) {
        log << command;
        if (command == "progressOpen") {
            emit player->Command(QStringLiteral("glossary"), QString());
            QCoreApplication::processEvents();
            frame.Clear();  // a row of the progress view chosen: another page
            frame.SetMovieFile(QStringLiteral("/c/images/b.swf"));
        }
    });
    player->calls.clear();
    emit player->Command(QStringLiteral("progressOpen"), QString());
    QTest::qWait(100);
    EXPECT_EQ(log, QStringList{"progressOpen"});
    EXPECT_FALSE(player->calls.contains("done"));  // the new movie is not answered for the old one's command
}

// Every page change clears the frame; afterwards it asks whether a Flash page is near and, if
// so, starts its player in the background once the page is drawn, never on the page's own
// movie and never for a page left before then.
TEST(FlashFrame, WarmsItsPlayerOnlyWhenAFlashPageIsNear)
{
    QWidget page;
    FlashFrame frame(&page);
    RecordingPlayer *player = nullptr;
    frame.SetPlayerFactory([&](QWidget *parent) { return player = new RecordingPlayer(parent); });
    bool near = false;
    frame.SetFlashPageNear([&] { return near; });

    frame.Clear();  // a text page far from any Flash page
    QTest::qWait(600);
    EXPECT_EQ(player, nullptr) << "the web engine started for a text page";

    near = true;
    frame.Clear();  // a page before a Flash page, left again at once for a far one
    QCoreApplication::processEvents();
    near = false;
    frame.Clear();
    QTest::qWait(600);
    EXPECT_EQ(player, nullptr) << "warmed for a page already left";

    near = true;
    frame.Clear();  // the page before a Flash page, staying
    ASSERT_TRUE(QTest::qWaitFor([&] { return player != nullptr; }, 2000));
    EXPECT_EQ(player->calls.filter("warm").size(), 1);

    frame.Clear();  // the Flash page itself: its movie, no warming on top
    frame.SetMovieFile(QStringLiteral("/c/images/a.swf"));
    QTest::qWait(600);
    EXPECT_EQ(player->calls.filter("warm").size(), 1) << player->calls.join(u',').toStdString();
}

// A jump open to the learner (a topic menu, a link under the pointer) warms the player once it
// has stayed open for the wait; one closed or left before then warms nothing.
TEST(FlashFrame, WarmsItsPlayerForAJumpThatStaysOpen)
{
    QWidget page;
    FlashFrame frame(&page);
    RecordingPlayer *player = nullptr;
    frame.SetPlayerFactory([&](QWidget *parent) { return player = new RecordingPlayer(parent); });
    bool ahead = false;
    frame.SetFlashPageNear([&] { return ahead; });

    ahead = true;
    frame.LookAhead();  // the pointer reaches a link to a Flash page...
    QTest::qWait(100);
    ahead = false;  // ...and leaves it without another look (the menu closed under it)
    QTest::qWait(600);
    EXPECT_EQ(player, nullptr) << "warmed for a jump no longer open";

    ahead = true;
    frame.LookAhead();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player != nullptr; }, 2000));
    EXPECT_EQ(player->calls.filter("warm").size(), 1);
}

}  // namespace

#ifndef LUMO_HAVE_MOVIES
TEST(FlashPlayer, CommandsArrive) { GTEST_SKIP() << "the Flash player is not built (Qt WebEngine missing)"; }
#else
#include "platform/movies/FlashProcess.h"
#include "platform/movies/flash/FlashPlayer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImage>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using lumo::movies::FlashPlayer;

namespace {

// The scheme and the sandbox switch must be set before the test's QApplication exists.
const bool kRegistered = [] {
    FlashPlayer::PrepareEnvironment();
    FlashPlayer::RegisterScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

bool WaitFor(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(50);
    return done();
}

// Ruffle and a folder of movies made by lumo-swf (200x100, sending the given commands).
class FlashPlayerMovies : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(ruffle + QStringLiteral("/ruffle.js")))
            GTEST_SKIP() << "Ruffle is not fetched (cmake --build build --target ruffle)";
        if (!QFileInfo::exists(swfTool))
            GTEST_SKIP() << "lumo-swf is not built";
    }
    bool MakeMovie(const char *name, const QStringList &commands)
    {
        return QProcess::execute(swfTool,
                                 QStringList{images.filePath(QString::fromLatin1(name)), QStringLiteral("200x100")}
                                     + commands)
               == 0;
    }

    const QString ruffle = QStringLiteral(LUMO_BINARY_DIR "/ruffle");
    const QString swfTool = qEnvironmentVariable("LUMO_BIN_DIR") + QStringLiteral("/lumo-swf");
    QTemporaryDir images;
};

// The scheme serves files of its folder only, whatever the page asks for.
TEST(FlashPlayer, ServesOnlyFilesOfItsFolder)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("images"));
    lumo::test::writeFile(root + QStringLiteral("/Intro.swf"), "FWS");
    lumo::test::writeFile(root + QStringLiteral("/Sub/Part.SWF"), "FWS");
    lumo::test::writeFile(dir.filePath(QStringLiteral("secret.txt")), "no");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("secret.txt")), root + QStringLiteral("/link.swf")));
    const QString intro = QFileInfo(root + QStringLiteral("/Intro.swf")).canonicalFilePath();
    const QString part = QFileInfo(root + QStringLiteral("/Sub/Part.SWF")).canonicalFilePath();

    const struct {
        const char *path;
        QString expected;
    } cases[] = {
        {"Intro.swf", intro},
        {"intro.SWF", intro},  // course names ignore case
        {"sub/part.swf", part},
        {"../secret.txt", {}},
        {"Sub/../../secret.txt", {}},
        {"./Intro.swf", {}},
        {"/etc/passwd", {}},
        {"C:\\Windows\\win.ini", {}},
        {"..\\secret.txt", {}},
        {"link.swf", {}},  // a link out of the folder
        {"Sub", {}},       // a folder is not a file
        {"missing.swf", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FlashPlayer::ServedFile(root, QString::fromUtf8(c.path)), c.expected) << c.path;
    // A movie named in Windows-1252 bytes, as a course made on Windows names it, is served by
    // the name its companion file writes.
    const QByteArray cafe = QFile::encodeName(QFileInfo(root).canonicalFilePath()) + "/Caf\xe9.swf";
    FILE *f = std::fopen(cafe.constData(), "wb");
    ASSERT_TRUE(f);
    std::fputs("FWS", f);
    std::fclose(f);
    const QString served = FlashPlayer::ServedFile(root, QString::fromUtf8("CAFÉ.swf"));
    EXPECT_EQ(lumo::files::PathBytes(served), cafe);
    EXPECT_EQ(lumo::files::ReadResolvedFile(served), QByteArray("FWS"));
    EXPECT_EQ(FlashPlayer::ServedFile(QString(), QStringLiteral("Intro.swf")), QString());
}

TEST_F(FlashPlayerMovies, CommandsOfTheMovieArriveInOrder)
{
    ASSERT_TRUE(MakeMovie("Demo.swf", {QStringLiteral("ModuleCode=module2"), QStringLiteral("toggleWin")}));

    QWidget page;
    page.resize(400, 300);
    FlashPlayer player(ruffle, &page);
    EXPECT_FALSE(player.HasView());  // nothing of the web engine before the first movie
    QStringList commands;
    QObject::connect(&player, &FlashPlayer::Command, [&](const QString &c, const QString &a) {
        commands << c + u' ' + a;
        QTimer::singleShot(0, &player, &FlashPlayer::CommandDone);  // the action is over at once
    });
    bool ready = false;
    QObject::connect(&player, &FlashPlayer::PageReady, [&] { ready = true; });

    player.SetContentFolder(images.path());
    player.Place(10, 20);
    player.SetSize(200, 100);
    player.show();
    page.show();
    player.SetMovieFile(QStringLiteral("C:\\Course_PCK\\Content\\images\\demo.SWF"));
    ASSERT_TRUE(player.HasView());

    if (!WaitFor([&] { return ready; }, 120000))
        GTEST_SKIP() << "the web engine did not start in this environment";
    ASSERT_TRUE(WaitFor([&] { return commands.size() >= 2; }, 120000)) << commands.join(u'|').toStdString();
    EXPECT_EQ(commands.mid(0, 2), (QStringList{"ModuleCode module2", "toggleWin "}));
    EXPECT_EQ(player.geometry(), QRect(10, 20, 200, 100));

    // The next page's movie is swapped into the same page.
    ASSERT_TRUE(MakeMovie("Second.swf", {QStringLiteral("glossary=now")}));
    player.Clear();
    EXPECT_FALSE(player.isVisible());
    player.SetMovieFile(images.filePath(QStringLiteral("Second.swf")));
    player.show();
    ASSERT_TRUE(WaitFor([&] { return commands.contains(QStringLiteral("glossary now")); }, 120000))
        << commands.join(u'|').toStdString();
    EXPECT_TRUE(player.IsReady());

    player.Clear();
    EXPECT_FALSE(player.isVisible());
    EXPECT_TRUE(player.MovieFile().isEmpty());
}

// A movie waits in its call: after a command it stays paused (its next frames, with their
// commands, do not come) until the command is answered, then plays on from where it was.
TEST_F(FlashPlayerMovies, AMovieWaitsUntilItsCommandIsAnswered)
{
    ASSERT_TRUE(MakeMovie("Wait.swf", {QStringLiteral("startTest=1"), QStringLiteral("ModuleCode=module2"),
                                       QStringLiteral("--pause"), QStringLiteral("2"), QStringLiteral("quit")}));
    QWidget page;
    page.resize(400, 300);
    FlashPlayer player(ruffle, &page);
    QStringList commands;
    QObject::connect(&player, &FlashPlayer::Command,
                     [&](const QString &c, const QString &a) { commands << c + u' ' + a; });
    player.SetContentFolder(images.path());
    player.SetSize(200, 100);
    page.show();
    player.SetMovieFile(QStringLiteral("Wait.swf"));
    player.show();
    if (!WaitFor([&] { return !commands.isEmpty(); }, 120000))
        GTEST_SKIP() << "the web engine did not start in this environment";
    // Two seconds are 24 frames of the movie: it would have ended long since.
    QTest::qWait(2000);
    EXPECT_EQ(commands, QStringList{"startTest 1"});
    player.CommandDone();
    ASSERT_TRUE(WaitFor([&] { return commands.size() >= 2; }, 30000));
    QTest::qWait(1000);
    EXPECT_EQ(commands, (QStringList{"startTest 1", "ModuleCode module2"}));
    player.CommandDone();
    ASSERT_TRUE(WaitFor([&] { return commands.size() >= 3; }, 30000));
    EXPECT_EQ(commands, (QStringList{"startTest 1", "ModuleCode module2", "quit "}));
    // The movie was never left paused with Ruffle's play button over it.
    player.CommandDone();
    QTest::qWait(300);
}

// After a while without a movie the page is let go (and its render process with it); the next
// movie loads the page again and its commands arrive as before.
TEST_F(FlashPlayerMovies, LetsItsPageGoWithoutAMovieAndLoadsItAgainForTheNext)
{
    ASSERT_TRUE(MakeMovie("Demo.swf", {QStringLiteral("ModuleCode=module2")}));

    QWidget page;
    page.resize(400, 300);
    FlashPlayer player(ruffle, &page);
    player.SetIdleRelease(300);
    QStringList commands;
    QObject::connect(&player, &FlashPlayer::Command,
                     [&](const QString &c, const QString &a) { commands << c + u' ' + a; });
    player.SetContentFolder(images.path());
    player.SetSize(200, 100);
    page.show();
    const auto play = [&] {
        commands.clear();
        player.SetMovieFile(QStringLiteral("Demo.swf"));
        player.show();
        return WaitFor([&] { return commands.contains(QStringLiteral("ModuleCode module2")); }, 120000);
    };
    if (!play())
        GTEST_SKIP() << "the web engine did not start in this environment";

    // A movie on show keeps the page however long it plays.
    QTest::qWait(1000);
    EXPECT_TRUE(player.HasView());

    player.Clear();
    ASSERT_TRUE(WaitFor([&] { return !player.HasView(); }, 30000));
    EXPECT_FALSE(player.IsReady());

    ASSERT_TRUE(play()) << commands.join(u'|').toStdString();
    EXPECT_TRUE(player.IsReady());

    // Leaving and coming back before the time is up keeps the one page.
    player.SetIdleRelease(60000);
    QWidget *view = reinterpret_cast<QWidget *>(player.View());
    player.Clear();
    ASSERT_TRUE(play());
    EXPECT_EQ(reinterpret_cast<QWidget *>(player.View()), view);
}

// What this process writes to stderr while it lives (the page's console with LUMO_TRACE set).
class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        m_file = std::tmpfile();
        if (m_file)
            ::dup2(::fileno(m_file), 2);
    }
    ~StderrCapture() { Stop(); }
    QByteArray Stop()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, 2);
            ::close(m_saved);
            m_saved = -1;
            if (m_file) {
                std::rewind(m_file);
                char buffer[4096];
                size_t n = 0;
                while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
                    m_text.append(buffer, qsizetype(n));
                std::fclose(m_file);
                m_file = nullptr;
            }
        }
        return m_text;
    }

private:
    int m_saved = -1;
    std::FILE *m_file = nullptr;
    QByteArray m_text;
};

// Leaving a page while its movie is still starting, for a text page or for the next Flash
// page, at several moments of the start: the movie goes without a word from Ruffle, and the
// player goes on playing the next movies.
TEST_F(FlashPlayerMovies, AMovieLeftWhileItStartsGoesQuietly)
{
    ASSERT_TRUE(MakeMovie("First.swf", {QStringLiteral("ModuleCode=module1")}));
    ASSERT_TRUE(MakeMovie("Next.swf", {QStringLiteral("ModuleCode=module2")}));
    qputenv("LUMO_TRACE", "1");
    StderrCapture capture;
    std::fprintf(stderr, "capture-start\n");

    QWidget page;
    page.resize(400, 300);
    FlashPlayer player(ruffle, &page);
    QStringList commands;
    QObject::connect(&player, &FlashPlayer::Command,
                     [&](const QString &c, const QString &a) { commands << c + u' ' + a; });
    player.SetContentFolder(images.path());
    player.SetSize(200, 100);
    page.show();
    player.Warm();
    if (!WaitFor([&] { return player.IsWarm(); }, 120000)) {
        capture.Stop();
        qunsetenv("LUMO_TRACE");
        GTEST_SKIP() << "the web engine did not start in this environment";
    }
    for (int afterMs : {0, 30, 100, 250}) {
        player.SetMovieFile(QStringLiteral("First.swf"));
        player.show();
        QTest::qWait(afterMs);
        player.Clear();  // to a text page
        QTest::qWait(afterMs);
        player.SetMovieFile(QStringLiteral("First.swf"));
        player.show();
        QTest::qWait(afterMs);
        player.Clear();  // to the next Flash page
        player.SetMovieFile(QStringLiteral("Next.swf"));
        player.show();
        QTest::qWait(afterMs);
        player.Clear();
    }
    commands.clear();
    player.SetMovieFile(QStringLiteral("Next.swf"));
    player.show();
    const bool played = WaitFor([&] { return commands.contains(QStringLiteral("ModuleCode module2")); }, 120000);
    QTest::qWait(3000);  // errors of the movies left come late
    player.Clear();
    QTest::qWait(1000);
    const QByteArray err = capture.Stop();
    qunsetenv("LUMO_TRACE");

    ASSERT_TRUE(err.contains("capture-start")) << "stderr was not captured";
    EXPECT_TRUE(played) << err.right(2000).toStdString();
    // Only the movie on show speaks: nothing of the movies left behind.
    EXPECT_FALSE(commands.contains(QStringLiteral("ModuleCode module1"))) << commands.join(u'|').toStdString();
    for (const char *line : {"closure invoked", "Instance ID does not exist", "panicked", "Uncaught"})
        EXPECT_FALSE(err.contains(line)) << line << "\n" << err.right(4000).toStdString();
}

// The program's player: the web engine in a process of its own (the built LUMO_pack started
// with --flash-player). Its pictures show in the widget, clicks on it reach the movie, the movie
// waits for each command's answer, and a while without a movie ends the process; the next movie
// starts another.
TEST_F(FlashPlayerMovies, PlaysInAProcessOfItsOwnAndEndsItWithoutAMovie)
{
    const QString bin = qEnvironmentVariable("LUMO_BIN_DIR");
    if (!QFileInfo::exists(bin + QStringLiteral("/LUMO_pack"))
        || !QFileInfo::exists(bin + QStringLiteral("/lumo_flash.so")))
        GTEST_SKIP() << "LUMO_pack or lumo_flash.so is not built";
    ASSERT_TRUE(MakeMovie("Go.swf", {QStringLiteral("--button"), QStringLiteral("Go|glossary|"),
                                     QStringLiteral("ModuleCode=module1"), QStringLiteral("toggleWin"),
                                     QStringLiteral("--pause"), QStringLiteral("36")}));
    qputenv("LUMO_RUFFLE_DIR", ruffle.toLocal8Bit());
    QWidget page;
    page.resize(400, 300);
    lumo::movies::FlashProcess player(bin + QStringLiteral("/LUMO_pack"), images.path(), bin, &page);
    EXPECT_FALSE(player.Running());  // nothing before the first movie
    player.SetIdleRelease(500);
    QStringList commands;
    QObject::connect(&player, &FlashControl::Command,
                     [&](const QString &c, const QString &a) { commands << c + u' ' + a; });
    int ended = 0;
    QObject::connect(&player, &lumo::movies::FlashProcess::ProcessEnded, [&] { ++ended; });
    player.SetContentFolder(images.path());
    player.setGeometry(0, 0, 200, 100);
    page.show();
    player.show();
    player.SetMovieFile(QStringLiteral("Go.swf"));
    ASSERT_TRUE(player.Running());
    if (!WaitFor([&] { return !commands.isEmpty(); }, 120000))
        GTEST_SKIP() << "the web engine did not start in this environment";
    const qint64 pid = player.ProcessId();
    EXPECT_GT(pid, 0);
    EXPECT_NE(pid, QCoreApplication::applicationPid());

    // Paused until answered.
    QTest::qWait(1500);
    EXPECT_EQ(commands, QStringList{"ModuleCode module1"});
    player.CommandDone();
    ASSERT_TRUE(WaitFor([&] { return commands.size() >= 2; }, 30000));
    EXPECT_EQ(commands, (QStringList{"ModuleCode module1", "toggleWin "}));
    player.CommandDone();

    // The movie's picture: its cream stage fills much of the widget.
    ASSERT_TRUE(WaitFor([&] { return player.HasPicture(); }, 30000));
    const QImage shot = player.grab().toImage();
    int stage = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            stage += std::abs(c.red() - 0xfb) + std::abs(c.green() - 0xf6) + std::abs(c.blue() - 0xee) < 12;
        }
    EXPECT_GT(stage, shot.width() * shot.height() / 3);
    // The movie plays on: its bar grows over three seconds, and the pictures follow.
    QTest::qWait(800);
    EXPECT_NE(player.grab().toImage(), shot);

    // A click on the movie's button (a first click may only give the page the focus).
    for (int tries = 0; tries < 10 && !commands.contains(QStringLiteral("glossary ")); ++tries) {
        QTest::mouseClick(&player, Qt::LeftButton, Qt::NoModifier, tries ? QPoint(100, 62) : QPoint(2, 2));
        WaitFor([&] { return commands.contains(QStringLiteral("glossary ")); }, 2000);
    }
    EXPECT_TRUE(commands.contains(QStringLiteral("glossary "))) << commands.join(u'|').toStdString();
    player.CommandDone();

    // Without a movie the process ends, and the web engine's processes with it.
    player.Clear();
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }, 30000));
    EXPECT_FALSE(player.Running());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
    ASSERT_TRUE(WaitFor(
        [&] {
            // No process of the run's is left whose parent was the player process.
            for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
                if (!stat.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray line = stat.readAll();
                if (line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong() == pid)
                    return false;
            }
            return true;
        },
        10000));

    // The next movie starts another process.
    commands.clear();
    player.SetMovieFile(QStringLiteral("Go.swf"));
    player.show();
    ASSERT_TRUE(WaitFor([&] { return !commands.isEmpty(); }, 120000));
    const qint64 second = player.ProcessId();
    EXPECT_NE(second, pid);

    // A process that dies under its movie is replaced, and the movie plays again.
    commands.clear();
    ::kill(pid_t(second), SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return ended == 2; }, 30000));
    EXPECT_TRUE(player.Running());
    ASSERT_TRUE(WaitFor([&] { return commands.contains(QStringLiteral("ModuleCode module1")); }, 120000))
        << commands.join(u'|').toStdString();
    EXPECT_NE(player.ProcessId(), second);
    qunsetenv("LUMO_RUFFLE_DIR");
}

}  // namespace
#endif
