// The player on a real X screen (Xvfb) larger than its design, without a window manager: the
// design scaled to fill it whatever scale factor the user set, and a window the learner must
// answer still on top after the Flash player has started behind it.
#include "support/PlayerSession.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>

using namespace lumo;

namespace {

const QColor kBand(34, 37, 84);
constexpr const char *kCourse = "Coffee_Brewing_PCK";

class ScreenStage : public test::PlayerSession {
protected:
    void SetUp() override
    {
        demo = test::binaryDir() + "/demo";
        if (!QFileInfo::exists(demo + "/" + kCourse + "/Content") || !QFileInfo::exists(demo + "/GUIimages"))
            GTEST_SKIP() << "build the demo program folder first: cmake --build build --target lumo_demo";
        if (QStandardPaths::findExecutable("xvfb-run").isEmpty())
            GTEST_SKIP() << "needs xvfb-run (Debian xvfb)";
        PlayerSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The demo's files, one course (so no course list comes first), the scripted player.
        ASSERT_TRUE(LinkDemo(kCourse));
        InstallPlayer();
        FreshStore();
    }

    // A settings store with the course registered and no learner yet.
    void FreshStore()
    {
        QFile::remove(dir.path() + "/registry.db");
        ASSERT_EQ(Reg({"add", QString("SOFTWARE\\LUMO\\LUMO_Package\\") + kCourse, "/f"}).exitCode, 0);
    }

    // Runs the player on a screen of its own of that size (no window manager).
    Result OnScreen(const QByteArray &steps, const QString &size, const QString &scaleFactor = {})
    {
        const QString script = test::writeFile(dir.path() + "/script.txt", steps);
        QProcessEnvironment e = env;
        e.insert("LUMO_SCRIPT", script);
        e.insert("QT_QPA_PLATFORM", "xcb");
        if (scaleFactor.isEmpty())
            e.remove("QT_SCALE_FACTOR");
        else
            e.insert("QT_SCALE_FACTOR", scaleFactor);
        // A display number of its own (from 6000 up): two "xvfb-run -a" started at once by
        // tests running side by side can pick the same first free number.
        const QString display = QString::number(6000 + QCoreApplication::applicationPid() % 3000);
        return Run("xvfb-run", {"-a", "-n", display, "-s", "-screen 0 " + size + "x24", program + "/LUMO_pack"}, e);
    }

    QString Shot(const char *name) const { return dir.path() + "/" + name + ".png"; }

    QString demo;
};

// The share of the pixels of window that the screen shows at its place (the best of a few
// pixels' rounding around where it should stand).
double ShownShare(const QImage &screen, const QImage &window, QPoint at)
{
    double best = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            int same = 0, all = 0;
            for (int y = 0; y < window.height(); y += 3)
                for (int x = 0; x < window.width(); x += 3) {
                    const QPoint p = at + QPoint(x + dx, y + dy);
                    if (!screen.rect().contains(p))
                        continue;
                    ++all;
                    same += screen.pixel(p) == window.pixel(x, y);
                }
            if (all)
                best = std::max(best, double(same) / all);
        }
    return best;
}

}  // namespace

TEST_F(ScreenStage, TheDesignFillsFullHdWhateverScaleFactorTheUserSet)
{
    const QByteArray steps = QByteArray(kRegisterAnn) + "rest 300\ngrab-screen %1\nexit ok\n";
    for (const QString &factor : {QString(), QString("2")}) {
        SCOPED_TRACE(factor.isEmpty() ? "no scale factor set" : "QT_SCALE_FACTOR=2");
        const QString file = Shot(factor.isEmpty() ? "plain" : "factor2");
        FreshStore();
        const Result r = OnScreen(QString::fromLatin1(steps).arg(file).toUtf8(), "1920x1080", factor);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QImage screen(file);
        ASSERT_EQ(screen.size(), QSize(1920, 1080));
        // 1024 x 768 grown by 1.40625 to 1440 x 1080, centred: bands of 240 columns either side.
        for (const QPoint p : {QPoint(0, 0), QPoint(120, 540), QPoint(238, 1079), QPoint(1682, 0), QPoint(1919, 1079)})
            EXPECT_EQ(screen.pixelColor(p), kBand) << p.x() << "," << p.y();
        // The page area (white) spans the design; the exit button and the Next button (the
        // skin's blue) are on the screen, at their design places scaled.
        EXPECT_EQ(screen.pixelColor(960, 540), QColor(Qt::white));
        EXPECT_EQ(screen.pixelColor(250, 540), QColor(Qt::white));
        EXPECT_EQ(screen.pixelColor(1670, 540), QColor(Qt::white));
        for (const QPoint design : {QPoint(1003, 9), QPoint(969, 751)}) {
            const QColor c = screen.pixelColor(240 + int(design.x() * 1.40625), int(design.y() * 1.40625));
            EXPECT_GT(c.blue(), c.red() + 60) << "no button at " << design.x() << "," << design.y();
        }
    }
    // The user's factor is part of the one factor: the same picture either way.
    EXPECT_EQ(QImage(Shot("plain")), QImage(Shot("factor2")));
}

TEST_F(ScreenStage, AWindowToAnswerStaysAboveTheMainWindowWhenTheFlashPlayerStarts)
{
    if (!QFileInfo::exists(demo + "/ruffle/ruffle.js") || !QFileInfo::exists(demo + "/lumo_flash.so"))
        GTEST_SKIP() << "the demo program folder has no Flash player (Ruffle not fetched?)";
    // Page 11 lies before the course's Flash page: the Flash player starts (its web view joins
    // the main window, whose native window is made anew) while the progress view is open.
    const QByteArray steps = QByteArray(kRegisterAnn)
                             + "page 11\nclick toolBar_But\nclick toolBar_Slice(1)\n"
                               "rest 8000\ngrab-window "
                             + Shot("status").toUtf8() + "\ngrab-screen " + Shot("screen").toUtf8()
                             + "\nclick Prog_Cancel\nexit ok\n";
    const Result r = OnScreen(steps, "1920x1080");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage screen = QImage(Shot("screen")).convertToFormat(QImage::Format_RGB32);
    const QImage status = QImage(Shot("status")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(screen.isNull());
    ASSERT_FALSE(status.isNull());
    // Centred over the design, which is centred on the screen.
    const QPoint at((screen.width() - status.width()) / 2, (screen.height() - status.height()) / 2);
    EXPECT_GT(ShownShare(screen, status, at), 0.97) << "the progress view is not on top";
}

TEST_F(ScreenStage, TheStockWindowsGrowWithTheDesign)
{
    // The exit question and the folder chooser of "save a copy" (Qt's own windows) at full HD
    // are their size at the design's 1024 x 768 times the design's factor, as every window.
    const auto picture = [this](const char *window, const QString &size) {
        return QString("%1/%2-%3.png").arg(dir.path(), window, size);
    };
    for (const QString size : {"1024x768", "1920x1080"}) {
        FreshStore();
        const QByteArray steps = QByteArray(kRegisterAnn) + "click Exit_Pic\nrest 300\ngrab-window "
                                 + picture("exit", size).toUtf8()
                                 + "\nanswer no\nclick toolBar_But\n"
                                   "click toolBar_Slice(2)\nrest 300\nkey Down\nrest 300\nclick Detach_Btn\nrest 300\n"
                                   "grab-window "
                                 + picture("folder", size).toUtf8() + "\nkey Escape\nclick Cancel_Btn\nexit ok\n";
        const Result r = OnScreen(steps, size);
        ASSERT_EQ(r.exitCode, 0) << size.toStdString() << ": " << r.err.toStdString();
    }
    for (const char *window : {"exit", "folder"}) {
        SCOPED_TRACE(window);
        const QSize design = QImage(picture(window, "1024x768")).size();
        const QSize fullHd = QImage(picture(window, "1920x1080")).size();
        ASSERT_FALSE(design.isEmpty());
        EXPECT_NEAR(fullHd.width(), design.width() * 1.40625, design.width() * 0.03);
        EXPECT_NEAR(fullHd.height(), design.height() * 1.40625, design.height() * 0.03);
    }
}
