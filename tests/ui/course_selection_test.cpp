#include "platform/program/ProgramInfo.h"
#include "platform/widgets/Skin.h"
#include "player/core/windows/About.h"
#include "player/core/windows/CourseSelection.h"
#include "player/core/windows/Help.h"

#include "support/Contrast.h"
#include "support/TestSupport.h"
#include <QTemporaryDir>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::core;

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
    EXPECT_EQ(w.BeginCourse->GetLabelLook(), widgets::LabelLook::Rest);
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
    // Cancel has closed the window, so it is shown again for Exit to have something to close; each
    // way out reports once.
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
    // The text's carriage return becomes a newline, which the label shows as a line break.
    EXPECT_EQ(w.Label1->text(), "Line one\nLine two");
    w.show();
    w.CloseClicked();
    EXPECT_FALSE(w.isVisible());
}

// Below the about text: the version and where the licence stands, readable on the painted
// window, clear of the text and the close button.
TEST(AboutWindow, ShowsTheVersionAndTheLicence)
{
    if (QFileInfo::exists(test::binaryDir() + QStringLiteral("/demo/GUIimages")))
        widgets::Skin::SetProgramFolder(test::binaryDir() + QStringLiteral("/demo"));
    About w;
    w.ApplyText("Message", "Coffee, from bean to cup.\rA course of three modules.");
    w.show();
    ASSERT_TRUE(w.Version);
    const QString text = w.Version->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("LUMO version ") + QString::fromLatin1(program::Version()) + u'\n'))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Licence")));
    EXPECT_FALSE(w.Version->geometry().intersects(w.Label1->geometry()));
    EXPECT_FALSE(w.Version->geometry().intersects(w.Picture1->geometry()));
    EXPECT_LE(w.Version->sizeHint().height(), w.Version->height());
    const test::Measured m =
        test::MeasureText(&w, w.Version->geometry(), [&](bool on) { w.Version->setText(on ? text : QString()); });
    ASSERT_GT(m.textPixels, 50);
    EXPECT_GE(m.worst, 4.5) << test::Describe(m);
    // The file of the licence texts is named only when it is there.
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/copyright");
    EXPECT_FALSE(About::VersionText(file).contains(file));
    test::writeFile(file, "Files: *");
    EXPECT_TRUE(About::VersionText(file).contains(file));
    widgets::Skin::SetProgramFolder(QString());
}

TEST(HelpWindow, ShowsEachCallersFileAndOpensWithoutOne)
{
    QTemporaryDir dir;
    test::writeFile(dir.path() + "/RepositoryHelp.rtf", "{\\rtf1\\ansi Repository help\\par}");
    test::writeFile(dir.path() + "/StatusHelp.rtf", "{\\rtf1\\ansi Progress help\\par}");
    Help w;
    // The name differs from the file on disk in case only and must still be found.
    EXPECT_TRUE(w.LoadHelpFile(dir.path() + "/repositoryhelp.RTF"));
    EXPECT_TRUE(w.RichTextBox1->Text().contains("Repository help"));
    EXPECT_TRUE(w.LoadHelpFile(dir.path() + "/StatusHelp.rtf"));
    EXPECT_TRUE(w.RichTextBox1->Text().contains("Progress help"));
    // Loading replaces the earlier text rather than adding to it.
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

namespace {

// The strongest contrast between a row's background (its left edge) and any pixel of the row.
double RowContrast(const QImage &img, const QRect &row)
{
    // The clamp keeps the sample inside the image when the last row is cut off: a centre at 105 in
    // an image 100 high is read at 99.
    const QRgb back = img.pixel(row.left() + 1, std::min(row.center().y(), img.height() - 1));
    // 1 is the contrast of a colour with itself, so a row without visible text stays at 1 and
    // fails.
    double best = 1;
    const QRect r = row.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            best = std::max(best, test::Contrast(back, img.pixel(x, y)));
        }
    return best;
}

}  // namespace

// Every row of the opened course list reads, not only the one under the pointer or chosen:
// the list's rows once painted white on white.
TEST(CourseSelectionWindow, EveryRowOfTheOpenListReads)
{
    CourseSelection w;
    w.SetCourses({"Water Safety", "Budgeting Basics", "First Aid"});
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // One row is chosen and the others are not, so both looks are measured.
    w.CourseList->setCurrentIndex(0);
    w.CourseList->showPopup();
    QAbstractItemView *view = w.CourseList->view();
    // The opened list is a window of its own and has to be waited for separately.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    QTest::qWait(50);
    const QImage img = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double dpr = img.devicePixelRatio();
    for (int row = 0; row < w.CourseList->count(); ++row) {
        const QRect r = view->visualRect(view->model()->index(row, 0));
        // visualRect counts in logical pixels, the image in device pixels. At a ratio of 2 a row
        // at top 20, height 20, covers 40 to 78, just short of the next row at 80.
        const QRect px(int(r.left() * dpr), int(r.top() * dpr), int(r.width() * dpr) - 1, int(r.height() * dpr) - 1);
        EXPECT_GE(RowContrast(img, px), 4.5) << "row " << row << " " << w.CourseList->itemText(row).toStdString();
    }
    w.CourseList->hidePopup();
    // The closed box: white text on the buttons' blue.
    const QImage box = w.CourseList->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Leaves out the upper and lower edges and the right end, where a combo box has its arrow, so
    // that only the text can give the contrast.
    EXPECT_GE(RowContrast(box, box.rect().adjusted(0, 2, -30, -2)), 4.5);
}

// The course list shows where the keyboard is: once Tab brings the focus there (or a key
// reaches the list), its outline is marked, black dashes on white all round the box, as the
// buttons' focus is; the focus a click gives shows nothing new.
TEST(CourseSelectionWindow, KeyboardFocusOnTheCourseListIsMarked)
{
    CourseSelection w;
    w.SetCourses({"Water Safety", "Budgeting Basics"});
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const auto picture = [&] {
        return w.grab(w.CourseList->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    // Dark pixels on the box's outer two pixels (the box is white on the buttons' blue inside).
    const auto markedEdge = [](const QImage &img) {
        int black = 0, white = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                if (x > 1 && y > 1 && x < img.width() - 2 && y < img.height() - 2)
                    continue;
                const QRgb c = img.pixel(x, y);
                black += qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40;
                white += qRed(c) > 215 && qGreen(c) > 215 && qBlue(c) > 215;
            }
        return std::min(black, white);
    };
    w.Exit_Btn->setFocus(Qt::OtherFocusReason);
    const QImage none = picture();
    w.CourseList->setFocus(Qt::MouseFocusReason);
    const QImage byClick = picture();
    w.Exit_Btn->setFocus(Qt::OtherFocusReason);
    w.CourseList->setFocus(Qt::TabFocusReason);
    const QImage byTab = picture();
    const int perimeter = 2 * (none.width() + none.height());
    EXPECT_EQ(byClick, none) << "a click's focus changes nothing the mouse user sees";
    EXPECT_LT(markedEdge(none), perimeter / 10);
    EXPECT_GT(markedEdge(byTab), perimeter / 3) << "the mark runs all round the box";
    // A key reaching the list marks focus that came without the keyboard.
    w.Exit_Btn->setFocus(Qt::OtherFocusReason);
    w.CourseList->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w.CourseList, Qt::Key_Down);
    EXPECT_GT(markedEdge(picture()), perimeter / 3);
}
