// LUMO_pack as a separate process on the demo program folder, used with the keyboard alone:
// the learner chooses a course in the course list, registers, turns pages forward and back,
// takes the first module's test, opens and closes the module menu and leaves through the exit
// question. Every step is a key; the program reports that no mouse event reached it.
#include "support/PlayerSession.h"

#include <QRegularExpression>

using namespace lumo;

namespace {

const QString kCoffee = QStringLiteral("Coffee_Brewing_PCK");
const QString kTea = QStringLiteral("Tea_Brewing_PCK");

class KeyboardSession : public test::PlayerSession {
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(DemoFolder() + "/" + kCoffee + "/Content")
            || !QFileInfo::exists(DemoFolder() + "/" + kTea + "/Content"))
            GTEST_SKIP() << "build the demo program folder first: cmake --build build --target lumo_demo";
        PlayerSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The demo's program folder with both courses, so the course list comes first.
        CopyDemo({kCoffee, kTea});
        ASSERT_FALSE(HasFatalFailure());
        InstallPlayer();
        for (const QString &course : {kCoffee, kTea})
            ASSERT_EQ(Reg({"add", "SOFTWARE\\LUMO\\LUMO_Package\\" + course, "/f"}).exitCode, 0);
    }

    int FirstPageOfKind(const QString &kind) const { return PlayerSession::FirstPageOfKind(kCoffee, kind); }
};

// The steps of one question of the module test by keyboard: Tab into the answers (a group of
// option buttons is entered on one of them), choose with Space or the arrows, Tab on to Submit
// and then to Next, each pressed with Enter.
QString Question(const QString &answerSteps)
{
    return answerSteps + "\ntab-to Submit_Btn\nkey Return\ntab-to Next_Btn\nkey Return\n";
}

}  // namespace

TEST_F(KeyboardSession, ChooseRegisterReadTestMenuAndLeaveWithoutTheMouse)
{
    const int test = FirstPageOfKind("SAT");
    ASSERT_GT(test, 5) << "the coffee course's first module test";

    QString steps =
        // The course list: its list has the focus; Down picks the first course (the coffee
        // course, in name order), Enter presses OK once it is enabled.
        "expect-focus CourseList\n"
        "key Down\n"
        "expect-enabled BeginCourse\n"
        "key Return\n"
        // The sign-in window: Shift+Tab from the (empty) list of learners to "register".
        "expect-focus UserName_Cmb_3\n"
        "key Shift+Tab\n"
        "expect-focus Here_Btn_5\n"
        "key Return\n"
        // The registration: the name fields in Tab order, Enter registers.
        "expect-focus LoginBox\n"
        "keys Ann\n"
        "key Tab\n"
        "keys Lee\n"
        "key Tab\n"
        "keys ann@example.org\n"
        "expect-enabled SignIn_Btn\n"
        "key Return\n"
        "expect-page 1\n"
        // Right opens the next pages, into the first module.
        "key Right\n"
        "expect-page 2\n"
        "key Right\n"
        "expect-page 3\n"
        // Pages: Right and Page Down forward, Left and Page Up back.
        "key Right\n"
        "expect-page 4\n"
        "key PgDown\n"
        "expect-page 5\n"
        "key Left\n"
        "expect-page 4\n"
        "key PgUp\n"
        "expect-page 3\n";
    // On to the page before the module test, then Right opens the test.
    for (int page = 4; page < test; ++page)
        steps += "key Right\n";
    steps += QString("expect-page %1\n").arg(test - 1);
    steps += "key Right\n";
    // The first module's test, in file order: single choice, two of several, single choice,
    // single choice, free text. Down moves to the next answer on show and chooses it.
    steps += Question("tab-to Option*\nkey Space\nkey Down");
    steps += Question("tab-to Check1\nkey Space\nkey Down\nkey Space");
    steps += Question("tab-to Option*\nkey Space");
    steps += Question("tab-to Option*\nkey Space");
    steps += Question("tab-to Text1\nkeys Airtight and dark");
    steps += "tab-to Exit_Btn\nkey Return\n";
    steps += QString("expect-page %1\n").arg(test + 1);
    // The module menu: Enter opens it and puts the focus on its first module, Escape closes it.
    steps += "tab-to Modules\n"
             "key Return\n"
             "expect-focus MenuSlice(0)\n"
             "key Down\n"
             "key Escape\n"
             "expect-focus Modules\n"
             "key Escape\n"
             "mouse-events\n"
             // Leaving: the exit button, then Enter answers its question with OK.
             "tab-to Exit_Pic\n"
             "key Return\n"
             "key Return\n";

    const Result run = Player(steps.toUtf8());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QRegularExpressionMatch mouse = QRegularExpression("mouse-events (\\d+)").match(QString::fromUtf8(run.out));
    ASSERT_TRUE(mouse.hasMatch()) << run.out.toStdString();
    EXPECT_EQ(mouse.captured(1).toInt(), 0) << "mouse events reached the player";

    // The registration, the test and the place were saved as with the mouse.
    const QString learner = "SOFTWARE\\LUMO\\LUMO_Package\\" + kCoffee + "\\Ann Lee";
    EXPECT_EQ(Get(learner, "useremail", true), "ann@example.org");
    EXPECT_EQ(Get(learner + "\\modules", "lastpage"), QByteArray::number(test + 1));
    QByteArray taken = "no record";
    for (int i = 0; i < 10; ++i)
        if (Get(learner + "\\modules\\" + QString::number(i), "name") == "module0")
            taken = Get(learner + "\\modules\\" + QString::number(i), "taken");
    EXPECT_EQ(taken, "1") << "the first module's test was taken";
}
