#pragma once
// Repository: the documents of the open course's "\Repository" folder, listed by name; the
// learner opens one with its application, prints it, or detaches it (saves a copy into a
// folder of the learner's choice). A help button shows "\RepositoryHelp.rtf".
//
// Public surface for the main window:
//   Repository::InitRepository()  fills the list from the open course (at load and for every
//                                 course prepared);
//   Repository::ShowModal()       shows the window modally over its parent;
//   the std::function members below connect it to the desktop, the printer dialog and the
//   message boxes (each has a working default except openDocument and printDocument).
#include "platform/widgets/ButtonSet.h"
#include "platform/widgets/SkinnedDialog.h"

#include <QTimer>
#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace lumo {
namespace core {
struct PlayerState;
class Help;
}  // namespace core
}  // namespace lumo

namespace lumo::reference {

class Repository : public widgets::SkinnedDialog {
    Q_OBJECT
public:
    Repository(core::PlayerState &state, core::Help *help, QWidget *parent = nullptr);

    void InitRepository();
    int ShowModal();
    // Keys of the "Repository" section: "Title", "Help_Btn", "Detach_Btn", "View_Btn",
    // "Print_Btn", "Cancel_Btn".
    void ApplyText(const QString &key, const QString &text);

    QString RepositoryFolder() const { return m_folder; }
    QString ChosenName() const;
    QString DestinationFolder() const { return m_destinationFolder; }

    void ViewReleased();
    void DetachReleased();
    void PrintReleased();
    void HelpReleased();
    void CancelReleased();
    void EntryDoubleClicked(QListWidgetItem *item);
    // The 100 ms look timer's tick: the three list-dependent buttons follow the choice.
    void UpdateButtons();

    // Plays "\clickfast.wav".
    std::function<void()> playClick;
    // Opens a document with its application (maximized or normal), owned by this window.
    std::function<void(const QString &path, bool maximized)> openDocument;
    // Prints a document through the printer dialog (InitPrintDlg(path, 1), shown modally).
    std::function<void(const QString &path)> printDocument;
    // The folder chooser: returns the chosen folder or the empty text for a cancel.
    std::function<QString(QWidget *owner, const QString &title)> chooseFolder;
    // Asks a Yes/No question; true for Yes.
    std::function<bool(QWidget *owner, const QString &title, const QString &text)> askYesNo;
    // Tells the learner about a failure.
    std::function<void(QWidget *owner, const QString &title, const QString &text)> showError;

    QListWidget *List1 = nullptr;
    QLabel *TitleLabel = nullptr;  // Label2(5)
    widgets::PictureButton *View_Btn = nullptr;
    widgets::PictureButton *Detach_Btn = nullptr;
    widgets::PictureButton *Help_Btn = nullptr;
    widgets::PictureButton *Print_Btn = nullptr;
    widgets::PictureButton *Cancel_Btn = nullptr;
    QTimer Timer1;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Hover(widgets::PictureButton *b);
    void BackgroundMoved();
    QString DocumentPath(const QString &name) const;
    QString ErrorTitle() const;

    core::PlayerState &m_state;
    core::Help *m_help;
    widgets::ButtonSet m_buttons;
    QString m_folder;
    QString m_destinationFolder;
    bool m_hoverOpen = false, m_hoverDetach = false, m_hoverPrint = false;
};

}  // namespace lumo::reference
