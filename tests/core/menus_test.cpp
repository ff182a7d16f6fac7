/*
 * Drives the course menus with clicks, hovers and timer ticks and checks what they lay out, play
 * and jump to. The menu logic tells a recording view what to show, and the tests read that view
 * together with the menu's own State(). Time is passed in as a number, so a 300 ms rest needs no
 * waiting: a hover starts it and a later tick decides whether it is complete. Plain functions for
 * module pages, topic captions and toolbar slots are tested without the fixture. Most fixture
 * tests build the course in memory; those needing real pages or an interface text file write a
 * temporary folder.
 */
#include "platform/text/Text.h"
#include "player/core/FolderCourse.h"
#include "player/core/InterfaceText.h"
#include "player/core/PageDisplay.h"
#include "player/core/PlayerState.h"
#include "player/navigation/Menus.h"
#include "support/CourseFakes.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::navigation;
using namespace lumo::core;

namespace {

// Records what the menu logic lays out.
struct FakeMenuView : MenuView {
    // Captions outlive CloseAll, which resets just the visible and open flags. To learn whether a
    // menu is gone, read those flags and not the lists.
    QStringList moduleCaptions, topicCaptions;
    bool moduleUp = false, moduleDown = false, topicUp = false, topicDown = false;
    bool moduleVisible = false, topicVisible = false, toolbarVisible = false, modulesOpen = false;
    Roll roll = Roll::Opening;
    // Slots count from 0 within the visible page, so -1 stands for no slot.
    int highlightedModule = -1, highlightedTopic = -1, highlightedToolbar = -1, topicBeside = -1;
    // Goes up with each ShowTopicMenu call, which tells a new opening apart from a menu that
    // merely stayed visible.
    int topicMenusShown = 0;
    std::vector<ToolbarSlot> toolbar;
    std::int64_t timerMs = -1;  // -1: stopped

    void CloseAll() override { moduleVisible = topicVisible = toolbarVisible = modulesOpen = false; }
    void ShowModuleMenu(const QStringList &captions, bool up, bool down, Roll r) override
    {
        moduleCaptions = captions;
        moduleUp = up;
        moduleDown = down;
        roll = r;
        // An empty list counts as no menu on screen. That is how a course with no modules can open
        // the button and still show nothing.
        moduleVisible = !captions.isEmpty();
    }
    void SetModulesOpen() override { modulesOpen = true; }
    void HighlightModuleSlot(int slot) override { highlightedModule = slot; }
    // The slot number is ignored: releasing any slot drops the highlight.
    void ReleaseModuleSlot(int) override { highlightedModule = -1; }
    void HideTopicMenu() override { topicVisible = false; }
    // Empties the captions but leaves topicVisible as it is, the reverse of HideTopicMenu, so a
    // test can tell the two calls apart.
    void HideTopicSlots() override { topicCaptions.clear(); }
    void ShowTopicMenu(int moduleSlot, const QStringList &captions, bool up, bool down) override
    {
        topicBeside = moduleSlot;
        topicCaptions = captions;
        topicUp = up;
        topicDown = down;
        topicVisible = true;
        ++topicMenusShown;
    }
    void HighlightTopicSlot(int slot) override { highlightedTopic = slot; }
    void ShowToolbarMenu(const std::vector<ToolbarSlot> &toolbarSlots) override
    {
        toolbar = toolbarSlots;
        toolbarVisible = true;
    }
    void HighlightToolbarSlot(int slot) override { highlightedToolbar = slot; }
    bool ModuleMenuVisible() const override { return moduleVisible; }
    bool ToolbarMenuVisible() const override { return toolbarVisible; }
    void StartRestTimer(std::int64_t ms) override { timerMs = ms; }
    void StopRestTimer() override { timerMs = -1; }
};

// Both ends are included: Range("M", 0, 9) gives the ten texts M0 to M9, one full menu page.
QStringList Range(const QString &prefix, int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << prefix + QString::number(i);
    return out;
}

// The harness base supplies the state, services, course, pages and recorded sounds. A base is
// built before the members of the derived class, so the references handed to Menus below refer to
// finished objects.
class MenusTest : public ::testing::Test, protected test::CourseHarness {
protected:
    // A course of modules "M0", "M1", ... with the given topic titles in every module.
    void SetModules(int count, const QStringList &topics = {QStringLiteral("Only")})
    {
        state.content.modules.clear();
        for (int m = 0; m < count; ++m) {
            ModuleEntry e;
            e.number = m + 1;
            e.title = QStringLiteral("M") + QString::number(m);
            // Makes the list hold exactly the given titles, whatever a new ModuleEntry starts
            // with.
            e.topics.clear();
            for (int k = 0; k < topics.size(); ++k)
                e.topics.push_back(TopicEntry{k, topics[k], 0});
            state.content.modules.push_back(e);
        }
        // Even a course of 0 modules keeps one blank entry in the list. The list size therefore
        // does not tell how many modules there are; moduleUpper does.
        if (state.content.modules.empty())
            state.content.modules.push_back(ModuleEntry{});
        // This is the highest module index and not a count: 25 modules give 24, and 0 modules give
        // -1.
        state.content.moduleUpper = count - 1;
    }

    // Hovers a module slot and lets the mouse rest there until the topics open.
    void RestOn(int slot)
    {
        // With now at 1000 the hover is stamped 1000 and the tick 1300, exactly the 300 ms a rest
        // takes. Since now stays advanced, a second call in the same test happens later than the
        // first.
        menus.ModuleSlotHover(slot, now);
        now += 300;
        menus.RestTimerTick(now);
    }

    FakeMenuView view;
    // Has to stay below view: members are built in the order they are declared, and Menus is given
    // a reference to view.
    Menus menus{services, course, pages, pageView, view};
    std::int64_t now = 1000;
};

}  // namespace

// Pages count from 1 while first is a module index from 0. A last page that would be short is
// pulled back to stay full: 25 modules on page 3 would start at 20 with five left, so it starts at
// 25 - 10 = 15, and 11 modules on page 2 start at 1. With ten modules or fewer there is one page
// and neither arrow is offered.
TEST(ModuleMenuPages, ShowTenModulesAPageAndRepeatOnTheLast)
{
    struct Case {
        int modules, page, first, count;
        bool up, down;
    } cases[] = {
        {8, 1, 0, 8, false, false},   {10, 1, 0, 10, false, false}, {11, 1, 0, 10, false, true},
        {11, 2, 1, 10, true, false},  {25, 1, 0, 10, false, true},  {25, 2, 10, 10, true, true},
        {25, 3, 15, 10, true, false}, {0, 1, 0, 0, false, false},
    };
    for (const Case &c : cases) {
        const ModuleMenuPage p = ModuleMenuPageOf(c.modules, c.page);
        SCOPED_TRACE(testing::Message() << c.modules << " modules, page " << c.page);
        EXPECT_EQ(p.first, c.first);
        EXPECT_EQ(p.count, c.count);
        EXPECT_EQ(p.offerUp, c.up);
        EXPECT_EQ(p.offerDown, c.down);
    }
}

TEST(TopicCaptions, LeadingAsterisksGoInnerOnesStay)
{
    EXPECT_EQ(TopicCaption(QStringLiteral("**Safety first")), "Safety first");
    EXPECT_EQ(TopicCaption(QStringLiteral("*A*B*")), "A*B*");
    // A title of nothing but asterisks leaves an empty caption. In the next case the leading blank
    // means the asterisk is no longer in front, so it stays and the blank is not trimmed.
    EXPECT_EQ(TopicCaption(QStringLiteral("***")), "");
    EXPECT_EQ(TopicCaption(QStringLiteral(" *kept")), " *kept");
}

TEST(Toolbar, PositionFiveIsDisabledWithOneCourseAndSlotsEndAtEleven)
{
    // Thirteen entries, E0 to E12, are more than the toolbar has room for. The slots stop after
    // eleven, so E10 is the last one and E11 and E12 are dropped.
    const QStringList entries = Range(QStringLiteral("E"), 0, 12);
    const auto one = ToolbarSlots(entries, false);
    // An ASSERT and not an EXPECT, because the loop below indexes all eleven slots and must not
    // run on a shorter list.
    ASSERT_EQ(one.size(), 11u);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(one[size_t(i)].enabled, i != 5) << i;
    EXPECT_EQ(one[10].text, "E10");
    EXPECT_TRUE(ToolbarSlots(entries, true)[5].enabled);
}

TEST(Toolbar, EntriesFollowTheFileOrderAndActionsStayWithPositions)
{
    // The entries come from the interface text file's "Form1" section: "PP" starts the list,
    // the other keys append in file order. The standard order labels every action rightly.
    InterfaceText standard;
    // In this order the change-course text is the sixth entry, index 5, which is the position the
    // toolbar greys when there is just one course.
    text::TextStream file(QStringLiteral("-<Form1>\n~<PP>=Print page\n~<CkProg>=Progress\n~<Rep>=Documents\n"
                                         "~<Glossary>=Glossary\n~<EP>=Profile\n~<ChC>=Change course\n~<ATC>=About\n"));
    LoadInterfaceText(file, standard);
    auto toolbarSlots = ToolbarSlots(standard.toolBar, false);
    ASSERT_EQ(toolbarSlots.size(), 7u);
    EXPECT_EQ(toolbarSlots[kChangeCoursePosition].text, "Change course");
    EXPECT_FALSE(toolbarSlots[kChangeCoursePosition].enabled);

    // A "SubQuest" line pushes every later text one place down: "Profile" now sits on the
    // change-course position and is greyed with one course.
    InterfaceText shifted;
    // The same lines with one more after the print entry. Index 5 now falls on the profile text,
    // and the change-course text moves to 6 and the about text to 7. Greying goes by position and
    // never looks at the text or its key.
    text::TextStream other(
        QStringLiteral("-<Form1>\n~<PP>=Print page\n~<SubQuest>=Ask\n~<CkProg>=Progress\n"
                       "~<Rep>=Documents\n~<Glossary>=Glossary\n~<EP>=Profile\n~<ChC>=Change course\n"
                       "~<ATC>=About\n"));
    LoadInterfaceText(other, shifted);
    toolbarSlots = ToolbarSlots(shifted.toolBar, false);
    ASSERT_EQ(toolbarSlots.size(), 8u);
    EXPECT_EQ(toolbarSlots[kChangeCoursePosition].text, "Profile");
    EXPECT_FALSE(toolbarSlots[kChangeCoursePosition].enabled);
    EXPECT_EQ(toolbarSlots[7].text, "About");
}

TEST_F(MenusTest, PagesThroughTwentyFiveModulesAndOpensTheTopicsOfTheRestedSlot)
{
    // Twenty-five modules make three pages: 0 to 9, 10 to 19, and 15 to 24. The last one repeats
    // 15 to 19 so that it still fills ten slots.
    SetModules(25);
    menus.ModulesClick();
    EXPECT_TRUE(view.modulesOpen);
    EXPECT_EQ(view.moduleCaptions, Range("M", 0, 9));
    EXPECT_EQ(view.roll, MenuView::Roll::Opening);
    EXPECT_FALSE(view.moduleUp);
    EXPECT_TRUE(view.moduleDown);

    menus.MenuScrlDwnClick();
    EXPECT_EQ(view.moduleCaptions, Range("M", 10, 19));
    EXPECT_EQ(view.roll, MenuView::Roll::Forward);
    EXPECT_TRUE(view.moduleUp && view.moduleDown);

    menus.MenuScrlDwnClick();
    EXPECT_EQ(view.moduleCaptions, Range("M", 15, 24));
    EXPECT_TRUE(view.moduleUp);
    EXPECT_FALSE(view.moduleDown);
    menus.MenuScrlDwnClick();  // no further page
    EXPECT_EQ(menus.State().modulePage, 3);

    // Slot 0 of the third page stands for module 15, the page's first index plus the slot. The
    // view is still told slot 0, since it places the topic menu beside a slot and knows nothing of
    // module numbers.
    RestOn(0);
    EXPECT_EQ(menus.State().topicModule, 15);
    EXPECT_TRUE(view.topicVisible);
    EXPECT_EQ(view.topicBeside, 0);

    menus.MenuScrlUpClick();
    EXPECT_EQ(view.moduleCaptions, Range("M", 10, 19));
    EXPECT_EQ(view.roll, MenuView::Roll::Backward);

    // A second click on Modules closes everything.
    menus.ModulesClick();
    EXPECT_FALSE(view.moduleVisible || view.topicVisible);
    // Forgetting the hovered slot matters for the next opening: a hover on the slot already
    // remembered is ignored, so a kept number would leave that slot dead.
    EXPECT_EQ(menus.State().lastModuleSlot, -1);
}

TEST_F(MenusTest, ElevenModulesRepeatNineOnTheSecondPage)
{
    // The second page starts at 11 - 10 = 1, so M1 to M9 appear on both pages and M10 is the one
    // new caption.
    SetModules(11);
    menus.ModulesClick();
    menus.MenuScrlDwnClick();
    EXPECT_EQ(view.moduleCaptions, Range("M", 1, 10));
    EXPECT_TRUE(view.moduleUp);
    EXPECT_FALSE(view.moduleDown);
}

TEST_F(MenusTest, CourseWithoutModulesShowsNoSlotButTheButtonOpens)
{
    SetModules(0);
    menus.ModulesClick();
    EXPECT_TRUE(view.moduleCaptions.isEmpty());
    EXPECT_FALSE(view.moduleVisible);
    EXPECT_TRUE(view.modulesOpen);
}

TEST_F(MenusTest, ScrollsTwentyFiveTopicsDownDownUpDown)
{
    // Twenty-five topics give pages of ten, ten and five. Unlike the module menu, the last topic
    // page is left short and does not repeat earlier topics.
    QStringList titles = Range("T", 0, 24);
    titles[0] = QStringLiteral("**Starred*title");
    SetModules(3, titles);
    menus.ModulesClick();
    RestOn(1);
    EXPECT_EQ(menus.State().topicModule, 1);
    QStringList first = Range("T", 0, 9);
    first[0] = QStringLiteral("Starred*title");
    EXPECT_EQ(view.topicCaptions, first);
    EXPECT_FALSE(view.topicUp);
    EXPECT_TRUE(view.topicDown);

    // Here up is the expected state of the upward arrow and more that of the downward one. The
    // steps go to the end, back one page and down again, so a page reached from either side must
    // look the same.
    struct Step {
        bool down;
        int from, to;
        bool up, more;
    } steps[] = {{true, 10, 19, true, true},
                 {true, 20, 24, true, false},
                 {false, 10, 19, true, true},
                 {true, 20, 24, true, false}};
    for (const Step &s : steps) {
        s.down ? menus.TopicScrlDwnClick() : menus.TopicScrlupClick();
        EXPECT_EQ(view.topicCaptions, Range("T", s.from, s.to));
        EXPECT_EQ(view.topicUp, s.up);
        EXPECT_EQ(view.topicDown, s.more);
    }
    menus.TopicScrlDwnClick();  // nothing beyond the last topic page
    // Topic pages count from 0, so 2 is the third and last page, whereas modulePage counts from 1.
    EXPECT_EQ(menus.State().topicPage, 2);
}

// The clock runs 1000 (hover on slot 3), 1299 (hover on slot 4), 1300 (first tick) and 1599
// (second tick). At 1300 slot 4 has had 1 ms, so the timer is set again for the remaining 299. At
// 1599 its 300 ms are complete and its topics open.
TEST_F(MenusTest, Resting_on_a_slot_under_300ms_then_on_another_opens_only_the_second)
{
    SetModules(6);
    menus.ModulesClick();
    menus.ModuleSlotHover(3, now);
    EXPECT_EQ(view.highlightedModule, 3);
    EXPECT_EQ(view.timerMs, 300);
    now += 299;
    menus.ModuleSlotHover(4, now);  // the wait starts again for slot 4
    EXPECT_EQ(view.highlightedModule, 4);
    now += 1;
    menus.RestTimerTick(now);  // slot 3's time would be up here: nothing opens
    EXPECT_EQ(view.topicMenusShown, 0);
    EXPECT_EQ(view.timerMs, 299);
    now += 299;
    menus.RestTimerTick(now);
    EXPECT_EQ(view.topicMenusShown, 1);
    EXPECT_EQ(menus.State().topicModule, 4);
    EXPECT_EQ(view.timerMs, -1);
    menus.RestTimerTick(now + 1000);  // a stray tick opens nothing more
    EXPECT_EQ(view.topicMenusShown, 1);
    // One sound for each of the two slot hovers. Opening the module menu and the topic menu adds
    // none.
    EXPECT_EQ(sounds.sounds, QStringList({"\\click.wav", "\\click.wav"}));
}

TEST_F(MenusTest, TopicHoverCancelsThePendingSwitchAndHoversAreHeardOnce)
{
    SetModules(4, {"A", "B"});
    menus.ModulesClick();
    RestOn(0);
    menus.ModuleSlotHover(0, now);  // same slot: no restart, no sound
    // Slot 2 starts a new rest while the topics of module 0 are still open. Reaching a topic slot
    // must stop that rest, or the menu would change under the mouse on its way across other module
    // slots.
    menus.ModuleSlotHover(2, now);
    menus.TopicSlotHover(1);
    EXPECT_EQ(view.timerMs, -1);
    // 400 ms after the hover would be enough for slot 2 had its rest not been dropped, so
    // topicModule staying 0 proves the cancel.
    menus.RestTimerTick(now + 400);
    EXPECT_EQ(menus.State().topicModule, 0);
    EXPECT_EQ(view.highlightedTopic, 1);
    menus.TopicSlotHover(1);
    // The three sounds come from the hovers on module slot 0, module slot 2 and topic slot 1. The
    // repeated hovers on module slot 0 and topic slot 1 are silent.
    EXPECT_EQ(sounds.sounds.size(), 3);
    // Moving onto the down arrow hides the topic menu until the mouse rests on a slot again.
    menus.MenuScrlDwnHover();
    EXPECT_FALSE(view.topicVisible);
    EXPECT_EQ(menus.State().lastModuleSlot, -1);
    // The topic arrows react only while a topic slot is highlighted.
    EXPECT_TRUE(menus.TopicScrlHover());
    // The first call reports true and drops the highlight; with nothing highlighted any more, the
    // second reports false.
    EXPECT_EQ(view.highlightedTopic, -1);
    EXPECT_FALSE(menus.TopicScrlHover());
}

TEST_F(MenusTest, ToolbarGreysChangeCourseWithOneCourseAndRunsPositionActions)
{
    state.text.toolBar =
        QStringList{"Print", "Progress", "Documents", "Glossary", "Profile", "Change", "About", "Extra"};
    std::vector<int> ran;
    // The action is given the slot position and not the entry's text, so reordered texts do not
    // change what a position runs.
    menus.SetToolbarAction([&](int p) { ran.push_back(p); });
    menus.ToolBarClick();
    ASSERT_EQ(view.toolbar.size(), 8u);
    EXPECT_FALSE(view.toolbar[5].enabled);
    // A greyed slot takes no highlight on hover. Clicking it runs nothing and leaves the menu
    // open, whereas a click on an enabled slot closes it.
    menus.ToolbarSlotHover(5);
    EXPECT_EQ(view.highlightedToolbar, -1);
    menus.ToolbarSlotClick(5);
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(view.toolbarVisible);

    menus.ToolbarSlotHover(1);
    EXPECT_EQ(view.highlightedToolbar, 1);
    menus.ToolbarSlotClick(1);
    menus.ToolBarClick();
    menus.ToolbarSlotClick(7);
    EXPECT_EQ(ran, (std::vector<int>{1, 7}));
    EXPECT_FALSE(view.toolbarVisible);
    // One hover sound for slot 1 and one click sound for each action that ran. Opening the menu
    // and touching the greyed slot are silent.
    EXPECT_EQ(sounds.sounds, QStringList({"\\click.wav", "\\clickfast.wav", "\\clickfast.wav"}));

    // The flag is read when the menu is laid out, so the same Menus object shows the slot enabled
    // at the next opening.
    state.severalCourses = true;
    menus.ToolBarClick();
    EXPECT_TRUE(view.toolbar[5].enabled);
    menus.ToolBarClick();  // the button again closes the menu
    EXPECT_FALSE(view.toolbarVisible);
}

TEST_F(MenusTest, JumpToTopicSetsTheReturnTextOfTheReadPageAndReturnShowsItAgain)
{
    QTemporaryDir dir;
    // Module 1: three topics of three pages (1-9); module 2: topics on pages 10, 13 and 16.
    test::WriteMenuCourse(dir.path(), {3, 3}, {}, 3);
    OpenCourse(dir.path(), QStringLiteral("Menu"));
    // Two modules of three topics with three pages each make 18. The page numbers used below rest
    // on this layout.
    ASSERT_EQ(state.pageCount, 18);

    // Topic 3 of module 2 covers pages 16 to 18, so 17 lies in the middle of it. The return point
    // must keep this page and not the topic's first one.
    pages.ShowPage(17);
    menus.ModulesClick();
    // The times 0 and 300 are given directly here instead of through now; just their difference
    // counts.
    menus.ModuleSlotHover(0, 0);
    menus.RestTimerTick(300);
    ASSERT_EQ(view.topicCaptions, QStringList({"Topic 1.1", "Topic 1.2", "Topic 1.3"}));
    // Topic slots count from 0, so 1 is Topic 1.2, whose pages are 4 to 6, and the jump lands on
    // 4. The return text below counts modules and topics from 1.
    menus.JumpToTopic(1);

    EXPECT_EQ(state.returnPage, 17);
    EXPECT_EQ(state.returnText, "Return to: Module 2 - Topic 3: Topic 2.3");
    EXPECT_EQ(state.currentPage, 4);
    EXPECT_EQ(course.CurrentModuleName(), "module1");
    EXPECT_TRUE(pageView.returnEnabled);
    EXPECT_EQ(pageView.returnPicture, "\\ReturnOff.jpg");
    EXPECT_FALSE(view.moduleVisible || view.topicVisible);
    EXPECT_EQ(sounds.sounds.last(), "\\clickfast.wav");

    pages.ReturnToPoint();
    EXPECT_EQ(state.currentPage, 17);
    EXPECT_EQ(course.CurrentModuleName(), "module2");
    // Page numbers start at 1, so 0 means that no return point is set.
    EXPECT_EQ(state.returnPage, 0);
}

TEST_F(MenusTest, ModuleArrowCancelsTheRestAndTopicArrowsForgetTheHoveredSlot)
{
    SetModules(25, Range("T", 0, 11));
    menus.ModulesClick();

    // Moving from a slot onto a page arrow before the rest is complete opens no topic menu.
    for (auto hoverArrow : {&Menus::MenuScrlDwnHover, &Menus::MenuScrlUpHover}) {
        // Both rounds hover the same slot at the same time. The second works because the arrow of
        // the first round forgot the slot; a remembered one would make the hover count as a
        // repeat.
        menus.ModuleSlotHover(9, now);
        (menus.*hoverArrow)();
        EXPECT_EQ(view.timerMs, -1);
        menus.RestTimerTick(now + 300);
        EXPECT_EQ(view.topicMenusShown, 0);
        EXPECT_EQ(menus.State().lastModuleSlot, -1);
    }

    // Leaving a topic arrow forgets the hovered topic slot: the same slot highlights again.
    RestOn(2);
    menus.TopicSlotHover(1);
    const qsizetype heard = sounds.sounds.size();
    menus.TopicScrlLeft();
    EXPECT_EQ(menus.State().lastTopicSlot, -1);
    // The fake's highlight is reset by hand, so the value checked after the next hover must come
    // from a fresh call and not from the earlier one.
    view.highlightedTopic = -1;
    menus.TopicSlotHover(1);
    EXPECT_EQ(view.highlightedTopic, 1);
    EXPECT_EQ(sounds.sounds.size(), heard + 1);
}

TEST_F(MenusTest, ToolbarEntriesAreReadAfreshWhenTheCourseIsPreparedAgain)
{
    // Registration prepares the course a second time; the entries must not pile up.
    QTemporaryDir dir;
    test::WriteMenuCourse(dir.path(), {1});
    test::WriteSampleFile(dir.path() + QStringLiteral("/VB_Text.txt"),
                          "-<Form1>\r\n~<PP>=Print\r\n~<CkProg>=Progress\r\n");
    // The file holds two entries, so a second pass that appended to the first would give more than
    // the two slots expected below.
    for (int pass = 0; pass < 2; ++pass) {
        OpenCourse(dir.path(), QStringLiteral("Menu"));
        LoadInterfaceText(state);
    }
    menus.ToolBarClick();
    ASSERT_EQ(view.toolbar.size(), 2u);
    EXPECT_EQ(view.toolbar[1].text, "Progress");
}
