// LUMO_pack as a separate process on a temporary program folder and settings store: a learner
// registers, moves through pages, leaves through the exit question, and comes back.
#include "support/PlayerSession.h"
#include "support/SampleCourse.h"

#include <QDir>

using namespace lumo;

namespace {

class LumoPackSession : public test::PlayerSession {
protected:
    void SetUp() override
    {
        PlayerSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        test::WriteSampleCourse(program);
        InstallPlayer();
        ASSERT_EQ(Reg({"add", kCourseKey, "/f"}).exitCode, 0);
    }

    static constexpr const char *kCourseKey = "SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK";
};

}  // namespace

TEST_F(LumoPackSession, RegisterStudyLeaveAndResume)
{
    const Result first = Player("click Here_Btn_5\n"
                                "type LoginBox Ann\n"
                                "type LastNameBox Lee\n"
                                "type EMailBox ann@example.org\n"
                                "click SignIn_Btn\n"
                                "expect-page 1\n"
                                "next\nnext\nnext\n"
                                "expect-page 4\n"
                                "exit cancel\n"
                                "expect-page 4\n"
                                "exit ok\n");
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();

    // The learner's key, its values scrambled in the store.
    const QString learner = QString(kCourseKey) + "\\Ann Lee";
    ASSERT_EQ(Reg({"query", learner}).exitCode, 0);
    const QByteArray stored = Get(learner, "username");
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains("Ann"));
    EXPECT_EQ(Get(learner, "username", true), "Ann Lee");
    EXPECT_EQ(Get(learner, "useremail", true), "ann@example.org");

    // The last page and the progress record of module 1 with both topics visited.
    const QString modules = learner + "\\modules";
    EXPECT_EQ(Get(modules, "lastpage"), "4");
    EXPECT_EQ(Get(modules + "\\0", "name"), "module1");
    EXPECT_EQ(Get(modules + "\\0", "complete"), "F");
    EXPECT_EQ(Get(modules + "\\0", "taken"), "0");
    const QByteArray topics = Reg({"query", modules + "\\0\\Topics"}).out;
    EXPECT_TRUE(topics.contains("Topics\\0\n")) << topics.toStdString();
    EXPECT_TRUE(topics.contains("Topics\\1\n")) << topics.toStdString();

    // A later start greets the only learner and resumes at the saved page; leaving at once
    // (no exit question) saves nothing.
    // A sign-in shows the progress view over the resumed page; the learner closes it.
    const Result second = Player("click SignIn_Btn_2\n"
                                 "click Prog_Cancel\n"
                                 "expect-page 4\n"
                                 "next\n"
                                 "expect-page 5\n"
                                 "quit\n");
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(Get(modules, "lastpage"), "4");
}

TEST_F(LumoPackSession, CourseFolderNamedBeyondItsSuffixOpensByItsRealName)
{
    // "Demo_pck_old" is listed as "Demo_pck"; the course still opens from its own folder and
    // keeps its learners under its own key.
    ASSERT_TRUE(QDir().rename(program + "/Demo_PCK", program + "/Demo_pck_old"));
    const QString key = "SOFTWARE\\LUMO\\LUMO_Package\\Demo_pck_old";
    ASSERT_EQ(Reg({"add", key, "/f"}).exitCode, 0);
    const Result run = Player(QByteArray(kRegisterAnn)
                              + "next\n"
                                "expect-page 2\n"
                                "exit ok\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Get(key + "\\Ann Lee\\modules", "lastpage"), "2");
}

TEST_F(LumoPackSession, TopicMenuJumpAndReturn)
{
    // The mouse rests on the second module until its topics open; the topic click jumps to
    // page 7 and Return comes back to page 1.
    const Result run = Player(QByteArray(kRegisterAnn)
                              + "click Modules\n"
                                "hover MenuSlice(1)\n"
                                "rest 400\n"
                                "click TopicSlice(0)\n"
                                "expect-page 7\n"
                                "return\n"
                                "expect-page 1\n"
                                "quit\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
}

TEST_F(LumoPackSession, DocumentAndGlossaryWindowsTakeTheirTextsFromTheInterfaceFile)
{
    test::WriteSampleFile(
        program + "/VB_Text.txt",
        "-<Form1>\r\n~<PP>=Print\r\n~<CkProg>=Progress\r\n~<Rep>=Documents\r\n~<Glossary>=Glossary\r\n"
        "-<Repository>\r\n~<Title>=Course documents\r\n~<Cancel_Btn>=shut\r\n"
        "-<Glossary>\r\n~<Title>=Word list\r\n~<Print_Btn>=print it\r\n");
    const Result run = Player("click Here_Btn_5\n"
                              "type LoginBox Ann\n"
                              "type EMailBox ann@example.org\n"
                              "click SignIn_Btn\n"
                              "expect-page 1\n"
                              "click toolBar_But\n"
                              "click toolBar_Slice(2)\n"
                              "expect-text Label2_5 Course documents\n"
                              "expect-text Label2_4 shut\n"
                              "click Cancel_Btn\n"
                              "click toolBar_But\n"
                              "click toolBar_Slice(3)\n"
                              "expect-text Label2_5 Word list\n"
                              "expect-text Label2_0 print it\n"
                              "quit\n");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}
