#include "player/core/windows/About.h"
#include "player/core/windows/CourseSelection.h"
#include "player/core/windows/Help.h"

#include <QTemporaryDir>
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumo;

TEST(CourseSelectionWindow, OkWaitsForAChoiceAndOpensIt)
{
    CourseSelection w;
    w.SetCourses({"Zeta", "alpha", "Beta"});
    EXPECT_EQ(w.CourseList->itemText(0), "alpha");
    EXPECT_EQ(w.CourseList->itemText(2), "Zeta");
    w.show();
    EXPECT_FALSE(w.BeginCourse->isEnabled());
    EXPECT_EQ(w.BeginCourse->PictureName(), "RP_PrintDis.jpg");
    QSignalSpy open(&w, &CourseSelection::openCourse);
    w.OkClicked();
    EXPECT_EQ(open.count(), 0);

    w.CourseList->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(w.BeginCourse->isEnabled(), 2000);
    EXPECT_EQ(w.BeginCourse->GetLabelLook(), ui::LabelLook::Rest);
    QTest::mouseClick(w.BeginCourse, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), "Beta");
    EXPECT_FALSE(w.isVisible());
}

TEST(CourseSelectionWindow, CancelAndExitCloseWithoutChoice)
{
    CourseSelection w;
    w.SetCourses({"A", "B"});
    QSignalSpy closed(&w, &CourseSelection::closedWithoutChoice);
    w.show();
    w.CancelClicked();
    w.show();
    w.ExitClicked();
    EXPECT_EQ(closed.count(), 2);
    w.ApplyText("Title", "Pick a course");
    EXPECT_EQ(w.Label2->text(), "Pick a course");
}

TEST(AboutWindow, ShowsSeveralLines)
{
    About w;
    w.ApplyText("Message", "Line one\rLine two");
    EXPECT_EQ(w.Label1->text(), "Line one\nLine two");
    w.show();
    w.CloseClicked();
    EXPECT_FALSE(w.isVisible());
}

TEST(HelpWindow, ShowsEachCallersFileAndOpensWithoutOne)
{
    QTemporaryDir dir;
    test::writeFile(dir.path() + "/RepositoryHelp.rtf", "{\\rtf1\\ansi Repository help\\par}");
    test::writeFile(dir.path() + "/StatusHelp.rtf", "{\\rtf1\\ansi Progress help\\par}");
    Help w;
    EXPECT_TRUE(w.LoadHelpFile(dir.path() + "/repositoryhelp.RTF"));
    EXPECT_TRUE(w.RichTextBox1->Text().contains("Repository help"));
    EXPECT_TRUE(w.LoadHelpFile(dir.path() + "/StatusHelp.rtf"));
    EXPECT_TRUE(w.RichTextBox1->Text().contains("Progress help"));
    EXPECT_FALSE(w.RichTextBox1->Text().contains("Repository"));
    EXPECT_FALSE(w.LoadHelpFile(dir.path() + "/missing.rtf"));
    w.show();
    emit w.Command1->mouseMoved();
    EXPECT_EQ(w.Command1->PictureName(), "Help_CloseOn.jpg");
    emit w.backgroundMouseMoved();
    EXPECT_EQ(w.Command1->PictureName(), "Help_CloseOff.jpg");
    w.CloseReleased();
    EXPECT_FALSE(w.isVisible());
}
