// LUMO_pack as a separate process shows a Flash page whose movie (made by lumo-swf) sends
// commands from its frames; Ruffle plays it and the commands act on the player: the module made
// current, the module flagged complete, Picture5 resized to the movie, and "quit" saving and
// ending without the exit question.
#include "support/PlayerSession.h"
#include "support/RunProgram.h"
#include "support/SampleCourse.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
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
    const Result r = Player(QByteArray(kRegister)
                            + "page 2\n"
                              "movie-command progressOpen\n"
                              "click Prog_Cancel\n"  // the progress view is open over the page
                              "movie-command toggleWin\n"
                              "movie-painted\n"
                              "geometry Picture5\n"
                              "geometry ShockwaveFlash1\n"
                              "grab "
                            + shot.toUtf8()
                            + "\n"
                              "exit ok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.count("lumo: flash-player\n"), 1);              // one player for the run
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
                          + std::abs(c.blue() - movieColour.blue())
                      < 12;
        }
    const double scale = image.devicePixelRatio() * image.devicePixelRatio();
    EXPECT_GT(filled, int(0.9 * 400 * 300 * scale)) << "pixels of the movie's colour in " << shot.toStdString();
}

// A movie asking for more than the page holds grows to the page area's right and bottom edges
// (1008 and 716 pixels) from where the page put it, never over Modules, Return, Previous and
// Next below the page (from 735 pixels down).
TEST_F(MoviesSession, ASizeLargerThanThePageStaysInsideIt)
{
    MakeMovie({"size=3000x3000"});
    const Result r = Player(QByteArray(kRegister)
                            + "page 2\n"
                              "movie-command size\n"
                              "geometry Picture5\n"
                              "geometry ShockwaveFlash1\n"
                              "geometry Modules\n"
                              "exit ok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("geometry Picture5 15 36 993 680\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("geometry ShockwaveFlash1 0 0 993 680\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("geometry Modules 0 735 ")) << r.out.toStdString();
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

// A course with a movie on page 5 (page 2's moves there): the player starts only when a Flash
// page is a step away, never for a learner on far text pages, however long they stay.
TEST_F(MoviesSession, ThePlayerStartsOnlyNearAFlashPage)
{
    MakeMovie({"ModuleCode=module1"});
    test::writeFile(program + "/Demo_PCK/Content/000200010000PGE.txt", "");
    test::writeFile(program + "/Demo_PCK/Content/000500010000PGE.txt", "movie.swf\r\n\r\n300\r\n");
    const struct {
        const char *steps;
        bool started;
        const char *why;
    } cases[] = {
        {"page 3\nrest 2500\nquit\n", false, "pages 1 and 3 are two steps from the movie"},
        {"page 7\nrest 2500\nquit\n", true, "Previous from page 7 passes over the test page 6 to the movie"},
    };
    for (const auto &c : cases) {
        QProcessEnvironment e = env;
        const QString registry = dir.path() + "/registry-" + QString::number(c.started) + ".db";
        e.insert("LUMO_REGISTRY", registry);
        ASSERT_EQ(Run(test::binDir() + "/lumo-reg", {"add", kCourseKey, "/f"}, e).exitCode, 0);
        e.insert("LUMO_SCRIPT", test::writeFile(dir.path() + "/script.txt", QByteArray(kRegister) + c.steps));
        const Result r = Run(program + "/LUMO_pack", {}, e);
        ASSERT_EQ(r.exitCode, 0) << c.why << "\n" << r.err.toStdString();
        EXPECT_EQ(r.err.contains("lumo: flash-player"), c.started) << c.why << "\n" << r.err.toStdString();
    }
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

// The demo program folder (build/demo) as an installation copies it, with one of its courses:
// the Flash plugin and Ruffle beside the player, nothing of the build's (the player is the
// scripted build of the demo's LUMO_pack). The course's
// Flash page shows a movie of the build (lumo-swf's ActionScript 1 movie in the coffee course,
// the Haxe ActionScript 3 movie in the tea course) that tells its size and module as it starts
// and flags the module complete after about three seconds.
struct DemoFlashPage {
    const char *course;
    int page;
    QColor background;  // the movie's stage colour
};

class DemoFlashPages : public test::PlayerSession, public ::testing::WithParamInterface<DemoFlashPage> {
protected:
    void SetUp() override
    {
        const QString demo = test::binaryDir() + "/demo";
        const QString course = GetParam().course;
        if (!QFileInfo::exists(demo + "/" + course + "/Content") || !QFileInfo::exists(demo + "/LUMO_pack"))
            GTEST_SKIP() << "build the demo program folder first: cmake --build build --target lumo_demo";
        if (!QFileInfo::exists(demo + "/ruffle/ruffle.js") || !QFileInfo::exists(demo + "/lumo_flash.so"))
            GTEST_SKIP() << "the demo program folder has no Flash player (Ruffle not fetched?)";
        PlayerSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        QDirIterator it(demo, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(demo.size() + 1);
            if (relative.section('/', 0, 0).endsWith("_PCK") && relative.section('/', 0, 0) != course)
                continue;  // one course: no course list comes first
            const QString target = program + "/" + relative;
            if (it.fileInfo().isDir())
                ASSERT_TRUE(QDir().mkpath(target)) << target.toStdString();
            else
                ASSERT_TRUE(QFile::copy(path, target)) << target.toStdString();
        }
        InstallPlayer();  // the same player, with the steps of the script
        env.insert("LUMO_TRACE", "1");
        env.remove("LUMO_RUFFLE_DIR");
        ASSERT_EQ(Reg({"add", CourseKey(), "/f"}).exitCode, 0);
    }

    QString CourseKey() const { return QString("SOFTWARE\\LUMO\\LUMO_Package\\") + GetParam().course; }

    // The stored record of module1 below the learner's modules key.
    QString Module1Record()
    {
        const QString modules = CourseKey() + "\\Ann Lee\\modules";
        for (int i = 0; i < 10; ++i)
            if (Get(modules + "\\" + QString::number(i), "name") == "module1")
                return modules + "\\" + QString::number(i);
        return {};
    }
};

TEST_P(DemoFlashPages, MovieCommandsArriveAndActAndTheMovieIsOnScreen)
{
    const DemoFlashPage &param = GetParam();
    const QString shot = dir.path() + "/page.png";
    // The page opens with the program's timings: the first Flash page starts the web engine.
    const Result r = test::RunProgram(
        program + "/LUMO_pack", {},
        [&] {
            QProcessEnvironment e = env;
            e.insert("LUMO_SCRIPT",
                     test::writeFile(dir.path() + "/script.txt",
                                     QByteArray(kRegisterAnn) + "page " + QByteArray::number(param.page)
                                         + "\n"
                                           "movie-command ModuleCode\n"
                                           "movie-command compleFlag\n"
                                           "movie-painted\n"
                                           "movie-click 520 442 glossary\n"  // the movie's "Glossary" button
                                           "click Glos_Close\n"  // the glossary window is open over the page
                                           "geometry Picture5\n"
                                           "geometry ShockwaveFlash1\n"
                                           "grab "
                                         + shot.toUtf8()
                                         + "\n"
                                           "exit ok\n"));
            return e;
        }(),
        300000);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.count("lumo: flash-player\n"), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("lumo: movie-command size 640x480\n")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("lumo: movie-command ModuleCode module1\n")) << r.err.toStdString();
    // A click repeated on a machine too slow for the first to show its effect may send twice.
    EXPECT_GE(r.err.count("lumo: movie-command glossary"), 1) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("Ruffle is not installed")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("no Flash player")) << r.err.toStdString();

    // "size" made Picture5 as large as the movie, the player filling it.
    int x = -1, y = -1, w = 0, h = 0;
    const int at = r.out.indexOf("geometry Picture5 ");
    ASSERT_GE(at, 0) << r.out.toStdString();
    ASSERT_EQ(std::sscanf(r.out.constData() + at, "geometry Picture5 %d %d %d %d", &x, &y, &w, &h), 4);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_TRUE(r.out.contains("geometry ShockwaveFlash1 0 0 640 480\n")) << r.out.toStdString();

    // module1 made current and flagged "taken" by compleFlag (the record's -1), saved on exit.
    EXPECT_EQ(Get(CourseKey() + "\\Ann Lee\\modules\\0", "name"), "module1");
    const QString record = Module1Record();
    ASSERT_FALSE(record.isEmpty());
    EXPECT_EQ(Get(record, "taken"), "-1");

    // The movie is on screen inside Picture5's place: its stage colour covers much of it and
    // its drawing (title, text, bar, buttons) shows many other colours.
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    const double dpr = image.devicePixelRatio();
    const QRect frame(int(x * dpr), int(y * dpr), int(w * dpr), int(h * dpr));
    ASSERT_TRUE(image.rect().contains(frame)) << "Picture5 lies outside the window";
    int stage = 0;
    QSet<QRgb> colours;
    for (int py = frame.top(); py <= frame.bottom(); ++py)
        for (int px = frame.left(); px <= frame.right(); ++px) {
            const QColor c = image.pixelColor(px, py);
            stage += std::abs(c.red() - param.background.red()) + std::abs(c.green() - param.background.green())
                         + std::abs(c.blue() - param.background.blue())
                     < 12;
            colours.insert(c.rgb());
        }
    const int area = frame.width() * frame.height();
    EXPECT_GT(stage, area / 3) << shot.toStdString();
    EXPECT_LT(stage, area * 99 / 100) << "only the stage colour: " << shot.toStdString();
    EXPECT_GT(colours.size(), 20) << shot.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoFlashPages,
                         ::testing::Values(DemoFlashPage{"Coffee_Brewing_PCK", 12, QColor(0xfb, 0xf6, 0xee)},
                                           DemoFlashPage{"Tea_Brewing_PCK", 16, QColor(0xf4, 0xf7, 0xee)}),
                         [](const auto &info) { return std::string(info.param.course).substr(0, 3); });

}  // namespace
