/*
 * Checks that window titles stay legible on a dark skin by measuring the pixels drawn. The test
 * writes a temporary skin whose backgrounds are all one deep navy, points the widgets at it, and
 * only then builds each window, so that the windows load these pictures. BrightestInside() renders
 * a window and returns the lightest grey value in the place of one label, which must be well above
 * the background. QuietHost gives the sign-in windows a host that does nothing.
 */
#include "platform/skin/PictureNames.h"
#include "platform/widgets/Skin.h"
#include "platform/widgets/SkinLabel.h"
#include "player/core/PlayerState.h"
#include "player/core/windows/About.h"
#include "player/core/windows/CourseSelection.h"
#include "player/core/windows/Help.h"
#include "player/learners/windows/NewUserLogin.h"
#include "player/learners/windows/ProfileBox.h"
#include "player/learners/windows/UserLogin.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace lumo;
using namespace lumo::core;
using namespace lumo::learners;

namespace {

// One object serves as both interfaces: Messages() returns the host itself. Questions are answered
// with no, lists and keys come back empty, and a message is its own key, so no window waits for
// input.
struct QuietHost : SignInHost, MessageBoxes {
    void PlayClick() override {}
    QString Message(const QString &key) const override { return key; }
    MessageBoxes &Messages() override { return *this; }
    void Show(const QString &, const QString &, Icon) override {}
    bool AskOkCancel(const QString &, const QString &) override { return false; }
    bool AskYesNo(const QString &, const QString &) override { return false; }
    LearnerListing ListLearners() override { return {}; }
    QString FindLearnerKey(const QString &) override { return {}; }
    void SignIn(const QString &) override {}
    void Register(const QString &, const QString &, const QString &) override {}
    void SaveProfile(const QString &, const QString &, const QString &) override {}
};

// The brightest pixel of the label's place in a picture of its window.
int BrightestInside(QWidget &window, const QString &labelName)
{
    // A missing label gives -1, which fails the check against 200 instead of crashing, so a
    // renamed label shows up as a failed case.
    auto *label = window.findChild<QLabel *>(labelName);
    if (!label)
        return -1;
    label->setText(QStringLiteral("Title"));
    const QImage shot = window.grab().toImage();
    // Clipped to the picture so that pixel() is never asked for a point outside it. The geometry
    // is relative to the label's parent, so it fits the picture for a label placed directly in the
    // window.
    const QRect place = label->geometry().intersected(shot.rect());
    int brightest = 0;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x)
            brightest = std::max(brightest, qGray(shot.pixel(x, y)));
    return brightest;
}

}  // namespace

// The skins put window titles on a deep-coloured band (and the about window is black): a title
// in dark grey there cannot be read. Every background picture here is the deep navy of such a band.
TEST(WindowTitles, AreReadableOnADeepBand)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    QDir().mkpath(program.path() + "/GUIimages");
    QImage deep(640, 480, QImage::Format_RGB32);
    // qGray weighs this colour as (11 * 33 + 16 * 35 + 5 * 80) / 32 = 41, far below the 200 asked
    // for, so only light text can pass.
    deep.fill(QColor(33, 35, 80));
    for (const char *name : {skin::kCS_Background, skin::kUL_Background, skin::kFTU_Background, skin::kEUP_Background,
                             skin::kHelp_Background, skin::kATC_Background})
        ASSERT_TRUE(deep.save(program.path() + "/GUIimages/" + name, "JPG"));
    widgets::Skin::SetProgramFolder(program.path());

    PlayerState state;
    QuietHost host;
    // Functions rather than finished windows: each is built inside the loop and destroyed before
    // the next, while state and host outlive them all.
    const std::vector<std::pair<QString, std::function<std::unique_ptr<QWidget>()>>> windows = {
        {"Label2", [] { return std::make_unique<CourseSelection>(); }},
        {widgets::ArrayName("Label2", 9), [&] { return std::make_unique<UserLogin>(state, host); }},
        {widgets::ArrayName("Label2", 5), [&] { return std::make_unique<NewUserLogin>(host); }},
        {"Label1", [&] { return std::make_unique<ProfileBox>(host); }},
        {widgets::ArrayName("Label2", 5), [] { return std::make_unique<Help>(); }},
        {"Label2", [] { return std::make_unique<About>(); }},
        {"Label1", [] { return std::make_unique<About>(); }},  // the about text itself
    };
    for (const auto &[label, make] : windows) {
        std::unique_ptr<QWidget> w = make();
        EXPECT_GT(BrightestInside(*w, label), 200) << w->objectName().toStdString() << " " << label.toStdString();
    }
    // The folder setting outlives this test but the temporary directory does not, so it is reset
    // for the tests that follow.
    widgets::Skin::SetProgramFolder(QString());
}
