/*
 * Shows a fixed-size frameless window and routes paint, close, key and activation events through a
 * few shared fields. Painting tries the background picture first, then the plain colour, then a
 * gradient, so the setters only store a value and request a repaint. Close requests from the
 * window manager and Escape both pass through OnUserClose(), while Unload() raises a flag that
 * skips that question.
 */
#include "platform/widgets/SkinnedDialog.h"

#include "platform/widgets/PictureButton.h"
#include "platform/widgets/Skin.h"
#include "platform/widgets/Twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace lumo::widgets {

SkinnedDialog::SkinnedDialog(QWidget *parent, const QString &name, int widthTwips, int heightTwips)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool)
{
    setObjectName(name);
    setWindowTitle(name);
    // Without tracking, Qt delivers move events only while a mouse button is held, and
    // backgroundMouseMoved would miss plain hovering.
    setMouseTracking(true);
    setFixedSize(Tw(widthTwips), Tw(heightTwips));
    setModal(false);
}

void SkinnedDialog::SetBackgroundPicture(const QString &pictureName)
{
    m_background = pictureName;
    update();
}

void SkinnedDialog::SetBackgroundColor(const QColor &c)
{
    m_color = c;
    update();
}

void SkinnedDialog::CentreOverOwner()
{
    QWidget *owner = parentWidget();
    if (!owner || !owner->window()->isVisible()) {
        CentreOnScreen();
        return;
    }
    // Over the owner itself: the main window's design lies inside a stage that covers the
    // screen, and the window belongs over the design.
    const QRect o = owner->isWindow() ? owner->frameGeometry() : QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    // With an owner of 1024 x 768 at (0, 0) the centre is (511, 383), so a 400 x 300 window lands
    // at (311, 233).
    move(o.center() - QPoint(width() / 2, height() / 2));
}

void SkinnedDialog::CentreOnScreen()
{
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect a = s->availableGeometry();
    move(a.center() - QPoint(width() / 2, height() / 2));
}

void SkinnedDialog::Unload()
{
    // close() delivers its close event before it returns, so the flag covers just this one close.
    m_unloading = true;
    close();
    m_unloading = false;
}

void SkinnedDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPixmap pm = Skin::Picture(m_background, devicePixelRatioF());
    if (!pm.isNull()) {
        p.drawPixmap(rect(), pm);
        return;
    }
    if (m_color.isValid()) {
        p.fillRect(rect(), m_color);
        return;
    }
    // No picture: a calm drawn background in the skin's colours.
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(236, 240, 250));
    g.setColorAt(1, QColor(206, 214, 238));
    p.fillRect(rect(), g);
    p.setPen(QColor(102, 102, 255));
    // A one-pixel outline reaches one pixel past its rectangle, so the right and bottom edges are
    // pulled in to stay visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void SkinnedDialog::mouseMoveEvent(QMouseEvent *) { emit backgroundMouseMoved(); }

void SkinnedDialog::closeEvent(QCloseEvent *e)
{
    // Only events from the window system are spontaneous; a close() call in the program is not,
    // and so never asks.
    if (!m_unloading && e->spontaneous() && !OnUserClose()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void SkinnedDialog::keyPressEvent(QKeyEvent *e)
{
    // Escape is the user's close command, not an instant reject.
    if (e->key() == Qt::Key_Escape) {
        if (OnUserClose())
            reject();
        return;
    }
    // Enter that no focused button took (a marked button presses itself) goes to the default.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & ~Qt::KeypadModifier)) {
        // A held Enter presses once. The key is consumed even without a default button, so
        // QDialog's own Enter handling stays out.
        if (m_default && !e->isAutoRepeat())
            m_default->Press();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool SkinnedDialog::event(QEvent *e)
{
    if (m_activeTimer) {
        switch (e->type()) {
        case QEvent::WindowActivate:
        // start() on a running timer begins its interval anew, so Show followed by WindowActivate
        // leaves one running timer.
        case QEvent::Show: m_activeTimer->start(); break;
        case QEvent::WindowDeactivate:
        case QEvent::Hide: m_activeTimer->stop(); break;
        default: break;
        }
    }
    return QDialog::event(e);
}

void SkinnedDialog::showEvent(QShowEvent *e) { QDialog::showEvent(e); }

}  // namespace lumo::widgets
