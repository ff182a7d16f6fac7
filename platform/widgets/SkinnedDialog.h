#pragma once
// A borderless, picture-skinned window: fixed size in twips, a background picture from GUIimages
// (a calm drawn background when it is missing), not shown in the task bar. It reports mouse moves
// over its background, so windows can return hovered buttons to rest, and tells a close request
// made by the user apart from one made by the program.
#include <QDialog>

namespace lumo::ui {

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

    // Closes the window without asking, as the program does when it unloads its windows.
    void Unload();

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

private:
    QString m_background;
    QColor m_color;
    bool m_unloading = false;
};

} // namespace lumo::ui
