#pragma once
// Page display and navigation: which files make a page, the header line, the button states,
// the backward skip over test pages, the return point and link jumps. Plain logic over the
// state record; the window is reached through PageView.
#include "player/core/CourseModel.h"
#include "player/core/PageView.h"
#include "player/core/Services.h"
#include "player/core/TestStartHost.h"

#include <QString>
#include <functional>

#include "player/core/CourseScan.h"

namespace lumo::core {

struct PlayerState;

class PageDisplay {
public:
    PageDisplay(Services &services, CourseModel &course, PageView &view);

    void SetTestStartHost(TestStartHost *tests) { m_tests = tests; }
    // Locates the hyperlinks of the page just loaded.
    void SetLinkLocator(std::function<void()> locate) { m_locateLinks = std::move(locate); }

    // The one entry point for every page change.
    void ShowPage(int page);
    void NextPage();
    void PreviousPage();
    void ClearPage();
    // target: the eight-character text of a go-to link.
    void JumpToPage(const QString &target);
    void SetReturnPoint();
    void ReturnToPoint();
    // Loads the signed-in learner's progress and shows the page to resume at.
    void StartCourseAfterSignIn();

    QString HeaderLine();
    QString ContentFolder() const;

private:
    void LoadPage(const QString &file);
    void PlaceMedia(const QString &file);
    void RemoveMiddleDots();
    void StartTestOf(const QString &file, int page);

    Services &m_services;
    PlayerState &m_state;
    CourseModel &m_course;
    PageView &m_view;
    TestStartHost *m_tests = nullptr;
    std::function<void()> m_locateLinks;
};

}  // namespace lumo::core
