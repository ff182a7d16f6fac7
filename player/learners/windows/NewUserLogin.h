#pragma once
// NewUserLogin: registers a first-time learner (login name, last name, e-mail address).
#include "platform/widgets/ButtonSet.h"
#include "platform/widgets/SkinnedDialog.h"
#include "player/learners/SignInHost.h"

#include <QTimer>

class QLineEdit;

namespace lumo::learners {

class NewUserLogin : public widgets::SkinnedDialog {
    Q_OBJECT
public:
    NewUserLogin(SignInHost &host, QWidget *parent = nullptr);

    // Empties the login and e-mail boxes (the last name stays), disables sign in.
    void InitNewUserForm();
    int ShowModal();
    void ApplyText(const QString &control, int index, const QString &text);

    void SignInClicked();
    void CancelClicked();
    void TimerTick();

    // The window that is hidden too when a registration is accepted.
    void SetSignInWindow(QWidget *w) { m_signInWindow = w; }

    QLineEdit *LoginBox = nullptr;
    QLineEdit *LastNameBox = nullptr;
    QLineEdit *EMailBox = nullptr;
    widgets::PictureButton *SignIn_Btn = nullptr;
    widgets::PictureButton *Cancel_Btn = nullptr;
    QTimer Timer1;

private:
    SignInHost &m_host;
    widgets::ButtonSet m_buttons;
    bool m_signInHover = false;
    QWidget *m_signInWindow = nullptr;
};

}  // namespace lumo::learners
