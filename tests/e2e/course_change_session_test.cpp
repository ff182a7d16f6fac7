// LUMO_pack as a separate process with two courses: a learner of the first course changes to the
// second through the toolbar. The second course starts as a fresh start does: nobody signed in,
// no page of the first course on show, no way back to it, and its first page (a pre-test) a
// move forward.
#include "support/PlayerSession.h"
#include "support/SampleCourse.h"

#include "platform/text/Text.h"

using namespace lumo;

namespace {

const char *const kDemoKey = "SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK";
const char *const kQuizKey = "SOFTWARE\\LUMO\\LUMO_Package\\Quiz_PCK";

class CourseChangeSession : public test::PlayerSession {
protected:
    void SetUp() override
    {
        PlayerSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        test::WriteSampleCourse(program);
        WriteQuizCourse();
        // The toolbar's entries, in their places (4: the profile, 5: the change of course).
        test::WriteSampleFile(program + "/VB_Text.txt",
                              "-<Form1>\r\n~<PP>=Print\r\n~<CkProg>=Progress\r\n~<Rep>=Documents\r\n"
                              "~<Glossary>=Glossary\r\n~<EP>=Edit my profile\r\n~<ChC>=Change course\r\n");
        InstallPlayer();
        ASSERT_EQ(Reg({"add", kDemoKey, "/f"}).exitCode, 0);
        ASSERT_EQ(Reg({"add", kQuizKey, "/f"}).exitCode, 0);
    }

    // Quiz: page 1 the pre-test (one question), pages 2 and 3 ordinary pages.
    void WriteQuizCourse()
    {
        const QString content = program + "/Quiz_PCK/Content/";
        test::WriteSampleFile(content + "000100010000PRT.rtf", test::RtfPage("Quiz pre-test."));
        test::WriteSampleFile(content + "000100010000PRT.txt", "Quiz Module\r\nBefore you start\r\n");
        test::WriteSampleFile(content + "000200010000TOP.rtf", test::RtfPage("Quiz page two."));
        test::WriteSampleFile(content + "000200010000TOP.txt", "First topic\r\n");
        test::WriteSampleFile(content + "000300010000PGE.rtf", test::RtfPage("Quiz page three."));
        test::WriteSampleFile(content + "Questions/PreTestQuestions.txt",
                              text::ScrambleText("001^Which cup?\n@The blue one\n@The red one\n"));
    }

    // Ann registers in Demo, reads on to page 3 and follows a link to page 7 (Return lit, back
    // to page 3), then changes to the Quiz course, whose sign-in window comes up.
    static QByteArray AnnInDemoThenQuiz()
    {
        return QByteArray("type CourseList Demo\n"
                          "click BeginCourse\n")
               + kRegisterAnn
               + "next\nnext\n"
                 "goto 00010012\n"
                 "expect-page 7\n"
                 "click toolBar_But\n"
                 "click toolBar_Slice(5)\n"
                 "type CourseList Quiz\n"
                 "click BeginCourse\n"
                 "expect-enabled Here_Btn_5\n";
    }

    QByteArray Learners(const char *courseKey) { return Reg({"query", courseKey}).out; }
};

}  // namespace

TEST_F(CourseChangeSession, LeavingTheNewCoursesSignInLeavesNobodySignedIn)
{
    // Escape on Quiz's sign-in window: the main window shows no page of Demo, offers no way
    // back to it, has no profile to edit, and its exit saves nothing anywhere.
    const Result run = Player(AnnInDemoThenQuiz()
                              + "key Escape\n"
                                "expect-disabled Return_Btn\n"
                                "expect-text RichTextBox1 \n"
                                "click toolBar_But\n"
                                "click toolBar_Slice(4)\n"
                                "exit-unsigned ok\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // Demo kept Ann's place from before the change; Quiz has no learner at all.
    EXPECT_EQ(Get(QString(kDemoKey) + "\\Ann Lee\\modules", "lastpage"), "7");
    EXPECT_FALSE(Learners(kQuizKey).contains("Ann Lee")) << Learners(kQuizKey).toStdString();
    EXPECT_FALSE(Learners(kQuizKey).contains("modules")) << Learners(kQuizKey).toStdString();

    // The next start in Quiz greets nobody: with no learner its sign-in list comes, not Welcome.
    const Result next = Player("type CourseList Quiz\n"
                               "click BeginCourse\n"
                               "expect-enabled Here_Btn_5\n"
                               "quit\n");
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
}

TEST_F(CourseChangeSession, ANewLearnerOfTheNewCourseGetsItsPreTestAndNoWayBack)
{
    // Bob registers in Quiz: page 1 is the pre-test and comes up at once; closing it goes on
    // to page 2. Return stays disabled: the link followed in Demo is no return point here.
    const Result run = Player(AnnInDemoThenQuiz()
                              + "click Here_Btn_5\n"
                                "type LoginBox Bob\n"
                                "type LastNameBox Ray\n"
                                "type EMailBox bob@example.org\n"
                                "click SignIn_Btn\n"
                                "expect-text Label1 Which cup?\n"
                                "click Command4\n"
                                "expect-page 2\n"
                                "expect-disabled Return_Btn\n"
                                "exit ok\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Get(QString(kQuizKey) + "\\Bob Ray\\modules", "lastpage"), "2");
    EXPECT_FALSE(Learners(kQuizKey).contains("Ann Lee")) << Learners(kQuizKey).toStdString();
}
