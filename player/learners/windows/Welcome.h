#pragma once
// Welcome: greets the only learner of a course by name; "sign in" or "switch id".
#include "platform/widgets/ButtonSet.h"
#include "platform/widgets/SkinnedDialog.h"
#include "player/learners/SignInHost.h"

class QLabel;

namespace lumo::core {
struct PlayerState;
}

namespace lumo::learners {

class UserLogin;

class Welcome : public widgets::SkinnedDialog {
    Q_OBJECT
public:
    Welcome(core::PlayerState &state, SignInHost &host, QWidget *parent = nullptr);

    // The window that "switch id" shows modally over this one.
    void SetUserLogin(UserLogin *w) { m_userLogin = w; }
    // Sets `Welcome_lbl_1` and `New_lbl_3` (both size to their text).
    void SetLearnerName(const QString &displayName);
    // A text of the interface text file for control array item `Label2`(index).
    void ApplyText(const QString &control, int index, const QString &text);

    void SignInClicked();
    void SwitchClicked();
    void ExitClicked();

    widgets::PictureButton *SignIn_Btn_2 = nullptr;
    widgets::PictureButton *New_Btn_3 = nullptr;
    widgets::PictureButton *Exit_btn = nullptr;
    QLabel *Welcome_lbl_1 = nullptr;
    QLabel *New_lbl_3 = nullptr;

protected:
    bool OnUserClose() override;

private:
    bool Leave();
    void PlaceNameAfterNot();

    core::PlayerState &m_state;
    SignInHost &m_host;
    UserLogin *m_userLogin = nullptr;
    QLabel *m_notLabel = nullptr;  // `Label2`(2), the word before the small name
    widgets::ButtonSet m_buttons;
};

}  // namespace lumo::learners
