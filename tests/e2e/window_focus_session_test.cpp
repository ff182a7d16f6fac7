// The player under a real window manager (openbox in Xvfb), driven by real input through the X
// server (xdotool): after every window shown over the main window closes, the main window has
// the keyboard again, so the next arrow key turns a page. With several windows closing at once
// (registration and the sign-in list under it) a window manager may leave its activation on a
// hidden window and the keyboard with nobody; that happened in some runs only, so the whole
// course of windows is run ten times in a row.
#include "support/PlayerSession.h"
#include "support/SampleCourse.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

using namespace lumo;

namespace {

const char *const kCourseKey = "SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK";

class WindowFocusSession : public test::PlayerSession {
protected:
    void SetUp() override
    {
        for (const char *tool : {"Xvfb", "openbox", "xdotool"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
        PlayerSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Six plain pages (no movie, no test), the toolbar's entries and a glossary.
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
        InstallPlayer();
        StartScreen();
    }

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
        while (!up.hasExpired() && !test::RunProgram("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, e, 5000).out.contains("window id"))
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

// A learner waits a moment before the next key: the window manager hands the focus over in
// its own time.
constexpr const char *kPause = "rest 700\n";

} // namespace

TEST_F(WindowFocusSession, AfterEveryWindowOverTheMainWindowClosesTheArrowKeysTurnPages)
{
    if (QStandardPaths::findExecutable("xprop").isEmpty())
        GTEST_SKIP() << "xprop is not installed (scripts/deps.sh installs x11-utils)";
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
            + kPause + "x-key Right\nawait-page 2\n"
            // The glossary, opened from the toolbar and closed with its button.
            + "x-click toolBar_But\nx-click toolBar_Slice(3)\nx-click Glos_Close\n" + kPause
            + "x-key Right\nawait-page 3\n"
            // The exit question, answered Cancel.
            + "x-click Exit_Pic\nexpect-enabled qt_msgbox_buttonbox\nanswer cancel\n" + kPause
            + "x-key Left\nawait-page 2\n"
            + "exit ok\n";
        const Result a = OnScreen(first);
        ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
        // A later start: Welcome, then the progress view over the resumed page.
        const Result b = OnScreen(QByteArray("x-click SignIn_Btn_2\nx-click Prog_Cancel\nexpect-page 2\n") + kPause
                                  + "x-key Right\nawait-page 3\nquit\n");
        ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
    }
}
