#pragma once
// CourseView: what the course session asks of the windows besides the page, the menus, the
// question window and the Flash frame (PageView, MenuView, QuestionView, FlashFrameView). The
// application implements it over its windows (PlayerWindows); tests record it.

#include <QString>
#include <QStringList>
#include <vector>

namespace lumo::core {
struct ControlText;
}

namespace lumo::session {

class CourseView {
public:
    virtual ~CourseView() = default;

    // The course list with these names, shown without waiting (the main window stays as it is).
    virtual void ShowCourseList(const QStringList &courses) = 0;
    // The main window shown, the course list hidden.
    virtual void ShowMainWindow() = 0;
    virtual void ShowSplash(const QString &courseFolder) = 0;
    virtual void HideSplash() = 0;

    // InitNewCourse's window steps: the repository list of the course, the course name under
    // the page, every window's texts from the interface text file, and the sign-in timer.
    virtual void InitRepository() = 0;
    virtual void SetCourseName(const QString &name) = 0;
    virtual void ApplyTexts(const std::vector<core::ControlText> &controls) = 0;
    virtual void StartSignInTimer() = 0;

    // Modal over the main window; each returns when the window has closed.
    virtual void ShowWelcome(const QString &learnerName) = 0;
    virtual void ShowUserLogin() = 0;
    virtual void ShowProgressView() = 0;  // cleared and filled first
    virtual void ShowRepository() = 0;
    virtual void ShowGlossary() = 0;

    // Ends the program at once; nothing is saved.
    virtual void EndProgram() = 0;
};

}  // namespace lumo::session
