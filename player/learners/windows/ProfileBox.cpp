/*
 * Edits a learner's names and e-mail address in a modal window and hands them to the host only
 * when CheckProfile accepts them. ShowModal overwrites all three fields on each call, so edits
 * dropped by cancel do not come back. A refusal shows its message and leaves the window open for
 * correction.
 */
#include "player/learners/windows/ProfileBox.h"

#include "platform/skin/PictureNames.h"
#include "platform/widgets/SkinLabel.h"
#include "platform/widgets/WindowAccess.h"
#include "player/learners/LearnerChecks.h"

#include <QLineEdit>

namespace lumo::learners {

using namespace core;
using namespace widgets;

ProfileBox::ProfileBox(SignInHost &host, QWidget *parent)
    : SkinnedDialog(parent, QStringLiteral("ProfileBox"), 8700, 5190), m_host(host)
{
    SetBackgroundPicture(skin::kEUP_Background);
    QLabel *title = MakeLabel(this, "Label1", 2370, 630, 4800, 315, 11.25, Qt::white);
    title->setText(tr("edit user's profile"));
    NameWindowAfter(this, title);
    FirstNameField = MakeField(this, "FirstNameField", 3990, 1530, 4155, 420);
    LastNameField = MakeField(this, "LastNameField", 3990, 2265, 4155, 420);
    EmailField = MakeField(this, "EmailField", 3990, 2970, 4155, 420);
    // Each field is named beside it, the name ending at the field (a skin's picture need not
    // name them); screen readers hear the same names.
    const struct {
        const char *label;
        int x, y, width;
        QString text;
        QLineEdit *field;
    } names[] = {
        {"FirstNameLabel", 2655, 1620, 1245, tr("first name"), FirstNameField},
        {"LastNameLabel", 2655, 2340, 1245, tr("last name"), LastNameField},
        {"EmailLabel", 3090, 3045, 810, tr("e-mail"), EmailField},
    };
    // The names are right-aligned to one edge: 2655 + 1245 and 3090 + 810 both give 3900, which is
    // 90 twips before the fields at 3990. Changing x or width alone would break that line.
    for (const auto &n : names) {
        QLabel *l = MakeLabel(this, QLatin1String(n.label), n.x, n.y, n.width, 255, 9.75, QColor(64, 64, 64),
                              Qt::AlignRight | Qt::AlignVCenter);
        l->setText(n.text);
        l->setBuddy(n.field);
        n.field->setAccessibleName(n.text);
    }

    OkayBut = new PictureButton(this, "OkayBut");
    OkayBut->SetPlaceTwips(5325, 4170, 1335, 495);
    OkayBut->SetLabelText(tr("okay"));
    OkayBut->Label()->setObjectName("Label2");
    CancelBut = new PictureButton(this, "CancelBut");
    CancelBut->SetPlaceTwips(6840, 4170, 1335, 495);
    CancelBut->SetLabelText(tr("cancel"));
    CancelBut->Label()->setObjectName("Label3");
    // No disabled pictures are given, because okay stays enabled and the input is checked only on
    // the click.
    m_buttons.Add(OkayBut, skin::kEUP_signIn_Off, skin::kEUP_signIn_On);
    m_buttons.Add(CancelBut, skin::kEUP_cancel_Off, skin::kEUP_cancel_On);
    // The lambda copies b, since the loop variable is gone by the time the mouse moves.
    for (PictureButton *b : {OkayBut, CancelBut})
        connect(b, &PictureButton::mouseMoved, this, [this, b] { m_buttons.Hover(b); });
    connect(this, &SkinnedDialog::backgroundMouseMoved, this, [this] { m_buttons.BackgroundMoved(); });
    connect(OkayBut, &PictureButton::clicked, this, &ProfileBox::OkayClicked);
    connect(CancelBut, &PictureButton::clicked, this, &ProfileBox::CancelClicked);

    SetDefaultButton(OkayBut);
    SetTabOrderByPlace(this);
    FirstNameField->setFocus(Qt::OtherFocusReason);
}

int ProfileBox::ShowModal(const QString &firstName, const QString &lastName, const QString &email)
{
    FirstNameField->setText(firstName);
    LastNameField->setText(lastName);
    EmailField->setText(email);
    CentreOverOwner();
    // Okay and cancel both close through hide(), not accept() or reject(), so the returned value
    // does not tell a caller which one was used.
    return exec();
}

void ProfileBox::OkayClicked()
{
    Profile p{FirstNameField->text(), LastNameField->text(), EmailField->text()};
    // CheckProfile trims p, not the fields, so the results must be copied back below.
    const CheckResult result = CheckProfile(p);
    // Trailing blanks go from the name fields that passed the checks.
    if (!p.firstName.startsWith(u' '))
        FirstNameField->setText(p.firstName);
    // A name with a leading blank stays as typed. If the first name was refused, the last name was
    // never trimmed and this writes the same text again.
    if (!p.lastName.startsWith(u' '))
        LastNameField->setText(p.lastName);
    if (TellRefusal(m_host, result))
        return;
    // The names go out trimmed, matching the fields, and the address goes out exactly as typed.
    m_host.SaveProfile(p.firstName, p.lastName, p.email);
    hide();
}

void ProfileBox::CancelClicked() { hide(); }

}  // namespace lumo::learners
