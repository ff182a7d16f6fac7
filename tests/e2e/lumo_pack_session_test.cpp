// LUMO_pack as a separate process on a temporary program folder and settings store: a learner
// registers, moves through pages, leaves through the exit question, and comes back.
#include "support/SampleCourse.h"
#include "support/RunProgram.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;

namespace {

class LumoPackSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        program = dir.path() + "/program";
        test::WriteSampleCourse(program);
        ASSERT_TRUE(test::InstallPlayer(program));
        env = test::PlayerEnvironment(dir.path() + "/registry.db");
        ASSERT_EQ(Reg({"add", kCourseKey, "/f"}).exitCode, 0);
    }

    using Result = test::ProgramResult;

    Result Run(const QString &program, const QStringList &args, const QProcessEnvironment &e)
    {
        return test::RunProgram(program, args, e);
    }

    Result Reg(const QStringList &args) { return Run(test::binDir() + "/lumo-reg", args, env); }

    Result Player(const QByteArray &steps)
    {
        const QString script = test::writeFile(dir.path() + "/script.txt", steps);
        QProcessEnvironment e = env;
        e.insert("LUMO_SCRIPT", script);
        return Run(program + "/LUMO_pack", {}, e);
    }

    QByteArray Get(const QString &key, const QString &name, bool unscramble = false)
    {
        QStringList args{"get", key, name};
        if (unscramble)
            args << "--unscramble";
        return Reg(args).out.trimmed();
    }

    static constexpr const char *kCourseKey = "SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK";
    QTemporaryDir dir;
    QString program;
    QProcessEnvironment env;
};

} // namespace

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
