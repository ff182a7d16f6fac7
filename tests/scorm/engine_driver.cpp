// Takes one test of a course on the player's own test engine, with answers chosen by their
// texts, and prints what the engine makes of them: the browser tests compare the exported web
// player's results with these.
//
//   scorm_engine_driver PROGRAM_FOLDER COURSE_NAME KIND [MODULE_NUMBER]
//
// KIND is pretest, module, final or survey (MODULE_NUMBER names the module of a module test).
// Standard input holds one line per question in the order the engine presents them: the texts
// of the chosen answers separated by tabs (a question without answers takes the line as its
// typed answer; an empty line chooses nothing). Standard output, one value a line:
//   results <results text>
//   message <the result message, carriage returns as \r>
//   record <complete> <current test> <highest test> <taken>   (module tests, from a new record)
#include "player/assessment/QuestionFile.h"
#include "player/assessment/TestEngine.h"
#include "player/core/ContentIndex.h"
#include "player/core/InterfaceText.h"
#include "player/core/PlayerState.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

using namespace lumo;
using namespace lumo::assessment;
using namespace lumo::core;

namespace {

class ScriptedView : public QuestionView {
public:
    void SetUpTest(TestKind, int) override {}
    void SetDefaults() override
    {
        answers.clear();
        choice = {};
    }
    void SetCounterText(const QString &) override {}
    void ShowQuestionText(const QString &) override {}
    void ShowAnswerChoices(const QStringList &a, bool) override { answers = a; }
    void RestoreAnswer(const AnswerRecord &e) override { answers = e.shownAnswers; }
    ChoiceState ReadChoices() const override { return choice; }
    void LockChoices() override {}
    void UnlockChoices() override {}
    void ShowFeedback(const QString &, const QString &) override {}
    void SetBackEnabled(bool) override {}
    void SetNextEnabled(bool) override {}
    void SetFinishEnabled(bool) override {}
    void ShowSubmitButton(bool) override {}
    void ShowResultMessage(const QString &m) override { result = m; }
    void ShowCloseButton() override {}
    void Resize_Form() override {}
    bool IsShown() const override { return shown; }
    void ShowModal() override { shown = true; }
    void Hide() override { shown = false; }

    // The learner's choice for the question on show, from the texts of the chosen answers.
    void Choose(const QStringList &texts, bool multiple)
    {
        choice = {};
        if (answers.isEmpty()) {
            choice.typedText = texts.join(QLatin1Char('\t'));
            return;
        }
        for (const QString &t : texts) {
            const int control = int(answers.indexOf(t)) + 1;
            if (control < 1 || control > 8)
                continue;
            if (multiple)
                choice.tickedBoxes.push_back(control);
            else
                choice.chosenOption = control;
        }
    }

    QStringList answers;
    ChoiceState choice;
    QString result;
    bool shown = false;
};

class Host : public TestHost {
public:
    Host(PlayerState &state, int module) : m_state(state), m_module(module) {}
    QString Text(const QString &key) override { return m_state.text.Get(key); }
    int CurrentModuleNumber() override { return m_module; }
    QString ModuleTitle(int n) override { return core::ModuleInfo::ModuleTitle(m_state.content, n); }
    void ShowPage(int) override {}
    void EditCurrentModuleRecord(const std::function<void(ModuleTestRecord &)> &edit) override { edit(record); }
    ModuleTestRecord record;

private:
    PlayerState &m_state;
    int m_module;
};

QString Escaped(QString s)
{
    return s.replace(QLatin1String("\r"), QLatin1String("\\r")).replace(QLatin1String("\n"), QLatin1String("\\n"));
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: scorm_engine_driver PROGRAM_FOLDER COURSE_NAME KIND [MODULE_NUMBER]\n");
        return 2;
    }
    PlayerState state;
    state.programFolder = QString::fromLocal8Bit(argv[1]);
    state.courseFolderName = QStringLiteral("\\") + QString::fromLocal8Bit(argv[2]) + QStringLiteral("_PCK");
    core::ModuleInfo::ResetCourseTables(state);
    LoadInterfaceText(state);
    QFileParser::LoadQuestionFiles(state);

    const std::string kindName = argv[3];
    TestKind kind = TestKind::PreTest;
    if (kindName == "module")
        kind = TestKind::Module;
    else if (kindName == "final")
        kind = TestKind::Final;
    else if (kindName == "survey")
        kind = TestKind::Survey;
    const int module = argc > 4 ? std::atoi(argv[4]) : 0;

    ScriptedView view;
    Host host(state, module);
    TestEngine engine(state, view, host);
    engine.RunTest(kind);
    const QuestionSlot *slot = state.questions->Slot(engine.Run().slot);
    if (!engine.Run().started || !slot) {
        std::fprintf(stderr, "the test does not start\n");
        return 1;
    }
    QTextStream in(stdin);
    in.setEncoding(QStringConverter::Utf8);
    for (int p = 1; p <= slot->askCount; ++p) {
        const QString line = in.readLine();
        const AnswerRecord &e = engine.Run().answerLog.back();
        const QuestionRecord &q = slot->questions[size_t(e.questionNumber)];
        view.Choose(line.isEmpty() ? QStringList() : line.split(QLatin1Char('\t')), q.correctCount > 0);
        if (kind == TestKind::Module) {
            engine.Submit();
            engine.Next();
        } else if (p < slot->askCount) {
            engine.Next();
        } else {
            engine.RecordAnswer();
        }
    }
    const QString results = engine.GradeTest();
    if (kind == TestKind::PreTest)
        engine.Finish();
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    out << "results " << results << "\n";
    out << "message " << Escaped(view.result) << "\n";
    if (kind == TestKind::Module)
        out << "record " << host.record.complete << ' ' << host.record.currentTest << ' ' << host.record.highestTest
            << ' ' << host.record.taken << "\n";
    return 0;
}
