// LUMO_pack as a separate process on the demo's coffee course: a learner takes the first
// module's test in the question window (answers, Submit, Next, close) and the settings store
// then holds the module's graded result; a second session takes the test again. A new learner
// takes the pre-test and goes on into the course.
#include "support/PlayerSession.h"

using namespace lumo;

namespace {

const QString kCourse = QStringLiteral("Coffee_Brewing_PCK");

class AssessmentSession : public test::PlayerSession {
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(DemoFolder() + "/" + kCourse + "/Content"))
            GTEST_SKIP() << "build the demo program folder first: cmake --build build --target lumo_demo";
        PlayerSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The demo's program folder with the coffee course only, so no course list comes first.
        CopyDemo({kCourse});
        ASSERT_FALSE(HasFatalFailure());
        InstallPlayer();
        ASSERT_EQ(Reg({"add", CourseKey(), "/f"}).exitCode, 0);
    }

    static QString CourseKey() { return "SOFTWARE\\LUMO\\LUMO_Package\\" + kCourse; }

    int FirstPageOfKind(const QString &kind) const { return PlayerSession::FirstPageOfKind(kCourse, kind); }

    // The stored progress record of a module: its key below the learner's modules key, found
    // by its name (records move within the list as the learner changes modules).
    QString RecordOf(const QString &moduleName) { return PlayerSession::RecordOf(CourseKey(), moduleName); }

    // complete, taken, current test, highest test of a module's stored record, joined by "|".
    QByteArray TestFields(const QString &moduleName)
    {
        const QString key = RecordOf(moduleName);
        if (key.isEmpty())
            return "no record: " + Reg({"query", CourseKey() + "\\Ann Lee\\modules"}).out;
        QByteArrayList fields;
        for (const char *name : {"complete", "taken", "current test", "highest test"})
            fields << Get(key, name);
        return fields.join('|');
    }
};

// The first module's test (demo/courses/Coffee_Brewing/Questions/Module1.txt) asks five of its
// questions in file order: single choice (Arabica), multiple choice (Washed and Natural), single
// choice (Natural), single choice (the beans pop), free text (never graded right). Answers
// are shuffled on screen, so the steps choose them by caption. The learner arrives from the
// page before with Next (going back onto a test page passes over it).
QString TakeTest(int page, const QStringList &answers)
{
    QString steps = QString("page %1\nnext\n").arg(page - 1);
    for (const QString &answer : answers)
        steps += answer + "\nclick Submit_Btn\nclick Next_Btn\n";
    return steps + "click Exit_Btn\n" + QString("expect-page %1\n").arg(page + 1);
}

}  // namespace

TEST_F(AssessmentSession, ModuleTestThroughTheQuestionWindowIsGradedAndStored)
{
    const int page = FirstPageOfKind("SAT");
    ASSERT_GT(page, 1);

    // Right, right (both boxes), wrong, right, free text: "11010", 3 of 5.
    const QString first = kRegisterAnn
                          + TakeTest(page, {"choose Arabica", "choose Washed\nchoose Natural", "choose Washed",
                                            "choose The beans pop audibly as they expand",
                                            "type Text1 In a closed tin, away from the light"})
                          + "exit ok\n";
    const Result r1 = Player(first.toUtf8());
    ASSERT_EQ(r1.exitCode, 0) << r1.err.toStdString();

    EXPECT_EQ(TestFields("module0"), "T|1|11010|11010");
    EXPECT_EQ(Get(CourseKey() + "\\Ann Lee\\modules", "lastpage"), QByteArray::number(page + 1));
    // Leaving the test showed the next page, the second module's first: its record is new.
    EXPECT_EQ(TestFields("module1"), "F|0|-1|-1");

    // A later session takes it again with a lower score: the latest result is kept as the
    // current one, the best stays the highest, and the count goes on from the stored one.
    // Only the multiple-choice question is right ("01000").
    const QString second = "click SignIn_Btn_2\n"
                           "click Prog_Cancel\n"
                           + TakeTest(page, {"choose Robusta", "choose Natural\nchoose Washed", "choose Honey",
                                             "choose The green beans are picked", ""})
                           + "exit ok\n";
    const Result r2 = Player(second.toUtf8());
    ASSERT_EQ(r2.exitCode, 0) << r2.err.toStdString();
    EXPECT_EQ(TestFields("module0"), "T|2|01000|11010");
}

// In the demo course the survey's page follows the final assessment's: leaving the final
// assessment early shows that page, whose survey then opens in the same window; its Finish
// shows the page after it. Neither test stores a result.
TEST_F(AssessmentSession, LeavingTheFinalAssessmentOpensTheSurvey)
{
    const int final = FirstPageOfKind("FIN");
    const int survey = FirstPageOfKind("SUR");
    ASSERT_GT(final, 1);
    ASSERT_EQ(survey, final + 1);
    env.insert("LUMO_ONLINE", "1");
    const QString steps = kRegisterAnn + QString("page %1\nnext\n").arg(final - 1)
                          + "choose Arabica\n"
                            "click Command4\n"
                            // The survey's first question.
                            "choose Very useful\n"
                            "click Next_Btn\nclick Next_Btn\nclick Next_Btn\nclick Next_Btn\n"
                            "type Text1 More on water, please.\n"
                            "click Command2\n"
                          + QString("expect-page %1\n").arg(survey + 1) + "exit ok\n";
    const Result r = Player(steps.toUtf8());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(TestFields("module0"), "F|0|-1|-1");
}

// The pre-test, taken from the link on page 2 as a new learner would: its end shows the last
// page, and closing the result shows page 1 (the rules of the test window).
// From there Next leads into the first module, never into the pre-test again, and of the
// course's modules only the first and the pre-test's own were entered.
TEST_F(AssessmentSession, ThePreTestLeadsIntoTheCourse)
{
    const int pretest = FirstPageOfKind("PRT");
    ASSERT_GT(pretest, 3);
    QString steps = kRegisterAnn + QString("next\nexpect-page 2\nclick-link take the pre-test\n");
    for (int i = 1; i < 15; ++i)
        steps += "click Next_Btn\n";
    steps += "click Finish_Btn\n"
             "click Exit_Btn\n"
             "expect-page 1\n"
             "next\nexpect-page 2\n"
             "next\nexpect-page 3\n"
             "exit ok\n";
    const Result r = Player(steps.toUtf8());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Get(CourseKey() + "\\Ann Lee\\modules", "lastpage"), "3");
    EXPECT_FALSE(RecordOf("module0").isEmpty());
    EXPECT_FALSE(RecordOf("module3").isEmpty()) << "the pre-test's module";
    EXPECT_TRUE(RecordOf("module1").isEmpty());
    EXPECT_TRUE(RecordOf("module2").isEmpty()) << "the last module of lessons was entered";
}
