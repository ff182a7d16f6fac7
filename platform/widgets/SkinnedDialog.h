#pragma once
// A borderless, picture-skinned window: fixed size in twips, a background picture from GUIimages
// (a calm drawn background when it is missing), not shown in the task bar. It reports mouse moves
// over its background, so windows can return hovered buttons to rest, and tells a close request
// made by the user apart from one made by the program.
#include "platform/widgets/PictureButton.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace lumo::widgets {

class SkinnedDialog : public QDialog {
    Q_OBJECT
public:
    SkinnedDialog(QWidget *parent, const QString &name, int widthTwips, int heightTwips);

    void SetBackgroundPicture(const QString &pictureName);
    QString BackgroundPicture() const { return m_background; }
    void SetBackgroundColor(const QColor &c);

    // Centres the window over its owner (or the screen when it has none).
    void CentreOverOwner();
    void CentreOnScreen();

    // The button that Enter presses (OK, sign in, register) unless the keyboard focus is on
    // another button. Enter does nothing while it is disabled or hidden, as a click could not.
    void SetDefaultButton(PictureButton *button) { m_default = button; }
    PictureButton *DefaultButton() const { return m_default; }

    // Closes the window without asking, as the program does when it unloads its windows.
    void Unload();

    // A timer that ticks only while the window is the active one (started when it is shown
    // too, as some platforms never activate an offscreen window).
    void RunWhileActive(QTimer *timer) { m_activeTimer = timer; }

signals:
    void backgroundMouseMoved();

protected:
    // Called for a close the user asked for (window manager, Escape). Return false to keep the
    // window open. The default closes it.
    virtual bool OnUserClose() { return true; }

    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void closeEvent(QCloseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void showEvent(QShowEvent *) override;
    bool event(QEvent *e) override;

private:
    QString m_background;
    QColor m_color;
    bool m_unloading = false;
    QTimer *m_activeTimer = nullptr;
    QPointer<PictureButton> m_default;
};

}  // namespace lumo::widgets
