// The design scaled to the screen: one factor with the aspect kept, centred, always whole on
// the screen; and the backdrop that paints the margin around it.
#include "platform/widgets/BandBackdrop.h"
#include "platform/widgets/ScreenScale.h"
#include "support/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace lumo;

// Runs FitDesign over a table of screen areas and pixel ratios. The factor is the smaller of the
// two side ratios: 1920 x 1080 gives min(1920 / 1024, 1080 / 768) = 1.40625, so the design is 1440
// wide and leaves 240 on each side. Areas only slightly larger than a whole multiple in device
// pixels, such as 1050 x 800, keep that multiple instead of 1.025.
TEST(ScreenScale, FitsTheDesignWholeAndCentredOnEveryScreen)
{
    const struct Case {
        const char *what;
        QRect area;
        double dpr;
        double factor;
        QRect design;
    } cases[] = {
        {"the design's own screen: today's picture", {0, 0, 1024, 768}, 1, 1.0, {0, 0, 1024, 768}},
        {"full HD", {0, 0, 1920, 1080}, 1, 1.40625, {240, 0, 1440, 1080}},
        {"1440p", {0, 0, 2560, 1440}, 1, 1.875, {320, 0, 1920, 1440}},
        {"full HD with scale factor 2 (960 x 540 logical)", {0, 0, 960, 540}, 2, 0.703125, {120, 0, 720, 540}},
        {"5:4, taller than the design", {0, 0, 1280, 1024}, 1, 1.25, {0, 32, 1280, 960}},
        {"exactly twice", {0, 0, 2048, 1536}, 1, 2.0, {0, 0, 2048, 1536}},
        {"a little larger: kept pixel for pixel", {0, 0, 1050, 800}, 1, 1.0, {13, 16, 1024, 768}},
        {"twice, a little larger, at ratio 2", {0, 0, 1050, 800}, 2, 1.0, {13, 16, 1024, 768}},
        {"a panel takes 28 lines", {0, 28, 1024, 740}, 1, 740.0 / 768, {19, 28, 986, 740}},
        {"a second screen to the right", {1920, 0, 1024, 768}, 1, 1.0, {1920, 0, 1024, 768}},
        {"a laptop at ratio 1.5", {0, 0, 1280, 720}, 1.5, 0.9375, {160, 0, 960, 720}},
        {"smaller than the design", {0, 0, 800, 600}, 1, 0.78125, {0, 0, 800, 600}},
        {"no screen at all", {0, 0, 0, 0}, 1, 1.0, {0, 0, 1024, 768}},
        {"a nonsense ratio", {0, 0, 1920, 1080}, 0, 1.40625, {240, 0, 1440, 1080}},
    };
    for (const Case &c : cases) {
        const widgets::ScreenScale s = widgets::FitDesign(c.area, c.dpr);
        EXPECT_NEAR(s.factor, c.factor, 1e-9) << c.what;
        EXPECT_EQ(s.Rect(), c.design) << c.what;
        // An empty area contains no point, so the "no screen" row can only be checked for its
        // fallback: factor 1 at the origin.
        if (!c.area.isEmpty()) {
            EXPECT_TRUE(c.area.contains(s.Rect())) << c.what << ": the design spills off the screen";
            // Map rounds a point on its own, apart from the size, so the design's last pixel needs
            // its own check that rounding does not push it off the screen.
            EXPECT_TRUE(c.area.contains(s.Map(QPoint(widgets::kDesignWidth - 1, widgets::kDesignHeight - 1))))
                << c.what;
            // Aspect kept: the sides differ from 4:3 by less than a pixel's rounding.
            EXPECT_NEAR(s.size.width() * 3.0, s.size.height() * 4.0, 4.0) << c.what;
        }
    }
    // The exit button's corner at (1019, 4) lands inside the screen at scale factor 2.
    const widgets::ScreenScale hd2 = widgets::FitDesign(QRect(0, 0, 960, 540), 2);
    // At factor 0.703125, 1019 becomes 716.48 and rounds to 716, and 4 becomes 2.81 and rounds to
    // 3; the left margin of 120 is then added.
    EXPECT_EQ(hd2.Map(QPoint(1019, 4)), QPoint(120 + 716, 3));
}

TEST(ScreenScale, TheCoveringScaleLeavesNoDevicePixelOfTheScreenBare)
{
    const struct Case {
        QSize device;
        double factor;
    } cases[] = {
        {{2560, 1440}, 1.875},    // 1365.33 logical columns: 1365 fall 0.6 of a pixel short
        {{1920, 1080}, 1.40625},  // 1365.33 columns, yet 1365 x 1.40625 rounds up to 1920
        {{2048, 1536}, 2.0},     {{1024, 768}, 1.0},   {{3840, 2160}, 2.8125},
        {{1366, 768}, 1.0},      {{1280, 1024}, 1.25}, {{1600, 900}, 1.171875},
    };
    for (const Case &c : cases) {
        // The result may only be lowered, and by less than half a percent, so closing the gap
        // never visibly shrinks the design.
        const double f = widgets::CoveringScale(c.device, c.factor);
        EXPECT_LE(f, c.factor) << c.device.width();
        EXPECT_GT(f, c.factor * 0.995) << c.device.width();
        for (int device : {c.device.width(), c.device.height()}) {
            // Repeats the round trip of a screen side: at 1.875, 2560 becomes 1365 logical
            // columns, which cover only 2559 device pixels, so that factor has to give way.
            const double logical = std::round(device / f);
            EXPECT_GE(std::lround(logical * f), device) << c.device.width() << "x" << c.device.height();
        }
        // The design still fits: never larger than the factor that fitted it.
        EXPECT_LE(std::floor(1024 * f + 1e-6), c.device.width());
    }
    EXPECT_EQ(widgets::CoveringScale({1920, 1080}, 1.40625), 1.40625) << "left alone where it covers";
    EXPECT_EQ(widgets::CoveringScale({2048, 1536}, 2.0), 2.0);
}

TEST(BandBackdrop, PaintsTheMarginAndLeavesTheDesignRectangleAlone)
{
    QWidget screen;
    screen.resize(300, 120);
    QPalette pal = screen.palette();
    // The white parent shows through wherever the backdrop does not paint, which makes an
    // untouched design rectangle visible in the picture.
    pal.setColor(QPalette::Window, Qt::white);
    screen.setPalette(pal);
    screen.setAutoFillBackground(true);
    // The parent owns the backdrop and deletes it, so the test does not.
    auto *backdrop = new widgets::BandBackdrop(&screen, QColor(34, 37, 84));
    backdrop->setGeometry(screen.rect());
    backdrop->SetDesignRect(QRect(100, 0, 160, 120));
    const QImage shot = screen.grab().toImage();
    EXPECT_EQ(shot.pixelColor(10, 60), QColor(34, 37, 84));
    // The design covers columns 100 to 259, so 99 is the last margin column and 100 the first bare
    // one.
    EXPECT_EQ(shot.pixelColor(99, 119), QColor(34, 37, 84));
    EXPECT_EQ(shot.pixelColor(280, 5), QColor(34, 37, 84));
    EXPECT_EQ(shot.pixelColor(100, 0), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(259, 119), QColor(Qt::white));
    backdrop->SetColour(Qt::black);
    EXPECT_EQ(screen.grab().toImage().pixelColor(10, 60), QColor(Qt::black));
}
