#pragma once
// The player's start and end: the program folder, the course scan, opening a course, the
// sign-in decision, the windows made once and kept until the end, and the two ways of ending
// (leaving through the exit question, which saves, and ending at once, which saves nothing).
#include "player/core/FolderCourse.h"
#include "player/core/PlayerState.h"
#include "player/core/Services.h"
#include "platform/registry/Registry.h"
#include "player/learners/windows/SignInHost.h"
#include "player/mainwindow/windows/DialogMessages.h"
#include "player/mainwindow/windows/Form1.h"

#include <functional>
#include <QStringList>
#include <memory>

namespace lumo {
class CourseSelection;
class Help;
class QuestionForm;
class Status;
class TestEngine;
class TestEntryPoints;
class MessageSink;
class SplashScreen;
class About;
namespace reference {
class Repository;
class Glossary;
}
namespace mainwindow {
class frmPrinterDialog;
}
namespace movies {
class FlashControl;
}
namespace learners {
class Welcome;
class UserLogin;
class NewUserLogin;
class ProfileBox;
}
}

namespace lumo::app {

class Application : public learners::SignInHost {
public:
    Application();
    ~Application() override;

    // Start of the program. Returns false when the program ends at once (no course, or the
    // course list closed without a choice).
    bool Start();
    // The open sequence shared by the one-course start and the course list's OK.
    void OpenCourse(const QString &courseName);
    // First tick of Form1's Timer1: Welcome for the only learner, UserLogin otherwise.
    void SignInDecision();
    // Ends the program now; nothing is saved.
    void EndAtOnce();
    // The exit question's OK: every window unloaded, Form1 last, which ends the program.
    void UnloadAll();

    PlayerState &State() { return m_state; }
    ui::Form1 *MainWindow() { return m_form1.get(); }
    ui::DialogMessages &Messages() { return m_messages; }
    // Told of every command a Flash movie sends (a test driver watches them); none by default.
    void SetMovieCommandObserver(std::function<void(const QString &command)> observer) { m_movieCommandObserver = std::move(observer); }

    // SignInHost
    void PlayClick() override;
    QString Message(const QString &key) const override;
    bool AskYesNo(QWidget *owner, const QString &title, const QString &text) override;
    void Warn(QWidget *owner, const QString &title, const QString &text) override;
    void Inform(QWidget *owner, const QString &title, const QString &text) override;
    learners::LearnerListing ListLearners() override;
    QString FindLearnerKey(const QString &displayName) override;
    void SignIn(const QString &key) override;
    void Register(const QString &login, const QString &lastName, const QString &email) override;
    void SaveProfile(const QString &firstName, const QString &lastName, const QString &email) override;

private:
    QStringList ScanCourses() const;
    void LoadWindows();
    void TraceFirstPage();
    // The texts of the interface text file for the windows Form1 loads.
    void ApplyWindowTexts();
    // InitNewCourse's steps after the content index: the question tables and the window texts.
    void PrepareCourse();
    // The progress view over Form1, filled for the signed-in learner.
    void ShowProgressView();
    // A toolbar entry chosen by its position.
    void ToolbarAction(int position);
    // The toolbar's change of course: the scan again, then the list or the only course.
    void ChangeCourse();
    // The course's document repository, modally over Form1.
    void ShowRepository();
    // Flash pages: the player in Form1's Picture5, its commands to HandleMovieCommand.
    void InstallFlashPlayer();
    void FlashCourseOpened();
    void MovieCommand(const QString &command, const QString &argument);

    PlayerState m_state;
    registry::Store m_store;
    std::unique_ptr<DesktopServices> m_desktop;
    ui::DialogMessages m_messages;
    Services m_services;
    FolderCourse m_course;
    std::unique_ptr<CourseSelection> m_courseSelection;
    std::unique_ptr<ui::Form1> m_form1;
    // Owned by Form1 (their parent), made once when it loads.
    learners::Welcome *m_welcome = nullptr;
    learners::UserLogin *m_userLogin = nullptr;
    learners::NewUserLogin *m_newUserLogin = nullptr;
    learners::ProfileBox *m_profileBox = nullptr;
    About *m_about = nullptr;
    Status *m_status = nullptr;
    QuestionForm *m_questionForm = nullptr;
    Help *m_help = nullptr;
    reference::Repository *m_repository = nullptr;
    reference::Glossary *m_glossary = nullptr;
    mainwindow::frmPrinterDialog *m_printerDialog = nullptr;
    // The test engine and what it asks of the player; made with the question window.
    std::unique_ptr<class AppTestHost> m_testHost;
    std::unique_ptr<class AppJumpHost> m_jumpHost;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<TestEntryPoints> m_testEntry;
    std::unique_ptr<MessageSink> m_linkMessages;  // the page links' messages
    std::unique_ptr<class AppMovieWindows> m_movieWindows;
    std::function<void(const QString &)> m_movieCommandObserver;
    bool m_courseOpenedBefore = false;
    bool m_firstPageTraced = false;
};

} // namespace lumo::app
