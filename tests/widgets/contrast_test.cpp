// Readable text: every caption and title reaches 4.5 : 1 against what is painted behind it.
// The colours are measured on what the widgets draw: a widget is grabbed with its text and
// without it; the pixels that change are the text's, and the strongest of them (a glyph's
// core) is compared with each pixel that lies behind the text.
#include "platform/skin/PictureNames.h"
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/Skin.h"
#include "platform/widgets/SkinLabel.h"
#include "platform/widgets/SkinnedDialog.h"
#include "player/assessment/windows/Status.h"
#include "player/core/PlayerState.h"
#include "support/Contrast.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::assessment;
using namespace lumo::core;
using namespace lumo::test;

namespace {

// A program folder with the demo skin: the built demo's, else one drawn now by the skin tool.
QString DemoSkinFolder(QTemporaryDir &scratch, std::string *why)
{
    const QString demo = test::binaryDir() + QStringLiteral("/demo");
    if (QFileInfo::exists(demo + QStringLiteral("/GUIimages/Form1_Background.jpg")))
        return demo;
    const QString tool = test::binDir() + QStringLiteral("/lumo-skin");
    if (!QFileInfo::exists(tool)) {
        *why = "neither the demo folder (build/demo) nor the skin tool (lumo-skin) is built";
        return {};
    }
    if (QProcess::execute(tool, {QStringLiteral("--skin"), scratch.path() + QStringLiteral("/GUIimages")}) != 0) {
        *why = "lumo-skin --skin failed";
        return {};
    }
    return scratch.path();
}

// The demo skin for the windows made while it lives.
struct DemoSkin {
    QTemporaryDir scratch;
    std::string why;
    QString folder;
    DemoSkin()
    {
        folder = DemoSkinFolder(scratch, &why);
        widgets::Skin::SetProgramFolder(folder);
    }
    ~DemoSkin() { widgets::Skin::SetProgramFolder(QString()); }
};

}  // namespace

TEST(Contrast, PictureButtonCaptionsInEveryLook)
{
    widgets::PictureButton b(nullptr, QStringLiteral("OK"));
    b.SetPlaceTwips(0, 0, 1335, 495);
    b.SetLabelFont(widgets::DesignFont(QStringLiteral("Arial"), 11.25, true));
    b.SetLabelText(QStringLiteral("OK"));
    const struct {
        widgets::LabelLook look;
        const char *name;
    } looks[] = {{widgets::LabelLook::Rest, "rest"},
                 {widgets::LabelLook::Hover, "hover"},
                 {widgets::LabelLook::Disabled, "disabled"}};
    for (const auto &l : looks) {
        if (l.look == widgets::LabelLook::Disabled)
            b.setEnabled(false);
        b.SetLabelLook(l.look);
        const Measured m =
            MeasureText(&b, b.rect(), [&](bool on) { b.SetLabelText(on ? QStringLiteral("Wg OK") : QString()); });
        ASSERT_GT(m.textPixels, 30) << l.name;
        EXPECT_GE(m.worst, 4.5) << l.name << ": " << Describe(m);
    }
}

// White titles on the skin's pictures, where the windows place them: the band behind them
// must be deep enough wherever the letters fall.
TEST(Contrast, TitlesOnTheDemoSkinsBands)
{
    DemoSkin skin;
    if (skin.folder.isEmpty())
        GTEST_SKIP() << "no demo skin to measure: " << skin.why;

    const struct Title {
        const char *picture;
        int width, height;  // the window, twips
        int x, y, w, h;     // the label, twips
        double points;
        Qt::Alignment align;
        const char *text;
    } titles[] = {
        {skin::kForm1_Background, 15360, 11520, 210, 120, 13095, 375, 14.25, Qt::AlignLeft,
         "Brewing basics: Water temperature"},
        {skin::kForm1_Background, 15360, 11520, 2160, 11145, 9255, 315, 11.25, Qt::AlignLeft,
         "Coffee, from bean to cup"},
        {skin::kForm1_Background, 15360, 11520, 1515, 11145, 450, 255, 11.25, Qt::AlignLeft, "for"},
        {skin::kCS_Background, 8700, 4815, 2370, 300, 2055, 255, 11.25, Qt::AlignLeft, "choose a course"},
        {skin::kUL_Background, 8760, 4815, 2400, 240, 3990, 375, 11.25, Qt::AlignLeft, "sign in"},
        {skin::kFTU_Background, 8910, 5190, 1785, 615, 4410, 255, 11.25, Qt::AlignLeft, "first-time registration"},
        {skin::kEUP_Background, 8700, 5190, 2370, 630, 4800, 315, 11.25, Qt::AlignLeft, "edit user's profile"},
        {skin::kHelp_Background, 14100, 8460, 2280, 960, 450, 375, 11.25, Qt::AlignCenter, "Help"},
        {skin::kGL_Background, 14175, 7710, 2505, 210, 930, 255, 11.25, Qt::AlignCenter, "Glossary"},
        {skin::kRP_Background, 14115, 7680, 4200, 120, 2130, 375, 11.25, Qt::AlignCenter, "Repository"},
        {skin::kATC_Background, 8700, 4875, 2325, 300, 2415, 255, 11.25, Qt::AlignCenter, "About LUMO"},
    };
    for (const Title &t : titles) {
        widgets::SkinnedDialog window(nullptr, QStringLiteral("Window"), t.width, t.height);
        window.SetBackgroundPicture(QString::fromLatin1(t.picture));
        QLabel *label = widgets::MakeLabel(&window, QStringLiteral("Title"), t.x, t.y, t.w, t.h, t.points, Qt::white,
                                           t.align | Qt::AlignVCenter);
        const Measured m = MeasureText(&window, label->geometry(),
                                       [&](bool on) { label->setText(on ? QString::fromUtf8(t.text) : QString()); });
        ASSERT_GT(m.textPixels, 10) << t.picture << " " << t.text;
        EXPECT_GE(m.worst, 4.5) << t.picture << " \"" << t.text << "\": " << Describe(m);
    }
}

// The progress view's title has a white box of its own: on the demo skin that box lies wholly
// on the window's paper, not half over the deep band at the top.
TEST(Contrast, ProgressViewTitleBoxLiesOnThePaper)
{
    DemoSkin skin;
    if (skin.folder.isEmpty())
        GTEST_SKIP() << "no demo skin to measure: " << skin.why;
    PlayerState state;
    Status window(state);
    QLabel *title = window.findChild<QLabel *>(QStringLiteral("Label2_5"));
    ASSERT_TRUE(title);
    ASSERT_TRUE(title->autoFillBackground());
    title->hide();
    const QImage bare = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect box = title->geometry();
    double worst = 1;
    QPoint where;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (const double c = Contrast(bare.pixel(x, y), qRgb(255, 255, 255)); c > worst) {
                worst = c;
                where = QPoint(x, y);
            }
    EXPECT_LT(worst, 1.25) << "behind the title's white box at " << where.x() << "," << where.y() << ": #"
                           << QString::number(bare.pixel(where) & 0xFFFFFF, 16).toStdString() << ", " << worst
                           << " : 1 against white";
}

// Labels that paint their own background, as the main and question windows' titles, footers
// and counters do. The measuring tells today's failures from the colours that replace them.
TEST(Contrast, LabelsOnTheirOwnFill)
{
    const struct Case {
        const char *what;
        QColor text, fill;
        bool readable;
    } cases[] = {
        {"title and footer, white on #999999", Qt::white, QColor(0x99, 0x99, 0x99), false},
        {"question counter, #AFCBE2 on white", QColor(0xAF, 0xCB, 0xE2), Qt::white, false},
        {"disabled question button caption, #7EABD0 on white", QColor(0x7E, 0xAB, 0xD0), Qt::white, false},
        {"title and footer, white on the band's #222554", Qt::white, QColor(34, 37, 84), true},
        {"question counter, the buttons' #0D62A6 on white", QColor(13, 98, 166), Qt::white, true},
        {"disabled question button caption, #556987 on white", QColor(85, 105, 135), Qt::white, true},
        {"tool tip, black on #FFFFC0", Qt::black, QColor(0xFF, 0xFF, 0xC0), true},
    };
    for (const Case &c : cases) {
        QWidget window;
        window.resize(400, 40);
        QLabel *label = widgets::MakeLabel(&window, QStringLiteral("Label"), 0, 0, 6000, 600, 14.25, c.text);
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, c.fill);
        label->setPalette(p);
        const Measured m = MeasureText(&window, label->geometry(), [&](bool on) {
            label->setText(on ? QStringLiteral("Module 3: Water, 7 of 12") : QString());
        });
        ASSERT_GT(m.textPixels, 30) << c.what;
        EXPECT_NEAR(m.worst, Contrast(c.text.rgb(), c.fill.rgb()), 0.05) << c.what << ": " << Describe(m);
        EXPECT_EQ(m.worst >= 4.5, c.readable) << c.what << ": " << Describe(m);
    }
}

TEST(Contrast, TypedTextInTheSignInFields)
{
    QWidget window;
    window.resize(400, 60);
    QLineEdit *field = widgets::MakeField(&window, QStringLiteral("LoginBox"), 0, 0, 4185, 450);
    const Measured m = MeasureText(&window, field->geometry(),
                                   [&](bool on) { field->setText(on ? QStringLiteral("Wilhelmina") : QString()); });
    ASSERT_GT(m.textPixels, 30);
    EXPECT_GE(m.worst, 4.5) << Describe(m);
}
