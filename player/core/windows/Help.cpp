/*
 * Builds the help window from a title, a rich-text box and a close button, and keeps the button's
 * look in step with the mouse. LoadHelpFile fills the box first, then ShowModalOver runs the
 * window. Closing only hides it, so the same object can be shown again with its text still loaded.
 */
#include "player/core/windows/Help.h"

#include "platform/files/Files.h"
#include "platform/skin/PictureNames.h"
#include "platform/widgets/SkinLabel.h"
#include "platform/widgets/WindowAccess.h"

namespace lumo::core {

using namespace widgets;

Help::Help(QWidget *parent) : SkinnedDialog(parent, QStringLiteral("Help"), 14100, 8460)
{
    SetBackgroundPicture(skin::kHelp_Background);
    TitleLabel = MakeLabel(this, ArrayName("Label2", 5), 2280, 960, 450, 375, 11.25, Qt::white, Qt::AlignCenter);
    TitleLabel->setText(tr("help"));
    RichTextBox1 = new widgets::RichTextBox(this);
    RichTextBox1->setObjectName("RichTextBox1");
    RichTextBox1->setGeometry(TwRect(2280, 1680, 11580, 5775));
    RichTextBox1->setMouseTracking(true);
    Command1 = new PictureButton(this, "Command1");
    Command1->SetPlaceTwips(12600, 7800, 1335, 495);
    Command1->SetLabelText(tr("close"));
    Command1->Label()->setObjectName(ArrayName("Label2", 1));
    Command1->SetPicture(skin::kHelp_CloseOff);
    connect(Command1, &PictureButton::mouseMoved, this, [this] {
        Command1->SetLabelLook(LabelLook::Hover);
        Command1->SetPicture(skin::kHelp_CloseOn);
    });
    connect(Command1, &PictureButton::released, this, &Help::CloseReleased);
    connect(this, &SkinnedDialog::backgroundMouseMoved, this, &Help::backgroundMoved);
    // The text box ends at 1680 + 5775 = 7455 twips and the button starts at 7800, so a fast
    // pointer can cross that gap without a background move. The box therefore reports its own
    // moves to end the hover.
    connect(RichTextBox1, &widgets::RichTextBox::MouseMoved, this, &Help::backgroundMoved);
    NameWindowAfter(this, TitleLabel);
    SetTabOrderByPlace(this);
}

void Help::ApplyText(const QString &key, const QString &text)
{
    if (key == QLatin1String("Title"))
        TitleLabel->setText(text);
    else if (key == QLatin1String("Command1"))
        Command1->SetLabelText(text);
}

bool Help::LoadHelpFile(const QString &path)
{
    // Program-folder names come from Windows: match them without regard to case.
    const QString real = files::Resolve(path);
    // Clearing here keeps the text of an earlier load from standing in for the missing file.
    if (real.isEmpty()) {
        RichTextBox1->ClearText();
        return false;
    }
    return RichTextBox1->LoadFile(real);
}

int Help::ShowModalOver(QWidget *owner)
{
    // The flags are passed on because setParent without them would turn the dialog into an
    // embedded child of owner. A null owner keeps the current parent.
    if (owner && owner != parentWidget())
        setParent(owner, windowFlags());
    CentreOverOwner();
    return exec();
}

void Help::CloseReleased()
{
    Command1->SetLabelLook(LabelLook::Rest);
    Command1->SetPicture(skin::kHelp_CloseOff);
    if (playClick)
        playClick();
    hide();
}

void Help::backgroundMoved()
{
    if (Command1->GetLabelLook() == LabelLook::Hover) {
        Command1->SetLabelLook(LabelLook::Rest);
        Command1->SetPicture(skin::kHelp_CloseOff);
    }
}

}  // namespace lumo::core
