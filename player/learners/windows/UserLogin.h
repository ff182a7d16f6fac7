#pragma once
// UserLogin: the list of the course's learners; sign in, register, or leave.
#include "platform/widgets/ButtonSet.h"
#include "platform/widgets/SkinnedDialog.h"
#include "player/learners/SignInHost.h"

#include <QTimer>

class QComboBox;

namespace lumo::core {
struct PlayerState;
}

namespace lumo::learners {

class NewUserLogin;

class UserLogin : public widgets::SkinnedDialog {
    Q_OBJECT
public:
    UserLogin(core::PlayerState &state, SignInHost &host, QWidget *parent = nullptr);

    void SetNewUserLogin(NewUserLogin *w) { m_newUser = w; }
    void ApplyText(const QString &control, int index, const QString &text);

    // Fills the list again and shows the window modally over its owner.
    int ShowModal();
    void FillList();

    void RegisterClicked();
    void SignInClicked();
    void ExitClicked();
    // One tick of `Timer1`: the sign-in button follows the list's choice.
    void TimerTick();

    widgets::PictureButton *SignIN_Btn_5 = nullptr;
    widgets::PictureButton *Here_Btn_5 = nullptr;
    widgets::PictureButton *exit_Btn = nullptr;
    QComboBox *UserName_Cmb_3 = nullptr;
    QTimer Timer1;

protected:
    bool OnUserClose() override;

private:
    bool Leave();

    core::PlayerState &m_state;
    SignInHost &m_host;
    NewUserLogin *m_newUser = nullptr;
    widgets::ButtonSet m_buttons;
};

}  // namespace lumo::learners
