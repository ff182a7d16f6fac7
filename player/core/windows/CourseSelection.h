#pragma once
// CourseSelection: the list of installed courses. The application runs the scan and acts on its
// count; this window shows the list, keeps OK in step with the choice, and reports OK or close.
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/SkinnedDialog.h"

#include <QTimer>
#include <functional>

class QComboBox;
class QLabel;

namespace lumo::core {

class CourseSelection : public widgets::SkinnedDialog {
    Q_OBJECT
public:
    explicit CourseSelection(QWidget *parent = nullptr);

    // Empties `CourseList` and fills it with the names (kept sorted alphabetically).
    void SetCourses(const QStringList &names);
    QString SelectedCourse() const;
    // Texts of the "CourseSelection" section: "Title", "Label1", "Okay", "Cancel".
    void ApplyText(const QString &key, const QString &text);

    // Plays "\clickfast.wav"; set by the application.
    std::function<void()> playClick;

    void OkClicked();
    void CancelClicked();
    void ExitClicked();
    void TimerTick();

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *CourseList = nullptr;
    widgets::PictureButton *BeginCourse = nullptr;
    widgets::PictureButton *Cancel = nullptr;
    widgets::PictureButton *Exit_Btn = nullptr;
    QTimer Timer1;

signals:
    // OK with a course chosen: the application opens it.
    void openCourse(const QString &name);
    // Cancel, exit, or the user's close: the window is closed.
    void closedWithoutChoice();

protected:
    bool OnUserClose() override;

private:
    void backgroundMoved();
};

}  // namespace lumo::core
