#pragma once
// The player's windows and their wiring. The application makes every window once (kept until
// the end), the course session over them, and connects the two: the windows call the session,
// the session reaches the windows through the views the application and the main window
// implement. It ends the program in its two ways (leaving through the exit question, which
// saves, and ending at once, which saves nothing).
#include "player/core/PlayerState.h"
#include "player/core/Services.h"
#include "platform/registry/Registry.h"
#include "player/mainwindow/windows/DialogMessages.h"
#include "player/mainwindow/windows/Form1.h"
#include "player/mainwindow/windows/WindowTexts.h"
#include "player/session/CourseSession.h"

#include <functional>
#include <QStringList>
#include <memory>

namespace lumo {
class CourseSelection;
class SplashScreen;
namespace mainwindow {
class frmPrinterDialog;
}
namespace learners {
class ProfileBox;
}
}

namespace lumo::app {

class Application : public CourseWindows {
public:
    Application();
    ~Application() override;

    // Start of the program. Returns false when the program ends at once (no course, or the
    // course list closed without a choice).
    bool Start();
    // Ends the program now; nothing is saved.
    void EndAtOnce();
    // The exit question's OK: every window unloaded, Form1 last, which ends the program.
    void UnloadAll();

    PlayerState &State() { return m_state; }
    CourseSession &Session() { return *m_session; }
    ui::Form1 *MainWindow() { return m_form1.get(); }
    ui::DialogMessages &Messages() { return m_messages; }
    // Told of every command a Flash movie sends (a test driver watches them); none by default.
    void SetMovieCommandObserver(std::function<void(const QString &command)> observer) { m_movieCommandObserver = std::move(observer); }

    // CourseWindows
    void ShowCourseList(const QStringList &courses) override;
    void ShowMainWindow() override;
    void ShowSplash(const QString &courseFolder) override;
    void HideSplash() override;
    void InitRepository() override;
    void SetCourseName(const QString &name) override;
    void ApplyTexts(const std::vector<ControlText> &controls) override;
    void StartSignInTimer() override;
    void ShowWelcome(const QString &learnerName) override;
    void ShowUserLogin() override;
    void ShowProgressView() override;
    void ShowRepository() override;
    void ShowGlossary() override;
    void EndProgram() override { EndAtOnce(); }

private:
    void LoadWindows();
    void TraceFirstPage();
    // A toolbar entry chosen by its position.
    void ToolbarAction(int position);
    // Flash pages: the player in Form1's Picture5, its commands to HandleMovieCommand.
    void InstallFlashPlayer();
    void FlashCourseOpened();
    void MovieCommand(const QString &command, const QString &argument);

    PlayerState m_state;
    registry::Store m_store;
    std::unique_ptr<DesktopServices> m_desktop;
    ui::DialogMessages m_messages;
    Services m_services;
    std::unique_ptr<CourseSelection> m_courseSelection;
    std::unique_ptr<ui::Form1> m_form1;
    // Owned by Form1 (their parent), made once with it.
    ui::TextWindows m_windows;
    learners::ProfileBox *m_profileBox = nullptr;
    mainwindow::frmPrinterDialog *m_printerDialog = nullptr;
    std::unique_ptr<SplashScreen> m_splash;
    std::unique_ptr<CourseSession> m_session;
    std::function<void(const QString &)> m_movieCommandObserver;
    bool m_firstPageTraced = false;
};

} // namespace lumo::app
