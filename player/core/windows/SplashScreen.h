#pragma once
// SplashScreen: the course's splash picture while the course is prepared.
#include "platform/widgets/SkinnedDialog.h"

namespace lumo::core {

class SplashScreen : public widgets::SkinnedDialog {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);
    // Shows course folder + "\Content\images\splashScreen.jpg" (black when missing) and paints
    // at once.
    void ShowFor(const QString &courseFolder);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPixmap m_picture;
};

}  // namespace lumo::core
