// Fuzzes the question file reader on any stored bytes, then takes each test of the file with
// the engine (answers, Back, Next, Finish) to check that no file can break a test run.
#include "player/assessment/QuestionFile.h"
#include "player/assessment/TestEngine.h"
#include "player/core/PlayerState.h"
#include "tests/support/SessionFakes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>

namespace {

using namespace lumo;
using namespace lumo::assessment;
using namespace lumo::core;

class QuietHost : public TestHost {
public:
    QString Text(const QString &key) override
    {
        return key == QLatin1String("Of") ? QStringLiteral("of") : QStringLiteral("# #");
    }
    int CurrentModuleNumber() override { return 0; }
    QString ModuleTitle(int) override { return QStringLiteral("t"); }
    void ShowPage(int) override {}
    void EditCurrentModuleRecord(const std::function<void(ModuleTestRecord &)> &edit) override { edit(record); }
    ModuleTestRecord record;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QFileParser::ParsedQuestionFile f = QFileParser::ParseQuestionFile(bytes);
    if (f.questions.size() > size_t(QFileParser::kMaxQuestions))
        std::abort();
    for (const QuestionRecord &q : f.questions) {
        if (q.correctCount < 0 || q.correctCount > 9)
            std::abort();
        for (const QString *t : {&q.text, &q.remark, &q.feedback, &q.spare})
            if (t->contains(u'\n') || t->contains(u'^') || t->contains(u'#') || t->contains(u'@'))
                std::abort();
    }

    // Every kind of test on this file (slot 1 is module 0's test).
    PlayerState state;
    state.pageCount = 10;
    state.currentPage = 3;
    state.questions->moduleCount = 1;
    state.questions->testSlots.resize(4);
    for (QuestionSlot &s : state.questions->testSlots) {
        s.fileFound = true;
        s.askCount = std::min<std::int16_t>(f.askCount, 40);
        s.questions = f.questions;
    }
    // Each read of the choices gives another option and another set of ticked boxes.
    test::RecordingQuestionView view;
    view.choices = [reads = 0]() mutable {
        ++reads;
        ChoiceState c;
        c.chosenOption = reads % 10;
        for (int b = 1; b <= 9; ++b)
            if ((reads >> b) & 1)
                c.tickedBoxes.push_back(b);
        return c;
    };
    QuietHost host;
    std::mt19937 gen(size);
    TestEngine engine(state, view, host, [&gen] { return std::uniform_real_distribution<double>(0.0, 1.0)(gen); });
    for (TestKind kind : {TestKind::PreTest, TestKind::Module, TestKind::Final, TestKind::Survey}) {
        engine.RunTest(kind);
        if (!view.IsShown())
            continue;
        const int ask = state.questions->testSlots[0].askCount;
        for (int i = 0; i < ask + 2; ++i) {
            engine.Submit();
            engine.Next();
            if (i % 3 == 2) {
                engine.GoBack();
                engine.RecordAnswer();
            }
        }
        if (engine.GradeTest().size() != ask || engine.Run().answerLog.size() > size_t(ask))
            std::abort();
        engine.Finish();
        engine.Leave();
    }
    return 0;
}
