// A Flash page's commands reach the player: lumo-swf makes a movie that sends two commands from
// its frames, Ruffle plays it in the web view and the commands come back as signals.
#include <gtest/gtest.h>

#ifndef LUMO_HAVE_MOVIES
TEST(FlashPlayer, CommandsArrive)
{
    GTEST_SKIP() << "the Flash player is not built (Qt WebEngine missing)";
}
#else
#include "platform/movies/flash/FlashPlayer.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
        {"intro.SWF", intro},      // course names ignore case
        {"sub/part.swf", part},
        {"../secret.txt", {}},
        {"Sub/../../secret.txt", {}},
        {"./Intro.swf", {}},
        {"/etc/passwd", {}},
        {"C:\\Windows\\win.ini", {}},
        {"..\\secret.txt", {}},
        {"link.swf", {}},           // a link out of the folder
        {"Sub", {}},                // a folder is not a file
        {"missing.swf", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FlashPlayer::ServedFile(root, QString::fromUtf8(c.path)), c.expected) << c.path;
    EXPECT_EQ(FlashPlayer::ServedFile(QString(), QStringLiteral("Intro.swf")), QString());
}

TEST(FlashPlayer, CommandsOfTheMovieArriveInOrder)
{
    const QString ruffle = QStringLiteral(LUMO_BINARY_DIR "/ruffle");
    if (!QFileInfo::exists(ruffle + QStringLiteral("/ruffle.js")))
        GTEST_SKIP() << "Ruffle is not fetched (cmake --build build --target ruffle)";
    QString swfTool = qEnvironmentVariable("LUMO_BIN_DIR") + QStringLiteral("/lumo-swf");
    if (!QFileInfo::exists(swfTool))
        GTEST_SKIP() << "lumo-swf is not built";

    QTemporaryDir images;
    ASSERT_EQ(QProcess::execute(swfTool, {images.filePath(QStringLiteral("Demo.swf")), QStringLiteral("200x100"),
                                          QStringLiteral("ModuleCode=module2"), QStringLiteral("toggleWin")}),
              0);

    QWidget page;
    page.resize(400, 300);
    FlashPlayer player(ruffle, &page);
    EXPECT_FALSE(player.HasView());  // nothing of the web engine before the first movie
    QStringList commands;
    QObject::connect(&player, &FlashPlayer::Command, [&](const QString &c, const QString &a) {
        commands << c + u' ' + a;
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

    player.Clear();
    EXPECT_FALSE(player.isVisible());
}

} // namespace
#endif
