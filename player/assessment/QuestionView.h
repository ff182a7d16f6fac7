#pragma once
// QuestionView: what the test engine asks of the question window (QuestionForm). The window
// implements it and turns each call into its controls; tests fake it. The engine decides what
// comes next; the window only shows it and reports the learner's choice.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "player/core/TestStartHost.h"

namespace lumo::assessment {

// One presented question and the learner's answer.
struct AnswerRecord {
    QString questionText;
    QStringList shownAnswers;                  // presented order; answer k sits on control k + 1
    std::int16_t answerCount = 0;              // 0 for a free-text question
    std::int16_t chosenOption = 0;             // option button 1..8, 0 when none is chosen
    std::vector<std::int16_t> tickedBoxes{0};  // ticked boxes ascending, zero-padded to
                                               // answerCount + 1 (multiple choice); else {0}
    std::int16_t questionNumber = 0;           // number of the question in its slot's table
    QString typedAnswer;                       // the free-text box's content
};

// What the answer controls hold when the engine records an answer.
struct ChoiceState {
    int chosenOption = 0;          // number (1..8) of the chosen visible option button, 0 none
    std::vector<int> tickedBoxes;  // numbers (1..8) of the visible ticked check boxes
    QString typedText;             // the free-text box's content
};

class QuestionView {
public:
    virtual ~QuestionView() = default;

    // Background, title bar picture, which buttons are shown and where, for a new test of the
    // kind on the slot (the layout position starts again at the top).
    virtual void SetUpTest(core::TestKind kind, int slot) = 0;
    // Clears the window for a question: no text, every answer control hidden, unticked, unlocked.
    virtual void SetDefaults() = 0;
    virtual void SetCounterText(const QString &text) = 0;
    virtual void ShowQuestionText(const QString &text) = 0;
    // Option buttons (single choice) or check boxes for the first eight answers; the free-text
    // box when there are none.
    virtual void ShowAnswerChoices(const QStringList &answers, bool multipleChoice) = 0;
    // A logged question's answers again, in logged order, with the logged choice: option
    // buttons when entry.tickedBoxes has one entry, check boxes otherwise; the typed text for a
    // question without answers.
    virtual void RestoreAnswer(const AnswerRecord &entry) = 0;
    virtual ChoiceState ReadChoices() const = 0;
    virtual void LockChoices() = 0;
    virtual void UnlockChoices() = 0;
    // Module tests, after Submit: the feedback, then the remark, under the answers.
    virtual void ShowFeedback(const QString &feedback, const QString &remark) = 0;

    virtual void SetBackEnabled(bool on) = 0;
    virtual void SetNextEnabled(bool on) = 0;
    virtual void SetFinishEnabled(bool on) = 0;
    // Module tests: true shows Submit in place of Next, false Next in place of Submit.
    virtual void ShowSubmitButton(bool submit) = 0;
    // The end of a graded test: the message in the question area, no answer controls.
    virtual void ShowResultMessage(const QString &message) = 0;
    // Hides Next, Back, Finish and Submit and shows the close button.
    virtual void ShowCloseButton() = 0;

    // Lays out the question area and the scroll bar (Resize_Form).
    virtual void Resize_Form() = 0;
    virtual bool IsShown() const = 0;
    // Shows the window modally over the main window; returns when it has been hidden.
    virtual void ShowModal() = 0;
    virtual void Hide() = 0;
};

}  // namespace lumo::assessment
