/*
 * Decides what the module, topic and toolbar menus show and what a click in them does, leaving all
 * drawing to the MenuView. Clicks and hovers come in as slot numbers; together with the page
 * numbers in m_menu they are turned into indexes into the course content. Resting on a module slot
 * goes through m_rest and the view's timer before its topics open, and choosing a topic changes
 * the current page and closes the menus. The last hovered slot is remembered so that repeated
 * mouse moves do nothing, and it is set to -1 whenever the next hover must count as new.
 */
#include "player/navigation/Menus.h"

#include "player/core/ContentIndex.h"
#include "player/core/CourseModel.h"
#include "player/core/PageDisplay.h"
#include "player/core/PageView.h"
#include "player/core/PlayerState.h"
#include "player/core/Services.h"

#include <algorithm>

namespace lumo::navigation {

using namespace core;

namespace {
// Slots on one page of the module and topic menus. JumpToTopic computes its index with a literal
// 10, so the two must change together.
constexpr int kSlots = 10;
const QString kClick = QStringLiteral("\\click.wav");
const QString kClickFast = QStringLiteral("\\clickfast.wav");
}  // namespace

// Pages count from 1, and the last page is filled up from the one before instead of being left
// short. With 23 modules, page 2 starts at 10 and page 3 at 13, showing 13 to 22. A page number
// past the end gives the same last ten.
ModuleMenuPage ModuleMenuPageOf(int c, int page)
{
    ModuleMenuPage p;
    if (c <= 0)
        return p;
    page = std::max(page, 1);
    const bool last = c <= kSlots * page;
    if (!last)
        p.first = kSlots * (page - 1);
    else
        p.first = c > kSlots ? c - kSlots : 0;
    p.count = std::min(c, kSlots);
    p.offerDown = !last;
    p.offerUp = page > 1;
    return p;
}

// Unlike module pages, topic pages count from 0 and the last one may be short: with 23 topics,
// page 2 starts at 20 and holds 3. A page past the end has a count of 0.
TopicMenuPage TopicMenuPageOf(int t, int page)
{
    TopicMenuPage p;
    page = std::max(page, 0);
    p.first = kSlots * page;
    p.count = std::clamp(t - p.first, 0, kSlots);
    p.offerDown = t > kSlots * (page + 1);
    p.offerUp = page >= 1;
    return p;
}

// Strips the asterisks at the start of a title and keeps later ones, so "**Pumps*" becomes
// "Pumps*".
QString TopicCaption(const QString &title)
{
    qsizetype n = 0;
    while (n < title.size() && title[n] == QLatin1Char('*'))
        ++n;
    return title.mid(n);
}

// Entries beyond kToolbarSlots are dropped. The course change entry is disabled, not removed, when
// there is only one course, so that the positions after it keep their actions.
std::vector<ToolbarSlot> ToolbarSlots(const QStringList &entries, bool severalCourses)
{
    std::vector<ToolbarSlot> toolbarSlots;
    for (qsizetype i = 0; i < entries.size() && i < kToolbarSlots; ++i)
        toolbarSlots.push_back({entries[i], i != kChangeCoursePosition || severalCourses});
    return toolbarSlots;
}

Menus::Menus(Services &services, CourseModel &course, PageDisplay &pages, PageView &pageView, MenuView &view)
    : m_services(services), m_state(services.state), m_course(course), m_pages(pages), m_pageView(pageView),
      m_view(view)
{
}

// moduleUpper is the highest module index, so -1 means none. The clamp to the vector's size keeps
// indexes valid even when the two disagree.
int Menus::ModuleCount() const
{
    return std::clamp(m_state.content.moduleUpper + 1, 0, int(m_state.content.modules.size()));
}

ModuleMenuPage Menus::CurrentModulePage() const { return ModuleMenuPageOf(ModuleCount(), m_menu.modulePage); }

TopicMenuPage Menus::CurrentTopicPage() const
{
    // A topicModule outside the course counts as having no topics, which makes the page empty and
    // keeps ShowTopicMenu from indexing with it.
    const int m = m_menu.topicModule;
    const int t = m >= 0 && m < ModuleCount() ? int(m_state.content.modules[size_t(m)].topics.size()) : 0;
    return TopicMenuPageOf(t, m_menu.topicPage);
}

void Menus::InitNewCourse()
{
    m_menu.lastModuleSlot = -1;
    m_menu.lastTopicSlot = -1;
    m_menu.openedTopicSlot = -1;
    m_rest.Cancel();
}

// Forgetting the last slot lets the first hover after reopening highlight and click again, even on
// the same slot. Toolbar hovers share this field.
void Menus::CloseMenus()
{
    m_view.CloseAll();
    m_menu.lastModuleSlot = -1;
}

QStringList Menus::ModuleCaptions(const ModuleMenuPage &page) const
{
    QStringList captions;
    for (int i = 0; i < page.count; ++i)
        captions << m_state.content.modules[size_t(page.first + i)].title;
    return captions;
}

// ---- the module menu ----

void Menus::ModulesClick()
{
    // Visibility must be read before CloseMenus hides the menu; otherwise a second click would
    // reopen it instead of closing it.
    const bool wasOpen = m_view.ModuleMenuVisible();
    CloseMenus();
    if (wasOpen)
        return;
    OpenModuleMenu();
    m_view.SetModulesOpen();
}

void Menus::OpenModuleMenu()
{
    m_menu.modulePage = 1;
    ShowModulePage(MenuView::Roll::Opening);
}

void Menus::ShowModulePage(MenuView::Roll roll)
{
    const ModuleMenuPage page = CurrentModulePage();
    m_view.ShowModuleMenu(ModuleCaptions(page), page.offerUp, page.offerDown, roll);
}

void Menus::MenuScrlDwnClick()
{
    if (!CurrentModulePage().offerDown)
        return;
    ++m_menu.modulePage;
    ShowModulePage(MenuView::Roll::Forward);
}

void Menus::MenuScrlUpClick()
{
    if (m_menu.modulePage <= 1)
        return;
    --m_menu.modulePage;
    ShowModulePage(MenuView::Roll::Backward);
}

// On a page arrow the topic menu stays hidden until the mouse rests on a module slot again:
// a rest still pending from the slot just left would otherwise open it under the arrow, beside
// a slot whose module changes with the next page.
void Menus::LeaveModuleSlots()
{
    // Coming back to the slot just left now counts as a new hover and starts a new rest.
    m_menu.lastModuleSlot = -1;
    m_rest.Cancel();
    m_view.StopRestTimer();
    m_view.HideTopicMenu();
}

void Menus::MenuScrlDwnHover() { LeaveModuleSlots(); }

void Menus::MenuScrlUpHover()
{
    m_view.ReleaseModuleSlot(m_menu.pendingModuleSlot);
    LeaveModuleSlots();
}

// Moves within the same slot return early, so they neither restart the delay nor repeat the sound.
// The slot is kept as pending for OpenTopicMenu, which runs once the rest is over.
void Menus::ModuleSlotHover(int slot, std::int64_t now)
{
    m_menu.lastTopicSlot = -1;
    if (slot == m_menu.lastModuleSlot)
        return;
    m_rest.Hover(slot, now);
    m_view.StartRestTimer(RestDelay::kDelayMs);
    m_menu.pendingModuleSlot = std::int16_t(slot);
    m_view.HighlightModuleSlot(slot);
    m_menu.lastModuleSlot = std::int16_t(slot);
    m_services.PlaySound(kClick);
}

// The timer only wakes this up; m_rest decides. If it fires early with 30 ms left, it is started
// again for those 30 ms.
void Menus::RestTimerTick(std::int64_t now)
{
    const std::int64_t left = m_rest.Remaining(now);
    if (left > 0) {
        m_view.StartRestTimer(left);
        return;
    }
    m_view.StopRestTimer();
    if (m_rest.Due(now))
        OpenTopicMenu();
}

void Menus::OpenTopicMenu()
{
    m_view.StopRestTimer();
    m_view.HideTopicMenu();
    m_menu.topicPage = 0;
    if (m_menu.pendingModuleSlot != m_menu.openedTopicSlot)
        m_view.HideTopicSlots();
    m_menu.openedTopicSlot = m_menu.pendingModuleSlot;
    const ModuleMenuPage page = CurrentModulePage();
    if (m_menu.pendingModuleSlot < 0 || m_menu.pendingModuleSlot >= page.count)
        return;
    // The slot is relative to the module page: on a page starting at 13, slot 4 is module 17.
    // ShowTopicMenu subtracts the same start to find the slot again.
    m_menu.topicModule = std::int16_t(page.first + m_menu.pendingModuleSlot);
    // CloseMenus does not cancel m_rest, so a rest may come due after the module menu has closed;
    // its topics must not appear then.
    if (m_view.ModuleMenuVisible())
        ShowTopicMenu();
}

// ---- the topic menu ----

void Menus::ShowTopicMenu()
{
    const TopicMenuPage page = CurrentTopicPage();
    const int m = m_menu.topicModule;
    QStringList captions;
    for (int i = 0; i < page.count; ++i)
        captions << TopicCaption(m_state.content.modules[size_t(m)].topics[size_t(page.first + i)].title);
    m_view.ShowTopicMenu(m - CurrentModulePage().first, captions, page.offerUp, page.offerDown);
}

// A rest still pending is cancelled here, because OpenTopicMenu would go back to topic page 0 and
// perhaps to another module while the pointer is on a topic.
void Menus::TopicSlotHover(int slot)
{
    if (slot == m_menu.lastTopicSlot)
        return;
    m_rest.Cancel();
    m_view.StopRestTimer();
    m_view.HighlightTopicSlot(slot);
    m_menu.lastTopicSlot = std::int16_t(slot);
    m_services.PlaySound(kClick);
}

void Menus::TopicScrlDwnClick()
{
    if (!CurrentTopicPage().offerDown)
        return;
    ++m_menu.topicPage;
    ShowTopicMenu();
    // The slots now hold other topics, so a hover on the same slot number has to count as new.
    m_menu.lastTopicSlot = -1;
}

void Menus::TopicScrlupClick()
{
    if (m_menu.topicPage < 1)
        return;
    --m_menu.topicPage;
    ShowTopicMenu();
    m_menu.lastTopicSlot = -1;
}

// Returns true only when a topic slot had been hovered and was put to rest, so repeated moves over
// the arrow give false.
bool Menus::TopicScrlHover()
{
    if (m_menu.lastTopicSlot < 0)
        return false;
    m_view.HighlightTopicSlot(-1);
    m_menu.lastTopicSlot = -1;
    return true;
}

void Menus::TopicScrlLeft() { m_menu.lastTopicSlot = -1; }

void Menus::JumpToTopic(int slot)
{
    const int m = m_menu.topicModule;
    if (m < 0 || m >= ModuleCount())
        return;
    const ModuleEntry &module = m_state.content.modules[size_t(m)];
    // On topic page 1, slot 3 is topic 13. The check below rejects slots beyond the module's last
    // topic.
    const int index = 10 * m_menu.topicPage + slot;
    if (slot < 0 || index >= int(module.topics.size()))
        return;
    const int page = module.topics[size_t(index)].firstPage;

    // The return point is set while currentPage still holds the page being left. The module and
    // page change next, and the visited topic is then looked up from the new currentPage.
    m_pages.SetReturnPoint();
    m_course.MakeModuleCurrent(core::ModuleInfo::ModuleName(module.number));
    m_state.currentPage = std::int16_t(page);
    m_pages.ShowPage(page);
    m_pageView.SetReturnButton(true, QStringLiteral("\\ReturnOff.jpg"));
    CloseMenus();
    m_course.MarkTopicVisited(m_course.TopicIndexOf(m_course.TopicTitleOfPage(m_state.currentPage)));
    m_services.PlaySound(kClickFast);
}

// ---- the toolbar menu ----

void Menus::ToolBarClick()
{
    const bool wasOpen = m_view.ToolbarMenuVisible();
    CloseMenus();
    if (!wasOpen)
        OpenToolbarMenu();
}

void Menus::OpenToolbarMenu()
{
    // Hovers and clicks are checked against this copy, so what is enabled stays as it was when the
    // menu opened.
    m_toolbar = ToolbarSlots(m_state.text.toolBar, m_state.severalCourses);
    m_view.ShowToolbarMenu(m_toolbar);
}

void Menus::ToolbarSlotHover(int position)
{
    if (position < 0 || position >= int(m_toolbar.size()) || !m_toolbar[size_t(position)].enabled)
        return;
    if (position == m_menu.lastModuleSlot)
        return;
    m_view.HighlightToolbarSlot(position);
    m_menu.lastModuleSlot = std::int16_t(position);
    m_services.PlaySound(kClick);
}

// A disabled or unknown position leaves the menu open and silent. Otherwise the menus close before
// the action runs.
void Menus::ToolbarSlotClick(int position)
{
    if (position < 0 || position >= int(m_toolbar.size()) || !m_toolbar[size_t(position)].enabled)
        return;
    CloseMenus();
    if (m_toolbarAction)
        m_toolbarAction(position);
    m_services.PlaySound(kClickFast);
}

}  // namespace lumo::navigation
