#pragma once
// The player's start and end: the program folder, the course scan, opening a course, the
// sign-in decision, the windows made once and kept until the end, and the two ways of ending
// (leaving through the exit question, which saves, and ending at once, which saves nothing).
#include "player/core/FolderCourse.h"
#include "player/core/PlayerState.h"
#include "player/core/Services.h"
#include "player/mainwindow/windows/DialogMessages.h"
#include "player/mainwindow/windows/Form1.h"

#include <QStringList>
#include <memory>

namespace lumo::app {

class Application {
public:
    Application();
    ~Application();

    // Start of the program. Returns false when the program ends at once (no course).
    bool Start();
    // The open sequence shared by the one-course start and the course list.
    void OpenCourse(const QString &courseName);
    // First tick of Form1's Timer1.
    void SignInDecision();
    // Ends the program now; nothing is saved.
    void EndAtOnce();
    // The exit question's OK: every window unloaded, Form1 last, which ends the program.
    void UnloadAll();

    PlayerState &State() { return m_state; }
    ui::Form1 *MainWindow() { return m_form1.get(); }
    ui::DialogMessages &Messages() { return m_messages; }

private:
    QStringList ScanCourses() const;

    PlayerState m_state;
    std::unique_ptr<DesktopServices> m_desktop;
    std::unique_ptr<InterfaceTexts> m_texts;
    ui::DialogMessages m_messages;
    Services m_services;
    FolderCourse m_course;
    std::unique_ptr<ui::Form1> m_form1;
    bool m_courseOpenedBefore = false;
    bool m_firstPageTraced = false;
};

} // namespace lumo::app
