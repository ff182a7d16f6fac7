#pragma once
// Help: a rich-text help file shown over the window that asked for it. Callers load the file,
// then show the window; the glossary also borrows its text area to print.
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/RichTextBox.h"
#include "platform/widgets/SkinnedDialog.h"

#include <functional>

class QLabel;

namespace lumo::core {

class Help : public widgets::SkinnedDialog {
    Q_OBJECT
public:
    explicit Help(QWidget *parent = nullptr);

    // Keys of the "Help" section: "Title", "Command1".
    void ApplyText(const QString &key, const QString &text);
    // Loads program folder + "\RepositoryHelp.rtf" or the like; a missing file leaves the box
    // empty and the window still opens.
    bool LoadHelpFile(const QString &path);
    // Shows the window modally over owner.
    int ShowModalOver(QWidget *owner);
    void CloseReleased();

    std::function<void()> playClick;

    widgets::RichTextBox *RichTextBox1 = nullptr;
    QLabel *TitleLabel = nullptr;  // Label2(5)
    widgets::PictureButton *Command1 = nullptr;

private:
    void backgroundMoved();
};

}  // namespace lumo::core
