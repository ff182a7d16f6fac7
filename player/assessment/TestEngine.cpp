/*
 * Runs one test at a time from start to result, with TestRun holding the whole state: the slot,
 * the cursor in its question table, the answer log and the position on screen. StartTest resets
 * that state, PresentNextQuestion appends a log entry and shows it, and Next, GoBack and GoForward
 * move through the log. The window's controls hold the current answer until RecordAnswer copies it
 * into the log, so that copy has to come before SetDefaults clears them. Grading reads the log
 * alone and yields a text of "1" and "0", which the QFileParser helpers turn into counts,
 * percentages and messages.
 */
#include "player/assessment/TestEngine.h"

#include "player/core/PlayerState.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

namespace lumo::assessment {

using namespace core;
namespace QFileParser {

std::int16_t CountCorrect(const QString &results) { return static_cast<std::int16_t>(results.count(u'1')); }

std::int16_t ScorePercent(const QString &results)
{
    // The "-1" of a fresh progress record contains a "1" and would otherwise score 1 * 100 / 2 =
    // 50. Returning 0 lets a first result replace it as the highest, whatever its score.
    if (results.isEmpty() || results.contains(u'-'))
        return 0;
    // Integer division cuts the fraction: "110" gives 200 / 3 = 66.
    return static_cast<std::int16_t>(CountCorrect(results) * 100 / results.size());
}

QString ScoreText(const QString &results, const QString &ofText)
{
    return QString::number(CountCorrect(results)) + u' ' + ofText + u' ' + QString::number(results.size());
}

QString FillPlaceholders(const QString &text, const QStringList &values)
{
    QString out;
    qsizetype from = 0;
    for (const QString &value : values) {
        // The search runs over the original text from behind the last placeholder, so a "#" inside
        // an inserted value is not taken for a placeholder. Surplus values are dropped when no "#"
        // is left.
        const qsizetype at = text.indexOf(u'#', from);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        out += value;
        from = at + 1;
    }
    out += QStringView(text).mid(from);
    return out;
}

std::vector<int> ShuffledOrder(int n, const std::function<double()> &random)
{
    std::vector<int> order;
    std::vector<bool> placed(static_cast<size_t>(std::max(0, n)), false);
    for (int i = 0; i < n; ++i) {
        int k = -1;
        // Redraw while the answer drawn is already placed. A generator that keeps giving the
        // same numbers must not hang the player: after many misses take the first free answer.
        for (int tries = 0; tries < 10000; ++tries) {
            const double r = random();
            // With n = 4, a draw of 0.6 gives 2.4 and so answer 2. The clamp keeps the index valid
            // even if the source returns exactly 1.0, which would give n.
            const int drawn = std::clamp(static_cast<int>(n * r), 0, n - 1);
            if (!placed[static_cast<size_t>(drawn)]) {
                k = drawn;
                break;
            }
        }
        if (k < 0)
            k = static_cast<int>(std::find(placed.begin(), placed.end(), false) - placed.begin());
        placed[static_cast<size_t>(k)] = true;
        order.push_back(k);
    }
    return order;
}

// Compares answers by text, because the shown order is shuffled while the table keeps the correct
// answers first: answers[0] for single choice, the first correctCount answers for multiple choice.
// A chosen option button decides the matter before ticked boxes are looked at.
bool IsAnswerCorrect(const AnswerRecord &entry, const QuestionRecord &question)
{
    const QStringList &shown = entry.shownAnswers;
    // Controls count from 1 and the list from 0. A number with no answer behind it yields null,
    // which the callers treat as wrong.
    auto shownBehind = [&](int control) -> const QString * {
        return control >= 1 && control <= shown.size() ? &shown[control - 1] : nullptr;
    };
    if (entry.chosenOption >= 1) {
        const QString *chosen = shownBehind(entry.chosenOption);
        return chosen && !question.answers.isEmpty() && *chosen == question.answers[0];
    }
    // Ticked boxes stand at the front in ascending order, so the first zero ends them: {2, 3, 0,
    // 0} holds two ticks.
    int ticked = 0;
    while (ticked < static_cast<int>(entry.tickedBoxes.size()) && entry.tickedBoxes[static_cast<size_t>(ticked)] != 0)
        ++ticked;
    const int k = question.correctCount;
    // More ticks than correct answers means a wrong one was ticked. Too few fail in the loop
    // below. With correct answers A and B shown as C, A, B, boxes 2 and 3 pass, while boxes 1 and
    // 2 fail because B is not found.
    if (ticked == 0 || k < ticked)
        return false;
    // Every correct answer must lie behind a ticked box; a correct answer the file does not
    // have (a count above the number of answers) can never be ticked.
    for (int j = 0; j < k; ++j) {
        if (j >= question.answers.size())
            return false;
        bool found = false;
        for (int b = 0; b < ticked && !found; ++b) {
            const QString *behind = shownBehind(entry.tickedBoxes[static_cast<size_t>(b)]);
            found = behind && *behind == question.answers[j];
        }
        if (!found)
            return false;
    }
    return true;
}

}  // namespace QFileParser

namespace {

constexpr int kAnswerControls = 8;

TestEngine::RandomSource ClockSeededRandom()
{
    // The generator is shared because std::function copies its callable: copies of the source then
    // continue one sequence instead of each repeating it from the same state.
    auto gen = std::make_shared<std::mt19937>(
        static_cast<std::mt19937::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return [gen]() { return std::uniform_real_distribution<double>(0.0, 1.0)(*gen); };
}

// StartTest relies on this check so that PresentNextQuestion is sure to find a question with text.
bool HasQuestionToAsk(const QuestionSlot &slot)
{
    return slot.askCount >= 1 && std::any_of(slot.questions.begin(), slot.questions.end(), [](const QuestionRecord &q) {
               return !q.text.isEmpty();
           });
}

}  // namespace

// State, view and host are held by reference and must outlive the engine. An empty random source
// is replaced by the clock-seeded one.
TestEngine::TestEngine(PlayerState &state, QuestionView &view, TestHost &host, RandomSource random)
    : m_state(state), m_view(view), m_host(host), m_random(random ? std::move(random) : ClockSeededRandom())
{
}

const QuestionSlot *TestEngine::CurrentSlot() const
{
    // Null until a first test has started. An ended test still has its slot, so button handlers
    // must also look at the ended flag.
    return m_run.started ? m_state.questions->Slot(m_run.slot) : nullptr;
}

const QuestionRecord *TestEngine::QuestionOf(const AnswerRecord &entry) const
{
    const QuestionSlot *s = CurrentSlot();
    if (!s || entry.questionNumber < 0 || entry.questionNumber >= s->questionCount())
        return nullptr;
    return &s->questions[static_cast<size_t>(entry.questionNumber)];
}

AnswerRecord *TestEngine::EntryOnScreen()
{
    // Position 1 is log index 0; position 0 means nothing has been shown yet. The pointer goes
    // into the log's vector, so it must not be kept across PresentNextQuestion, which appends to
    // it.
    const int p = m_run.logPosition;
    if (p < 1 || p > static_cast<int>(m_run.answerLog.size()))
        return nullptr;
    return &m_run.answerLog[static_cast<size_t>(p - 1)];
}

QString TestEngine::CounterText(int position)
{
    const QuestionSlot *s = CurrentSlot();
    return m_host.Text(QStringLiteral("Question")) + u' ' + QString::number(position) + u' '
           + m_host.Text(QStringLiteral("Of")) + u' ' + QString::number(s ? s->askCount : 0);
}

QString TestEngine::ScoreText(const QString &results)
{
    return QFileParser::ScoreText(results, m_host.Text(QStringLiteral("Of")));
}

// --- Entry points ---------------------------------------------------------------------------

void TestEngine::RunTest(TestKind kind)
{
    if (!StartTest(kind))
        return;
    PresentNextQuestion();
    m_view.Resize_Form();
}

void TestEngine::HandleStartTestCommand(std::optional<TestKind> test)
{
    if (test) {
        if (!StartTest(*test))
            return;
    } else if (!Active()) {
        return;  // no test running to show again
    }
    PresentNextQuestion();
    m_view.Resize_Form();
}

void TestEngine::FlagModuleComplete()
{
    m_host.EditCurrentModuleRecord([](ModuleTestRecord &r) { QFileParser::FlagModuleComplete(r); });
}

void TestEngine::RecordModuleResult(const QString &results)
{
    // The callback holds results by reference, so the host has to run it before returning.
    m_host.EditCurrentModuleRecord([&](ModuleTestRecord &r) { QFileParser::RecordModuleResult(r, results); });
}

// --- Running a test -------------------------------------------------------------------------

bool TestEngine::StartTest(TestKind kind)
{
    const QuestionTables &tables = *m_state.questions;
    int slot = 0;
    switch (kind) {
    case TestKind::PreTest: slot = tables.PreTestSlot(); break;
    case TestKind::Module: slot = tables.ModuleSlot(m_host.CurrentModuleNumber()); break;
    case TestKind::Final: slot = tables.FinalSlot(); break;
    case TestKind::Survey: slot = tables.SurveySlot(); break;
    }
    const QuestionSlot *s = tables.Slot(slot);
    if (!s || !HasQuestionToAsk(*s))
        return false;

    // The slot is checked before this point, so a failed start leaves the previous run intact. The
    // run must be filled in before CounterText below, which reads the ask count through
    // CurrentSlot.
    m_run = TestRun{};
    m_run.started = true;
    m_run.kind = kind;
    m_run.slot = static_cast<std::int16_t>(slot);

    m_view.SetUpTest(kind, slot);
    m_view.SetCounterText(CounterText(1));
    if (kind == TestKind::Module) {
        m_view.ShowSubmitButton(true);
    } else {
        m_view.SetNextEnabled(true);
        m_view.SetBackEnabled(false);
        m_view.SetFinishEnabled(false);
    }
    return true;
}

void TestEngine::PresentNextQuestion()
{
    const QuestionSlot *s = CurrentSlot();
    if (!s || s->questions.empty())
        return;
    m_view.SetDefaults();

    // The next question in file order, starting again at the first. A question without text
    // is passed over: it is neither logged nor counted as shown.
    const int count = s->questionCount();
    const QuestionRecord *q = nullptr;
    for (int tries = 0; tries < count && !q; ++tries) {
        // The cursor starts at -1, so the first step lands on question 0. With three questions it
        // goes 0, 1, 2, 0, so an ask count above the table's size repeats questions. One round of
        // the table is the limit of the search.
        m_run.questionCursor =
            static_cast<std::int16_t>(m_run.questionCursor + 1 > count - 1 ? 0 : m_run.questionCursor + 1);
        const QuestionRecord &candidate = s->questions[static_cast<size_t>(m_run.questionCursor)];
        if (!candidate.text.isEmpty())
            q = &candidate;
    }
    if (!q)
        return;

    AnswerRecord entry;
    entry.questionText = q->text;
    entry.questionNumber = m_run.questionCursor;
    const int n = static_cast<int>(q->answers.size());
    // A survey keeps the file's order; the other tests shuffle. The log stores the order shown,
    // which grading and going back depend on.
    if (m_run.kind == TestKind::Survey) {
        entry.shownAnswers = q->answers;
    } else {
        for (int k : QFileParser::ShuffledOrder(n, m_random))
            entry.shownAnswers.append(q->answers[k]);
    }
    entry.answerCount = static_cast<std::int16_t>(n);

    m_view.ShowQuestionText(q->text);
    m_view.ShowAnswerChoices(entry.shownAnswers, q->correctCount > 0);
    // The entry is moved away here, so the view has to be given its answers first. Position and
    // count are then set to the new end of the log.
    m_run.answerLog.push_back(std::move(entry));
    m_run.logPosition = static_cast<std::int16_t>(m_run.answerLog.size());
    m_run.shownCount = static_cast<std::int16_t>(m_run.shownCount + 1);

    if (m_run.kind != TestKind::Module) {
        // Finish opens once the last question asked for is on screen, and Next closes there.
        if (m_run.shownCount == s->askCount) {
            m_view.SetNextEnabled(false);
            m_view.SetFinishEnabled(true);
        } else if (m_run.shownCount > 1) {
            m_view.SetBackEnabled(true);
        }
    }

    m_view.Resize_Form();
    // ShowModal returns when the window has been hidden. Later questions arrive from the button
    // handlers while it is open and must not open it again.
    if (!m_view.IsShown())
        m_view.ShowModal();
}

void TestEngine::RecordAnswer()
{
    AnswerRecord *e = EntryOnScreen();
    if (!e)
        return;
    const ChoiceState choice = m_view.ReadChoices();
    // The window has eight answer controls, so numbers above that or above the answer count are
    // ignored.
    const int visible = std::min<int>(kAnswerControls, e->answerCount);
    e->tickedBoxes = {0};
    if (e->shownAnswers.isEmpty()) {
        e->typedAnswer = choice.typedText;
        return;
    }
    if (choice.chosenOption >= 1 && choice.chosenOption <= visible)
        e->chosenOption = static_cast<std::int16_t>(choice.chosenOption);
    const QuestionRecord *q = QuestionOf(*e);
    if (q && q->correctCount > 0) {
        std::vector<std::int16_t> ticked;
        for (int b : choice.tickedBoxes)
            if (b >= 1 && b <= visible)
                ticked.push_back(static_cast<std::int16_t>(b));
        std::sort(ticked.begin(), ticked.end());
        ticked.erase(std::unique(ticked.begin(), ticked.end()), ticked.end());
        // With four answers, ticks on 3 and 1 become {1, 3, 0, 0, 0}. The extra place leaves a
        // closing zero even when every box is ticked, and a length above one tells RestoreAnswer
        // to use check boxes.
        ticked.resize(static_cast<size_t>(e->answerCount) + 1, 0);
        e->tickedBoxes = std::move(ticked);
    } else {
        e->typedAnswer = choice.typedText;
    }
}

// Callers run SetDefaults first, so that controls of the question left behind do not stay visible.
void TestEngine::ShowLoggedEntry()
{
    if (const AnswerRecord *e = EntryOnScreen()) {
        m_view.ShowQuestionText(e->questionText);
        m_view.RestoreAnswer(*e);
    }
}

bool TestEngine::GoBack()
{
    // A module test has no way back, since its feedback has already been shown.
    if (!Active() || m_run.kind == TestKind::Module || m_run.logPosition < 2)
        return false;
    // Must come before the position changes, or the choice would be stored in the wrong entry.
    RecordAnswer();
    m_run.logPosition = static_cast<std::int16_t>(m_run.logPosition - 1);
    m_view.SetDefaults();
    ShowLoggedEntry();
    m_view.SetNextEnabled(true);
    if (m_run.logPosition == 1)
        m_view.SetBackEnabled(false);
    m_view.SetCounterText(CounterText(m_run.logPosition));
    return true;
}

void TestEngine::GoForward()
{
    // Does not store the current answer; Next does that before calling.
    const QuestionSlot *s = CurrentSlot();
    if (!s || m_run.logPosition >= static_cast<int>(m_run.answerLog.size()))
        return;
    m_view.SetDefaults();
    m_run.logPosition = static_cast<std::int16_t>(m_run.logPosition + 1);
    ShowLoggedEntry();
    if (m_run.logPosition == s->askCount)
        m_view.SetNextEnabled(false);
    else if (m_run.logPosition >= 2)
        m_view.SetBackEnabled(true);
}

void TestEngine::Next()
{
    const QuestionSlot *s = CurrentSlot();
    if (!s || m_run.ended)
        return;
    if (m_run.shownCount < s->askCount) {
        m_view.SetCounterText(CounterText(m_run.logPosition + 1));
        RecordAnswer();
        // Equal numbers mean the newest question is on screen, so a new one is drawn. After going
        // back, the log is replayed first: with three shown and position 2, Next returns to
        // question 3, and the following Next presents the fourth.
        if (m_run.shownCount == m_run.logPosition)
            PresentNextQuestion();
        else
            GoForward();
        m_view.Resize_Form();
        // Submit has put Next in its place, so the new question needs the buttons swapped back.
        if (m_run.kind == TestKind::Module)
            m_view.ShowSubmitButton(true);
    } else if (m_run.kind == TestKind::Module) {
        EndGradedTest();
    } else if (m_run.shownCount != m_run.logPosition) {
        // Every question has been shown but the learner has gone back: walk forward through the
        // log. On the last question Next does nothing here.
        RecordAnswer();
        GoForward();
        m_view.SetCounterText(CounterText(m_run.logPosition));
    }
}

void TestEngine::Submit()
{
    if (!Active() || m_run.kind != TestKind::Module)
        return;
    const AnswerRecord *e = EntryOnScreen();
    const QuestionRecord *q = e ? QuestionOf(*e) : nullptr;
    // The choice is locked but not yet logged. Next stores it later, so the controls must keep it
    // until then.
    m_view.LockChoices();
    m_view.ShowFeedback(q ? q->feedback : QString(), q ? q->remark : QString());
    m_view.ShowSubmitButton(false);
}

QString TestEngine::GradeTest() const
{
    const QuestionSlot *s = CurrentSlot();
    QString results;
    if (!s)
        return results;
    // One digit for each question asked, so the text's length is the ask count. A position missing
    // from the log counts as wrong.
    for (int p = 1; p <= s->askCount; ++p) {
        bool correct = false;
        if (p <= static_cast<int>(m_run.answerLog.size())) {
            const AnswerRecord &e = m_run.answerLog[static_cast<size_t>(p - 1)];
            if (const QuestionRecord *q = QuestionOf(e))
                correct = QFileParser::IsAnswerCorrect(e, *q);
        }
        results += correct ? u'1' : u'0';
    }
    return results;
}

// The end of the pre-test (Finish) or of a module test (Next after the last feedback).
void TestEngine::EndGradedTest()
{
    // Order matters: store the last answer, then clear the window, then grade from the log.
    RecordAnswer();
    m_view.SetDefaults();
    const QString results = GradeTest();
    QString message;
    if (m_run.kind == TestKind::Module) {
        RecordModuleResult(results);
        const QString title = m_host.ModuleTitle(m_host.CurrentModuleNumber());
        message = QFileParser::FillPlaceholders(m_host.Text(QStringLiteral("Test_Results1")),
                                                {ScoreText(results), title, title});
    } else {
        // The choice goes by the number correct, not a percentage: 12 selects Test_Results3, 11
        // selects Test_Results2.
        const QString key = QFileParser::CountCorrect(results) >= 12 ? QStringLiteral("Test_Results3")
                                                                     : QStringLiteral("Test_Results2");
        message = QFileParser::FillPlaceholders(m_host.Text(key), {ScoreText(results)});
    }
    m_view.ShowResultMessage(message);
    m_view.SetCounterText(QString());
    m_view.ShowCloseButton();
    // Set before ShowPage, because the page shown may start another test and replace the run; set
    // afterwards, it would end that new test.
    m_run.ended = true;
    if (m_run.kind == TestKind::PreTest)
        m_host.ShowPage(m_state.pageCount);
    m_view.Resize_Form();
}

void TestEngine::Finish()
{
    if (!Active())
        return;
    // The pre-test keeps its window open for the result, while the final assessment and survey
    // store the last answer, close and move on ungraded. A module test ends through Next instead.
    switch (m_run.kind) {
    case TestKind::PreTest: EndGradedTest(); break;
    case TestKind::Final:
        RecordAnswer();
        m_run.ended = true;
        // Hidden before the page changes: a test started by that page would otherwise find the
        // window shown, skip ShowModal and then be hidden with it.
        m_view.Hide();
        m_host.ShowPage(m_state.pageCount);
        break;
    case TestKind::Survey:
        RecordAnswer();
        m_run.ended = true;
        m_view.Hide();
        m_host.ShowPage(m_state.currentPage + 1);
        break;
    case TestKind::Module: break;
    }
}

void TestEngine::Leave()
{
    // Leaving neither stores the answer on screen nor grades. It also serves a test that has
    // already ended, so it does not ask whether one is active.
    m_run.ended = true;
    m_view.Hide();
    m_host.ShowPage(m_state.currentPage + 1);
}

}  // namespace lumo::assessment
