// The test engine against a recording question window: sequencing, looking back, grading,
// results, module records and the tests that must not start.
#include "player/assessment/QuestionFile.h"
#include "player/assessment/TestEngine.h"
#include "player/core/PlayerState.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace lumo;
using namespace lumo::assessment;
using namespace lumo::core;
namespace QF = lumo::assessment::QFileParser;

namespace {

// Behaves like the question window: the answer controls hold the learner's choice, SetDefaults
// clears it, RestoreAnswer puts a logged one back.
class FakeView : public QuestionView {
public:
    // Clearing closeShown here means that a close button seen later belongs to the test set up
    // last, not to an earlier one.
    void SetUpTest(TestKind kind, int slot) override
    {
        setUps.push_back({kind, slot});
        closeShown = false;
    }
    // Clears only what belongs to one question. Counter, buttons and result keep the last value
    // the engine gave them, so the tests can check that the engine itself updates them.
    void SetDefaults() override
    {
        questionText.clear();
        answers.clear();
        choice = {};
        locked = false;
        feedback.reset();
    }
    void SetCounterText(const QString &t) override { counter = t; }
    void ShowQuestionText(const QString &t) override { questionText = t; }
    void ShowAnswerChoices(const QStringList &a, bool multiple) override
    {
        answers = a;
        multipleChoice = multiple;
    }
    // More than one entry in tickedBoxes marks a multiple choice question. Zeros are unused places
    // and are dropped: {1, 3, 0, 0} comes back as the ticks {1, 3}. The question text is not set
    // here, so the engine has to show it separately.
    void RestoreAnswer(const AnswerRecord &e) override
    {
        answers = e.shownAnswers;
        multipleChoice = e.tickedBoxes.size() > 1;
        choice.chosenOption = e.chosenOption;
        choice.tickedBoxes.clear();
        for (auto b : e.tickedBoxes)
            if (b)
                choice.tickedBoxes.push_back(b);
        choice.typedText = e.typedAnswer;
    }
    ChoiceState ReadChoices() const override { return choice; }
    void LockChoices() override { locked = true; }
    void UnlockChoices() override { locked = false; }
    void ShowFeedback(const QString &f, const QString &r) override { feedback = std::make_pair(f, r); }
    void SetBackEnabled(bool on) override { back = on; }
    void SetNextEnabled(bool on) override { next = on; }
    void SetFinishEnabled(bool on) override { finish = on; }
    void ShowSubmitButton(bool s) override { submit = s; }
    void ShowResultMessage(const QString &m) override { result = m; }
    void ShowCloseButton() override { closeShown = true; }
    void Resize_Form() override { ++resizes; }
    bool IsShown() const override { return shown; }
    // Returns at once instead of waiting for the window to close, so a test can go on pressing the
    // engine's buttons after RunTest.
    void ShowModal() override
    {
        shown = true;
        ++modalShows;
    }
    void Hide() override { shown = false; }

    // The control number (1-based) showing the answer text; 0 when none.
    int ControlOf(const QString &answer) const { return int(answers.indexOf(answer)) + 1; }

    std::vector<std::pair<TestKind, int>> setUps;
    QString counter, questionText, result;
    QStringList answers;
    bool multipleChoice = false, locked = false, shown = false, closeShown = false;
    bool back = false, next = false, finish = false, submit = false;
    // Empty until feedback is shown for the current question, because SetDefaults resets it.
    std::optional<std::pair<QString, QString>> feedback;
    ChoiceState choice;
    int resizes = 0, modalShows = 0;
};

class FakeHost : public TestHost {
public:
    // An unknown key gives an empty string and is not added to the map.
    QString Text(const QString &key) override { return texts.count(key) ? texts[key] : QString(); }
    int CurrentModuleNumber() override { return moduleNumber; }
    QString ModuleTitle(int n) override { return QStringLiteral("Title %1").arg(n); }
    void ShowPage(int page) override { pages.push_back(page); }
    // With hasRecord off the edit is never called, so the engine cannot count on its function
    // having run.
    void EditCurrentModuleRecord(const std::function<void(ModuleTestRecord &)> &edit) override
    {
        if (hasRecord)
            edit(record);
    }

    // The # signs are filled from left to right; Test_Results1 takes three values, the score and
    // then the module title twice.
    std::map<QString, QString> texts{{"Of", "of"},
                                     {"Question", "Question"},
                                     {"Test_Results1", "You scored # in #. (#)"},
                                     {"Test_Results2", "Fail: #"},
                                     {"Test_Results3", "Pass: #"}};
    int moduleNumber = 1;
    std::vector<int> pages;
    bool hasRecord = true;
    ModuleTestRecord record;
};

// Deterministic numbers in [0, 1) that keep every order possible.
TestEngine::RandomSource Golden()
{
    // The state sits behind a shared pointer, so copies of the function continue one sequence
    // instead of each starting again. It begins 0.618, 0.236, 0.854, 0.472.
    auto x = std::make_shared<double>(0.0);
    return [x]() {
        *x += 0.6180339887;
        *x -= int(*x);
        return *x;
    };
}

// "Q<i>" questions with answers "R<i>" (correct) and "W<i>a", "W<i>b".
QString SingleChoiceFile(int askCount, int questions)
{
    // The ask count is written with three digits, so 5 becomes "005". Question 0 then follows as
    // "^Q0@R0@W0a@W0b~feedback 0|remark 0", with the correct answer first.
    QString s = QStringLiteral("%1").arg(askCount, 3, 10, QLatin1Char('0'));
    for (int i = 0; i < questions; ++i)
        s += QStringLiteral("^Q%1@R%1@W%1a@W%1b~feedback %1|remark %1").arg(i);
    return s;
}

// The engine is built from state, view and host, so it is declared after them. Tests reset the
// view by assigning to it, which keeps the object the engine was given.
struct Fixture : ::testing::Test {
    PlayerState state;
    FakeView view;
    FakeHost host;
    TestEngine engine{state, view, host, Golden()};

    Fixture()
    {
        // Page 7 of 40 keeps the two ways out of a test apart: going on leads to page 8, going to
        // the end of the course to page 40.
        state.pageCount = 40;
        state.currentPage = 7;
        Course(3);
    }
    // A course of m modules with no question files.
    void Course(int m)
    {
        state.questions = QuestionTables{};
        state.questions->moduleCount = m;
        // Three modules give six slots. The tests below use 0 for the pre-test, the module number
        // plus 1 for a module test, 4 for the final assessment and 5 for the survey.
        state.questions->testSlots.resize(size_t(m + 3));
    }
    // Sends the text through the real parser, so these tests also depend on the question file
    // format. A second call for the same slot replaces its questions.
    void Slot(int slot, const QString &plain)
    {
        auto parsed = QF::ParseQuestionText(plain);
        QuestionSlot &s = state.questions->testSlots[size_t(slot)];
        s.fileFound = true;
        s.askCount = parsed.askCount;
        s.questions = parsed.questions;
    }
    // Answers the question on screen right or wrong (single choice).
    void Answer(bool right)
    {
        // Takes the number from the shown text, so "Q3" leads to "R3" or "W3a". Looking up the
        // control by its text keeps this right however the answers were shuffled.
        const QString n = view.questionText.mid(1);
        view.choice.chosenOption = view.ControlOf((right ? "R" : "W") + n + (right ? "" : "a"));
    }
    // The numbers are places in the question file, counted from 0, in the order asked; a repeated
    // question appears again.
    std::vector<int> LoggedNumbers() const
    {
        std::vector<int> out;
        for (const auto &e : engine.Run().answerLog)
            out.push_back(e.questionNumber);
        return out;
    }
};

}  // namespace

TEST(TestEngineScores, CountsPercentsTextsAndPlaceholders)
{
    EXPECT_EQ(QF::CountCorrect("1101"), 3);
    EXPECT_EQ(QF::ScorePercent("1101"), 75);
    EXPECT_EQ(QF::ScorePercent("110"), 66);  // cut towards zero
    // "-1" stands for no result yet and must not be counted as one wrong and one right answer.
    EXPECT_EQ(QF::ScorePercent("-1"), 0);
    EXPECT_EQ(QF::ScorePercent(""), 0);
    EXPECT_EQ(QF::ScoreText("1101010101", "of"), "6 of 10");
    EXPECT_EQ(QF::FillPlaceholders("You scored # in #.", {"3 of 5", "Module A"}), "You scored 3 of 5 in Module A.");
    // A placeholder without a value stays visible as #.
    EXPECT_EQ(QF::FillPlaceholders("You scored # in #.", {"3 of 5"}), "You scored 3 of 5 in #.");
    // The comma inside the first value does not split it, and a value beyond the placeholders is
    // ignored.
    EXPECT_EQ(QF::FillPlaceholders("# #", {"Sales, part 1", "x", "unused"}), "Sales, part 1 x");
}

TEST(TestEngineScores, ShuffleRedrawsPlacedAnswers)
{
    // With three answers, 0.9 gives 2, and 0.95 gives 2 again and is drawn anew. Then 0.1 gives 0
    // and 0.4 gives 1, which makes the order 2, 0, 1 from just these four numbers.
    std::vector<double> r{0.9, 0.95, 0.1, 0.4};
    size_t i = 0;
    EXPECT_EQ(QF::ShuffledOrder(3, [&] { return r[i++]; }), (std::vector<int>{2, 0, 1}));
    // A generator stuck on one number still gives every answer once.
    EXPECT_EQ(QF::ShuffledOrder(4, [] { return 0.0; }), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(QF::ShuffledOrder(0, [] { return 0.5; }).empty());
}

TEST(TestEngineScores, AnswerGrading)
{
    // The correct answers stand first in a record, and correctCount tells how many they are: here
    // Red and Blue are right and Table is wrong.
    QuestionRecord mc;
    mc.correctCount = 2;
    mc.answers = {"Red", "Blue", "Table"};
    QuestionRecord sc;
    sc.answers = {"Right", "Wrong"};
    QuestionRecord over;  // claims three correct answers, has two
    over.correctCount = 3;
    over.answers = {"A", "B"};

    // Option and ticks are control numbers counted from 1 in the order shown, not places in the
    // question record; 0 means nothing chosen.
    auto entry = [](QStringList shown, int option, std::vector<std::int16_t> ticked) {
        AnswerRecord e;
        e.shownAnswers = shown;
        e.answerCount = std::int16_t(shown.size());
        e.chosenOption = std::int16_t(option);
        e.tickedBoxes = ticked;
        return e;
    };
    // Here control 1 is Table, 2 is Red and 3 is Blue. Ticks {2, 3} are therefore exactly the
    // correct pair, while {1, 2} mixes in the wrong answer.
    const QStringList shuffled{"Table", "Red", "Blue"};
    struct Case {
        const char *name;
        AnswerRecord e;
        const QuestionRecord *q;
        bool correct;
    };
    // Multiple choice is all or nothing: a missing tick and an extra tick both make the answer
    // wrong. An option past the shown answers, or a question with no answers at all, is graded
    // wrong without failing.
    const Case cases[] = {
        {"both correct ticked", entry(shuffled, 0, {2, 3, 0, 0}), &mc, true},
        {"both and one more", entry(shuffled, 0, {1, 2, 3, 0}), &mc, false},
        {"only one of them", entry(shuffled, 0, {2, 0, 0, 0}), &mc, false},
        {"one right one wrong", entry(shuffled, 0, {1, 2, 0, 0}), &mc, false},
        {"nothing ticked", entry(shuffled, 0, {0, 0, 0, 0}), &mc, false},
        {"single choice right", entry({"Wrong", "Right"}, 2, {0}), &sc, true},
        {"single choice wrong", entry({"Wrong", "Right"}, 1, {0}), &sc, false},
        {"single choice unanswered", entry({"Wrong", "Right"}, 0, {0}), &sc, false},
        {"option beyond the answers", entry({"Wrong", "Right"}, 7, {0}), &sc, false},
        {"free text", entry({}, 0, {0}), &sc, false},
        {"count above the answers", entry({"A", "B"}, 0, {1, 2, 0}), &over, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QF::IsAnswerCorrect(c.e, *c.q), c.correct);
    }
}

TEST(TestEngineScores, ModuleResultKeepsTheBestScore)
{
    struct Case {
        const char *highest;
        const char *results;
        const char *taken;
        const char *newHighest;
        const char *newTaken;
    };
    // Scores are compared by their number of correct answers, not as text. "1101" has three and
    // beats "1100" with two, while "1001" and "0110" both have two, so the later one is kept.
    const Case cases[] = {
        {"1100", "1101", "1", "1101", "2"}, {"-1", "1101", "0", "1101", "1"},
        {"1111", "1101", "3", "1111", "4"}, {"1001", "0110", "1", "0110", "2"},  // a tie replaces
        {"-1", "0000", "-1", "0000", "0"},  // "-1" left by compleFlag counts from -1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.results + std::string(" vs ") + c.highest);
        ModuleTestRecord r;
        r.highestTest = c.highest;
        r.taken = c.taken;
        QF::RecordModuleResult(r, c.results);
        // The current result is replaced even when the highest one stays, as with "1101" after
        // "1111".
        EXPECT_EQ(r.currentTest, c.results);
        EXPECT_EQ(r.highestTest, c.newHighest);
        EXPECT_EQ(r.taken, c.newTaken);
        // Completion does not depend on the score; "0000" completes the module as well.
        EXPECT_EQ(r.complete, "T");
    }
}

TEST_F(Fixture, PreTestPassNeedsTwelveCorrectAnswers)
{
    struct Case {
        int ask;
        int right;
        const char *message;
    };
    // The pass mark is a number of answers, not a percentage: 10 of 10 fails because it can never
    // reach 12, while 12 of 15 passes.
    const Case cases[] = {{15, 12, "Pass: 12 of 15"}, {15, 11, "Fail: 11 of 15"}, {10, 10, "Fail: 10 of 10"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        Slot(0, SingleChoiceFile(c.ask, 15));
        view = FakeView{};
        host.pages.clear();
        engine.RunTest(TestKind::PreTest);
        ASSERT_TRUE(view.shown);
        // The first counter is spelt as every later one, in the interface text's words.
        EXPECT_EQ(view.counter, "Question 1 of " + QString::number(c.ask));
        EXPECT_TRUE(view.next);
        EXPECT_FALSE(view.back);
        EXPECT_FALSE(view.finish);
        // Next is left out after the last question, where it is disabled. Finish has to take that
        // answer itself, or the last case would end with 9 of 10.
        for (int i = 0; i < c.ask; ++i) {
            Answer(i < c.right);
            if (i + 1 < c.ask)
                engine.Next();
        }
        EXPECT_FALSE(view.next);
        EXPECT_TRUE(view.finish);
        engine.Finish();
        EXPECT_EQ(view.result, c.message);
        EXPECT_EQ(view.counter, "");
        EXPECT_TRUE(view.closeShown);
        EXPECT_TRUE(view.shown);  // the result stays on screen over the course's last page
        // The course moves to its last page while the result is still on screen.
        EXPECT_EQ(host.pages, std::vector<int>{40});
        EXPECT_EQ(host.record.taken, "0");  // the pre-test stores nothing
    }
}

TEST_F(Fixture, AskCountAboveTheFileRepeatsQuestionsInFileOrder)
{
    // Five questions are asked of three, so after number 2 the sequence starts again at 0.
    Slot(4, SingleChoiceFile(5, 3));  // final assessment of a 3-module course
    // The second start comes without finishing the first. It must begin an empty log; otherwise
    // ten numbers would be found instead of five.
    for (int run = 0; run < 2; ++run) {
        engine.RunTest(TestKind::Final);
        for (int i = 1; i < 5; ++i)
            engine.Next();
        // RunTest shows the first question and four calls of Next show the others. Five entries
        // mean that a question enters the log when it is shown, not when it is left.
        EXPECT_EQ(LoggedNumbers(), (std::vector<int>{0, 1, 2, 0, 1}));
    }
    EXPECT_EQ(view.modalShows, 1);  // the window was still shown for the second start
}

TEST_F(Fixture, LookingBackAndForwardRestoresChoices)
{
    Slot(4, SingleChoiceFile(5, 5));
    engine.RunTest(TestKind::Final);
    std::vector<int> chosen;
    for (int i = 0; i < 5; ++i) {
        // The choices run 1, 2, 3, 1, 2, so neighbouring questions differ and a choice restored to
        // the wrong question is noticed.
        view.choice.chosenOption = 1 + i % 3;
        chosen.push_back(view.choice.chosenOption);
        if (i < 4)
            engine.Next();
        if (i == 1) {
            EXPECT_TRUE(view.back);
        }
    }
    EXPECT_FALSE(view.next);
    // The fifth answer has not been followed by Next, so the first step back must store it. The
    // loop below finds it again when it returns to question 5.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(engine.GoBack());
    // Question texts count from 0 and the counter from 1, so three steps back from the fifth
    // question show Q1 as question 2.
    EXPECT_EQ(view.questionText, "Q1");
    EXPECT_EQ(view.counter, "Question 2 of 5");
    EXPECT_TRUE(view.next);
    for (int q = 3; q <= 5; ++q) {
        engine.Next();
        EXPECT_EQ(view.questionText, "Q" + QString::number(q - 1));
        EXPECT_EQ(view.choice.chosenOption, chosen[size_t(q - 1)]);
        EXPECT_EQ(view.counter, QStringLiteral("Question %1 of 5").arg(q));
    }
    EXPECT_FALSE(view.next);
    // Moving through questions already seen does not raise the number shown.
    EXPECT_EQ(engine.Run().shownCount, 5);
    engine.Next();  // Next is off: nothing changes
    EXPECT_EQ(view.questionText, "Q4");

    // Back to the first question turns Back off; further Back does nothing.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(engine.GoBack());
    EXPECT_FALSE(view.back);
    // The refused step must also leave the log alone; the first answer is checked after it.
    EXPECT_FALSE(engine.GoBack());
    EXPECT_EQ(engine.Run().answerLog[0].chosenOption, chosen[0]);
}

TEST_F(Fixture, ModuleTestSubmitFeedbackAndResult)
{
    host.moduleNumber = 2;
    Slot(3, SingleChoiceFile(4, 4));  // module 2 takes slot 3
    // Two of four is the score to beat; the answers below give three of four and must replace it.
    host.record.highestTest = "1100";
    host.record.taken = "1";
    engine.RunTest(TestKind::Module);
    ASSERT_EQ(view.setUps.back(), std::make_pair(TestKind::Module, 3));
    const bool right[] = {true, true, false, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(view.submit);
        Answer(right[i]);
        // Submit locks the choices and brings up the feedback before Next is pressed. The submit
        // button then goes away, so an answer cannot be handed in twice.
        engine.Submit();
        EXPECT_TRUE(view.locked);
        ASSERT_TRUE(view.feedback);
        EXPECT_EQ(view.feedback->first, "feedback " + QString::number(i));
        EXPECT_EQ(view.feedback->second, "remark " + QString::number(i));
        EXPECT_FALSE(view.submit);
        EXPECT_FALSE(engine.GoBack());  // no looking back in a module test
        // The Next after the fourth question ends the test and records the result; a module test
        // does not need Finish.
        engine.Next();
    }
    EXPECT_EQ(view.result, "You scored 3 of 4 in Title 2. (Title 2)");
    EXPECT_TRUE(view.closeShown);
    EXPECT_EQ(host.record.currentTest, "1101");
    EXPECT_EQ(host.record.highestTest, "1101");
    EXPECT_EQ(host.record.taken, "2");
    EXPECT_EQ(host.record.complete, "T");
    // The result alone moves no page. Only Leave, below, closes the window and goes on from page 7
    // to page 8.
    EXPECT_TRUE(host.pages.empty());
    // Handling this press as another end of the test would record the result again and raise
    // "taken" to 3.
    engine.Next();  // the ended test ignores its buttons
    EXPECT_EQ(host.record.taken, "2");

    engine.Leave();
    EXPECT_FALSE(view.shown);
    EXPECT_EQ(host.pages, std::vector<int>{8});
}

TEST_F(Fixture, LeavingEarlyRecordsNothing)
{
    Slot(2, SingleChoiceFile(3, 3));
    engine.RunTest(TestKind::Module);
    Answer(true);
    engine.Submit();
    engine.Next();
    engine.Leave();
    EXPECT_FALSE(view.shown);
    EXPECT_EQ(host.pages, std::vector<int>{8});
    // Leave has ended the run. Were the buttons still live, the first Next would show question 3
    // and the second would end the test and record a result, which is why two are pressed.
    engine.Submit();
    engine.Next();
    engine.Next();
    EXPECT_EQ(engine.Run().shownCount, 2);
    EXPECT_EQ(host.record.taken, "0");
    // "-1" and "F" are the values of a fresh record, so nothing of the abandoned test was written.
    EXPECT_EQ(host.record.currentTest, "-1");
    EXPECT_EQ(host.record.complete, "F");
    EXPECT_EQ(view.result, "");
}

TEST_F(Fixture, CompleteFlagThenModuleTest)
{
    Slot(2, SingleChoiceFile(1, 1));
    // A module without a taken test is set to "-1". The test that follows adds one, which brings
    // the count to "0" instead of "1".
    engine.FlagModuleComplete();
    EXPECT_EQ(host.record.taken, "-1");
    engine.RunTest(TestKind::Module);
    // Nothing was chosen, so the question is graded wrong and the result is "0".
    engine.Submit();
    engine.Next();
    EXPECT_EQ(host.record.taken, "0");
    EXPECT_EQ(host.record.currentTest, "0");

    // A module whose test was already taken keeps its count when it is flagged.
    host.record.taken = "2";
    engine.FlagModuleComplete();
    EXPECT_EQ(host.record.taken, "2");
    host.hasRecord = false;  // no progress record: nothing to change, nothing breaks
    engine.FlagModuleComplete();
}

TEST_F(Fixture, MultipleChoiceAndFreeTextAnswersAreRecorded)
{
    // "#2" marks two correct answers and so a multiple choice question. The second question has no
    // answers after its text and takes typed text instead.
    Slot(0, "002#2Which are colours?@Red@Blue@Table^Comments?");
    engine.RunTest(TestKind::PreTest);
    EXPECT_TRUE(view.multipleChoice);
    // The answers are shuffled, so the controls are looked up by text and may come in either
    // order.
    view.choice.tickedBoxes = {view.ControlOf("Blue"), view.ControlOf("Red"), 9};  // 9 is no control
    engine.Next();
    const AnswerRecord &mc = engine.Run().answerLog[0];
    ASSERT_EQ(mc.tickedBoxes.size(), 4u);
    // The log keeps ticks in ascending order with zeros behind them. The unknown control 9 is
    // dropped, so only two places are filled.
    EXPECT_LT(mc.tickedBoxes[0], mc.tickedBoxes[1]);
    EXPECT_EQ(mc.tickedBoxes[2], 0);
    EXPECT_EQ(mc.tickedBoxes[3], 0);

    EXPECT_TRUE(view.answers.isEmpty());
    view.choice.typedText = "Well paced";
    // The typed text is still only in the window here; Finish must read it into the log before
    // closing the run.
    engine.Finish();
    EXPECT_EQ(engine.Run().answerLog[1].typedAnswer, "Well paced");
    // The two correct ticks give 1, and typed text is never graded as correct, so it gives 0.
    EXPECT_EQ(engine.GradeTest(), "10");
}

TEST_F(Fixture, SurveyKeepsFileOrderAndFinishesOnTheNextPage)
{
    Slot(5, "002^How was it?@Good@Fair@Poor^Again?@Yes@No");
    engine.RunTest(TestKind::Survey);
    // A survey shows its answers as written in the file, because it does not shuffle them.
    EXPECT_EQ(view.answers, (QStringList{"Good", "Fair", "Poor"}));
    engine.Next();
    EXPECT_EQ(view.answers, (QStringList{"Yes", "No"}));
    // A survey has no result to show, so Finish closes the window and goes on to page 8.
    engine.Finish();
    EXPECT_FALSE(view.shown);
    EXPECT_EQ(host.pages, std::vector<int>{8});

    Slot(4, SingleChoiceFile(1, 1));
    engine.RunTest(TestKind::Final);
    // The final assessment closes at once too, but leads to the last page, 40, which is added
    // behind the survey's 8.
    engine.Finish();
    EXPECT_FALSE(view.shown);
    EXPECT_EQ(host.pages, (std::vector<int>{8, 40}));
}

TEST_F(Fixture, TestsWithoutQuestionsDoNotStart)
{
    // A real test is run and left first, so there is a run that a refused start could damage. Its
    // Leave also puts page 8 into the host's list.
    Slot(0, SingleChoiceFile(1, 1));
    engine.RunTest(TestKind::PreTest);
    engine.Leave();
    // A copy, since a reference would change along with the engine and hide a difference.
    const TestRun before = engine.Run();
    view = FakeView{};

    Slot(4, "000^Q@A");  // ask count 0
    Slot(5, "003^^^");   // only questions without text
    struct Case {
        const char *name;
        TestKind kind;
        int module;
    };
    // Module 0 leads to slot 1, which exists but has no file. Module 5 leads to slot 6, one past
    // the six slots, and module -2 to slot -1, so both ends of the range are tried.
    const Case cases[] = {
        {"missing file", TestKind::Module, 0},
        {"ask count 0", TestKind::Final, 0},
        {"no question with a text", TestKind::Survey, 0},
        {"module slot beyond the course", TestKind::Module, 5},
        {"negative module slot", TestKind::Module, -2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.moduleNumber = c.module;
        engine.RunTest(c.kind);
        // The movie command must refuse as well; in each of these cases the module number leads to
        // a slot that cannot be used.
        engine.HandleStartTestCommand(TestKind::Module);
        EXPECT_TRUE(view.setUps.empty());
        EXPECT_EQ(view.modalShows, 0);
        EXPECT_EQ(view.resizes, 0);
        // The refusal has to come before the engine resets its run, so the slot and log of the
        // earlier test are still there.
        EXPECT_EQ(engine.Run().slot, before.slot);
        EXPECT_EQ(engine.Run().answerLog.size(), before.answerLog.size());
    }
    EXPECT_EQ(host.record.taken, "0");
    EXPECT_EQ(host.pages, std::vector<int>{8});  // only the earlier Leave
}

TEST_F(Fixture, QuestionsWithoutTextAreSkippedWithoutDrift)
{
    // The question between the two ^ signs has no text. Four are asked of the remaining two, so
    // numbers 0 and 2 take turns.
    Slot(4, "004^A@a^^C@c#");
    engine.RunTest(TestKind::Final);
    for (int i = 1; i < 4; ++i)
        engine.Next();
    EXPECT_EQ(LoggedNumbers(), (std::vector<int>{0, 2, 0, 2}));
    // Skipped questions count neither as shown nor in the log position; otherwise the test would
    // end early or the counter would run ahead.
    EXPECT_EQ(engine.Run().shownCount, 4);
    EXPECT_EQ(engine.Run().logPosition, 4);
    EXPECT_EQ(view.counter, "Question 4 of 4");
    EXPECT_FALSE(view.next);
    EXPECT_TRUE(view.finish);
}

TEST_F(Fixture, MovieStartTestCommand)
{
    Slot(0, SingleChoiceFile(2, 2));
    Slot(2, SingleChoiceFile(1, 1));
    engine.HandleStartTestCommand(std::nullopt);  // nothing started yet: nothing to show
    EXPECT_EQ(view.modalShows, 0);

    engine.HandleStartTestCommand(TestKind::PreTest);
    EXPECT_EQ(view.setUps.back().first, TestKind::PreTest);
    // The window is hidden after each start, so that the next one has to show it again and raises
    // modalShows.
    view.Hide();
    engine.HandleStartTestCommand(TestKind::Module);
    EXPECT_EQ(view.setUps.back(), std::make_pair(TestKind::Module, 2));
    view.Hide();
    // Without a kind the command continues the current run: the window is not set up again, but
    // the next question is shown. The slot holds one question, so number 0 comes a second time,
    // even beyond the ask count of 1.
    engine.HandleStartTestCommand(std::nullopt);  // the selection left from before, next question
    EXPECT_EQ(view.setUps.size(), 2u);
    EXPECT_EQ(view.modalShows, 3);
    EXPECT_EQ(LoggedNumbers(), (std::vector<int>{0, 0}));

    // Once that test has ended its buttons no longer act: no window is shown for it.
    engine.Leave();
    view.Hide();
    engine.HandleStartTestCommand(std::nullopt);
    EXPECT_EQ(view.modalShows, 3);
}
