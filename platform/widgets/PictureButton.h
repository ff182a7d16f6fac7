#pragma once
// A picture button: a picture from GUIimages with an optional label on it. The label forwards
// its mouse events to the button, so the window sees one control. The button holds no rule of
// its own: windows set its picture and label look as their hover, leave and timer rules say.
// When the picture is missing it draws a plain look of the same state, never an error.
//
// By keyboard: Tab reaches an enabled, visible button; while it holds focus given by the
// keyboard it shows a focus mark, and Enter or Space press it as a mouse click does. Screen
// readers see a push button named by its caption, else by its tool tip text; their press
// action answers at once and presses the button right after.
#include <QLabel>
#include <QWidget>
#include <functional>

namespace lumo::widgets {

enum class LabelLook { Rest, Hover, Disabled };

class PictureButton : public QWidget {
    Q_OBJECT
public:
    explicit PictureButton(QWidget *parent, const QString &name = {});

    // Place and size in twips.
    void SetPlaceTwips(int x, int y, int w, int h);

    void SetPicture(const QString &pictureName);  // e.g. "\CC_okay_on.jpg"
    QString PictureName() const { return m_picture; }

    // The label on the picture (none until a text or look is set).
    void SetLabelText(const QString &text);
    QString LabelText() const;
    void SetLabelLook(LabelLook look);
    LabelLook GetLabelLook() const { return m_look; }
    void SetLabelFont(const QFont &font);
    // Label place inside the button, in twips (default: the whole button).
    void SetLabelPlaceTwips(int x, int y, int w, int h);
    QLabel *Label() { return m_label; }

    // The tool tip text of the interface text file, when the window shows it itself rather
    // than through QWidget::toolTip(). Names the button for screen readers.
    void SetToolTipText(const QString &text) { m_toolTipText = text; }
    // The same, for a text that is known only later (read from the interface text file or the
    // page when a screen reader asks); used when no tool tip text is set.
    void SetToolTipSource(std::function<QString()> source) { m_toolTipSource = std::move(source); }
    // The name a screen reader gives: the caption, else the tool tip text.
    QString AccessibleText() const;

    // Presses the button as a click of the mouse does: pressed, released, clicked. Nothing
    // when it is disabled or hidden.
    void Press();
    // What a screen reader's press does where the button reacts to no click (a menu slot that
    // the mouse opens by resting on it); by default it presses the button.
    void SetScreenReaderPress(std::function<void()> press) { m_screenReaderPress = std::move(press); }
    void PressForScreenReader();
    // True while the button shows its keyboard focus mark.
    bool ShowsFocusMark() const { return hasFocus() && m_keyFocus; }

signals:
    void clicked();
    void pressed();
    void released();
    void mouseMoved();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void changeEvent(QEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    void applyLook();
    void updateFocusPolicy();

    QString m_picture;
    QLabel *m_label = nullptr;
    QWidget *m_focusMark = nullptr;
    bool m_labelPlaced = false;
    LabelLook m_look = LabelLook::Rest;
    bool m_pressed = false;
    bool m_keyFocus = false;
    QString m_toolTipText;
    std::function<QString()> m_toolTipSource;
    std::function<void()> m_screenReaderPress;
};

}  // namespace lumo::widgets
