/*
 * Runs the registration form, from typed fields to the host's Register call. Timer1 polls the
 * fields and enables sign in once login and e-mail hold text, while m_signInHover carries the
 * pointer state from the mouse handlers to the timer. A click passes the input through
 * CheckRegistration; a refusal leaves the form open for correction, and acceptance registers the
 * learner and hides the form together with the linked sign-in window.
 */
#include "player/learners/windows/NewUserLogin.h"

#include "platform/skin/PictureNames.h"
#include "platform/widgets/SkinLabel.h"
#include "platform/widgets/WindowAccess.h"
#include "player/learners/LearnerChecks.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>

namespace lumo::learners {

using namespace widgets;

NewUserLogin::NewUserLogin(SignInHost &host, QWidget *parent)
    : SkinnedDialog(parent, QStringLiteral("NewUserLogin"), 8910, 5190), m_host(host)
{
    SetBackgroundPicture(skin::kFTU_Background);
    QLabel *title = MakeLabel(this, ArrayName("Label2", 5), 1785, 615, 4410, 255, 11.25, Qt::white);
    title->setText(tr("first-time registration"));
    NameWindowAfter(this, title);
    QLabel *loginLabel = MakeLabel(this, ArrayName("Label2", 4), 2850, 1620, 1245, 255, 9.75, QColor(64, 64, 64),
                                   Qt::AlignRight | Qt::AlignVCenter);
    loginLabel->setText(tr("login"));
    QLabel *lastNameLabel = MakeLabel(this, ArrayName("Label2", 3), 2880, 2340, 1215, 255, 9.75, QColor(64, 64, 64),
                                      Qt::AlignRight | Qt::AlignVCenter);
    lastNameLabel->setText(tr("last name"));
    QLabel *emailLabel = MakeLabel(this, ArrayName("Label2", 2), 3285, 3045, 810, 255, 9.75, QColor(64, 64, 64),
                                   Qt::AlignRight | Qt::AlignVCenter);
    emailLabel->setText(tr("e-mail"));
    LoginBox = MakeField(this, "LoginBox", 4155, 1515, 4185, 450);
    LastNameBox = MakeField(this, "LastNameBox", 4155, 2250, 4185, 450);
    EMailBox = MakeField(this, "EMailBox", 4155, 2955, 4185, 450);
    // Screen readers name each field after the label beside it.
    loginLabel->setBuddy(LoginBox);
    lastNameLabel->setBuddy(LastNameBox);
    emailLabel->setBuddy(EMailBox);

    SignIn_Btn = new PictureButton(this, "SignIn_Btn");
    SignIn_Btn->SetPlaceTwips(5505, 4170, 1335, 495);
    SignIn_Btn->SetLabelText(tr("sign in"));
    SignIn_Btn->Label()->setObjectName(ArrayName("Label2", 1));
    Cancel_Btn = new PictureButton(this, "Cancel_Btn");
    Cancel_Btn->SetPlaceTwips(7020, 4170, 1335, 495);
    Cancel_Btn->SetLabelText(tr("cancel"));
    Cancel_Btn->Label()->setObjectName(ArrayName("Label2", 0));
    // Only sign in gets a third picture, because cancel is never disabled here.
    m_buttons.Add(SignIn_Btn, skin::kFTU_signIn_Off, skin::kFTU_signIn_On, skin::kFTU_signIn_Disabled);
    m_buttons.Add(Cancel_Btn, skin::kFTU_cancel_Off, skin::kFTU_cancel_On);

    connect(SignIn_Btn, &PictureButton::mouseMoved, this, [this] {
        // Remembered because TimerTick sets the button's look again on every tick and would
        // otherwise put a hovered button back to rest.
        m_signInHover = true;
        m_buttons.Hover(SignIn_Btn);
    });
    connect(Cancel_Btn, &PictureButton::mouseMoved, this, [this] { m_buttons.Hover(Cancel_Btn); });
    connect(this, &SkinnedDialog::backgroundMouseMoved, this, [this] {
        m_signInHover = false;
        m_buttons.BackgroundMoved();
    });
    connect(SignIn_Btn, &PictureButton::clicked, this, &NewUserLogin::SignInClicked);
    connect(Cancel_Btn, &PictureButton::clicked, this, &NewUserLogin::CancelClicked);
    connect(&Timer1, &QTimer::timeout, this, &NewUserLogin::TimerTick);
    RunWhileActive(&Timer1);
    // Must follow the creation of the fields and the m_buttons.Add calls, since it clears two
    // boxes and disables SignIn_Btn through the set.
    InitNewUserForm();

    // By keyboard: the fields in order, Enter registers (once the sign-in button is enabled).
    SetDefaultButton(SignIn_Btn);
    SetTabOrderByPlace(this);
    LoginBox->setFocus(Qt::OtherFocusReason);
}

void NewUserLogin::ApplyText(const QString &control, int index, const QString &text)
{
    if (control != QLatin1String("Label2"))
        return;
    // Indexes 1 and 0 are the captions of the two buttons, so they go through the buttons
    // themselves. Other indexes are looked up by object name: 4 finds the login label and 5 the
    // title. An index without a label changes nothing.
    if (index == 1)
        SignIn_Btn->SetLabelText(text);
    else if (index == 0)
        Cancel_Btn->SetLabelText(text);
    else if (auto *l = findChild<QLabel *>(ArrayName("Label2", index)))
        widgets::SetLabelText(l, text);
}

void NewUserLogin::InitNewUserForm()
{
    LoginBox->clear();
    EMailBox->clear();
    m_buttons.Disable(SignIn_Btn);
    m_signInHover = false;
    Timer1.setInterval(100);
}

int NewUserLogin::ShowModal()
{
    CentreOverOwner();
    return exec();
}

void NewUserLogin::TimerTick()
{
    if (!isVisible())
        return;
    // Only emptiness is tested here; the rules on blanks, backslashes and addresses wait for the
    // click. LastNameBox is left out, so a last name is not needed to enable the button.
    if (!LoginBox->text().isEmpty() && !EMailBox->text().isEmpty()) {
        SignIn_Btn->setEnabled(true);
        if (m_signInHover)
            m_buttons.Hover(SignIn_Btn);
        else
            m_buttons.Rest(SignIn_Btn);
    } else {
        m_buttons.Disable(SignIn_Btn);
    }
}

void NewUserLogin::CancelClicked()
{
    m_host.PlayClick();
    m_buttons.Rest(Cancel_Btn);
    hide();
}

void NewUserLogin::SignInClicked()
{
    // This method is public, so it can be called directly while the button is disabled.
    if (!SignIn_Btn->isEnabled())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_host.PlayClick();
    SignIn_Btn->SetPicture(skin::kFTU_signIn_Off);
    Registration r{LoginBox->text(), LastNameBox->text(), EMailBox->text()};
    const CheckResult result = CheckRegistration(r);
    // Written back before any refusal is shown, so the learner sees the text that was checked. A
    // login refused for a leading blank returns early, and the last name then comes back
    // untrimmed.
    LoginBox->setText(r.login);
    LastNameBox->setText(r.lastName);
    // Override cursors stack, so each set needs one restore. Restoring before TellRefusal keeps
    // the wait cursor off the message box and covers the early return too.
    QApplication::restoreOverrideCursor();
    if (TellRefusal(m_host, result))
        return;
    // Both windows stay visible until Register returns.
    m_host.Register(r.login, r.lastName, r.email);
    hide();
    // This pointer is null until SetSignInWindow is called and is not owned here, so the window it
    // names must outlive its use.
    if (m_signInWindow)
        m_signInWindow->hide();
}

}  // namespace lumo::learners
