#include "platform/widgets/PictureButton.h"
#include "platform/widgets/FocusMark.h"

#include "platform/widgets/Skin.h"
#include "platform/widgets/Twips.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace lumo::widgets {
namespace {

// What a screen reader sees of a picture button: a push button with its caption (or tool
// tip text) as name, and a press action that does what Enter does.
class PictureButtonAccessible : public QAccessibleWidget {
public:
    explicit PictureButtonAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Button) {}

    PictureButton *button() const { return static_cast<PictureButton *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: return button()->AccessibleText();
        case QAccessible::Description: {
            const QString tip = button()->toolTip();
            return tip != button()->AccessibleText() ? tip : QString();
        }
        default: return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = button()->focusPolicy() != Qt::NoFocus;
        return s;
    }
    // A leaf, as a push button is: its caption label and focus mark are part of it, so the
    // caption is not read a second time as text of its own.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QStringList actionNames() const override
    {
        return button()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    // The press runs once the call has returned: a button that opens a window over this one
    // runs that window's event loop, and the screen reader waits for its answer meanwhile.
    void doAction(const QString &name) override
    {
        if (name != pressAction())
            return;
        QPointer<PictureButton> b(button());
        QMetaObject::invokeMethod(
            b,
            [b] {
                if (b)
                    b->PressForScreenReader();
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *PictureButtonFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("lumo::widgets::PictureButton") && object && object->isWidgetType())
        return new PictureButtonAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

}  // namespace

PictureButton::PictureButton(QWidget *parent, const QString &name) : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(PictureButtonFactory);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName(name);
    setMouseTracking(true);
    updateFocusPolicy();
    m_label = new QLabel(this);
    m_label->setObjectName(name.isEmpty() ? QString() : name + QStringLiteral("_label"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAutoFillBackground(false);
    m_label->setFont(DesignFont(QStringLiteral("Arial"), 9, true));
    m_label->hide();
    m_focusMark = new FocusMark(this);
}

void PictureButton::SetPlaceTwips(int x, int y, int w, int h)
{
    setGeometry(TwRect(x, y, w, h));
    m_focusMark->setGeometry(rect());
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
        back = DisabledBack();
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
    const QPixmap pm = Skin::Picture(m_picture, devicePixelRatioF());
    if (!pm.isNull()) {
        p.drawPixmap(rect(), pm);
        return;
    }
    // No picture: a plain look in the colours of the label's state.
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_look == LabelLook::Hover                      ? HoverBack()
                  : m_look == LabelLook::Disabled || !isEnabled() ? DisabledBack()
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
    if (e->type() == QEvent::EnabledChange) {
        updateFocusPolicy();
        update();
    }
    QWidget::changeEvent(e);
}

QString PictureButton::AccessibleText() const
{
    if (!accessibleName().isEmpty())
        return accessibleName();
    if (!m_label->isHidden() && !m_label->text().trimmed().isEmpty())
        return m_label->text().trimmed();
    if (!m_toolTipText.isEmpty())
        return m_toolTipText;
    if (m_toolTipSource) {
        const QString text = m_toolTipSource();
        if (!text.isEmpty())
            return text;
    }
    return toolTip();
}

void PictureButton::PressForScreenReader()
{
    if (!m_screenReaderPress) {
        Press();
        return;
    }
    if (isEnabled() && isVisible())
        m_screenReaderPress();
}

void PictureButton::Press()
{
    if (!isEnabled() || !isVisible())
        return;
    QPointer<PictureButton> self(this);
    emit pressed();
    // A window that disables or hides the button on its press gets no release from the mouse
    // either; what it does on the release does not stop the click.
    if (!self || !isEnabled() || !isVisible())
        return;
    emit released();
    if (self)
        emit clicked();
}

// Reached by Tab only: a mouse click never takes focus away from a field being typed in.
// A disabled button is left out of the Tab order.
void PictureButton::updateFocusPolicy() { setFocusPolicy(isEnabled() ? Qt::TabFocus : Qt::NoFocus); }

void PictureButton::keyPressEvent(QKeyEvent *e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const bool space = e->key() == Qt::Key_Space;
    if ((!enter && !space) || e->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(e);
        return;
    }
    if (!m_keyFocus) {
        // Focus that arrived without the keyboard (the window's first control when it opened)
        // shows no mark: Enter goes on to the window's default button, Space shows the mark.
        if (enter) {
            e->ignore();
            return;
        }
        m_keyFocus = true;
        m_focusMark->setGeometry(rect());
        m_focusMark->raise();
        m_focusMark->show();
        return;
    }
    if (e->isAutoRepeat())
        return;
    Press();
}

void PictureButton::focusInEvent(QFocusEvent *e)
{
    switch (e->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: m_keyFocus = true; break;
    case Qt::ActiveWindowFocusReason: break;  // the window came back: the focus keeps the look it had
    default: m_keyFocus = false; break;
    }
    if (m_keyFocus) {
        m_focusMark->setGeometry(rect());
        m_focusMark->raise();
        m_focusMark->show();
    }
    QWidget::focusInEvent(e);
}

void PictureButton::focusOutEvent(QFocusEvent *e)
{
    m_focusMark->hide();
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        m_keyFocus = false;
    QWidget::focusOutEvent(e);
}

}  // namespace lumo::widgets
