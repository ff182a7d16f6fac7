#pragma once
// The player's windows and their wiring. The application makes every window once (kept until
// the end), the course session over them, and connects the two: the windows call the session,
// the session reaches the windows through the views the application and the main window
// implement. It ends the program in its two ways (leaving through the exit question, which
// saves, and ending at once, which saves nothing).
#include "platform/registry/Registry.h"
#include "player/app/PlayerWindows.h"
#include "player/core/PlayerState.h"
#include "player/core/Services.h"
#include "player/mainwindow/windows/DialogMessages.h"
#include "player/mainwindow/windows/Form1.h"
#include "player/session/CourseSession.h"

#include <functional>
#include <memory>

namespace lumo::app {

class Application {
public:
    Application();
    ~Application();

    // Start of the program. Returns false when the program ends at once (no course, or the
    // course list closed without a choice).
    bool Start();
    // Ends the program now; nothing is saved.
    void EndAtOnce();
    // The exit question's OK: every window unloaded, Form1 last, which ends the program.
    void UnloadAll();

    core::PlayerState &State() { return m_state; }
    session::CourseSession &Session() { return *m_session; }
    mainwindow::Form1 *MainWindow() { return m_form1.get(); }
    mainwindow::DialogMessages &Messages() { return m_messages; }
    // Told of every command a Flash movie sends (a test driver watches them); none by default.
    void SetMovieCommandObserver(std::function<void(const QString &command)> observer)
    {
        m_movieCommandObserver = std::move(observer);
    }

private:
    void LoadWindows();
    void TraceFirstPage();
    // Flash pages: the player in Form1's Picture5, its commands to HandleMovieCommand.
    void InstallFlashPlayer();
    void FlashCourseOpened();
    void MovieCommand(const QString &command, const QString &argument);

    core::PlayerState m_state;
    QString m_storeAddress = registry::Store::DefaultPath();
    registry::Store m_store{m_storeAddress};
    std::unique_ptr<core::DesktopServices> m_desktop;
    mainwindow::DialogMessages m_messages;
    core::Services m_services;
    std::unique_ptr<PlayerWindows> m_windows;
    std::unique_ptr<mainwindow::Form1> m_form1;
    std::unique_ptr<session::CourseSession> m_session;
    std::function<void(const QString &)> m_movieCommandObserver;
    bool m_firstPageTraced = false;
};

}  // namespace lumo::app
