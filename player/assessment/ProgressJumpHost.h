#pragma once
// ProgressJumpHost: what a double-click in the progress view asks of the rest of the player
// (the return point, the module made current, the page shown). The course session implements it.
#include <QString>

namespace lumo::assessment {

// What a double-click jump asks of the main window.
class ProgressJumpHost {
public:
    virtual ~ProgressJumpHost() = default;
    // Keeps the current page as the return point and arms the Return button ("\ReturnOff.jpg",
    // enabled).
    virtual void SetReturnPoint() = 0;
    virtual void MakeModuleCurrent(const QString &moduleName) = 0;
    // currentPage <- page, the Prev and Next buttons for it, ShowPage, and the page's topic
    // marked visited.
    virtual void GoToPage(int page) = 0;
};

}  // namespace lumo::assessment
