/*
 * Greets a learner by name in two places and offers to sign in, to switch to the list of learners
 * or to leave. SetLearnerName fills both name labels and ApplyText replaces the fixed texts;
 * either one repositions the small name when its line changes. Signing in does not use the name on
 * show: it asks the host for a new listing and takes the first key. The exit button and a close by
 * the user both go through Leave, which sets quitRequested in the shared player state on Yes.
 */
#include "player/learners/windows/Welcome.h"

#include "platform/skin/PictureNames.h"
#include "platform/widgets/SkinLabel.h"
#include "platform/widgets/WindowAccess.h"
#include "player/core/PlayerState.h"
#include "player/learners/windows/UserLogin.h"

#include <QApplication>

namespace lumo::learners {

using namespace core;
using namespace widgets;

Welcome::Welcome(PlayerState &state, SignInHost &host, QWidget *parent)
    : SkinnedDialog(parent, QStringLiteral("Welcome"), 9375, 5145), m_state(state), m_host(host)
{
    SetBackgroundPicture(skin::kWS_Background);
    QLabel *title =
        MakeLabel(this, ArrayName("Label2", 9), 4800, 600, 1770, 375, 11.25, QColor(64, 64, 64), Qt::AlignCenter);
    title->setText(tr("welcome"));
    NameWindowAfter(this, title);
    MakeLabel(this, ArrayName("Label2", 3), 4635, 1200, 2130, 315, 14.25)->setText(tr("Welcome back,"));
    Welcome_lbl_1 =
        MakeLabel(this, "Welcome_lbl_1", 5520, 1560, 1770, 500, 21.75, QColor(69, 84, 114), Qt::AlignCenter);
    // With wrapping off, adjustSize in SetLearnerName makes the label as wide as the whole name on
    // one line.
    Welcome_lbl_1->setWordWrap(false);
    // Created without text; ApplyText can fill it by its number, 8, and Label2(4) below likewise.
    MakeLabel(this, ArrayName("Label2", 8), 3765, 2250, 4170, 315, 9.75);
    m_notLabel = MakeLabel(this, ArrayName("Label2", 2), 3765, 2610, 1410, 315, 9.75);
    m_notLabel->setText(tr("Not"));
    New_lbl_3 = MakeLabel(this, "New_lbl_3", 5295, 2610, 1770, 315, 12, QColor(69, 84, 114));
    New_lbl_3->setWordWrap(false);
    // Measures the word and moves the name, so both labels must exist by now.
    PlaceNameAfterNot();
    MakeLabel(this, ArrayName("Label2", 4), 3765, 2970, 3450, 285, 9.75);

    SignIn_Btn_2 = new PictureButton(this, "SignIn_Btn_2");
    SignIn_Btn_2->SetPlaceTwips(5985, 4125, 1335, 495);
    SignIn_Btn_2->SetLabelText(tr("sign in"));
    SignIn_Btn_2->Label()->setObjectName(ArrayName("Label2", 0));
    New_Btn_3 = new PictureButton(this, "New_Btn_3");
    New_Btn_3->SetPlaceTwips(7500, 4125, 1335, 495);
    New_Btn_3->SetLabelText(tr("switch id"));
    New_Btn_3->Label()->setObjectName(ArrayName("Label2", 1));
    Exit_btn = new PictureButton(this, "Exit_btn");
    Exit_btn->SetPlaceTwips(8760, 480, 465, 465);

    m_buttons.Add(SignIn_Btn_2, skin::kWS_signIn_off, skin::kWS_signIn_on);
    m_buttons.Add(New_Btn_3, skin::kWS_switchID_off, skin::kWS_switchID_on);
    m_buttons.Add(Exit_btn, skin::kWS_exit_off, skin::kWS_exit_on);
    for (PictureButton *b : {SignIn_Btn_2, New_Btn_3, Exit_btn})
        connect(b, &PictureButton::mouseMoved, this, [this, b] { m_buttons.Hover(b); });
    connect(this, &SkinnedDialog::backgroundMouseMoved, this, [this] { m_buttons.BackgroundMoved(); });
    connect(SignIn_Btn_2, &PictureButton::clicked, this, &Welcome::SignInClicked);
    connect(New_Btn_3, &PictureButton::clicked, this, &Welcome::SwitchClicked);
    connect(Exit_btn, &PictureButton::clicked, this, &Welcome::ExitClicked);

    // By keyboard: Enter signs in the learner welcomed.
    Exit_btn->SetToolTipText(tr("exit"));
    SetDefaultButton(SignIn_Btn_2);
    SetTabOrderByPlace(this);
    SignIn_Btn_2->setFocus(Qt::OtherFocusReason);
}

void Welcome::SetLearnerName(const QString &displayName)
{
    for (QLabel *l : {Welcome_lbl_1, New_lbl_3}) {
        l->setText(displayName);
        l->adjustSize();
    }
    // The big name stays centred on its designed place.
    const int centre = Tw(5520) + Tw(1770) / 2;
    // The centre comes from the designed place and not from the label's present one, so repeated
    // calls do not drift. At 15 twips to the pixel it is 368 + 59 = 427: a name 200 pixels wide
    // starts at 327, while one 900 wide would start at -23 and is held at 0 to keep its beginning
    // in view.
    Welcome_lbl_1->move(qMax(0, centre - Welcome_lbl_1->width() / 2), Welcome_lbl_1->y());
    PlaceNameAfterNot();
}

// "Not Ann Smith" reads as one line: the small name follows the word before it after one
// blank, however short that word is ("Not" left a wide gap before the name's designed place).
void Welcome::PlaceNameAfterNot()
{
    const QString before = m_notLabel->text();
    // The word counts for at most its label's width. With the label at 251 and 94 wide, a word of
    // 22 pixels and a blank of 4 put the name at 277; a word of 120 would count as 94.
    const int wordWidth = qMin(m_notLabel->fontMetrics().horizontalAdvance(before), m_notLabel->width());
    // The blank is measured in the name's larger font. With no word there is no blank either, and
    // the name starts at the label's left edge.
    const int blank = before.isEmpty() ? 0 : New_lbl_3->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    New_lbl_3->move(m_notLabel->x() + wordWidth + blank, New_lbl_3->y());
}

void Welcome::ApplyText(const QString &control, int index, const QString &text)
{
    if (control != QLatin1String("Label2"))
        return;
    if (index == 0)
        SignIn_Btn_2->SetLabelText(text);
    else if (index == 1)
        New_Btn_3->SetLabelText(text);
    else if (auto *l = findChild<QLabel *>(ArrayName("Label2", index)))
        l->setText(text);
    // A new word has a new width, so the small name has to move with it.
    if (index == 2)
        PlaceNameAfterNot();
}

void Welcome::SignInClicked()
{
    // Qt keeps override cursors on a stack, so this call needs its one restoreOverrideCursor; a
    // return added between them would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_host.PlayClick();
    m_buttons.Rest(SignIn_Btn_2);
    const LearnerListing list = m_host.ListLearners();
    QApplication::restoreOverrideCursor();
    // With an empty listing nobody is signed in, but the window hides all the same.
    if (!list.keyNames.isEmpty())
        m_host.SignIn(list.keyNames.first());
    hide();
}

void Welcome::SwitchClicked()
{
    m_host.PlayClick();
    hide();
    if (m_userLogin) {
        // The flags must be passed: setParent without them drops the window type and would embed
        // the dialog in this hidden window. As a child, the dialog is also deleted along with this
        // window if it still exists then.
        m_userLogin->setParent(this, m_userLogin->windowFlags());
        m_userLogin->ShowModal();
    }
}

void Welcome::ExitClicked() { Leave(); }

bool Welcome::Leave()
{
    // Done before the question, which blocks; otherwise the button could keep its hover picture
    // until the learner answers.
    Exit_btn->SetPicture(skin::kWS_exit_off);
    if (m_host.Messages().AskYesNo(m_host.Message("ExitWrn"), m_host.Message("ExitHdr"))) {
        hide();
        m_state.quitRequested = true;
        return true;
    }
    return false;
}

bool Welcome::OnUserClose()
{
    // Asks the same question as the exit button, whereas UserLogin lets such a close through
    // unasked.
    Leave();
    // Leave() hides the window on Yes; the close itself is never carried out by the user's
    // command, so the window stays loaded.
    return false;
}

}  // namespace lumo::learners
