/*
 * Shows the installed courses in a combo box and hands the learner's decision on through two
 * signals, openCourse with the chosen name or closedWithoutChoice. The OK button follows the list
 * by polling: Timer1 calls TimerTick, which compares the selection with the button. The button's
 * label look doubles as state here, since TimerTick enables the button only when it finds the
 * Disabled look. Every way out hides the window before it emits, so a directly connected slot
 * starts with the window already hidden.
 */
#include "player/core/windows/CourseSelection.h"

#include "platform/skin/PictureNames.h"
#include "platform/widgets/SkinLabel.h"
#include "platform/widgets/WindowAccess.h"

#include <QApplication>
#include <QComboBox>
#include <QStyledItemDelegate>

namespace lumo::core {

using namespace widgets;

CourseSelection::CourseSelection(QWidget *parent) : SkinnedDialog(parent, QStringLiteral("CourseSelection"), 8700, 4815)
{
    setWindowTitle(QStringLiteral("LUMO Course Seletion"));
    SetBackgroundPicture(skin::kCS_Background);
    Label2 = MakeLabel(this, "Label2", 2370, 300, 2055, 255, 11.25, Qt::white);  // on the title band
    NameWindowAfter(this, Label2);
    Label2->setText(tr("Courses"));
    Label1 = MakeLabel(this, "Label1", 2370, 1125, 6015, 255, 11.25);
    Label1->setText(tr("Choose the course you want to study."));

    CourseList = new QComboBox(this);
    CourseList->setObjectName("CourseList");
    CourseList->setEditable(false);
    CourseList->setGeometry(TwRect(2520, 1680, 5655, 390));
    CourseList->setFont(DesignFont(QStringLiteral("Arial"), 11.25, true));
    // Its style shows no focus: the keyboard's place is marked as on the buttons.
    MarkKeyboardFocus(CourseList);
    // The closed box is white on the buttons' blue; the open list black on white, its chosen row
    // white on the blue. The styled delegate paints the rows from the list's own style: the
    // combo box's menu delegate would paint them in the box's white, white on white.
    CourseList->setItemDelegate(new QStyledItemDelegate(CourseList));
    // The first arg fills both %1 places, the closed box and the chosen row, with the same blue;
    // the second fills %2. Swapping the two calls would put the height where the colour belongs.
    CourseList->setStyleSheet(
        QStringLiteral("QComboBox { background: %1; color: white; border: 0px; padding-left: 4px; }"
                       "QComboBox QAbstractItemView { background: white; color: black; outline: 0; }"
                       "QComboBox QAbstractItemView::item { color: black; background: white; min-height: %2px; }"
                       "QComboBox QAbstractItemView::item:selected, QComboBox QAbstractItemView::item:hover"
                       " { color: white; background: %1; }")
            .arg(RestBack().name())
            .arg(Tw(390) - 4));

    BeginCourse = new PictureButton(this, "BeginCourse");
    BeginCourse->SetPlaceTwips(5325, 3855, 1335, 495);
    BeginCourse->SetLabelText(tr("OK"));
    BeginCourse->Label()->setObjectName("OKlbl");
    Cancel = new PictureButton(this, "Cancel");
    Cancel->SetPlaceTwips(6840, 3855, 1335, 495);
    Cancel->SetLabelText(tr("Cancel"));
    Cancel->Label()->setObjectName("Cancellbl");
    Exit_Btn = new PictureButton(this, "Exit_Btn");
    Exit_Btn->SetPlaceTwips(8100, 210, 465, 465);
    Exit_Btn->SetPicture(skin::kcc_exit_off);
    Cancel->SetPicture(skin::kcc_cancel_off);
    // The button starts off together with the Disabled look. Both are needed: disabled but with
    // another look, it would never meet TimerTick's condition for enabling it.
    BeginCourse->setEnabled(false);
    BeginCourse->SetLabelLook(LabelLook::Disabled);
    BeginCourse->SetPicture(skin::kRP_PrintDis);

    connect(BeginCourse, &PictureButton::mouseMoved, this, [this] {
        // A hover look on the disabled button would overwrite Disabled, and a course chosen before
        // the next tick would then leave OK switched off.
        if (!BeginCourse->isEnabled())
            return;
        BeginCourse->SetLabelLook(LabelLook::Hover);
        BeginCourse->SetPicture(skin::kCC_okay_on);
    });
    connect(Cancel, &PictureButton::mouseMoved, this, [this] {
        Cancel->SetLabelLook(LabelLook::Hover);
        Cancel->SetPicture(skin::kCC_cancel_on);
    });
    connect(Exit_Btn, &PictureButton::mouseMoved, this, [this] { Exit_Btn->SetPicture(skin::kCC_exit_on); });
    connect(this, &SkinnedDialog::backgroundMouseMoved, this, &CourseSelection::backgroundMoved);
    connect(BeginCourse, &PictureButton::clicked, this, &CourseSelection::OkClicked);
    connect(Cancel, &PictureButton::clicked, this, &CourseSelection::CancelClicked);
    connect(Exit_Btn, &PictureButton::clicked, this, &CourseSelection::ExitClicked);

    // A choice in the list reaches the OK button at the next tick, about 100 ms later at most
    // while the event loop is free.
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &CourseSelection::TimerTick);
    Timer1.start();

    // By keyboard: the list first, Enter begins the chosen course.
    Exit_Btn->SetToolTipText(tr("exit"));
    Label1->setBuddy(CourseList);  // screen readers name the list by the label (a relation)
    ChooseOnScreenReaderSelection(CourseList);
    SetDefaultButton(BeginCourse);
    SetTabOrderByPlace(this);
    CourseList->setFocus(Qt::OtherFocusReason);
}

// Sorts a copy without regard to case, so "algebra" comes before "Biology", where a plain sort
// would put the capital first.
void CourseSelection::SetCourses(const QStringList &names)
{
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    CourseList->clear();
    CourseList->addItems(sorted);
    // Filling an empty combo box selects its first row by itself; -1 takes that back, so the
    // learner has to choose. The direct TimerTick call then switches OK off without waiting for
    // the timer.
    CourseList->setCurrentIndex(-1);
    TimerTick();
}

// Empty while no row is selected.
QString CourseSelection::SelectedCourse() const { return CourseList->currentText(); }

// Keys are compared with case, and an unknown key changes nothing.
void CourseSelection::ApplyText(const QString &key, const QString &text)
{
    if (key == QLatin1String("Title"))
        Label2->setText(text);
    else if (key == QLatin1String("Label1"))
        widgets::SetLabelText(Label1, text);
    else if (key == QLatin1String("Okay"))
        BeginCourse->SetLabelText(text);
    else if (key == QLatin1String("Cancel"))
        Cancel->SetLabelText(text);
}

void CourseSelection::backgroundMoved()
{
    Exit_Btn->SetPicture(skin::kcc_exit_off);
    // The two buttons are redrawn only if one of them shows Hover, not on every mouse move. A
    // disabled OK button keeps its Disabled look, which TimerTick relies on.
    if (BeginCourse->GetLabelLook() == LabelLook::Hover || Cancel->GetLabelLook() == LabelLook::Hover) {
        Cancel->SetLabelLook(LabelLook::Rest);
        Cancel->SetPicture(skin::kcc_cancel_off);
        if (BeginCourse->isEnabled()) {
            BeginCourse->SetLabelLook(LabelLook::Rest);
            BeginCourse->SetPicture(skin::kcc_okay_off);
        }
    }
}

// With a course chosen and the look already Rest or Hover, neither branch runs, so a tick doesn't
// wipe out the hover picture under the mouse.
void CourseSelection::TimerTick()
{
    if (CourseList->currentIndex() < 0 || CourseList->currentText().isEmpty()) {
        BeginCourse->setEnabled(false);
        BeginCourse->SetLabelLook(LabelLook::Disabled);
        BeginCourse->SetPicture(skin::kRP_PrintDis);
    } else if (BeginCourse->GetLabelLook() == LabelLook::Disabled) {
        BeginCourse->setEnabled(true);
        BeginCourse->SetLabelLook(LabelLook::Rest);
        BeginCourse->SetPicture(skin::kcc_okay_off);
    }
}

void CourseSelection::OkClicked()
{
    // This method is public and can be called without a click; the check keeps openCourse from
    // going out while OK is off.
    if (!BeginCourse->isEnabled())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An empty std::function throws when called, so the sound is skipped until the application has
    // set it.
    if (playClick)
        playClick();
    // The click came with the mouse over the button; going back to Rest keeps the hover look from
    // showing when the window is opened again.
    BeginCourse->SetLabelLook(LabelLook::Rest);
    BeginCourse->SetPicture(skin::kCC_okay_off);
    QApplication::restoreOverrideCursor();
    hide();
    emit openCourse(SelectedCourse());
}

void CourseSelection::CancelClicked()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (playClick)
        playClick();
    Cancel->SetLabelLook(LabelLook::Rest);
    Cancel->SetPicture(skin::kCC_cancel_off);
    QApplication::restoreOverrideCursor();
    hide();
    emit closedWithoutChoice();
}

// Unlike Cancel, this way out plays no click and sets no wait cursor.
void CourseSelection::ExitClicked()
{
    Exit_Btn->SetPicture(skin::kWS_exit_off);
    hide();
    emit closedWithoutChoice();
}

// The user's close emits the same signal as Cancel and exit, so one slot can serve all three.
bool CourseSelection::OnUserClose()
{
    hide();
    emit closedWithoutChoice();
    return false;
}

}  // namespace lumo::core
