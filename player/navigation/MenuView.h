#pragma once
// MenuView: what the menu logic (Menus) asks of the main window's module, topic and toolbar
// menus. MenuBar implements it; tests fake it.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace lumo::navigation {

// One slot of the toolbar menu. Its action belongs to its position, not to its text.
struct ToolbarSlot {
    QString text;
    bool enabled = true;
};

// What the menu logic asks of the window.
class MenuView {
public:
    enum class Roll { Opening, Forward, Backward };
    virtual ~MenuView() = default;
    // Hides every slot, frame and page arrow and puts Modules and toolBar_But back to rest.
    virtual void CloseAll() = 0;
    // Lays out the module menu with these captions; Forward and Backward roll the captions in
    // slot by slot (from the bottom or from the top).
    virtual void ShowModuleMenu(const QStringList &captions, bool offerUp, bool offerDown, Roll roll) = 0;
    // Opens Modules' picture ("open" look).
    virtual void SetModulesOpen() = 0;
    virtual void HighlightModuleSlot(int slot) = 0;  // every other slot at rest
    virtual void ReleaseModuleSlot(int slot) = 0;    // that slot's picture at rest, label kept
    virtual void HideTopicMenu() = 0;                // frame and arrows
    virtual void HideTopicSlots() = 0;
    // Lays out the topic menu beside module slot moduleSlot.
    virtual void ShowTopicMenu(int moduleSlot, const QStringList &captions, bool offerUp, bool offerDown) = 0;
    virtual void HighlightTopicSlot(int slot) = 0;  // -1: every slot at rest
    virtual void ShowToolbarMenu(const std::vector<ToolbarSlot> &toolbarSlots) = 0;
    virtual void HighlightToolbarSlot(int slot) = 0;
    virtual bool ModuleMenuVisible() const = 0;
    virtual bool ToolbarMenuVisible() const = 0;
    // Starts (or restarts) the wait of the topic-menu delay; ms from now.
    virtual void StartRestTimer(std::int64_t ms) = 0;
    virtual void StopRestTimer() = 0;
};

}  // namespace lumo::navigation
