#include "platform/files/Files.h"
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/Skin.h"
#include "player/core/FolderCourse.h"
#include "player/core/PlayerState.h"
#include "player/mainwindow/windows/DialogMessages.h"
#include "player/mainwindow/windows/Form1.h"
#include "support/SampleCourse.h"
#include "support/TestSupport.h"

#include <QCursor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

using namespace lumo;
using lumo::ui::Form1;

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

// The course with its progress kept in memory; counts the saves.
struct Course : FolderCourse {
    using FolderCourse::FolderCourse;
    int saves = 0;
    void SaveProgress() override
    {
        ++saves;
        FolderCourse::SaveProgress();
    }
};

class Form1Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::WriteSampleCourse(dir.path());
        state.programFolder = dir.path();
        state.learnerKey = QStringLiteral("L1");
        ui::Skin::SetProgramFolder(dir.path());
        ui::Skin::ClearCache();
        Open();
    }

    // Makes the window, prepares the course and waits for the sign-in decision to show a page.
    void Open()
    {
        form = std::make_unique<Form1>(services, course);
        form->SetSignInDecision([this] { form->Pages().StartCourseAfterSignIn(); });
        form->SetUnloadAll([this] { unloaded = true; });
        state.courseFolderName = QStringLiteral("\\Demo_PCK");
        state.currentPage = 0;
        form->InitNewCourse();
        form->show();
        ASSERT_TRUE(WaitFor([this] { return state.currentPage > 0; }));
    }

    void Release(ui::PictureButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }

    QTemporaryDir dir;
    PlayerState state;
    RecordingDesktop desktop;
    ui::DialogMessages messages;
    Texts texts;
    Services services{state, nullptr, &desktop, &messages, &texts};
    Course course{state};
    std::unique_ptr<Form1> form;
    bool unloaded = false;
};

} // namespace

TEST_F(Form1Test, SignInShowsTheResumePageAndALaterStartResumesThere)
{
    EXPECT_EQ(state.currentPage, 1);
    EXPECT_EQ(form->Label1->text(), "Module One:  Getting started");
    EXPECT_EQ(form->CourseNameLbl->text(), "Demo");
    EXPECT_TRUE(form->RichTextBox1->toPlainText().contains("Page one"));
    EXPECT_FALSE(form->Timer1->isActive());

    form->Pages().ShowPage(5);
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

    form->Pages().ShowPage(10);
    EXPECT_FALSE(form->NextBtn->isEnabled());
    EXPECT_EQ(form->NextBtn->PictureName(), "\\nextDis.jpg");
    Release(form->NextBtn);
    EXPECT_EQ(state.currentPage, 10);
    EXPECT_FALSE(form->Picture5->isVisible());
}

TEST_F(Form1Test, PreviousPassesOverTheModuleTestPage)
{
    form->Pages().ShowPage(7);
    Release(form->Prev);
    EXPECT_EQ(state.currentPage, 5);
    EXPECT_EQ(form->Label1->text(), "Module One:  Details");
    EXPECT_TRUE(form->RichTextBox1->toPlainText().contains("Page five"));
}

TEST_F(Form1Test, GoToJumpArmsReturnWithItsToolTip)
{
    form->Pages().ShowPage(3);
    EXPECT_FALSE(form->Return_Btn->isEnabled());
    form->Pages().JumpToPage("00010012");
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
    form->Pages().ShowPage(4);
    course.saves = 0;
    messages.QueueAnswer(false);
    form->Exit_Pic_Click();
    EXPECT_EQ(course.saves, 0);
    EXPECT_FALSE(unloaded);
    EXPECT_EQ(state.currentPage, 4);
    EXPECT_EQ(messages.Log().last(), "LUMO|Are you sure you want to exit?");
    EXPECT_EQ(desktop.sounds.last(), "\\menu.wav");

    messages.QueueAnswer(true);
    form->Exit_Pic_Click();
    EXPECT_EQ(course.saves, 1);
    EXPECT_TRUE(unloaded);
}

TEST_F(Form1Test, MissingPicturesChangeOnlyTheLook)
{
    // Page 3 names pic.jpg, which is not there, and no GUIimages exist: the page still shows.
    form->Pages().ShowPage(3);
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
    ui::Skin::ClearCache();

    form->Pages().ShowPage(3);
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
