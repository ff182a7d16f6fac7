// lumo-skin, the generator of the skin, the demo's pictures, documents and sounds: its command
// line as the build and a reviewer use it.
#include "platform/skin/PictureNames.h"
#include "platform/text/Text.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

QString Tool() { return lumo::test::binDir() + QStringLiteral("/lumo-skin"); }

int RunSkinTool(const QStringList &args)
{
    QProcess p;
    p.start(Tool(), args);
    if (!p.waitForFinished(120000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SkinTool : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QFileInfo(Tool()).isExecutable()) << "lumo-skin is not built"; }
    QTemporaryDir tmp;
};

TEST_F(SkinTool, ContactSheetShowsEveryPictureOnOnePng)
{
    const QString sheet = tmp.filePath(QStringLiteral("sheet.png"));
    ASSERT_EQ(RunSkinTool({QStringLiteral("--contact-sheet"), sheet}), 0);
    const QImage img(sheet);
    ASSERT_FALSE(img.isNull());
    // Six pictures to a row, each cell at least 150 pixels high.
    const int rows = int((lumo::skin::AllPictures().size() + 5) / 6);
    EXPECT_GE(img.width(), 1200);
    EXPECT_GE(img.height(), rows * 150);
}

TEST_F(SkinTool, BadArgumentsAndUnknownIllustrationsAreRefused)
{
    EXPECT_EQ(RunSkinTool({}), 2);
    EXPECT_EQ(RunSkinTool({QStringLiteral("--skin")}), 2);
    EXPECT_EQ(RunSkinTool({QStringLiteral("--paint"), tmp.path()}), 2);
    EXPECT_EQ(RunSkinTool({QStringLiteral("--illustration"), QStringLiteral("no_such_picture"),
                           tmp.filePath(QStringLiteral("x.png"))}),
              2);
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("x.png"))));
    // A folder that cannot be written is a failure, not a success.
    EXPECT_EQ(RunSkinTool({QStringLiteral("--sounds"), QStringLiteral("/proc/lumo-no-such-folder")}), 1);
}

TEST_F(SkinTool, ScramblesWithThePlayersScrambler)
{
    const QByteArray plain("003^Which?@Yes@No~Because.\r\n");
    const QString in = lumo::test::writeFile(tmp.filePath(QStringLiteral("plain.txt")), plain);
    const QString out = tmp.filePath(QStringLiteral("q/scrambled.txt"));
    ASSERT_EQ(RunSkinTool({QStringLiteral("--scramble"), in, out}), 0);
    EXPECT_EQ(ReadAll(out), lumo::text::ScrambleText(plain));
    EXPECT_EQ(RunSkinTool({QStringLiteral("--scramble"), tmp.filePath(QStringLiteral("missing.txt")), out}), 1);
}

TEST_F(SkinTool, RendersAPdfWithTitleTableAndBullets)
{
    const QString src =
        lumo::test::writeFile(tmp.filePath(QStringLiteral("doc.txt")), "Guide\nSome words.\nA | B\n1 | 2\n- a point\n");
    const QString pdf = tmp.filePath(QStringLiteral("doc.pdf"));
    ASSERT_EQ(RunSkinTool({QStringLiteral("--pdf"), src, pdf}), 0);
    const QByteArray bytes = ReadAll(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(RunSkinTool({QStringLiteral("--pdf"), tmp.filePath(QStringLiteral("none.txt")), pdf}), 1);
}

TEST_F(SkinTool, CourseSplashHasTheSplashWindowsSize)
{
    const QString out = tmp.filePath(QStringLiteral("splashScreen.jpg"));
    ASSERT_EQ(RunSkinTool({QStringLiteral("--splash"), out, QStringLiteral("A Course"), QStringLiteral("teapot")}), 0);
    EXPECT_EQ(QImage(out).size(), QSize(6315 / 15, 6330 / 15));
}

TEST_F(SkinTool, MainWindowsBottomRuleLiesAboveTheButtons)
{
    // The navigation buttons start at pixel row 735 (11025 twips) and cover what lies under them:
    // the rule between the page and the bottom band must end above that row to stay whole.
    const QString dir = tmp.filePath(QStringLiteral("GUIimages"));
    ASSERT_EQ(RunSkinTool({QStringLiteral("--skin"), dir}), 0);
    const QImage background(dir + QStringLiteral("/") + QLatin1String(lumo::skin::kForm1_Background));
    ASSERT_EQ(background.size(), QSize(1024, 768));
    for (int x : {20, 500, 860, 1000}) {
        const QColor rule = background.pixelColor(x, 734);
        EXPECT_GT(rule.blue() - rule.red(), 60) << "x " << x << ": " << rule.name().toStdString();
        EXPECT_GT(rule.lightness(), 100) << "x " << x << ": " << rule.name().toStdString();
    }
}

TEST_F(SkinTool, EveryPictureHasATwiceAsLargeTwinWithTheSameLook)
{
    const QString dir = tmp.filePath(QStringLiteral("GUIimages"));
    ASSERT_EQ(RunSkinTool({QStringLiteral("--skin"), dir}), 0);
    for (const auto &info : lumo::skin::AllPictures()) {
        const QString name = QString::fromLatin1(info.name);
        const int dot = name.lastIndexOf(u'.');
        const QImage normal(dir + QStringLiteral("/") + name);
        const QImage large(dir + QStringLiteral("/") + name.left(dot) + QStringLiteral("@2x") + name.mid(dot));
        ASSERT_FALSE(normal.isNull()) << info.name;
        ASSERT_FALSE(large.isNull()) << info.name << ": no @2x twin";
        EXPECT_EQ(large.size(), normal.size() * 2) << info.name;
        // Scaled down, the large picture is the normal one: same places, same colours.
        const QImage down = large.scaled(normal.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
        const QImage base = normal.convertToFormat(QImage::Format_RGB32);
        double diff = 0;
        for (int y = 0; y < base.height(); ++y)
            for (int x = 0; x < base.width(); ++x) {
                const QRgb a = base.pixel(x, y), b = down.pixel(x, y);
                diff += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        diff /= 3.0 * base.width() * base.height();
        EXPECT_LT(diff, 12.0) << info.name << ": mean difference " << diff;
    }
}

}  // namespace

// Only a module entry opens a menu of its own: its lit picture carries the arrow that says so,
// the lit topic and toolbar entries carry none.
TEST_F(SkinTool, OnlyTheModuleEntryShowsASubMenuArrow)
{
    const QString dir = tmp.filePath(QStringLiteral("GUIimages"));
    ASSERT_EQ(RunSkinTool({QStringLiteral("--skin"), dir}), 0);
    // Dark pixels in the entry's right end, inside its outline: the arrow's strokes.
    const auto arrowPixels = [&](const char *name) {
        const QImage img(dir + QStringLiteral("/") + QLatin1String(name));
        int dark = 0;
        for (int y = 3; y < img.height() - 3; ++y)
            for (int x = img.width() - 22; x < img.width() - 3; ++x)
                dark += img.pixelColor(x, y).lightness() < 140 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(arrowPixels(lumo::skin::kModuleMenu_ON), 8);
    EXPECT_EQ(arrowPixels(lumo::skin::kTopicMenuBlankOn), 0);
    EXPECT_EQ(arrowPixels(lumo::skin::kToolbarMenu_PrintPageOn), 0);
}

// The words a test button's picture carries read on its face (4.5 : 1), disabled ones too.
TEST_F(SkinTool, TestButtonWordsReadOnTheirFace)
{
    const QString dir = tmp.filePath(QStringLiteral("GUIimages"));
    ASSERT_EQ(RunSkinTool({QStringLiteral("--skin"), dir}), 0);
    const auto luminance = [](QColor c) {
        const auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    for (const char *name : {lumo::skin::kPT_FinishOff, lumo::skin::kPT_FinishDis}) {
        const QImage img(dir + QStringLiteral("/") + QLatin1String(name));
        ASSERT_FALSE(img.isNull()) << name;
        // The face beside the word, and the darkest pixel of the word in the middle.
        const double face = luminance(img.pixelColor(img.width() / 8, img.height() / 2));
        double word = 1;
        for (int y = img.height() / 4; y < img.height() * 3 / 4; ++y)
            for (int x = img.width() / 3; x < img.width() * 2 / 3; ++x)
                word = std::min(word, luminance(img.pixelColor(x, y)));
        EXPECT_GE((face + 0.05) / (word + 0.05), 4.5) << name;
    }
}
