#pragma once
// The module, topic and toolbar menus of the main window as plain logic: which modules and
// topics each menu page shows, which page arrows are offered, the slot hover rules, the rest
// delay before a module's topics open, the toolbar entries, choosing a topic and closing the
// menus. The window draws what MenuView is told; tests fake it.
#include "player/navigation/MenuView.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace lumo::core {
struct PlayerState;
struct Services;
class CourseModel;
class PageDisplay;
class PageView;
}  // namespace lumo::core

namespace lumo::navigation {

// One page of the module menu (pages count from 1).
struct ModuleMenuPage {
    int first = 0;           // index in the module table of the module in slot 0
    int count = 0;           // slots in use
    bool offerUp = false;    // MenuScrlUp
    bool offerDown = false;  // MenuScrlDwn
};
// The last page shows the last ten modules, so it may repeat modules of the page before it.
ModuleMenuPage ModuleMenuPageOf(int moduleCount, int page);

// One page of the topic menu (pages count from 0).
struct TopicMenuPage {
    int first = 0;
    int count = 0;
    bool offerUp = false;    // TopicScrlup
    bool offerDown = false;  // TopicScrlDwn
};
TopicMenuPage TopicMenuPageOf(int topicCount, int page);

// A topic title as the topic menu shows it: leading "*" characters removed.
QString TopicCaption(const QString &title);

constexpr int kToolbarSlots = 11;
constexpr int kChangeCoursePosition = 5;
// The entry list of the interface text file in slots: at most eleven; position 5 (change the
// course) is disabled while only one course is installed.
std::vector<ToolbarSlot> ToolbarSlots(const QStringList &entries, bool severalCourses);

// The topic-menu delay: the topics open for the module slot where the mouse has rested 300 ms.
// Each hover on another slot starts the wait again; a hover on a topic slot cancels it.
// Times are milliseconds from any fixed origin.
class RestDelay {
public:
    static constexpr std::int64_t kDelayMs = 300;
    void Hover(int slot, std::int64_t now)
    {
        m_slot = slot;
        m_since = now;
        m_pending = true;
    }
    void Cancel() { m_pending = false; }
    bool Pending() const { return m_pending; }
    // Time left until the pending slot is due (0 when due, -1 when nothing is pending).
    std::int64_t Remaining(std::int64_t now) const
    {
        if (!m_pending)
            return -1;
        return now - m_since >= kDelayMs ? 0 : kDelayMs - (now - m_since);
    }
    // The slot whose topics open now, once; nullopt while waiting or with nothing pending.
    std::optional<int> Due(std::int64_t now)
    {
        if (Remaining(now) != 0)
            return std::nullopt;
        m_pending = false;
        return m_slot;
    }

private:
    int m_slot = -1;
    std::int64_t m_since = 0;
    bool m_pending = false;
};

// The menu state kept with the main window.
struct MenuState {
    std::int16_t modulePage = 1;
    std::int16_t topicPage = 0;
    std::int16_t topicModule = 0;
    std::int16_t pendingModuleSlot = 0;
    std::int16_t lastModuleSlot = -1;  // module or toolbar slot last highlighted
    std::int16_t lastTopicSlot = -1;
    std::int16_t openedTopicSlot = -1;  // module slot whose topics were last opened
};

class Menus {
public:
    Menus(core::Services &services, core::CourseModel &course, core::PageDisplay &pages, core::PageView &pageView,
          MenuView &view);

    // Runs the action of a toolbar position (0 print, 1 progress, ... 6 about; 7-10 nothing).
    void SetToolbarAction(std::function<void(int)> action) { m_toolbarAction = std::move(action); }

    MenuState &State() { return m_menu; }
    int ModuleCount() const;
    ModuleMenuPage CurrentModulePage() const;
    TopicMenuPage CurrentTopicPage() const;

    void InitNewCourse();  // lastModuleSlot and lastTopicSlot to -1
    void CloseMenus();

    // The Modules button (or its label) was clicked.
    void ModulesClick();
    void OpenModuleMenu();
    void ShowModulePage(MenuView::Roll roll);
    void MenuScrlDwnClick();
    void MenuScrlUpClick();
    void MenuScrlDwnHover();
    void MenuScrlUpHover();
    void ModuleSlotHover(int slot, std::int64_t now);
    // The rest timer ticked: opens the topic menu when the rest is complete, otherwise waits on.
    void RestTimerTick(std::int64_t now);
    void OpenTopicMenu();
    void ShowTopicMenu();
    void TopicSlotHover(int slot);
    void TopicScrlDwnClick();
    void TopicScrlupClick();
    // True when the arrow reacts (a topic slot was highlighted).
    bool TopicScrlHover();
    // The mouse-leave watch saw the mouse leave a topic-menu arrow: the hovered slot is
    // forgotten, so the next hover on any slot highlights it again.
    void TopicScrlLeft();
    void JumpToTopic(int slot);

    void ToolBarClick();
    void OpenToolbarMenu();
    void ToolbarSlotHover(int position);
    void ToolbarSlotClick(int position);

    const std::vector<ToolbarSlot> &Toolbar() const { return m_toolbar; }

private:
    QStringList ModuleCaptions(const ModuleMenuPage &page) const;
    void LeaveModuleSlots();

    core::Services &m_services;
    core::PlayerState &m_state;
    core::CourseModel &m_course;
    core::PageDisplay &m_pages;
    core::PageView &m_pageView;
    MenuView &m_view;
    MenuState m_menu;
    RestDelay m_rest;
    std::vector<ToolbarSlot> m_toolbar;
    std::function<void(int)> m_toolbarAction;
};

}  // namespace lumo::navigation
