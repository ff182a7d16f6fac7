#include "platform/widgets/PictureButton.h"
#include "platform/widgets/Skin.h"
#include "player/core/FolderCourse.h"
#include "player/core/PlayerState.h"
#include "player/mainwindow/windows/Form1.h"
#include "player/mainwindow/windows/MenuWidgets.h"
#include "player/session/CourseSession.h"
#include "support/CourseFakes.h"
#include "support/RecordingDesktop.h"
#include "support/SessionFakes.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <functional>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::session;
using lumo::mainwindow::Form1;
using lumo::mainwindow::MenuBar;
using lumo::widgets::LabelLook;

namespace {

bool WaitFor(const std::function<bool()> &done, int ms = 10000)
{
    for (int waited = 0; !done(); waited += 5) {
        if (waited > ms)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Pictures for review go to build/screenshots/menus; the skin of the demo program folder is
// used when it has been built, the buttons' plain look otherwise.
QString ScreenshotDir()
{
    const QString d = test::binaryDir() + QStringLiteral("/screenshots/menus");
    QDir().mkpath(d);
    return d;
}

class MenusWidgetTest : public ::testing::Test, protected test::CourseHarness {
protected:
    void SetUp() override
    {
        // 25 modules; the first has 12 topics (two topic pages), one with leading asterisks.
        std::vector<int> topics(25, 1);
        topics[0] = 12;
        test::WriteMenuCourse(dir.path(), topics, {"Welcome", "**Starred topic"});
        const QString demo = test::binaryDir() + QStringLiteral("/demo");
        widgets::Skin::SetProgramFolder(QFileInfo::exists(demo + QStringLiteral("/GUIimages")) ? demo : dir.path());
        widgets::Skin::ClearCache();
        state.programFolder = dir.path();
        form = std::make_unique<Form1>(services);
        session = std::make_unique<CourseSession>(services, &desktop,
                                                  SessionViews{*form, form->Menu(), questions, windows, *form});
        form->SetSession(session.get());
        bar = &form->Menu();
        session->Menu().SetToolbarAction([this](int p) { actions.push_back(p); });
        OpenCourse(dir.path(), QStringLiteral("Menu"));
        state.text.toolBar =
            QStringList{"Print page", "Progress", "Documents", "Glossary", "Profile", "Change course", "About"};
        form->show();
        session->Pages().ShowPage(1);
    }

    void Save(const QString &name)
    {
        form->grab().save(ScreenshotDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    QStringList ModuleCaptions(int n) const
    {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << form->MenuSlice[size_t(i)]->LabelText();
        return out;
    }
    // Rests the mouse on a module slot until its topics open.
    void RestOn(int slot)
    {
        emit form->MenuSlice[size_t(slot)]->mouseMoved();
        ASSERT_TRUE(WaitFor([&] { return !form->TopicFrame->isHidden(); }));
    }

    QTemporaryDir dir;
    desktop::RecordingDesktop desktop;
    test::RecordingQuestionView questions;
    test::RecordingCourseView windows;
    std::unique_ptr<Form1> form;
    std::unique_ptr<CourseSession> session;
    MenuBar *bar = nullptr;
    std::vector<int> actions;
};

}  // namespace

TEST_F(MenusWidgetTest, ModuleMenuRisesFromModulesAndTopicsOpenBesideTheRestedSlot)
{
    emit form->Modules->clicked();
    ASSERT_FALSE(form->MenuFrame->isHidden());
    EXPECT_EQ(ModuleCaptions(3), QStringList({"Module 1", "Module 2", "Module 3"}));
    // The frame sits on the down arrow, which sits on the Modules button; no up arrow on page 1.
    EXPECT_FALSE(form->MenuScrlDwn->isHidden());
    EXPECT_TRUE(form->MenuScrlUp->isHidden());
    EXPECT_EQ(form->MenuFrame->geometry().bottom() + 1, form->MenuScrlDwn->y());
    EXPECT_EQ(form->MenuFrame->x(), form->Modules->x());
    EXPECT_EQ(form->MenuFrame->height(), 10 * (form->MenuSlice[0]->height() + 4));

    RestOn(0);
    EXPECT_EQ(form->MenuSlice[0]->GetLabelLook(), LabelLook::Hover);
    EXPECT_EQ(form->TopicFrame->x(), form->MenuFrame->geometry().right() + 1);
    EXPECT_EQ(form->TopicSlice[0]->LabelText(), "Welcome");
    EXPECT_EQ(form->TopicSlice[1]->LabelText(), "Starred topic");
    EXPECT_FALSE(form->TopicScrlDwn->isHidden());
    emit form->TopicSlice[2]->mouseMoved();
    EXPECT_EQ(form->TopicSlice[2]->GetLabelLook(), LabelLook::Hover);
    Save(QStringLiteral("1_module_menu_with_topics"));

    // Clicking the page area closes everything, the reparented arrows too.
    form->CloseMenus();
    EXPECT_TRUE(form->MenuFrame->isHidden());
    EXPECT_TRUE(form->TopicFrame->isHidden());
    EXPECT_TRUE(form->MenuScrlDwn->isHidden());
    EXPECT_TRUE(form->TopicScrlDwn->isHidden());
}

TEST_F(MenusWidgetTest, PageChangeRollsInWithoutBlockingOtherTimers)
{
    emit form->Modules->clicked();
    int otherTicks = 0;
    QTimer other;
    other.setInterval(5);
    QObject::connect(&other, &QTimer::timeout, [&] { ++otherTicks; });
    other.start();

    emit form->MenuScrlDwn->clicked();
    // The click returns at once with only the bottom slot filled; the rest follows by timer.
    EXPECT_TRUE(bar->Rolling());
    EXPECT_EQ(form->MenuSlice[9]->LabelText(), "Module 20");
    EXPECT_EQ(form->MenuSlice[0]->LabelText(), "Module 1");
    EXPECT_TRUE(form->MenuScrlDwn->isHidden());
    int frame = 0;
    while (bar->Rolling() && frame < 20) {
        Save(QStringLiteral("2_roll_%1").arg(frame++, 2, 10, QLatin1Char('0')));
        QTest::qWait(MenuBar::kRollStepMs);
    }
    ASSERT_TRUE(WaitFor([&] { return !bar->Rolling(); }));
    EXPECT_GT(otherTicks, 0);
    QStringList second;
    for (int i = 11; i <= 20; ++i)
        second << QStringLiteral("Module %1").arg(i);
    EXPECT_EQ(ModuleCaptions(10), second);
    EXPECT_FALSE(form->MenuScrlDwn->isHidden());
    EXPECT_FALSE(form->MenuScrlUp->isHidden());
    EXPECT_EQ(form->MenuScrlUp->geometry().bottom() + 1, form->MenuFrame->y());
    Save(QStringLiteral("3_second_module_page"));

    // The last page repeats modules: 16 to 25.
    emit form->MenuScrlDwn->clicked();
    ASSERT_TRUE(WaitFor([&] { return !bar->Rolling(); }));
    EXPECT_EQ(form->MenuSlice[0]->LabelText(), "Module 16");
    EXPECT_TRUE(form->MenuScrlDwn->isHidden());
    EXPECT_EQ(form->MenuFrame->geometry().bottom() + 1 + 4, form->Modules->y());
}

TEST_F(MenusWidgetTest, ToolbarDropsBelowItsButtonWithChangeCourseGreyed)
{
    emit form->toolBar_But->clicked();
    ASSERT_FALSE(form->toolBar_Frame->isHidden());
    EXPECT_EQ(form->toolBar_Frame->geometry().right(), form->toolBar_But->geometry().right());
    EXPECT_EQ(form->toolBar_Frame->y(), form->toolBar_But->geometry().bottom() + 1 + 4);
    widgets::PictureButton *change = form->toolBar_Slice[5];
    EXPECT_FALSE(change->isEnabled());
    EXPECT_EQ(change->GetLabelLook(), LabelLook::Disabled);
    EXPECT_EQ(change->LabelText(), "Change course");
    EXPECT_TRUE(form->toolBar_Slice[7]->isHidden());
    emit form->toolBar_Slice[2]->mouseMoved();
    EXPECT_EQ(form->toolBar_Slice[2]->GetLabelLook(), LabelLook::Hover);
    EXPECT_EQ(change->GetLabelLook(), LabelLook::Disabled);
    Save(QStringLiteral("4_toolbar_change_course_greyed"));

    emit form->toolBar_Slice[1]->clicked();
    EXPECT_EQ(actions, std::vector<int>{1});
    EXPECT_TRUE(form->toolBar_Frame->isHidden());
}

TEST_F(MenusWidgetTest, PageLinksAreColouredAndOpenOnAClick)
{
    // Page 3 is a topic page of module 1; its text names a link of the course.
    test::WriteSampleFile(dir.path() + QStringLiteral("/Menu_PCK/Content/Links.txt"), "page <www.example.com\r\n");
    state.links.LoadLinkFile(state.CourseFolder());
    session->Pages().ShowPage(3);
    ASSERT_EQ(state.links.GetLinkName(0), "page");
    Save(QStringLiteral("5_page_with_link"));

    const int at = state.links.GetLinkStartPoint(0);
    QTextCursor c(form->RichTextBox1->document());
    c.setPosition(at);
    const QRect r = form->RichTextBox1->cursorRect(c);
    QWidget *viewport = form->RichTextBox1->viewport();
    const QPointF p = r.center() + QPoint(3, 0);
    QMouseEvent move(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    ASSERT_EQ(state.links.CurrentLink(), "page");
    EXPECT_EQ(form->RichTextBox1->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QMouseEvent release(QEvent::MouseButtonRelease, p, viewport->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    ASSERT_EQ(desktop.CallsOf("Open").size(), 1u);
    EXPECT_EQ(desktop.CallsOf("Open")[0].target, "www.example.com");
}

TEST_F(MenusWidgetTest, LeavingATopicArrowAndChangingCourseForgetTheHoveredTopicSlot)
{
    emit form->Modules->clicked();
    RestOn(0);
    widgets::PictureButton *down = form->TopicScrlDwn;
    ASSERT_FALSE(down->isHidden());
    emit form->TopicSlice[1]->mouseMoved();
    ASSERT_EQ(form->TopicSlice[1]->GetLabelLook(), LabelLook::Hover);

    // Onto the down arrow: the slot goes to rest; off it again: the arrow rests and the slot
    // is forgotten, so moving back onto the same slot highlights it.
    emit down->mouseMoved();
    EXPECT_EQ(down->PictureName(), "\\TopicMenuScrollDownOn.jpg");
    EXPECT_EQ(form->TopicSlice[1]->GetLabelLook(), LabelLook::Rest);
    QCursor::setPos(form->mapToGlobal(QPoint(900, 400)));
    form->tmrMouseLeave_Timer();
    EXPECT_EQ(down->PictureName(), "\\TopicMenuScrollDownOff.jpg");
    EXPECT_EQ(session->Menu().State().lastTopicSlot, -1);
    emit form->TopicSlice[1]->mouseMoved();
    EXPECT_EQ(form->TopicSlice[1]->GetLabelLook(), LabelLook::Hover);

    // The up arrow of the second topic page reacts only while a topic slot is highlighted.
    emit down->clicked();
    widgets::PictureButton *up = form->TopicScrlup;
    ASSERT_FALSE(up->isHidden());
    emit up->mouseMoved();
    EXPECT_EQ(up->PictureName(), "\\TopicMenuScrollUpOff.jpg");
    emit form->TopicSlice[0]->mouseMoved();
    emit up->mouseMoved();
    EXPECT_EQ(up->PictureName(), "\\TopicMenuScrollUpOn.jpg");
    EXPECT_EQ(form->TopicSlice[0]->GetLabelLook(), LabelLook::Rest);

    // A course change forgets the hovered slots of the last course.
    emit form->TopicSlice[2]->mouseMoved();
    ASSERT_EQ(session->Menu().State().lastTopicSlot, 2);
    session->InitNewCourse();
    EXPECT_TRUE(form->MenuFrame->isHidden());
    EXPECT_EQ(session->Menu().State().lastModuleSlot, -1);
    EXPECT_EQ(session->Menu().State().lastTopicSlot, -1);
    emit form->Modules->clicked();
    RestOn(0);
    emit form->TopicSlice[2]->mouseMoved();
    EXPECT_EQ(form->TopicSlice[2]->GetLabelLook(), LabelLook::Hover);
}

// The menus by keyboard: Enter on Modules opens the menu with the focus on its first module;
// a module reached by keyboard is pointed at as the mouse points; Up and Down walk the slots
// on show, Right opens the topics and goes into them, Left goes back, Enter on a topic jumps
// there; the toolbar menu likewise; Escape closes and gives the focus back to the menu's button.
TEST_F(MenusWidgetTest, MenusAreWalkedByKeyboardAsTheMouseWalksThem)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto focused = [] { return qobject_cast<widgets::PictureButton *>(QApplication::focusWidget()); };

    form->Modules->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->Modules, Qt::Key_Return);
    ASSERT_FALSE(form->MenuFrame->isHidden());
    ASSERT_EQ(focused(), form->MenuSlice[0]);
    EXPECT_TRUE(form->MenuSlice[0]->ShowsFocusMark());
    EXPECT_EQ(form->MenuSlice[0]->GetLabelLook(), LabelLook::Hover) << "pointed at as by the mouse";

    QTest::keyClick(focused(), Qt::Key_Up);
    EXPECT_EQ(focused(), form->MenuSlice[0]) << "no page arrow above the first page of modules";
    QTest::keyClick(focused(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Down);
    ASSERT_EQ(focused(), form->MenuSlice[2]);
    EXPECT_EQ(form->MenuSlice[2]->GetLabelLook(), LabelLook::Hover);
    EXPECT_EQ(form->MenuSlice[0]->GetLabelLook(), LabelLook::Rest);
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(focused(), Qt::Key_Down);
    EXPECT_EQ(focused(), form->MenuScrlDwn) << "below the last module: the arrow to more modules";

    // Into the first module's topics and back.
    form->MenuSlice[0]->setFocus(Qt::ShortcutFocusReason);
    QTest::keyClick(focused(), Qt::Key_Right);
    ASSERT_FALSE(form->TopicFrame->isHidden()) << "Right opens the topics without the wait";
    ASSERT_EQ(focused(), form->TopicSlice[0]);
    EXPECT_EQ(form->TopicSlice[0]->GetLabelLook(), LabelLook::Hover);
    QTest::keyClick(focused(), Qt::Key_Left);
    EXPECT_EQ(focused(), form->MenuSlice[0]);
    QTest::keyClick(focused(), Qt::Key_Return);
    QTest::keyClick(focused(), Qt::Key_Down);
    ASSERT_EQ(focused(), form->TopicSlice[1]);
    const int before = state.currentPage;
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_NE(state.currentPage, before) << "Enter on a topic jumps to it, as a click does";
    EXPECT_TRUE(form->MenuFrame->isHidden());

    // The toolbar menu: Enter opens it on its first entry; the greyed entry is passed by.
    form->toolBar_But->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->toolBar_But, Qt::Key_Return);
    ASSERT_FALSE(form->toolBar_Frame->isHidden());
    ASSERT_EQ(focused(), form->toolBar_Slice[0]);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(focused(), Qt::Key_Down);
    ASSERT_EQ(focused(), form->toolBar_Slice[4]);
    QTest::keyClick(focused(), Qt::Key_Down);
    EXPECT_EQ(focused(), form->toolBar_Slice[6]) << "Change course is greyed";
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_TRUE(form->toolBar_Frame->isHidden());
    EXPECT_EQ(focused(), form->toolBar_But);
    EXPECT_TRUE(actions.empty()) << "walking the menu runs nothing";

    QTest::keyClick(form->toolBar_But, Qt::Key_Return);
    QTest::keyClick(focused(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(actions, std::vector<int>{1});
    EXPECT_TRUE(form->toolBar_Frame->isHidden());
}
