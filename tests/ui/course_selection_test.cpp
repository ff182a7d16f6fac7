#include "player/core/windows/About.h"
#include "player/core/windows/CourseSelection.h"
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
