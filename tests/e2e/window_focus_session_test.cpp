// The player under a real window manager (openbox in Xvfb), driven by real input through the X
// server (xdotool): after every window shown over the main window closes, the main window has
// the keyboard again, so the next arrow key turns a page. With several windows closing at once
// (registration and the sign-in list under it) a window manager may leave its activation on a
// hidden window and the keyboard with nobody; that happened in some runs only, so the whole
// course of windows is run ten times in a row. Beside and on a Flash page the keys go on
// turning pages: the Flash player never takes the keyboard unless the learner gives it.
#include "support/PlayerSession.h"
#include "support/SampleCourse.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

using namespace lumo;

namespace {

const char *const kCourseKey = "SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK";

// The player on an X screen of the test's own, managed by openbox.
class WindowManagerSession : public test::PlayerSession {
protected:
    void SetUp() override
    {
        for (const char *tool : {"Xvfb", "openbox", "xdotool", "xprop"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
        PlayerSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        WriteCourse();
        ASSERT_FALSE(HasFatalFailure());
        InstallPlayer();
        StartScreen();
    }

    // The course packages and program folder files of the test.
    virtual void WriteCourse() = 0;

    void TearDown() override
    {
        for (QProcess *p : {&wm, &server})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(5000);
            }
    }

    // An X screen of the test's own with openbox managing it.
    void StartScreen()
    {
        display = ":" + QString::number(3000 + QCoreApplication::applicationPid() % 2000);
        server.start("Xvfb", {display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        ASSERT_TRUE(server.waitForStarted(10000));
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DISPLAY", display);
        QDeadlineTimer up(15000);
        while (!up.hasExpired() && test::RunProgram("xdotool", {"getdisplaygeometry"}, e, 5000).exitCode != 0)
            QThread::msleep(50);
        ASSERT_FALSE(up.hasExpired()) << "Xvfb did not come up on " << display.toStdString();
        wm.setProcessEnvironment(e);
        wm.start("openbox", {});
        ASSERT_TRUE(wm.waitForStarted(10000));
        // openbox owns the screen once it announces itself on the root window.
        while (!up.hasExpired()
               && !test::RunProgram("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, e, 5000).out.contains("window id"))
            QThread::msleep(50);
    }

    Result OnScreen(const QByteArray &steps)
    {
        const QString script = test::writeFile(dir.path() + "/script.txt", steps);
        QProcessEnvironment e = env;
        e.insert("LUMO_SCRIPT", script);
        e.insert("QT_QPA_PLATFORM", "xcb");
        e.insert("DISPLAY", display);
        return Run(program + "/LUMO_pack", {}, e);
    }

    QString display;
    QProcess server, wm;
};

// Six plain pages (no movie, no test), the toolbar's entries and a glossary.
class WindowFocusSession : public WindowManagerSession {
protected:
    void WriteCourse() override
    {
        for (int page = 1; page <= 6; ++page) {
            const QString file = program + QString("/Demo_PCK/Content/%1").arg(page, 4, 10, QChar('0'))
                                 + (page == 1 ? "00010000MOD" : "00010000PGE");
            test::WriteSampleFile(file + ".rtf", test::RtfPage("Page " + QByteArray::number(page) + "."));
            test::WriteSampleFile(file + ".txt", "Module One\r\nStart\r\n");
        }
        test::WriteSampleFile(program + "/VB_Text.txt",
                              "-<Form1>\r\n~<PP>=Print\r\n~<CkProg>=Progress\r\n~<Rep>=Documents\r\n"
                              "~<Glossary>=Glossary\r\n");
        test::WriteSampleFile(program + "/Glossary.txt", "^A%Aroma~The smell of the cup.");
    }
};

// The sample course, whose page 2 is a Flash page (lumo-swf's movie, played by Ruffle in the
// player's Flash process).
class FlashPageSession : public WindowManagerSession {
protected:
    void SetUp() override
    {
        ruffle = test::binaryDir() + "/ruffle";
        if (!QFileInfo::exists(ruffle + "/ruffle.js"))
            GTEST_SKIP() << "Ruffle is not fetched (cmake --build build --target ruffle)";
        for (const char *built : {"lumo-swf", "lumo_flash.so"})
            if (!QFileInfo::exists(test::binDir() + "/" + built))
                GTEST_SKIP() << built << " is not built";
        WindowManagerSession::SetUp();
        env.insert("LUMO_RUFFLE_DIR", ruffle);
        env.insert("LUMO_TRACE", "1");
    }

    void WriteCourse() override
    {
        test::WriteSampleCourse(program);
        const QString movie = program + "/Demo_PCK/Content/images/movie.swf";
        QDir().mkpath(QFileInfo(movie).path());
        ASSERT_EQ(QProcess::execute(test::binDir() + "/lumo-swf", {movie, "400x300"}), 0);
        ASSERT_TRUE(QFile::copy(test::binDir() + "/lumo_flash.so", program + "/lumo_flash.so"));
    }

    QString ruffle;
};

// A learner waits a moment before the next key: the window manager hands the focus over in
// its own time.
constexpr const char *kPause = "rest 700\n";

}  // namespace

TEST_F(WindowFocusSession, AfterEveryWindowOverTheMainWindowClosesTheArrowKeysTurnPages)
{
    for (int run = 1; run <= 10; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        QFile::remove(dir.path() + "/registry.db");
        ASSERT_EQ(Reg({"add", kCourseKey, "/f"}).exitCode, 0);
        // Registration typed on the keyboard and sent with Enter: the registration window and
        // the sign-in list under it close together.
        const QByteArray first = QByteArray("x-click Here_Btn_5\n"
                                            "x-click LoginBox\n"
                                            "x-key A\nx-key n\n"
                                            "x-click EMailBox\n"
                                            "x-key a\nx-key at\nx-key b\nx-key period\nx-key c\n"
                                            "expect-enabled SignIn_Btn\n"
                                            "x-key Return\n"
                                            "expect-page 1\n")
                                 + kPause
                                 + "x-key Right\nawait-page 2\n"
                                 // The glossary, opened from the toolbar and closed with its button.
                                 + "x-click toolBar_But\nx-click toolBar_Slice(3)\nx-click Glos_Close\n" + kPause
                                 + "x-key Right\nawait-page 3\n"
                                 // The exit question, answered Cancel.
                                 + "x-click Exit_Pic\nexpect-enabled qt_msgbox_buttonbox\nanswer cancel\n" + kPause
                                 + "x-key Left\nawait-page 2\n" + "exit ok\n";
        const Result a = OnScreen(first);
        ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
        // A later start: Welcome, then the progress view over the resumed page.
        const Result b = OnScreen(QByteArray("x-click SignIn_Btn_2\nx-click Prog_Cancel\nexpect-page 2\n") + kPause
                                  + "x-key Right\nawait-page 3\nquit\n");
        ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
    }
}

// A learner resumes on page 3, beside the Flash page 2 (the progress view first, as at every
// later start): the Flash player starts in the
// background while the page is read, and the keys go on turning pages, on the Flash page too.
// Tab goes through the controls and into the movie and out of it again, and the page keys turn
// pages also while the movie has the keyboard. A hidden player that took the focus did so in
// some runs only (5 of 14): each run starts the Flash player anew, and takes some 25 s, so the
// suite runs three of them; LUMO_FOCUS_RUNS asks for more (ten in a row when this code changes).
TEST_F(FlashPageSession, BesideAndOnAFlashPageTheKeysTurnPages)
{
    ASSERT_EQ(Reg({"add", kCourseKey, "/f"}).exitCode, 0);
    const Result first = OnScreen(QByteArray(kRegisterAnn) + "page 3\nexit ok\n");
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const int runs =
        qEnvironmentVariableIntValue("LUMO_FOCUS_RUNS") > 0 ? qEnvironmentVariableIntValue("LUMO_FOCUS_RUNS") : 3;
    for (int run = 1; run <= runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const Result r =
            OnScreen(QByteArray("x-click SignIn_Btn_2\nx-click Prog_Cancel\nexpect-page 3\n")
                     // The player warms 300 ms after the page is drawn.
                     + "rest 1500\n" + "x-key Right\nawait-page 4\n" + kPause + "x-key Left\nawait-page 3\n" + kPause
                     + "x-key Prior\nawait-page 2\nmovie-painted\n" + kPause + "x-key Next\nawait-page 3\n" + kPause
                     + "x-key Left\nawait-page 2\nmovie-painted\n"
                     + kPause
                     // Tab: from the window's first control (which holds the
                     // focus without showing it) through the top row, then the
                     // movie in the page.
                     + "expect-focus toolBar_But\n" + "x-key Tab\nexpect-focus Exit_Pic\n"
                     + "x-key Tab\nexpect-focus FlashPlayer\n" + "x-key Tab\nexpect-focus Modules\n"
                     + "x-key shift+Tab\nexpect-focus FlashPlayer\n" + "x-key Right\nawait-page 3\n" + kPause
                     + "x-key Left\nawait-page 2\nmovie-painted\n"
                     // A click in the movie gives it the keyboard; Tab leaves it.
                     + "x-click FlashPlayer\nexpect-focus FlashPlayer\n" + "x-key Tab\nexpect-focus Modules\n"
                     + "x-click FlashPlayer\nexpect-focus FlashPlayer\n" + "x-key Next\nawait-page 3\n" + "quit\n");
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The keys were pressed with the Flash player started beside the page.
        const qsizetype started = r.err.indexOf("lumo: flash-process started");
        ASSERT_GE(started, 0) << r.err.toStdString();
        EXPECT_LT(started, r.err.indexOf("lumo: step x-key Right")) << r.err.toStdString();
    }
}
