// The main window on a screen larger than its design: the stage around it, the window manager's
// close acting as the exit button, and the windows a learner must answer kept above it.
#include "platform/registry/Registry.h"
#include "platform/widgets/Skin.h"
#include "platform/widgets/SkinnedDialog.h"
#include "player/core/PlayerState.h"
#include "player/core/ProgressStore.h"
#include "player/mainwindow/windows/DialogMessages.h"
#include "player/mainwindow/windows/Form1.h"
#include "player/mainwindow/windows/MainStage.h"
#include "player/mainwindow/windows/MenuWidgets.h"
#include "player/session/CourseSession.h"
#include "support/Form1Session.h"
#include "support/SampleCourse.h"
#include "support/SessionFakes.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::session;
using namespace lumo::core;
using lumo::mainwindow::Form1;
using lumo::mainwindow::MainStage;

namespace {

const QColor kBand(34, 37, 84);

struct Quiet : DesktopServices {
    void PlaySound(const QString &) override {}
    bool IsOnline() override { return true; }
};

// Counts the keys that reach a widget.
struct KeyCounter : QObject {
    int presses = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};

class MainStageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::UseSampleProgram(state, dir.path());
        test::MakeForm1Session(services, questions, windows, form, session);
        form->SetUnloadAll([this] {
            ++unloads;
            form->hide();
        });
        state.courseFolderName = QStringLiteral("\\Demo_PCK");
        session->InitNewCourse();
    }

    void TearDown() override
    {
        session.reset();
        form.reset();
    }

    void ShowFirstPage()
    {
        form->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return state.currentPage > 0; }, 5000));
    }

    int StoredPage()
    {
        PlayerState stored = state;
        core::ModuleInfo::LoadProgress(stored, store, {});
        return stored.currentPage;
    }

    QTemporaryDir dir;
    registry::Store store{dir.path() + QStringLiteral("/registry.db")};
    PlayerState state;
    Quiet desktop;
    mainwindow::DialogMessages messages;
    Services services{state, &store, &desktop, &messages, nullptr};
    test::RecordingQuestionView questions;
    test::RecordingCourseView windows;
    std::unique_ptr<Form1> form;
    std::unique_ptr<CourseSession> session;
    int unloads = 0;
};

}  // namespace

TEST_F(MainStageTest, TheStageCentresTheDesignAndPaintsTheMarginInTheBandColour)
{
    MainStage *stage = form->PlaceOnStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(form->PlaceOnStage(), stage) << "one stage a window";
    ShowFirstPage();
    EXPECT_TRUE(stage->isWindow());
    EXPECT_TRUE(stage->isVisible());
    EXPECT_EQ(form->window(), stage);
    EXPECT_EQ(stage->windowTitle(), form->windowTitle());
    form->setWindowTitle(QStringLiteral("Coffee brewing"));
    EXPECT_EQ(stage->windowTitle(), "Coffee brewing") << "the stage carries the main window's name";

    // Full HD scaled by 1.40625 leaves a logical screen of 1365 x 768 (QT_SCALE_FACTOR=2 on it:
    // 960 x 540 logical, scaled by 0.703125, gives the same): the design stands in the middle.
    stage->Cover(QRect(0, 0, 1365, 768));
    EXPECT_EQ(form->geometry(), QRect(170, 0, 1024, 768));
    // The main window's dialogs stand over the design, not over the stage's corner.
    widgets::SkinnedDialog dialog(form.get(), QStringLiteral("Welcome"), 6000, 3000);
    dialog.CentreOverOwner();
    const QPoint off = dialog.geometry().center() - QPoint(170 + 511, 383);
    EXPECT_LE(off.manhattanLength(), 2) << "centred within a pixel's rounding";
    // A 5:4 screen: bands above and below.
    stage->Cover(QRect(0, 0, 1024, 960));
    EXPECT_EQ(form->geometry(), QRect(0, 96, 1024, 768));
    const QImage picture = stage->grab().toImage();
    const QImage design = form->grab().toImage();
    EXPECT_EQ(picture.pixelColor(10, 10), kBand);
    EXPECT_EQ(picture.pixelColor(1000, 950), kBand);
    EXPECT_EQ(picture.copy(0, 96, 1024, 768).convertToFormat(design.format()), design)
        << "the design is drawn on the stage as it is alone";
    // A screen smaller than the design keeps its top-left corner (and the exit button's row)
    // on the screen rather than centring it off.
    stage->Cover(QRect(0, 0, 800, 600));
    EXPECT_EQ(form->pos(), QPoint(0, 0));
    // A size the compositor gives (a full-screen window's) centres the design as well.
    stage->resize(1365, 800);
    EXPECT_EQ(form->geometry(), QRect(170, 16, 1024, 768));

    form->hide();
    EXPECT_FALSE(stage->isVisible()) << "hiding the main window hides its stage";
}

TEST_F(MainStageTest, AtTheDesignSizeTheStageShowsTodaysPictureExactly)
{
    ShowFirstPage();
    const QImage alone = form->grab().toImage();
    ASSERT_EQ(alone.size(), QSize(1024, 768));
    MainStage *stage = form->PlaceOnStage();
    ASSERT_NE(stage, nullptr);
    form->show();
    stage->Cover(QRect(0, 0, 1024, 768));
    EXPECT_EQ(form->pos(), QPoint(0, 0));
    EXPECT_EQ(stage->grab().toImage().convertToFormat(alone.format()), alone);
}

// The window manager's close (Alt+F4) reaches the real top-level window: the main window alone,
// or its stage on a real screen.
TEST_F(MainStageTest, TheWindowManagersCloseAsksAsTheExitButtonDoes)
{
    for (bool staged : {false, true}) {
        SCOPED_TRACE(staged ? "on a stage" : "the window alone");
        TearDown();
        SetUp();
        if (staged)
            form->PlaceOnStage();
        ShowFirstPage();
        const int page = staged ? 5 : 4;
        session->Pages().ShowPage(page);
        QWidget *top = form->window();
        ASSERT_EQ(top == form.get(), !staged);

        // Cancel: the learner stays where they were, nothing is saved or ended.
        messages.QueueAnswer(false);
        const int asked = int(messages.Log().size());
        top->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return messages.Log().size() > asked; }, 2000)) << "no exit question";
        EXPECT_TRUE(messages.Log().back().endsWith("|Are you sure you want to exit?"));
        QTest::qWait(20);
        EXPECT_TRUE(top->isVisible());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(unloads, 0);
        EXPECT_EQ(state.currentPage, page);
        EXPECT_NE(StoredPage(), page);

        // OK: the place is saved and the program unloads its windows (and ends).
        messages.QueueAnswer(true);
        top->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return unloads == 1; }, 2000));
        EXPECT_EQ(StoredPage(), page);
        EXPECT_FALSE(top->isVisible());
        unloads = 0;
    }
}

TEST_F(MainStageTest, KeysThatReachTheStageGoToTheDesign)
{
    MainStage *stage = form->PlaceOnStage();
    ShowFirstPage();
    KeyCounter counter;
    form->installEventFilter(&counter);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(stage, &right);
    EXPECT_EQ(counter.presses, 1);
    // A key the design leaves comes back to the stage once, and stops there.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
    QCoreApplication::sendEvent(stage, &other);
    EXPECT_EQ(counter.presses, 2);
}

TEST(AnswerWindows, RaisedAboveTheMainWindowWithTheOneOnShowLast)
{
    QWidget main;
    main.resize(200, 100);
    main.show();
    QDialog plain(&main);   // a window shown without holding the others
    QDialog signIn(&main);  // a modal window over the main window
    QDialog hidden(&main);  // not on show: left where it is
    plain.show();
    signIn.setModal(true);
    signIn.show();
    QDialog message(&signIn);  // a message box over the sign-in window
    message.setModal(true);
    message.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &message);

    const std::vector<QWidget *> order = mainwindow::AnswerWindowsAbove(&main);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], &plain);
    EXPECT_EQ(order[1], &signIn);
    EXPECT_EQ(order[2], &message);

    message.hide();
    EXPECT_EQ(mainwindow::AnswerWindowsAbove(&main), (std::vector<QWidget *>{&plain, &signIn}));
}
