#pragma once
// The test engine: runs the pre-test, the module tests, the final assessment and the survey
// on the question tables of the open course, keeps the learner's answers in a log, grades the
// pre-test and the module tests and writes a module test's result into the current module's
// progress record. Plain logic; the question window is reached through QuestionView and the
// rest of the player through TestHost.
#include "player/assessment/QuestionFile.h"
#include "player/assessment/QuestionView.h"
#include "player/assessment/TestHost.h"
#include "player/core/ContentIndex.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace lumo::core {
struct PlayerState;
}

namespace lumo::assessment {

// The one test in progress.
struct TestRun {
    bool started = false;  // a test has been started since the program began
    bool ended = false;    // graded, finished or left: the test's buttons no longer act
    core::TestKind kind = core::TestKind::PreTest;
    std::int16_t slot = 0;
    std::int16_t questionCursor = -1;  // number of the question last taken from the table
    std::int16_t shownCount = 0;
    std::int16_t logPosition = 0;         // 1-based position in answerLog of the question on screen
    std::vector<AnswerRecord> answerLog;  // answerLog[p - 1] is position p
};

namespace QFileParser {

// Number of "1" characters of a results text.
std::int16_t CountCorrect(const QString &results);
// 0 for a text holding "-" (no test yet) or an empty one; else correct * 100 / length, cut.
std::int16_t ScorePercent(const QString &results);
// correct + " " + of + " " + length ("7 of 10").
QString ScoreText(const QString &results, const QString &ofText);
// Replaces the "#" placeholders of text from left to right by the values in their order; the
// text after the last replaced "#" stays as it is, further "#" included.
QString FillPlaceholders(const QString &text, const QStringList &values);

// Order in which n answers are presented: for each position, draw answers at random until one
// not yet placed comes up. random() gives a uniform number in [0, 1).
std::vector<int> ShuffledOrder(int n, const std::function<double()> &random);

// Whether one logged answer is correct for its question.
bool IsAnswerCorrect(const AnswerRecord &entry, const QuestionRecord &question);

// A module test's result on the module's progress record.
template <class Record>
void RecordModuleResult(Record &record, const QString &results)
{
    record.currentTest = results;
    record.taken = QString::number(core::ModuleInfo::LeadingNumber(record.taken) + 1);
    record.complete = QStringLiteral("T");
    if (ScorePercent(record.currentTest) >= ScorePercent(record.highestTest))
        record.highestTest = record.currentTest;
}

// The movie's "compleFlag": a module whose test was never taken gets "taken" -1.
template <class Record>
void FlagModuleComplete(Record &record)
{
    if (core::ModuleInfo::LeadingNumber(record.taken) <= 0)
        record.taken = QStringLiteral("-1");
}

}  // namespace QFileParser

class TestEngine {
public:
    using RandomSource = std::function<double()>;

    // random: uniform numbers in [0, 1) for shuffling answers; by default a generator seeded
    // from the clock.
    TestEngine(core::PlayerState &state, QuestionView &view, TestHost &host, RandomSource random = {});

    // Entry points. Each starts the test and shows the question window modally; when the window
    // has been hidden again the window is laid out once more. A test that cannot start (its
    // slot has no question to ask) leaves everything as it was and shows nothing.
    void RunTest(core::TestKind kind);
    // The movie command "startTest": the named test (the current module's test or the
    // pre-test) starts; without one, a test still running shows its next question. A test
    // that ended or never started shows nothing: its buttons would no longer act.
    void HandleStartTestCommand(std::optional<core::TestKind> test);
    // The movie command "compleFlag".
    void FlagModuleComplete();

    // Prepares the run and the window for a test of the kind. False, with nothing changed, when
    // the slot lies outside the course or has no question with a text or an ask count below 1.
    bool StartTest(core::TestKind kind);
    void PresentNextQuestion();
    // Stores the window's current choice in the log entry on screen.
    void RecordAnswer();
    // Back; true when it went back.
    bool GoBack();
    void GoForward();

    // The window's buttons.
    void Next();
    void Submit();  // module tests
    void Finish();  // pre-test, final assessment, survey
    void Leave();   // the exit button, and the close button after a graded test

    QString GradeTest() const;
    QString ScoreText(const QString &results);
    void RecordModuleResult(const QString &results);

    const TestRun &Run() const { return m_run; }

private:
    bool Active() const { return CurrentSlot() && !m_run.ended; }
    const QuestionSlot *CurrentSlot() const;
    const QuestionRecord *QuestionOf(const AnswerRecord &entry) const;
    AnswerRecord *EntryOnScreen();
    QString CounterText(int position);
    void ShowLoggedEntry();
    void EndGradedTest();

    core::PlayerState &m_state;
    QuestionView &m_view;
    TestHost &m_host;
    RandomSource m_random;
    TestRun m_run;
};

// Starts the tests that page display asks for when the learner arrives on a test page.
class TestEntryPoints : public core::TestStartHost {
public:
    explicit TestEntryPoints(TestEngine &engine) : m_engine(engine) {}
    void StartTest(core::TestKind kind) override { m_engine.RunTest(kind); }

private:
    TestEngine &m_engine;
};

}  // namespace lumo::assessment
