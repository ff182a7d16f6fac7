// QuestionForm's buttons: their captions from the interface text file, their looks at rest,
// under the mouse and disabled, which of them the test's step enables, and what each one's
// release asks of the test engine.
#include "player/assessment/windows/QuestionForm.h"

#include "platform/skin/PictureNames.h"
#include "platform/widgets/Twips.h"
#include "player/assessment/TestEngine.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace lumo::assessment {

using namespace core;
using namespace widgets;

// Buttons change along two paths here. The setters that enable Back, Next and Finish put picture
// and label look in step with the enabled state, while the two mouse handlers swap pictures and
// looks by table, with the enabled state deciding which buttons they may touch. The release
// handlers click first, then call the engine if one is set. Next, Back and Submit also reset
// layoutTop, the running height PlaceAnswers adds to, and whether that happens before or after the
// engine call matters.
void QuestionForm::ApplyText(const QString &key, const QString &text)
{
    const struct {
        const char *key;
        PictureButton *button;
    } places[] = {
        {"Command1", Command1}, {"Command3", Command3}, {"Command2", Command2},
        {"Exit_Btn", Exit_Btn}, {"Next_Btn", Next_Btn}, {"Submit_Btn", Submit_Btn},
    };
    // The key matches in any letter case, and a key outside the table changes nothing.
    for (const auto &p : places)
        if (key.compare(QLatin1String(p.key), Qt::CaseInsensitive) == 0)
            SetButtonText(p.button, text);
}

void QuestionForm::SetButtonText(PictureButton *b, const QString &text)
{
    b->SetLabelText(text);
    // The button's own label colours come with a new text: this window's look again.
    SetLabelLook(b, b->isEnabled() ? Look::Rest : Look::Disabled);
}

// Rest and Hover swap the same two colours: kLabelText is the text at rest and the background
// under the mouse.
void QuestionForm::SetLabelLook(PictureButton *b, Look look)
{
    QLabel *l = b->Label();
    QPalette p = l->palette();
    switch (look) {
    case Look::Rest:
        p.setColor(QPalette::Window, Qt::white);
        p.setColor(QPalette::WindowText, Bgr(kLabelText));
        break;
    case Look::Hover:
        p.setColor(QPalette::Window, Bgr(kLabelText));
        p.setColor(QPalette::WindowText, Qt::white);
        break;
    case Look::Disabled:
        p.setColor(QPalette::Window, Qt::white);
        p.setColor(QPalette::WindowText, Bgr(kLabelDisabled));
        break;
    }
    // A label paints its Window colour only with auto-fill on; without it the white hover text
    // would lose its dark background.
    l->setAutoFillBackground(true);
    l->setPalette(p);
}

void QuestionForm::SetBackEnabled(bool on)
{
    Command1->setEnabled(on);
    Command1->SetPicture(on ? skin::kFT_BackOff : skin::kFT_BackDis);
    SetLabelLook(Command1, on ? Look::Rest : Look::Disabled);
}

void QuestionForm::SetNextEnabled(bool on)
{
    Next_Btn->setEnabled(on);
    Next_Btn->SetPicture(on ? skin::kFT_NextOff : skin::kFT_NextDis);
    SetLabelLook(Next_Btn, on ? Look::Rest : Look::Disabled);
}

// Both Finish buttons change together, so the caller need not know which one the kind of test
// shows.
void QuestionForm::SetFinishEnabled(bool on)
{
    Command2->setEnabled(on);
    Command2->SetPicture(on ? skin::kFT_FinishOff : skin::kFT_FinishDis);
    SetLabelLook(Command2, on ? Look::Rest : Look::Disabled);
    Finish_Btn->setEnabled(on);
    Finish_Btn->SetPicture(on ? skin::kPT_FinishOff : skin::kPT_FinishDis);
}

void QuestionForm::ShowSubmitButton(bool submit)
{
    Submit_Btn->setVisible(submit);
    Next_Btn->setVisible(!submit);
    SetDefaultButton(submit ? Submit_Btn : Next_Btn);
    // The keyboard goes on from the locked answers or the hidden Submit to Next, the step
    // after them, not round to the exit.
    if (!submit && m_focusOnNext)
        Next_Btn->setFocus(m_focusMarked ? Qt::TabFocusReason : Qt::OtherFocusReason);
    // The mark LockChoices left is used up on either path, so a later call cannot move the focus
    // on old information.
    m_focusOnNext = false;
}

void QuestionForm::HoverButton(PictureButton *b)
{
    // A disabled button keeps its disabled picture and label look under the mouse.
    if (!b->isEnabled())
        return;
    const struct {
        PictureButton *button;
        const char *on;
    } pictures[] = {
        {Command1, skin::kFT_BackOn},     {Command2, skin::kFT_FinishOn},    {Next_Btn, skin::kMR_NextOn},
        {Submit_Btn, skin::kMR_AnswerOn}, {Command3, skin::kMR_OpenReposOn}, {Exit_Btn, skin::kHelp_CloseOn},
        {Command4, skin::kMR_ExitOn},
    };
    for (const auto &p : pictures)
        if (p.button == b) {
            b->SetPicture(p.on);
            if (b != Command4)
                SetLabelLook(b, Look::Hover);
        }
}

void QuestionForm::BackgroundMoved()
{
    // Every button to its "off" picture; Next, Back and Finish only while they are enabled.
    // Next goes back to the module test's picture in every kind of test.
    const struct {
        PictureButton *button;
        const char *off;
        bool onlyEnabled;
    } pictures[] = {
        {Command1, skin::kFT_BackOff, true},       {Command2, skin::kFT_FinishOff, true},
        {Next_Btn, skin::kMR_NextOff, true},       {Submit_Btn, skin::kMR_AnswerOff, false},
        {Command3, skin::kMR_OpenReposOff, false}, {Exit_Btn, skin::kHelp_CloseOff, false},
        {Command4, skin::kMR_ExitOff, false},
    };
    for (const auto &p : pictures) {
        // Without this skip, moving the mouse would paint a disabled Back, Next or Finish as if it
        // could be used.
        if (p.onlyEnabled && !p.button->isEnabled())
            continue;
        p.button->SetPicture(p.off);
        if (p.button != Command4)
            SetLabelLook(p.button, Look::Rest);
    }
}

// --- Button events ---------------------------------------------------------------------------

void QuestionForm::PlayClick()
{
    // The callback is optional, and calling an empty std::function throws.
    if (playSound)
        playSound(QStringLiteral("\\clickfast.wav"));
}

// Unlocking, hiding and the height reset come before the engine call, so whatever Next() shows is
// not undone afterwards. PlaceAnswers then counts from 400: a first answer 300 twips high brings
// layoutTop to 800, a second of the same height to 1150. UnlockChoices only enables the controls;
// it clears no tick.
void QuestionForm::NextReleased()
{
    PlayClick();
    UnlockChoices();
    for (QWidget *w : {static_cast<QWidget *>(Label2), static_cast<QWidget *>(Label3), static_cast<QWidget *>(Label5),
                       static_cast<QWidget *>(Label6), static_cast<QWidget *>(Text1)})
        w->hide();
    layoutTop = 400;
    if (m_engine)
        m_engine->Next();
}

void QuestionForm::BackReleased()
{
    PlayClick();
    Command1->SetPicture(skin::kFT_BackOff);
    // The height is kept in case GoBack() returns false or there is no engine: 2350 becomes 400
    // for the attempt and then 2350 again.
    const int before = layoutTop;
    layoutTop = 400;
    if (m_engine && m_engine->GoBack())
        Resize_Form();
    else
        layoutTop = before;
}

void QuestionForm::SubmitReleased()
{
    PlayClick();
    if (m_engine)
        m_engine->Submit();
    // The reset follows Submit(), so anything laid out during that call still builds on the
    // current question's height.
    layoutTop = 400;
}

void QuestionForm::FinishClicked()
{
    PlayClick();
    if (m_engine)
        m_engine->Finish();
    Resize_Form();
}

void QuestionForm::FinishReleased()
{
    PlayClick();
    if (m_engine)
        m_engine->Finish();
    // ShowAnswerChoices shows one of these two, depending on the question type, so both are
    // hidden. ReadChoices stops at 8, so no answer is affected.
    Option[9]->hide();
    Check[9]->hide();
}

void QuestionForm::RepositoryReleased()
{
    PlayClick();
    // The hover picture is dropped first, because the repository opens modally and the button
    // would otherwise keep it meanwhile.
    Command3->SetPicture(skin::kMR_OpenReposOff);
    if (openRepository)
        openRepository();
}

void QuestionForm::ExitReleased()
{
    PlayClick();
    // With an engine set, leaving is left to Leave(); only without one does the window hide
    // itself.
    if (m_engine)
        m_engine->Leave();
    else
        Hide();
}

}  // namespace lumo::assessment
