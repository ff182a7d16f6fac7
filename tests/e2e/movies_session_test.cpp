// LUMO_pack as a separate process shows a Flash page whose movie (made by lumo-swf) sends
// commands from its frames; Ruffle plays it and the commands act on the player: the module made
// current, the module flagged complete, Picture5 resized to the movie, and "quit" saving and
// ending without the exit question.
#include "support/SampleCourse.h"
#include "support/RunProgram.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;

namespace {

constexpr const char *kCourseKey = "SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK";
constexpr const char *kRegister = "click Here_Btn_5\n"
                                  "type LoginBox Ann\n"
                                  "type LastNameBox Lee\n"
                                  "type EMailBox ann@example.org\n"
                                  "click SignIn_Btn\n"
                                  "expect-page 1\n";

class MoviesSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ruffle = test::binaryDir() + "/ruffle";
        if (!QFileInfo::exists(ruffle + "/ruffle.js"))
            GTEST_SKIP() << "Ruffle is not fetched (cmake --build build --target ruffle)";
        if (!QFileInfo::exists(test::binDir() + "/lumo-swf"))
            GTEST_SKIP() << "lumo-swf is not built";
        ASSERT_TRUE(dir.isValid());
        program = dir.path() + "/program";
        test::WriteSampleCourse(program);
        ASSERT_TRUE(test::InstallPlayer(program));
        // The Flash player is a plugin beside the program.
        ASSERT_TRUE(QFile::copy(test::binDir() + "/lumo_flash.so", program + "/lumo_flash.so"));
        env = test::PlayerEnvironment(dir.path() + "/registry.db");
        env.insert("LUMO_RUFFLE_DIR", ruffle);
        env.insert("LUMO_TRACE", "1");  // the movie's console and the commands, for failures
        ASSERT_EQ(Run(test::binDir() + "/lumo-reg", {"add", kCourseKey, "/f"}).exitCode, 0);
    }

    using Result = test::ProgramResult;

    // The first Flash page starts the web engine: slow on a loaded machine.
    Result Run(const QString &exe, const QStringList &args, const QProcessEnvironment &e = {})
    {
        return test::RunProgram(exe, args, e.isEmpty() ? env : e, 300000);
    }

    // The movie of the sample course's Flash page (page 2, "movie.swf").
    void MakeMovie(const QStringList &commands)
    {
        const QString movie = program + "/Demo_PCK/Content/images/movie.swf";
        QDir().mkpath(QFileInfo(movie).path());
        ASSERT_EQ(QProcess::execute(test::binDir() + "/lumo-swf", QStringList{movie, "400x300"} + commands), 0);
    }

    Result Player(const QByteArray &steps)
    {
        QProcessEnvironment e = env;
        e.insert("LUMO_SCRIPT", test::writeFile(dir.path() + "/script.txt", steps));
        return Run(program + "/LUMO_pack", {}, e);
    }

    QByteArray Get(const QString &key, const QString &name)
    {
        return Run(test::binDir() + "/lumo-reg", {"get", key, name}).out.trimmed();
    }

    QString Modules() const { return QString(kCourseKey) + "\\Ann Lee\\modules"; }

    QTemporaryDir dir;
    QString ruffle, program;
    QProcessEnvironment env;
};

TEST_F(MoviesSession, CommandsOfTheFlashPageAct)
{
    MakeMovie({"ModuleCode=module2", "compleFlag", "size=400x300", "progressOpen", "toggleWin"});
    const QString shot = dir.path() + "/page.png";
    const Result r = Player(QByteArray(kRegister) + "page 2\n"
                            "movie-command progressOpen\n"
                            "click Prog_Cancel\n"  // the progress view is open over the page
                            "movie-command toggleWin\n"
                            "movie-painted\n"
                            "geometry Picture5\n"
                            "geometry ShockwaveFlash1\n"
                            "grab " + shot.toUtf8() + "\n"
                            "exit ok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.count("lumo: flash-player\n"), 1);  // one player for the run
    EXPECT_EQ(r.err.count("lumo: movie-command progressOpen"), 1);  // the movie stops on its last frame
    EXPECT_TRUE(r.err.contains("lumo: movie-command ModuleCode module2\n"
                               "lumo: movie-command compleFlag \n"
                               "lumo: movie-command size 400x300\n"))
        << r.err.toStdString();

    // The page placed Picture5 (left empty: 220 twips, top 300 + 240 twips); "size" made it as
    // large as the movie, with the movie at its top left corner.
    EXPECT_TRUE(r.out.contains("geometry Picture5 15 36 400 300\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("geometry ShockwaveFlash1 0 0 400 300\n")) << r.out.toStdString();

    // Module 2 made current (the first record) and flagged complete; saved by the exit.
    EXPECT_EQ(Get(Modules(), "lastpage"), "2");
    EXPECT_EQ(Get(Modules() + "\\0", "name"), "module2");
    EXPECT_EQ(Get(Modules() + "\\0", "taken"), "-1");

    // The movie is on screen: its background colour (lumo-swf's cream, not the page's white) fills
    // the frame.
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    const QColor movieColour(0xfb, 0xf6, 0xee);
    int filled = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            filled += std::abs(c.red() - movieColour.red()) + std::abs(c.green() - movieColour.green())
                          + std::abs(c.blue() - movieColour.blue()) < 12;
        }
    const double scale = image.devicePixelRatio() * image.devicePixelRatio();
    EXPECT_GT(filled, int(0.9 * 400 * 300 * scale)) << "pixels of the movie's colour in " << shot.toStdString();
}

TEST_F(MoviesSession, CourseWithoutFlashMoviesNeverStartsThePlayer)
{
    // No movie file in the course's images folder: nothing to start in the background, and
    // pages without a movie do not ask for the player.
    const Result r = Player(QByteArray(kRegister) + "page 3\nexpect-page 3\npage 1\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("lumo: flash-player")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("WebEngine")) << r.err.toStdString();
}

TEST_F(MoviesSession, QuitFromTheMovieSavesAndEnds)
{
    MakeMovie({"ModuleCode=module2", "quit"});
    // No exit step: the movie ends the program, without the exit question, after saving.
    const Result r = Player(QByteArray(kRegister) + "page 2\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("lumo: movie-command quit")) << r.err.toStdString();
    EXPECT_EQ(Get(Modules(), "lastpage"), "2");
    EXPECT_EQ(Get(Modules() + "\\0", "name"), "module2");
}

} // namespace
