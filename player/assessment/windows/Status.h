#pragma once
// Status: the progress view. The modules of the course (visited ones in purple, regular type),
// the topics and scores of the module under the mouse, and a progress bar for the whole course.
// A double-click on a module or topic closes the window and jumps the main window there.
//
// Use: set jumps, playSound and helpWindow once; every opening is ShowModal(), which runs
// Clear_Form and FillProgressView and shows the window modally over its parent (Form1),
// returning when the learner has closed it or jumped.
#include "platform/widgets/ButtonSet.h"
#include "platform/widgets/SkinnedDialog.h"
#include "player/assessment/ProgressView.h"

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QKeyEvent;
class QTableWidget;

namespace lumo {
namespace core {
struct PlayerState;
class Help;
}  // namespace core
}  // namespace lumo

namespace lumo::assessment {

class Status : public widgets::SkinnedDialog {
    Q_OBJECT
public:
    explicit Status(core::PlayerState &state, QWidget *parent = nullptr);

    // Clear_Form, FillProgressView, then shown modally; returns when it has been hidden.
    int ShowModal();

    // Keys of the interface text file's "Status" section ("Label1" ... "Label8", "ModStatus",
    // "TopStatus", "Command1", "Command2").
    void ApplyText(const QString &key, const QString &text);

    void Clear_Form();
    void FillProgressView();
    std::int16_t OverallProgressPercent() const;
    void ShowModuleTopics(int row);
    void ShowModuleScores(int row);

    // The mouse at y pixels below the top of the module grid's rows.
    void PointAtModule(int y);
    void PointAtModuleRow(int row);
    void ModuleDoubleClicked(int row);
    void TopicDoubleClicked(int row);
    void HelpReleased();
    void CloseReleased();
    int HoveredRow() const { return m_pointer.HoveredRow(); }

    ProgressJumpHost *jumps = nullptr;
    std::function<void(const QString &)> playSound;  // "\clickfast.wav"
    core::Help *helpWindow = nullptr;

    QTableWidget *MSFlexGrid1_0 = nullptr;  // modules
    QTableWidget *MSFlexGrid1_1 = nullptr;  // topics of the module pointed at
    QLineEdit *Text1 = nullptr;             // best score
    QLineEdit *Text2 = nullptr;             // latest score
    QProgressBar *ccrpProgressBar1 = nullptr;
    widgets::PictureButton *Prog_Help = nullptr;
    widgets::PictureButton *Prog_Cancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ResetGrid(QTableWidget *grid);
    // A key on one of the lists; true when it acted.
    bool GridKey(QTableWidget *grid, const QKeyEvent &key);
    void HideModuleSelection();
    // Names the lists, score boxes and progress bar for screen readers after their captions.
    void NameControls();
    // A row of a list; screen readers read it with the key text of its colour.
    void AddRow(QTableWidget *grid, const ProgressRow &row);
    QString LabelText(const char *control) const;

    core::PlayerState &m_state;
    ModulePointer m_pointer;
    widgets::ButtonSet m_buttons;
};

}  // namespace lumo::assessment
