/*
 * Builds small skins of plain-coloured JPEGs in temporary folders and checks which file a lookup
 * picks and what a button then shows. Skin::SetProgramFolder sets one folder shared by later
 * Skin::Picture calls, so each skin's files are saved first and the folder is set before any
 * lookup. Colours tell the files apart, and JPEG is lossy, so pixels are held to thresholds, not
 * exact values.
 */
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/Skin.h"
#include "platform/widgets/Twips.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumo;

TEST(PictureButton, FindsPicturesWithoutRegardToCaseAndFallsBackWhenMissing)
{
    QTemporaryDir dir;
    // Folder and file names differ in case from those asked for, which matters on case-sensitive
    // file systems; the lookup's leading backslash is no part of the file name.
    QDir().mkpath(dir.path() + "/guiImages");
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::green);
    ASSERT_TRUE(img.save(dir.path() + "/guiImages/cc_okay_on.JPG", "JPG"));
    widgets::Skin::SetProgramFolder(dir.path());
    EXPECT_FALSE(widgets::Skin::Picture("\\CC_okay_on.jpg").isNull());
    EXPECT_TRUE(widgets::Skin::Picture("\\missing.jpg").isNull());

    widgets::PictureButton b(nullptr, "BeginCourse");
    b.SetPlaceTwips(0, 0, 1335, 495);
    // At 15 twips to the pixel, 1335 / 15 = 89 and 495 / 15 = 33.
    EXPECT_EQ(b.size(), QSize(89, 33));
    b.SetPicture("\\missing.jpg");
    const QImage shot = b.grab().toImage();  // a plain look, drawn without a picture
    EXPECT_FALSE(shot.isNull());
    b.SetPicture("\\CC_okay_on.jpg");
    // The point (40, 15) lies outside the picture's own 20 x 10 pixels, so green here shows that
    // the picture fills more of the button than its natural size.
    const QColor c = b.grab().toImage().pixelColor(40, 15);
    EXPECT_GT(c.green(), 200);
    EXPECT_LT(c.red(), 60);
}

TEST(PictureButton, LabelForwardsClicksAndShowsItsLook)
{
    widgets::PictureButton b(nullptr, "Cancel");
    b.SetPlaceTwips(0, 0, 1335, 495);
    b.SetLabelText("Cancel");
    QSignalSpy clicks(&b, &widgets::PictureButton::clicked);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(40, 15));
    EXPECT_EQ(clicks.count(), 1);
    b.SetLabelLook(widgets::LabelLook::Hover);
    EXPECT_EQ(b.Label()->palette().color(QPalette::Window), widgets::HoverBack());
    EXPECT_EQ(b.Label()->palette().color(QPalette::WindowText), QColor(Qt::black));
    b.SetLabelLook(widgets::LabelLook::Rest);
    EXPECT_EQ(b.Label()->palette().color(QPalette::Window), widgets::RestBack());
}

TEST(PictureButton, HighDensityScreensGetTheDoubleSizePictureWhereTheSkinHasOne)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/GUIimages");
    // A failed ASSERT_TRUE returns from this lambda only; the test body carries on.
    const auto save = [&](const QString &name, QSize size, Qt::GlobalColor colour) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        ASSERT_TRUE(img.save(dir.path() + "/GUIimages/" + name, "JPG"));
    };
    save("NextOff.jpg", QSize(51, 33), Qt::green);
    save("nextoff@2X.JPG", QSize(102, 66), Qt::red);  // found without regard to case
    save("PrevOff.jpg", QSize(51, 33), Qt::blue);
    widgets::Skin::SetProgramFolder(dir.path());

    const QPixmap normal = widgets::Skin::Picture("\\NextOff.jpg", 1.0);
    EXPECT_EQ(normal.size(), QSize(51, 33));
    EXPECT_EQ(normal.devicePixelRatio(), 1.0);
    EXPECT_GT(normal.toImage().pixelColor(10, 10).green(), 200);

    // The one double-size file serves ratios below, at and above 2: its own ratio stays 2.0, so
    // 102 x 66 pixels cover 51 x 33 logical ones.
    for (qreal dpr : {1.5, 2.0, 3.0}) {
        const QPixmap sharp = widgets::Skin::Picture("\\NextOff.jpg", dpr);
        EXPECT_EQ(sharp.size(), QSize(102, 66)) << dpr;
        EXPECT_EQ(sharp.devicePixelRatio(), 2.0) << "drawn at the control's logical size";
        EXPECT_GT(sharp.toImage().pixelColor(10, 10).red(), 200);
    }
    // No double-size picture: the normal one, at every ratio; a missing picture stays missing.
    EXPECT_EQ(widgets::Skin::Picture("\\PrevOff.jpg", 2.0).size(), QSize(51, 33));
    EXPECT_TRUE(widgets::Skin::Picture("\\Missing.jpg", 2.0).isNull());
    EXPECT_TRUE(widgets::Skin::Picture(QString(), 2.0).isNull());
    // The setting outlives this test, but the temporary folder is deleted at its end.
    widgets::Skin::SetProgramFolder(QString());
}
