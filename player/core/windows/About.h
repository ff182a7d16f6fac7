#pragma once
// About: the course's about text.
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/SkinnedDialog.h"

#include <functional>

class QLabel;

namespace lumo::core {

class About : public widgets::SkinnedDialog {
    Q_OBJECT
public:
    explicit About(QWidget *parent = nullptr);
    // Keys of the "About" section: "Title", "Message" (already formatted), "Close".
    void ApplyText(const QString &key, const QString &text);
    int ShowModal();
    void CloseClicked();
    // The version line and where the licence stands, with the licence file named when it is there.
    static QString VersionText(const QString &licenceFile);

    std::function<void()> playClick;

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Version = nullptr;  // below the about text: the version and the licence
    widgets::PictureButton *Picture1 = nullptr;
};

}  // namespace lumo::core
