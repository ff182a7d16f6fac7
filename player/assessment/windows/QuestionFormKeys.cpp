// QuestionForm by keyboard: the Tab order, where the keyboard is when a question is shown, the
// arrows between the answers, and the mouse over the question area (the buttons' looks at rest).
#include "player/assessment/windows/QuestionForm.h"

#include "platform/widgets/WindowAccess.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace lumo::assessment {

using namespace core;
using namespace widgets;

// By keyboard: the answers from the first down, then the buttons of the bottom row from the
// left (only those on show are reached), and last the exit at the top, so the exit is never
// where the keyboard starts. The buttons without a caption are read by their tool tips.
void QuestionForm::SetKeyboardOrder()
{
    QList<QWidget *> order;
    for (int i = 1; i <= 8; ++i)
        order << Option[i];
    for (int i = 1; i <= 8; ++i)
        order << Check[i];
    order << Text1 << Command1 << Command3 << Finish_Btn << Command2 << Next_Btn << Submit_Btn << Exit_Btn << Command4;
    widgets::SetTabOrder(order);
    Command4->SetToolTipText(tr("close"));
    // The pre-test's finish shows its caption in its picture only: it is read as the other
    // tests' finish button is labelled.
    Finish_Btn->SetToolTipSource([this] { return Command2->LabelText(); });
}

void QuestionForm::FocusFirstAnswer()
{
    for (QWidget *w :
         {static_cast<QWidget *>(Option[1]), static_cast<QWidget *>(Check[1]), static_cast<QWidget *>(Text1)})
        if (!w->isHidden() && w->isEnabled()) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
}

bool QuestionForm::MoveBetweenAnswers(QAbstractButton *from, int key)
{
    const bool multipleChoice = qobject_cast<QCheckBox *>(from) != nullptr;
    int at = 0;
    for (int i = 1; i <= 8; ++i)
        if (AnswerControl(multipleChoice, i) == from)
            at = i;
    if (at == 0)
        return false;
    const int step = key == Qt::Key_Down || key == Qt::Key_Right ? 1 : -1;
    for (int i = at + step; i >= 1 && i <= 8; i += step) {
        QAbstractButton *to = AnswerControl(multipleChoice, i);
        if (!to->isVisible() || !to->isEnabled())
            continue;
        to->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // An option button is chosen as it is reached, as a click on it chooses it.
        if (!multipleChoice)
            to->click();
        return true;
    }
    return true;  // the first or last answer on show: the arrow goes nowhere
}

bool QuestionForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int k = key->key();
        const bool arrow = k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right;
        if (arrow && !(key->modifiers() & ~Qt::KeypadModifier))
            if (auto *b = qobject_cast<QAbstractButton *>(watched); b && MoveBetweenAnswers(b, k))
                return true;
    }
    if (event->type() == QEvent::MouseMove && (watched == Picture1 || watched == Picture2))
        BackgroundMoved();
    return SkinnedDialog::eventFilter(watched, event);
}

}  // namespace lumo::assessment
