#pragma once
// ProfileBox: edits the signed-in learner's first name, last name and e-mail address.
#include "platform/widgets/ButtonSet.h"
#include "platform/widgets/SkinnedDialog.h"
#include "player/learners/SignInHost.h"

class QLineEdit;

namespace lumo::learners {

class ProfileBox : public widgets::SkinnedDialog {
    Q_OBJECT
public:
    ProfileBox(SignInHost &host, QWidget *parent = nullptr);

    // Sets the three fields, then shows the window modally.
    int ShowModal(const QString &firstName, const QString &lastName, const QString &email);

    void OkayClicked();
    void CancelClicked();

    QLineEdit *FirstNameField = nullptr;
    QLineEdit *LastNameField = nullptr;
    QLineEdit *EmailField = nullptr;
    widgets::PictureButton *OkayBut = nullptr;
    widgets::PictureButton *CancelBut = nullptr;

private:
    SignInHost &m_host;
    widgets::ButtonSet m_buttons;
};

}  // namespace lumo::learners
