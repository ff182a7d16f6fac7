#pragma once
// The player's windows besides the main one, as the course session sees them (CourseView):
// the course list and the splash screen of their own, and the dialogs that belong to the main
// window (made once, shown modally over it and hidden again until the end).
#include "player/assessment/QuestionView.h"
#include "player/core/PlayerState.h"
#include "player/core/Services.h"
#include "player/mainwindow/windows/WindowTexts.h"
#include "player/session/CourseView.h"

#include <functional>
#include <memory>

namespace lumo {
namespace core {
class CourseSelection;
class SplashScreen;
}  // namespace core
namespace session {
class CourseSession;
}
namespace desktop {
class Desktop;
}
namespace mainwindow {
class Form1;
class frmPrinterDialog;
}  // namespace mainwindow
namespace learners {
class ProfileBox;
}
}  // namespace lumo

namespace lumo::app {

class PlayerWindows : public session::CourseView {
public:
    PlayerWindows(core::Services &services, desktop::Desktop &desktop);
    ~PlayerWindows() override;

    // The course list, its choice opening a course; closed without a choice at start-up, the
    // program ends (endProgram).
    void MakeCourseList(std::function<session::CourseSession &()> session, std::function<void()> endProgram);
    // The dialogs over main, in the order the main window loads them; those the session needs
    // first (the question window) exist when this returns.
    void MakeDialogs(mainwindow::Form1 &main);
    // Connects the dialogs to the session that now exists over them.
    void Connect(session::CourseSession &session);
    assessment::QuestionView &Questions();
    // Hides every window but the main one.
    void HideAll();

    // CourseView
    void ShowCourseList(const QStringList &courses) override;
    void ShowMainWindow() override;
    void ShowSplash(const QString &courseFolder) override;
    void HideSplash() override;
    void InitRepository() override;
    void SetCourseName(const QString &name) override;
    void ApplyTexts(const std::vector<core::ControlText> &controls) override;
    void StartSignInTimer() override;
    void ShowWelcome(const QString &learnerName) override;
    void ShowUserLogin() override;
    void ShowProgressView() override;
    void ShowRepository() override;
    void ShowGlossary() override;
    void EndProgram() override { m_endProgram(); }

    // Told when the splash screen goes, once a course is open (the Flash player learns the
    // course's folder then).
    std::function<void()> courseShown;

private:
    // A toolbar entry chosen by its position.
    void ToolbarAction(int position);

    core::Services &m_services;
    core::PlayerState &m_state;
    desktop::Desktop &m_desktop;
    std::function<void()> m_endProgram;
    session::CourseSession *m_session = nullptr;
    mainwindow::Form1 *m_main = nullptr;
    std::unique_ptr<core::CourseSelection> m_courseSelection;
    std::unique_ptr<core::SplashScreen> m_splash;
    // Owned by the main window (their parent).
    mainwindow::TextWindows m_windows;
    learners::ProfileBox *m_profileBox = nullptr;
    mainwindow::frmPrinterDialog *m_printerDialog = nullptr;
};

}  // namespace lumo::app
