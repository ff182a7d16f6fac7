#include "platform/widgets/PictureButton.h"

#include "platform/widgets/Skin.h"
#include "platform/widgets/Twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace lumo::ui {

PictureButton::PictureButton(QWidget *parent, const QString &name)
    : QWidget(parent)
{
    setObjectName(name);
    setMouseTracking(true);
    m_label = new QLabel(this);
    m_label->setObjectName(name.isEmpty() ? QString() : name + QStringLiteral("_label"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAutoFillBackground(false);
    m_label->setFont(DesignFont(QStringLiteral("Arial"), 9, true));
    m_label->hide();
}

void PictureButton::SetPlaceTwips(int x, int y, int w, int h)
{
    setGeometry(TwRect(x, y, w, h));
    if (!m_labelPlaced)
        m_label->setGeometry(rect());
}

void PictureButton::SetPicture(const QString &pictureName)
{
    if (m_picture == pictureName)
        return;
    m_picture = pictureName;
    update();
}

void PictureButton::SetLabelText(const QString &text)
{
    m_label->setText(text);
    m_label->show();
    applyLook();
}

QString PictureButton::LabelText() const { return m_label->text(); }

void PictureButton::SetLabelLook(LabelLook look)
{
    m_look = look;
    applyLook();
}

void PictureButton::SetLabelFont(const QFont &font) { m_label->setFont(font); }

void PictureButton::SetLabelPlaceTwips(int x, int y, int w, int h)
{
    m_labelPlaced = true;
    m_label->setGeometry(TwRect(x, y, w, h));
}

void PictureButton::applyLook()
{
    QPalette p = m_label->palette();
    QColor back, fore;
    switch (m_look) {
    case LabelLook::Rest:
        back = RestBack();
        fore = Qt::white;
        break;
    case LabelLook::Hover:
        back = HoverBack();
        fore = Qt::black;
        break;
    case LabelLook::Disabled:
        back = palette().color(QPalette::Button);
        fore = DisabledText();
        break;
    }
    m_label->setAutoFillBackground(true);
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, fore);
    m_label->setPalette(p);
    update();
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPixmap pm = Skin::Picture(m_picture);
    if (!pm.isNull()) {
        p.drawPixmap(rect(), pm);
        return;
    }
    // No picture: a plain look in the colours of the label's state.
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_look == LabelLook::Hover ? HoverBack()
                  : m_look == LabelLook::Disabled || !isEnabled() ? palette().color(QPalette::Button)
                                                                   : RestBack();
    const bool on = m_picture.contains(QLatin1String("on"), Qt::CaseInsensitive)
                    && !m_picture.contains(QLatin1String("off"), Qt::CaseInsensitive);
    if (on && m_look != LabelLook::Disabled)
        fill = HoverBack();
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(path, fill);
    p.setPen(fill.darker(140));
    p.drawPath(path);
}

void PictureButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_pressed = true;
        emit pressed();
    }
}

void PictureButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const bool wasPressed = m_pressed;
    m_pressed = false;
    emit released();
    if (wasPressed && rect().contains(e->position().toPoint()))
        emit clicked();
}

void PictureButton::mouseMoveEvent(QMouseEvent *) { emit mouseMoved(); }

void PictureButton::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        emit doubleClicked();
}

void PictureButton::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}

} // namespace lumo::ui
