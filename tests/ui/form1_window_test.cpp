#include "platform/files/Files.h"
#include "platform/registry/Registry.h"
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/Skin.h"
#include "player/core/PlayerState.h"
#include "player/core/ProgressStore.h"
#include "player/mainwindow/windows/DialogMessages.h"
#include "player/mainwindow/windows/Form1.h"
#include "player/mainwindow/windows/MenuWidgets.h"
#include "player/session/CourseSession.h"
#include "support/Contrast.h"
#include "support/Form1Session.h"
#include "support/SampleCourse.h"
#include "support/SessionFakes.h"
#include "support/TestSupport.h"

#include "platform/skin/PictureNames.h"
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::session;
using namespace lumo::core;
using lumo::mainwindow::Form1;

namespace {

bool WaitFor(const std::function<bool()> &done, int ms = 5000)
{
    for (int waited = 0; !done(); waited += 10) {
        if (waited > ms)
            return false;
        QTest::qWait(10);
    }
    return true;
}

struct RecordingDesktop : DesktopServices {
    QStringList sounds;
    void PlaySound(const QString &name) override { sounds << name; }
    bool IsOnline() override { return true; }
};

struct Texts : InterfaceTexts {
    QString Kept(const QString &key) const override
    {
        if (key == QLatin1String("Next_Btn"))
            return QStringLiteral("Next page");
        if (key == QLatin1String("Exit"))
            return QStringLiteral("Leave the course");
        return {};
    }
};

class Form1Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::UseSampleProgram(state, dir.path());
        Open();
    }

    // Makes the window and its session, prepares the course and waits for the sign-in decision
    // to show a page.
    void Open()
    {
        test::MakeForm1Session(services, questions, windows, form, session);
        form->SetUnloadAll([this] { unloaded = true; });
        state.courseFolderName = QStringLiteral("\\Demo_PCK");
        state.currentPage = 0;
        session->InitNewCourse();
        form->show();
        ASSERT_TRUE(WaitFor([this] { return state.currentPage > 0; }));
    }

    // The last page stored for the learner.
    int StoredPage()
    {
        PlayerState stored = state;
        core::ModuleInfo::LoadProgress(stored, store, {});
        return stored.currentPage;
    }

    void Release(widgets::PictureButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }

    QTemporaryDir dir;
    registry::Store store{dir.path() + QStringLiteral("/registry.db")};
    PlayerState state;
    RecordingDesktop desktop;
    mainwindow::DialogMessages messages;
    Texts texts;
    Services services{state, &store, &desktop, &messages, &texts};
    test::RecordingQuestionView questions;
    test::RecordingCourseView windows;
    std::unique_ptr<Form1> form;
    std::unique_ptr<CourseSession> session;
    bool unloaded = false;
};

}  // namespace

TEST_F(Form1Test, SignInShowsTheResumePageAndALaterStartResumesThere)
{
    EXPECT_EQ(state.currentPage, 1);
    EXPECT_EQ(form->Label1->text(), "Module One:  Getting started");
    EXPECT_EQ(windows.courseName, "Demo");
    EXPECT_TRUE(form->RichTextBox1->toPlainText().contains("Page one"));
    EXPECT_FALSE(form->Timer1->isActive());

    session->Pages().ShowPage(5);
    messages.QueueAnswer(true);
    form->Exit_Pic_Click();
    EXPECT_TRUE(unloaded);

    // A later start of the same learner: the saved page comes back.
    Open();
    EXPECT_EQ(state.currentPage, 5);
    EXPECT_TRUE(form->RichTextBox1->toPlainText().contains("Page five"));
}

TEST_F(Form1Test, NextOnLastAndPreviousOnFirstDoNothing)
{
    EXPECT_FALSE(form->Prev->isEnabled());
    EXPECT_EQ(form->Prev->PictureName(), "\\backdis.jpg");
    Release(form->Prev);
    EXPECT_EQ(state.currentPage, 1);

    Release(form->NextBtn);
    EXPECT_EQ(state.currentPage, 2);
    EXPECT_EQ(desktop.sounds, QStringList{"\\clickfast.wav"});
    EXPECT_TRUE(form->Picture5->isVisible());  // page 2 holds the Flash frame
    EXPECT_EQ(form->Picture5->geometry().topLeft(), QPoint(qRound(220 / 15.0), qRound(540 / 15.0)));

    session->Pages().ShowPage(10);
    EXPECT_FALSE(form->NextBtn->isEnabled());
    EXPECT_EQ(form->NextBtn->PictureName(), "\\nextDis.jpg");
    Release(form->NextBtn);
    EXPECT_EQ(state.currentPage, 10);
    EXPECT_FALSE(form->Picture5->isVisible());
}

TEST_F(Form1Test, PreviousPassesOverTheModuleTestPage)
{
    session->Pages().ShowPage(7);
    Release(form->Prev);
    EXPECT_EQ(state.currentPage, 5);
    EXPECT_EQ(form->Label1->text(), "Module One:  Details");
    EXPECT_TRUE(form->RichTextBox1->toPlainText().contains("Page five"));
}

TEST_F(Form1Test, GoToJumpArmsReturnWithItsToolTip)
{
    session->Pages().ShowPage(3);
    EXPECT_FALSE(form->Return_Btn->isEnabled());
    session->Pages().JumpToPage("00010012");
    EXPECT_EQ(state.currentPage, 7);
    ASSERT_TRUE(form->Return_Btn->isEnabled());
    EXPECT_EQ(form->Return_Btn->PictureName(), "\\ReturnButtonOff.jpg");

    // Hovering shows returnText after the delay; near the bottom edge it goes above the button.
    QCursor::setPos(form->Return_Btn->mapToGlobal(form->Return_Btn->rect().center()));
    emit form->Return_Btn->mouseMoved();
    EXPECT_EQ(form->Return_Btn->PictureName(), "\\ReturnOn.jpg");
    EXPECT_FALSE(form->ToolTip->isVisible());
    ASSERT_TRUE(WaitFor([this] { return form->ToolTip->isVisible(); }));
    EXPECT_EQ(form->ToolTip->text(), " Return to: Module 1 - Topic 2: Details ");
    EXPECT_LT(form->ToolTip->geometry().bottom(), form->Return_Btn->geometry().top());

    Release(form->Return_Btn);
    EXPECT_EQ(state.currentPage, 3);
    EXPECT_FALSE(form->Return_Btn->isEnabled());
    EXPECT_EQ(form->Return_Btn->PictureName(), "\\ReturnButtonDisabled.jpg");
    EXPECT_FALSE(form->ToolTip->isVisible());
}

TEST_F(Form1Test, ToolTipsKeepInsideTheWindowAndGoWhenTheMouseLeaves)
{
    QCursor::setPos(form->Exit_Pic->mapToGlobal(form->Exit_Pic->rect().center()));
    emit form->Exit_Pic->mouseMoved();
    EXPECT_EQ(form->Exit_Pic->PictureName(), "\\exitonDown.jpg");
    ASSERT_TRUE(WaitFor([this] { return form->ToolTip->isVisible(); }));
    EXPECT_EQ(form->ToolTip->text(), " Leave the course ");
    // Right edges aligned near the right border; below the button near the top.
    EXPECT_EQ(form->ToolTip->geometry().x() + form->ToolTip->width(),
              form->Exit_Pic->geometry().x() + form->Exit_Pic->width());
    EXPECT_GT(form->ToolTip->geometry().top(), form->Exit_Pic->geometry().bottom());

    // The mouse is elsewhere: the watch hides the tip and restores the picture.
    QCursor::setPos(form->mapToGlobal(QPoint(500, 400)));
    form->tmrMouseLeave_Timer();
    EXPECT_FALSE(form->ToolTip->isVisible());
    EXPECT_FALSE(form->tmrMouseLeave->isActive());
    EXPECT_EQ(form->Exit_Pic->PictureName(), "\\ExitButtonOff.jpg");

    // Next: the watch hides the tip; the background puts the rest picture back.
    emit form->NextBtn->mouseMoved();
    EXPECT_EQ(form->NextBtn->PictureName(), "\\nextOn.jpg");
    form->tmrMouseLeave_Timer();
    EXPECT_FALSE(form->ToolTipTimer->isActive());
    EXPECT_EQ(form->NextBtn->PictureName(), "\\nextOn.jpg");
    QTest::mouseMove(form->Picture2, QPoint(500, 900 / 15));
    form->BackgroundMouseMove();
    EXPECT_EQ(form->NextBtn->PictureName(), "\\NextOff.jpg");
}

TEST_F(Form1Test, HoverDoesNothingWhileNoCourseIsOpen)
{
    state.courseFolderName.clear();
    emit form->NextBtn->mouseMoved();
    emit form->Exit_Pic->mouseMoved();
    EXPECT_FALSE(form->ToolTipTimer->isActive());
    EXPECT_EQ(form->Exit_Pic->PictureName(), "\\ExitButtonOff.jpg");
}

TEST_F(Form1Test, ExitQuestionCancelSavesNothingOkSavesAndEnds)
{
    session->Pages().ShowPage(4);
    ASSERT_EQ(StoredPage(), 1);  // the first visit's save
    messages.QueueAnswer(false);
    form->Exit_Pic_Click();
    EXPECT_EQ(StoredPage(), 1);
    EXPECT_FALSE(unloaded);
    EXPECT_EQ(state.currentPage, 4);
    EXPECT_EQ(messages.Log().last(), "LUMO|Are you sure you want to exit?");
    EXPECT_EQ(desktop.sounds.last(), "\\menu.wav");

    messages.QueueAnswer(true);
    form->Exit_Pic_Click();
    EXPECT_EQ(StoredPage(), 4);
    EXPECT_TRUE(unloaded);
}

TEST_F(Form1Test, TheExitQuestionShowsTextAndButtonsOnly)
{
    // The real question box, answered Cancel: it carries no icon.
    QMessageBox::Icon icon = QMessageBox::Warning;
    QString text;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitFor([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr; }));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        icon = box->icon();
        text = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    form->Exit_Pic_Click();
    EXPECT_EQ(text, "Are you sure you want to exit?");
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_FALSE(unloaded);
}

TEST_F(Form1Test, MovingFromALitReturnOntoThePageTextLeavesReturnAsItIs)
{
    // A go-to link lights Return; the pointer rests on it, then moves onto the page text:
    // Next goes back to rest there, Return keeps its picture.
    session->Pages().JumpToPage("00010012");
    ASSERT_EQ(state.currentPage, 7);
    ASSERT_TRUE(form->Return_Btn->isEnabled());
    QTest::mouseMove(form->Return_Btn, form->Return_Btn->rect().center());
    emit form->Return_Btn->mouseMoved();
    ASSERT_EQ(form->Return_Btn->PictureName(), skin::GuiPicture(skin::kReturnOn));
    emit form->NextBtn->mouseMoved();
    ASSERT_EQ(form->NextBtn->PictureName(), skin::GuiPicture(skin::knextOn));
    QWidget *text = form->RichTextBox1->viewport();
    for (int x = 40; x <= 200; x += 40)
        QTest::mouseMove(text, QPoint(x, 60));
    EXPECT_TRUE(WaitFor([&] { return form->NextBtn->PictureName() == skin::GuiPicture(skin::kNextOff); }));
    QTest::qWait(250);  // the mouse-leave watch has seen the pointer leave
    EXPECT_EQ(form->Return_Btn->PictureName(), skin::GuiPicture(skin::kReturnOn));
}

TEST_F(Form1Test, MissingPicturesChangeOnlyTheLook)
{
    // Page 3 names pic.jpg, which is not there, and no GUIimages exist: the page still shows.
    session->Pages().ShowPage(3);
    const QString header = form->Label1->text();
    const QString text = form->RichTextBox1->toPlainText();
    EXPECT_TRUE(form->ContentPic[0]->isVisible());
    EXPECT_FALSE(form->ContentPic[1]->isVisible());
    const QImage without = form->grab().toImage();

    QImage pic(40, 30, QImage::Format_RGB32);
    pic.fill(Qt::red);
    QDir().mkpath(dir.path() + "/Demo_PCK/Content/images");
    pic.save(dir.path() + "/Demo_PCK/Content/images/PIC.jpg", "PNG");
    QImage next(765 / 15, 495 / 15, QImage::Format_RGB32);
    next.fill(Qt::green);
    QDir().mkpath(dir.path() + "/GUIimages");
    next.save(dir.path() + "/GUIimages/nextoff.JPG", "PNG");
    files::ClearListingCache();
    widgets::Skin::ClearCache();

    session->Pages().ShowPage(3);
    EXPECT_EQ(form->Label1->text(), header);
    EXPECT_EQ(form->RichTextBox1->toPlainText(), text);
    EXPECT_EQ(form->ContentPic[0]->size(), QSize(40, 30));
    EXPECT_EQ(form->ContentPic[0]->pos(), QPoint(100, 150));
    EXPECT_NE(form->grab().toImage(), without);
}

TEST_F(Form1Test, PressingOnThePageClosesTheMenus)
{
    emit form->Modules->clicked();
    EXPECT_TRUE(form->MenuFrame->isVisible());
    QTest::mouseClick(form->RichTextBox1->viewport(), Qt::LeftButton);
    EXPECT_FALSE(form->MenuFrame->isVisible());

    emit form->Modules->clicked();
    QTest::mouseClick(form->Label1, Qt::LeftButton);  // the header line does not close them
    EXPECT_TRUE(form->MenuFrame->isVisible());
}

TEST_F(Form1Test, ToolTipDelayRunsFromEnteringTheButton)
{
    // The mouse keeps moving over Next, a move every 100 ms: the tip still comes.
    QCursor::setPos(form->NextBtn->mapToGlobal(form->NextBtn->rect().center()));
    for (int i = 0; i < 12 && !form->ToolTip->isVisible(); ++i) {
        emit form->NextBtn->mouseMoved();
        QTest::qWait(100);
    }
    EXPECT_TRUE(form->ToolTip->isVisible());
    EXPECT_EQ(form->ToolTip->text(), " Next page ");

    // Another button starts a delay of its own.
    emit form->Exit_Pic->mouseMoved();
    EXPECT_GT(form->ToolTipTimer->remainingTime(), 500);
}

// The pointer goes straight from Next onto the module menu's button, which has no tip: Next's
// tip neither comes later nor stays.
TEST_F(Form1Test, ToolTipGoesWhenThePointerMovesStraightToAnotherButton)
{
    for (bool shownFirst : {false, true}) {
        QCursor::setPos(form->NextBtn->mapToGlobal(form->NextBtn->rect().center()));
        emit form->NextBtn->mouseMoved();
        if (shownFirst) {
            ASSERT_TRUE(WaitFor([this] { return form->ToolTip->isVisible(); }));
        }
        QCursor::setPos(form->Modules->mapToGlobal(form->Modules->rect().center()));
        emit form->Modules->mouseMoved();
        QTest::qWait(900);
        EXPECT_FALSE(form->ToolTip->isVisible()) << "tip shown first: " << shownFirst;
    }
}

TEST_F(Form1Test, DoubleClickOnALinkActsOnce)
{
    // Page 1 reads "Page one: welcome."; its link goes to page 7.
    test::WriteSampleFile(dir.path() + "/Demo_PCK/Content/Links.txt", "welcome <00010012\r\n");
    Open();
    ASSERT_EQ(state.currentPage, 1);
    QTextCursor at(form->RichTextBox1->document());
    at.setPosition(int(form->RichTextBox1->toPlainText().indexOf("welcome")) + 2);
    const QPoint point = form->RichTextBox1->cursorRect(at).center();
    QWidget *viewport = form->RichTextBox1->viewport();
    QTest::mouseMove(viewport, point);

    // A real double-click: press, release, double-click, release.
    const QPointF global = viewport->mapToGlobal(QPointF(point));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(point), global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    }
    EXPECT_EQ(state.currentPage, 7);
    EXPECT_EQ(state.returnPage, 1);

    Release(form->Return_Btn);
    EXPECT_EQ(state.currentPage, 1);
}

// The title, the "for" and the course name at the foot read against what Form1 paints behind
// them (4.5 : 1): they once lay white on grey and black on a white patch.
TEST_F(Form1Test, TitleAndFooterTextsReadOnWhatLiesBehindThem)
{
    for (QLabel *label : {form->Label1, form->Label4, form->CourseNameLbl}) {
        const QString text = label->text().isEmpty() ? QStringLiteral("Water safety") : label->text();
        const test::Measured m =
            test::MeasureText(form.get(), label->geometry(), [&](bool on) { label->setText(on ? text : QString()); });
        ASSERT_GT(m.textPixels, 20) << label->objectName().toStdString();
        EXPECT_GE(m.worst, 4.5) << label->objectName().toStdString() << ": " << test::Describe(m);
    }
}

// Page keys act as the Next and Previous buttons, and only where a click on them could: not
// while the button is disabled or hidden, not while a window is shown over Form1, once per
// press. Escape closes an open menu and does nothing more.
TEST_F(Form1Test, PageKeysActAsTheButtonsOnlyWhereTheMouseCould)
{
    form->activateWindow();
    ASSERT_EQ(state.currentPage, 1);
    struct Step {
        Qt::Key key;
        int page;
    } steps[] = {
        {Qt::Key_Left, 1},   {Qt::Key_PageUp, 1},  // Previous is disabled on the first page
        {Qt::Key_Right, 2},  {Qt::Key_PageDown, 3}, {Qt::Key_Left, 2},
        {Qt::Key_PageUp, 1}, {Qt::Key_Up, 1},       {Qt::Key_Space, 1},  // no page keys
    };
    for (const Step &s : steps) {
        QTest::keyClick(form.get(), s.key);
        EXPECT_EQ(state.currentPage, s.page) << QKeySequence(s.key).toString().toStdString();
    }

    // From a focused button the key reaches the window as well.
    form->Modules->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->Modules, Qt::Key_Right);
    EXPECT_EQ(state.currentPage, 2);

    // A held key turns one page; Ctrl+Right none.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(form.get(), &repeat);
    QTest::keyClick(form.get(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(state.currentPage, 2);

    // Disabled, hidden, or under a modal window: nothing.
    form->NextBtn->setEnabled(false);
    QTest::keyClick(form.get(), Qt::Key_Right);
    form->NextBtn->setEnabled(true);
    form->NextBtn->hide();
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    form->NextBtn->show();
    {
        QDialog modal(form.get());
        modal.setModal(true);
        modal.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &modal);
        QTest::keyClick(form.get(), Qt::Key_Right);
    }
    EXPECT_EQ(state.currentPage, 2);
    session->Pages().ShowPage(10);
    QTest::keyClick(form.get(), Qt::Key_Right);
    EXPECT_EQ(state.currentPage, 10) << "Next is disabled on the last page";

    // Escape: the open menu closes, and nothing else happens (also with no menu open).
    emit form->Modules->clicked();
    ASSERT_FALSE(form->MenuFrame->isHidden());
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->MenuFrame->isHidden());
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(unloaded);
    EXPECT_EQ(state.currentPage, 10);
}

// What a screen reader is told of the main window: its name is the course's, the buttons
// without a caption are named by their tool tip texts, even once Return's tool tip is cleared.
TEST_F(Form1Test, ScreenReadersHearTheCourseAndTheButtonsNames)
{
    form->CourseNameLbl->setText(QStringLiteral("Coffee brewing"));
    auto name = [](QWidget *w) {
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
        return i ? i->text(QAccessible::Name) : QStringLiteral("(none)");
    };
    EXPECT_EQ(name(form.get()), "Coffee brewing");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.get())->role(), QAccessible::Window);
    EXPECT_EQ(name(form->NextBtn), "Next page");
    EXPECT_EQ(name(form->Exit_Pic), "Leave the course");
    EXPECT_EQ(name(form->Modules), "Modules");
    EXPECT_FALSE(name(form->Prev).isEmpty());
    form->SetReturnButton(false, QString());
    EXPECT_FALSE(name(form->Return_Btn).isEmpty());
    state.returnText = QStringLiteral("Back to Details");
    EXPECT_EQ(name(form->Return_Btn), "Back to Details");
}

// Tab goes round the main window's buttons in the order they stand: the top row (toolbar,
// exit), then the bottom row from the left; a menu's slots only while it is open, where they
// stand (the module menu rises above its button).
TEST_F(Form1Test, TabGoesRoundTheButtonsInTheOrderTheyStand)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    session->Pages().ShowPage(2);  // Previous enabled; Return stays disabled
    auto round = [this] {
        form->toolBar_But->setFocus(Qt::TabFocusReason);
        QStringList names;
        for (int i = 0; i < 30; ++i) {
            names << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == form->toolBar_But)
                break;
        }
        return names;
    };
    EXPECT_EQ(round(), (QStringList{"toolBar_But", "Exit_Pic", "Modules", "Prev", "NextBtn"}));
    emit form->Modules->clicked();
    ASSERT_FALSE(form->MenuFrame->isHidden());
    EXPECT_EQ(round(),
              (QStringList{"toolBar_But", "Exit_Pic", "MenuSlice(0)", "MenuSlice(1)", "Modules", "Prev", "NextBtn"}));
}
