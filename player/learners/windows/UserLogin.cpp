/*
 * Lets a learner pick a name from a list, go on to registration or ask to leave. The constructor
 * lays out the controls and connects each button to its handler; ShowModal then refills the list
 * for every showing. The choice in the list is not followed by signal: a 100 ms timer polls it and
 * enables or disables the sign-in button. Signing in turns the chosen name into a key through the
 * host, while a confirmed exit sets quitRequested in the shared player state.
 */
#include "player/learners/windows/UserLogin.h"

#include "platform/skin/PictureNames.h"
#include "platform/widgets/SkinLabel.h"
#include "platform/widgets/WindowAccess.h"
#include "player/core/PlayerState.h"
#include "player/learners/windows/NewUserLogin.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace lumo::learners {

using namespace core;
using namespace widgets;

UserLogin::UserLogin(PlayerState &state, SignInHost &host, QWidget *parent)
    : SkinnedDialog(parent, QStringLiteral("UserLogin"), 8760, 4815), m_state(state), m_host(host)
{
    SetBackgroundPicture(skin::kUL_Background);
    QLabel *title = MakeLabel(this, ArrayName("Label2", 9), 2400, 240, 3990, 375, 11.25, Qt::white);
    title->setText(tr("sign in"));
    NameWindowAfter(this, title);
    MakeLabel(this, ArrayName("Label2", 4), 2520, 1560, 3690, 480, 14.25)->setText(tr("First time here?"));
    MakeLabel(this, ArrayName("Label2", 5), 2520, 2520, 2730, 435, 14.25)->setText(tr("Returning?"));
    QLabel *listLabel = MakeLabel(this, ArrayName("Label2", 8), 2520, 2985, 5370, 315, 9.75);
    listLabel->setText(tr("Choose your name from the list."));

    UserName_Cmb_3 = new QComboBox(this);
    UserName_Cmb_3->setObjectName("UserName_Cmb_3");
    UserName_Cmb_3->setEditable(false);
    // Places are given in twips and Tw turns them into pixels: at 15 twips to the pixel, the left
    // edge 2520 becomes 168.
    UserName_Cmb_3->setGeometry(Tw(2520), Tw(3360), Tw(5775), Tw(330));
    UserName_Cmb_3->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 8.25, false));
    UserName_Cmb_3->setStyleSheet(QStringLiteral("QComboBox { background: rgb(134,175,200); }"));
    widgets::ChooseOnScreenReaderSelection(UserName_Cmb_3);
    // Its style shows no focus: the keyboard's place is marked as on the buttons.
    widgets::MarkKeyboardFocus(UserName_Cmb_3);

    Here_Btn_5 = new PictureButton(this, "Here_Btn_5");
    Here_Btn_5->SetPlaceTwips(6870, 1485, 1335, 495);
    Here_Btn_5->SetLabelText(tr("register"));
    // ApplyText addresses a button's caption as an item of Label2, so the caption carries that
    // array name: 1 here, 2 for the sign-in button.
    Here_Btn_5->Label()->setObjectName(ArrayName("Label2", 1));
    SignIN_Btn_5 = new PictureButton(this, "SignIN_Btn_5");
    SignIN_Btn_5->SetPlaceTwips(6870, 3795, 1335, 495);
    SignIN_Btn_5->SetLabelText(tr("sign in"));
    SignIN_Btn_5->Label()->setObjectName(ArrayName("Label2", 2));
    exit_Btn = new PictureButton(this, "exit_Btn");
    exit_Btn->SetPlaceTwips(8130, 150, 465, 465);

    // Only this button gets a third picture, because it is the only one this window disables. It
    // starts disabled since no name is chosen yet.
    m_buttons.Add(SignIN_Btn_5, skin::kUL_signIn_off, skin::kUL_signIn_on, skin::kUL_signIn_disabled);
    m_buttons.Add(Here_Btn_5, skin::kUL_confirm_off, skin::kUL_confirm_on);
    m_buttons.Add(exit_Btn, skin::kUL_exit_off, skin::kUL_exit_on);
    m_buttons.Disable(SignIN_Btn_5);
    for (PictureButton *b : {SignIN_Btn_5, Here_Btn_5, exit_Btn})
        connect(b, &PictureButton::mouseMoved, this, [this, b] { m_buttons.Hover(b); });
    connect(this, &SkinnedDialog::backgroundMouseMoved, this, [this] { m_buttons.BackgroundMoved(); });
    connect(Here_Btn_5, &PictureButton::clicked, this, &UserLogin::RegisterClicked);
    connect(SignIN_Btn_5, &PictureButton::clicked, this, &UserLogin::SignInClicked);
    connect(exit_Btn, &PictureButton::clicked, this, &UserLogin::ExitClicked);

    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &UserLogin::TimerTick);
    RunWhileActive(&Timer1);
    FillList();

    // By keyboard: the list first, Enter signs in the chosen learner.
    exit_Btn->SetToolTipText(tr("exit"));
    listLabel->setBuddy(UserName_Cmb_3);  // screen readers name the list by the label (a relation)
    SetDefaultButton(SignIN_Btn_5);
    SetTabOrderByPlace(this);
    UserName_Cmb_3->setFocus(Qt::OtherFocusReason);
}

void UserLogin::ApplyText(const QString &control, int index, const QString &text)
{
    if (control != QLatin1String("Label2"))
        return;
    // Items 1 and 2 are captions inside picture buttons, so their text goes through the button.
    // Other numbers are looked up by object name, and one without a label is passed over silently.
    if (index == 1)
        Here_Btn_5->SetLabelText(text);
    else if (index == 2)
        SignIN_Btn_5->SetLabelText(text);
    else if (auto *l = findChild<QLabel *>(ArrayName("Label2", index)))
        widgets::SetLabelText(l, text);
}

void UserLogin::FillList()
{
    UserName_Cmb_3->clear();
    QStringList names = m_host.ListLearners().displayNames;
    // Sorting means that a row number no longer matches the host's listing, so SignInClicked looks
    // the learner up by name and not by row.
    names.sort(Qt::CaseInsensitive);
    UserName_Cmb_3->addItems(names);
    // Adding items to an emptied combo box selects the first row. Without this line the first
    // learner would count as chosen before anyone had touched the list.
    UserName_Cmb_3->setCurrentIndex(-1);
}

int UserLogin::ShowModal()
{
    FillList();
    // The refilled list has no choice, so the button goes off at once; left to the timer, it could
    // stay enabled from the last showing until the next tick.
    m_buttons.Disable(SignIN_Btn_5);
    CentreOverOwner();
    return exec();
}

void UserLogin::TimerTick()
{
    if (!isVisible())
        return;
    const bool chosen = !UserName_Cmb_3->currentText().isEmpty();
    if (chosen) {
        if (!SignIN_Btn_5->isEnabled() || SignIN_Btn_5->GetLabelLook() != LabelLook::Hover)
            m_buttons.Enable(SignIN_Btn_5);
    } else if (SignIN_Btn_5->isEnabled() || SignIN_Btn_5->GetLabelLook() != LabelLook::Disabled) {
        // Reached only while the button's state or its label's look still differs from disabled,
        // so ticks over an unchosen list do not repeat the work.
        m_buttons.Disable(SignIN_Btn_5);
    }
}

void UserLogin::RegisterClicked()
{
    m_host.PlayClick();
    Here_Btn_5->SetPicture(skin::kUL_confirm_off);
    // Until SetNewUserLogin has supplied a window, a click does no more than play the sound and
    // reset the picture.
    if (m_newUser) {
        m_newUser->InitNewUserForm();
        m_newUser->ShowModal();
    }
}

void UserLogin::SignInClicked()
{
    // This public handler can be called without a click, so it checks for itself; an enabled
    // button stands for a chosen name.
    if (!SignIN_Btn_5->isEnabled())
        return;
    m_host.PlayClick();
    SignIN_Btn_5->SetPicture(skin::kUL_signIn_off);
    const QString name = UserName_Cmb_3->currentText();
    // An empty key (the name is no longer listed) keeps the learner record as it was.
    m_host.SignIn(m_host.FindLearnerKey(name));
    hide();
}

void UserLogin::ExitClicked() { Leave(); }

bool UserLogin::Leave()
{
    exit_Btn->SetPicture(skin::kUL_exit_off);
    // No leaves the dialog open and the flag untouched. On Yes the flag is set after hide(), yet
    // still in time: exec() cannot return to ShowModal's caller before this handler has finished.
    if (m_host.Messages().AskYesNo(m_host.Message("ExitWrn"), m_host.Message("ExitHdr"))) {
        hide();
        m_state.quitRequested = true;
        return true;
    }
    return false;
}

// Unlike the exit button, this asks nothing and leaves quitRequested as it was.
bool UserLogin::OnUserClose()
{
    // Closing the window any other way than its exit button closes it without a sign in.
    return true;
}

}  // namespace lumo::learners
