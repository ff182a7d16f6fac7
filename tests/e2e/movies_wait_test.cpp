// A movie waits while its command's window is open: LUMO_pack as a separate process on the
// demo's coffee course, whose Flash page (page 12, module 1 "Grind and Water") plays the demo's
// own movie or one made by lumo-swf in its place. Ruffle plays it; the steps answer the windows
// its commands open. The order in which the commands ran is read from the trace, where each
// command and each step of the script stand in the order they happened.
#include "support/PlayerSession.h"

#include <QProcess>

using namespace lumo;

namespace {

const QString kCourse = QStringLiteral("Coffee_Brewing_PCK");
constexpr int kFlashPage = 12;

// Five choice questions of the module test of "Grind and Water", each answered with its first
// answer, then the test is closed.
const QByteArray kModuleTest = "choose #1\nclick Submit_Btn\nclick Next_Btn\n"
                               "choose #1\nclick Submit_Btn\nclick Next_Btn\n"
                               "choose #1\nclick Submit_Btn\nclick Next_Btn\n"
                               "choose #1\nclick Submit_Btn\nclick Next_Btn\n"
                               "choose #1\nclick Submit_Btn\nclick Next_Btn\n"
                               "click Exit_Btn\n";

class MoviesWait : public test::PlayerSession {
protected:
    void SetUp() override
    {
        const QString demo = DemoFolder();
        if (!QFileInfo::exists(demo + "/" + kCourse + "/Content"))
            GTEST_SKIP() << "build the demo program folder first: cmake --build build --target lumo_demo";
        if (!QFileInfo::exists(demo + "/ruffle/ruffle.js") || !QFileInfo::exists(demo + "/lumo_flash.so"))
            GTEST_SKIP() << "the demo program folder has no Flash player (Ruffle not fetched?)";
        PlayerSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        CopyDemo({kCourse});
        ASSERT_FALSE(HasFatalFailure());
        InstallPlayer();
        env.insert("LUMO_TRACE", "1");
        env.remove("LUMO_RUFFLE_DIR");
        ASSERT_EQ(Reg({"add", CourseKey(), "/f"}).exitCode, 0);
    }

    static QString CourseKey() { return "SOFTWARE\\LUMO\\LUMO_Package\\" + kCourse; }

    // Puts a movie of lumo-swf (640 x 480) in place of the Flash page's own.
    void MakeMovie(const QStringList &items)
    {
        const QString movie = program + "/" + kCourse + "/Content/images/demo_avm1.swf";
        ASSERT_TRUE(QFileInfo::exists(movie));
        ASSERT_EQ(QProcess::execute(test::binDir() + "/lumo-swf", QStringList{movie, "640x480"} + items), 0);
    }

    // The player from sign-in to the Flash page, then the steps; the first Flash page starts
    // the web engine, slow on a loaded machine.
    Result Play(const QByteArray &steps, const QString &workingFolder = QString())
    {
        QProcessEnvironment e = env;
        e.insert("LUMO_SCRIPT",
                 test::writeFile(dir.path() + "/script.txt",
                                 QByteArray(kRegisterAnn) + "page " + QByteArray::number(kFlashPage) + "\n" + steps));
        return test::RunProgram(program + "/LUMO_pack", {}, e, 300000, workingFolder);
    }

    QString RecordOf(const QString &moduleName) { return PlayerSession::RecordOf(CourseKey(), moduleName); }

    // How often a module's test was taken and whether its results are stored (the answers are
    // shuffled on screen, so which are right varies): "1|5 results", "0|none".
    QByteArray TestFields(const QString &moduleName)
    {
        const QString key = RecordOf(moduleName);
        if (key.isEmpty())
            return "no record";
        const QByteArray results = Get(key, "highest test");
        return Get(key, "taken") + "|"
               + (results == "-1" ? QByteArray("none") : QByteArray::number(results.size()) + " results");
    }
};

// Where a trace line stands in the player's stderr; -1 when it is not there.
qsizetype At(const test::ProgramResult &r, const char *line)
{
    return r.err.indexOf(QByteArray("lumo: ") + line + "\n");
}

// Whether a command ran only after the step (or never: leaving the test shows the next page,
// and the movie, paused until then, goes with its page).
bool NotBefore(const test::ProgramResult &r, const char *command, const char *step)
{
    const qsizetype c = At(r, command);
    return c < 0 || c > At(r, step);
}

// The demo's movie flags its module complete when its bar is full, three seconds after it
// starts; its "Module test" button starts the module test before then. The movie waits, paused,
// while the test runs: the flag never comes in the middle of it, and the module counts its test
// as taken once (not as not taken, -1 or 0).
TEST_F(MoviesWait, TheDemoMoviesFlagWaitsForTheTestItsButtonStarted)
{
    const Result r = Play("movie-painted\n"
                          "movie-click 112 442 startTest\n"  // the movie's "Module test" button
                          "rest 4000\n"                      // the bar would have filled meanwhile
                          + kModuleTest + "exit ok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const qsizetype flag = At(r, "movie-command compleFlag ");
    if (flag >= 0 && flag < At(r, "movie-command startTest 1"))
        GTEST_SKIP() << "the movie's bar was full before its button was clicked (a slow machine)";
    EXPECT_TRUE(NotBefore(r, "movie-command compleFlag ", "step click Exit_Btn")) << r.err.toStdString();
    EXPECT_EQ(TestFields("module1"), "1|5 results") << r.err.toStdString();
}

// Commands a movie sends after one that opens a window wait until the window has closed,
// however long it stays open; windows of commands in a row never stack over the running test.
// Each case's steps run inside the test window: they fail if another window stands over it.
TEST_F(MoviesWait, LaterCommandsWaitForTheTestToEnd)
{
    const struct {
        const char *name;
        QStringList movie;
        QByteArray steps;
        const char *waiting;  // the trace line of the command that waits
    } cases[] = {
        {"ModuleCode=module2 two seconds later: the result is module 1's",
         {"ModuleCode=module1", "startTest=1", "--pause", "24", "ModuleCode=module2"},
         "rest 3000\n" + kModuleTest + "exit ok\n",
         "movie-command ModuleCode module2"},
        {"quit two seconds later: the program goes on until the test is over, which is recorded",
         {"ModuleCode=module1", "startTest=1", "--pause", "24", "quit"},
         "rest 3000\n" + kModuleTest + "exit ok\n",
         "movie-command quit "},
        {"progressOpen, glossary and repositoryOpen in a row",
         {"ModuleCode=module1", "startTest=1", "progressOpen", "glossary", "repositoryOpen"},
         "rest 2000\n" + kModuleTest + "exit ok\n",
         "movie-command progressOpen "},
        {"startTest=2 in a row: the pre-test is at its first question",
         {"startTest=2", "startTest=2", "startTest=2"},
         "rest 2000\n"
         "expect-text Label4 Question 1 of 15\n"
         "choose Arabica\n"  // the first question's answer
         "click Next_Btn\n"
         "choose Both hold the same amount\n"  // the second question's
         "quit\n",
         nullptr},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        env.insert("LUMO_REGISTRY", dir.path() + QStringLiteral("/registry-%1.db").arg(run++));
        ASSERT_EQ(Reg({"add", CourseKey(), "/f"}).exitCode, 0);
        MakeMovie(c.movie);
        const Result r = Play("movie-command startTest\n" + c.steps);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The script, not the movie, ended it.
        EXPECT_GE(At(r, c.waiting ? "step exit ok" : "step quit"), 0) << r.err.toStdString();
        if (c.waiting) {
            EXPECT_TRUE(NotBefore(r, c.waiting, "step click Exit_Btn")) << r.err.toStdString();
            EXPECT_EQ(TestFields("module1"), "1|5 results") << r.err.toStdString();
            EXPECT_NE(TestFields("module2").right(7), "results");
        } else {
            EXPECT_EQ(r.err.count("lumo: movie-command startTest 2"), 1) << r.err.toStdString();
        }
    }
}

// A looping movie that prints a document that is not there asks for it every round: the
// learner is told once, and once the message is closed the movie plays on without another.
TEST_F(MoviesWait, AMovieSendingAFailingCommandOverAndOverIsToldOnce)
{
    MakeMovie({"openFileMax=Repository\\missing.pdf", "--pause", "2", "--loop"});
    const Result r = Play("movie-command openFileMax\n"
                          "answer ok\n"
                          "rest 3000\n"  // some thirty rounds of the movie
                          "messages\n"
                          "exit ok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_GT(r.err.count("lumo: movie-command openFileMax"), 5) << "the movie went on playing\n"
                                                                 << r.err.toStdString();
    QByteArrayList shown;
    for (const QByteArray &line : r.out.split('\n'))
        if (line.startsWith("message ") && !line.contains("exit"))
            shown << line;
    EXPECT_EQ(shown.size(), 1) << r.out.toStdString();
}

// A movie prints a document named by a relative path, and the player was started from another
// folder: the document is the program folder's. (No print server answers here, so the learner
// is told that it could not be printed, not that it could not be found.)
TEST_F(MoviesWait, AMoviesRelativeDocumentIsTheProgramFolders)
{
    test::writeFile(program + "/Repository/notes.txt", "the program folder's notes");
    QTemporaryDir elsewhere;
    env.insert("CUPS_SERVER", elsewhere.filePath("no-cupsd.sock"));
    MakeMovie({"openFileMin=Repository\\notes.txt", "--pause", "2"});
    const Result r = Play("movie-command openFileMin\n"
                          "expect-message The document could not be opened.\n"
                          "answer ok\n"
                          "messages\n"
                          "exit ok\n",
                          elsewhere.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("could not be found")) << r.out.toStdString();
}

}  // namespace
