/*
 * Fills a centred window with the course picture and paints it before ShowFor returns, so it is on
 * screen while the caller goes on working.
 */
#include "player/core/windows/SplashScreen.h"

#include "platform/files/Files.h"
#include "platform/widgets/Skin.h"

#include <QApplication>
#include <QPainter>

namespace lumo::core {

SplashScreen::SplashScreen(QWidget *parent) : SkinnedDialog(parent, QStringLiteral("SplashScreen"), 6315, 6330)
{
    SetBackgroundColor(Qt::black);
}

void SplashScreen::ShowFor(const QString &courseFolder)
{
    // Drawn into the whole window: decoded at most at the window's size.
    m_picture =
        widgets::Skin::PagePicture(files::Join(courseFolder, QStringLiteral("\\Content\\images\\splashScreen.jpg")),
                                   size() * devicePixelRatioF(), widgets::Skin::Fit::Scale);
    CentreOnScreen();
    show();
    raise();
    // repaint() paints at once, where update() would wait for the event loop. The events then
    // processed leave out user input, which stays queued.
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void SplashScreen::paintEvent(QPaintEvent *e)
{
    // Without a picture the base class paints, using the black set in the constructor.
    if (m_picture.isNull()) {
        SkinnedDialog::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.drawPixmap(rect(), m_picture);
}

}  // namespace lumo::core
