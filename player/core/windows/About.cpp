#include "player/core/windows/About.h"

#include "platform/program/ProgramInfo.h"
#include "platform/skin/PictureNames.h"
#include "platform/widgets/SkinLabel.h"
#include "platform/widgets/WindowAccess.h"

#include <QFileInfo>

namespace lumo::core {

using namespace widgets;

// Where the installed package keeps its copyright and licence texts (Debian's place).
const char kLicenceFile[] = "/usr/share/doc/lumo/copyright";

// The program's version, and where its licence stands: the licence in short, and the file
// with the whole texts (the Flash player's too) when the package installed it.
QString About::VersionText(const QString &licenceFile)
{
    QString text = tr("LUMO version %1").arg(QString::fromLatin1(program::Version())) + u'\n'
                   + tr("Licence: proprietary, all rights reserved by the LUMO developers.");
    if (QFileInfo::exists(licenceFile))
        text += u'\n' + tr("Licence texts, also of the Flash player Ruffle: %1").arg(licenceFile);
    return text;
}

About::About(QWidget *parent) : SkinnedDialog(parent, QStringLiteral("About"), 8700, 4875)
{
    SetBackgroundColor(Qt::black);
    SetBackgroundPicture(skin::kATC_Background);
    // White on the black window: the title and the text.
    Label2 = MakeLabel(this, "Label2", 2325, 300, 2415, 255, 11.25, Qt::white, Qt::AlignCenter);
    Label2->setText(tr("about"));
    Label1 = MakeLabel(this, "Label1", 2280, 960, 6255, 2160, 9.75, Qt::white, Qt::AlignLeft | Qt::AlignTop);
    // Below the about text, left of the close button.
    Version = MakeLabel(this, "Version", 2280, 3240, 4440, 1140, 8.25, QColor(200, 200, 215),
                        Qt::AlignLeft | Qt::AlignTop, false);
    Version->setText(VersionText(QString::fromLatin1(kLicenceFile)));
    Picture1 = new PictureButton(this, "Picture1");
    Picture1->SetPlaceTwips(6840, 3855, 1335, 495);
    Picture1->SetLabelText(tr("close"));
    Picture1->Label()->setObjectName("Label3");
    Picture1->SetPicture(skin::kATC_close_off);
    connect(Picture1, &PictureButton::mouseMoved, this, [this] {
        Picture1->SetLabelLook(LabelLook::Hover);
        Picture1->SetPicture(skin::kATC_close_on);
    });
    connect(this, &SkinnedDialog::backgroundMouseMoved, this, [this] {
        Picture1->SetLabelLook(LabelLook::Rest);
        Picture1->SetPicture(skin::kATC_close_off);
    });
    connect(Picture1, &PictureButton::clicked, this, &About::CloseClicked);
    Picture1->SetToolTipText(tr("close"));
    NameWindowAfter(this, Label2);
    SetTabOrderByPlace(this);
}

// Qt breaks label lines at a line feed, so each carriage return in the message becomes one: "a\rb"
// shows as two lines. Unknown keys change nothing.
void About::ApplyText(const QString &key, const QString &text)
{
    if (key == QLatin1String("Title"))
        Label2->setText(text);
    else if (key == QLatin1String("Message"))
        Label1->setText(QString(text).replace(u'\r', u'\n'));
    else if (key == QLatin1String("Close"))
        Picture1->SetLabelText(text);
}

int About::ShowModal()
{
    CentreOnScreen();
    return exec();
}

void About::CloseClicked()
{
    // Reset before hiding, or the next showing would begin with the hover look.
    Picture1->SetLabelLook(LabelLook::Rest);
    Picture1->SetPicture(skin::kATC_close_off);
    if (playClick)
        playClick();
    hide();
}

}  // namespace lumo::core
