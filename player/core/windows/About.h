#pragma once
// About: the course's about text.
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/SkinnedDialog.h"

#include <functional>

class QLabel;

namespace lumo {

class About : public ui::SkinnedDialog {
    Q_OBJECT
public:
    explicit About(QWidget *parent = nullptr);
    // Keys of the "About" section: "Title", "Message" (already formatted), "Close".
    void ApplyText(const QString &key, const QString &text);
    int ShowModal();
    void CloseClicked();

    std::function<void()> playClick;

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    ui::PictureButton *Picture1 = nullptr;
};

} // namespace lumo
