// Form1 as the page view: the text, pictures and movies of the page on show, the title, and
// the Next, Previous and Return buttons as page display sets them.
#include "player/mainwindow/windows/Form1.h"

#include "platform/skin/PictureNames.h"
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/Skin.h"
#include "platform/widgets/Twips.h"
#include "player/core/PlayerState.h"

#include <QTextCursor>
#include <QTextDocument>

namespace lumo::mainwindow {

using namespace widgets;

using skin::GuiPicture;

namespace {
// What a screen reader reads for a picture on a page: its file name without the folder and the
// extension, "_" and "-" read as blanks ("roast_levels.jpg": "roast levels").
QString PictureText(const QString &path)
{
    QString name = path.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
    if (const qsizetype dot = name.lastIndexOf(QLatin1Char('.')); dot > 0)
        name.truncate(dot);
    return name.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' ')).simplified();
}
}  // namespace

void Form1::ClearPage()
{
    RichTextBox1->ClearText();
    ShockwaveCtl1->Clear();
    Picture4->hide();
    ShockwaveFlash1->Clear();
    Picture5->hide();
    for (QLabel *pic : ContentPic) {
        pic->hide();
        pic->clear();
        pic->setAccessibleName(QString());
    }
}

void Form1::LoadRichText(const QString &path) { RichTextBox1->LoadFile(path); }

void Form1::RemoveText(const QString &what)
{
    // One edit block: the page is laid out once, not after every removal.
    QTextCursor edit(RichTextBox1->document());
    edit.beginEditBlock();
    RichTextBox1->RemoveAll(what);
    edit.endEditBlock();
}

void Form1::ShowDirectorMovie(const QString &path, int left, int top, int width, int height)
{
    ShockwaveCtl1->SetMovieFile(path);
    Picture4->move(Tw(left), Tw(top));
    Picture4->resize(Tw(width), Tw(height));
    ShockwaveCtl1->show();
    ShockwaveCtl1->SetSize(Tw(width), Tw(height));  // an empty size hides it
    Picture4->setVisible(width > 0 && height > 0);
    Picture4->raise();
}

void Form1::ShowFlashMovie(const QString &path, int left, int top)
{
    ShockwaveFlash1->SetMovieFile(path);
    PlaceMovieInKeys();
    ShockwaveFlash1->show();
    Picture5->move(Tw(left), Tw(top));
    Picture5->show();
    Picture5->raise();
}

void Form1::ShowPicture(int holder, const QString &path, int left, int top)
{
    if (holder < 0 || holder > 7)
        return;
    QLabel *pic = ContentPic[size_t(holder)];
    // The holder shows the picture at its own size, cut off by the window: only the part that
    // can show is decoded, so a page of huge pictures holds no more than its holders show.
    const QPoint at(Tw(left), Tw(top));
    const QSize window = pic->parentWidget() ? pic->parentWidget()->size() : size();
    const QPixmap pm =
        Skin::PagePicture(path, QSize(window.width() - at.x(), window.height() - at.y()), Skin::Fit::Cut);
    pic->setPixmap(pm);
    // A holder sizes itself to its picture; without one it keeps its design size and stays empty.
    pic->resize(pm.isNull() ? TwRect(0, 0, 735, 615).size() : pm.size());
    pic->move(Tw(left), Tw(top));
    pic->setAccessibleName(PictureText(path));
    pic->show();
    pic->raise();
}

void Form1::SetHeader(const QString &text)
{
    Label1->setText(text);
    RichTextBox1->setAccessibleName(text.simplified());  // screen readers name the page text by its title line
}

void Form1::SetPrevButton(bool enabled, const QString &picture)
{
    Prev->SetPicture(picture);
    Prev->setEnabled(enabled);
}

void Form1::SetNextButton(bool enabled, const QString &picture)
{
    NextBtn->SetPicture(picture);
    NextBtn->setEnabled(enabled);
}

void Form1::SetReturnButton(bool enabled, const QString &picture)
{
    Return_Btn->SetPicture(picture);
    Return_Btn->setEnabled(enabled);
    if (!enabled)
        Return_Btn->setToolTip(QString());
}

// ---- the Flash frame (FlashFrameView) ----

int Form1::TwipsPerPixel() const { return ToTwips(1); }
void Form1::SetFlashHeight(int twips) { ShockwaveFlash1->resize(ShockwaveFlash1->width(), Tw(twips)); }
void Form1::SetFlashWidth(int twips) { ShockwaveFlash1->resize(Tw(twips), ShockwaveFlash1->height()); }
int Form1::FlashHeight() const { return ToTwips(ShockwaveFlash1->height()); }
int Form1::FlashWidth() const { return ToTwips(ShockwaveFlash1->width()); }
void Form1::SetPicture5Height(int twips) { Picture5->resize(Picture5->width(), Tw(twips)); }
void Form1::SetPicture5Width(int twips) { Picture5->resize(Tw(twips), Picture5->height()); }
void Form1::MoveFlash(int left, int top) { ShockwaveFlash1->move(Tw(left), Tw(top)); }
int Form1::Picture5Left() const { return ToTwips(Picture5->x()); }
int Form1::Picture5Top() const { return ToTwips(Picture5->y()); }

}  // namespace lumo::mainwindow
