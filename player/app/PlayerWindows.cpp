/*
 * Builds the player's secondary windows in three stages and turns requests from the course session
 * into calls on them. The stages must run in order: the course list comes first, then the dialogs
 * that can exist without a session, then the callbacks and sign-in windows that need one. User
 * actions travel the other way, through callbacks that reach the session. Pointers to the main
 * window and the session are filled in along the way, so the methods that use them are valid only
 * after their stage has run.
 */
#include "player/app/PlayerWindows.h"

#include "platform/desktop/Desktop.h"
#include "player/assessment/windows/QuestionForm.h"
#include "player/assessment/windows/Status.h"
#include "player/core/CourseScan.h"
#include "player/core/windows/About.h"
#include "player/core/windows/CourseSelection.h"
#include "player/core/windows/Help.h"
#include "player/core/windows/SplashScreen.h"
#include "player/learners/LearnerStore.h"
#include "player/learners/windows/NewUserLogin.h"
#include "player/learners/windows/ProfileBox.h"
#include "player/learners/windows/UserLogin.h"
#include "player/learners/windows/Welcome.h"
#include "player/mainwindow/windows/Form1.h"
#include "player/mainwindow/windows/MenuWidgets.h"
#include "player/mainwindow/windows/PrinterDialog.h"
#include "player/reference/windows/Glossary.h"
#include "player/reference/windows/Repository.h"
#include "player/session/CourseSession.h"

#include <QTimer>

namespace lumo::app {

using namespace core;
using namespace assessment;
using namespace session;

// Makes no window yet. The services, the state inside them and the desktop are held by reference,
// so they must outlive this object.
PlayerWindows::PlayerWindows(Services &services, desktop::Desktop &desktop)
    : m_services(services), m_state(services.state), m_desktop(desktop)
{
}

// Defined here because the header only forward-declares CourseSelection and SplashScreen, and
// their unique_ptr members need the complete types to delete them.
PlayerWindows::~PlayerWindows() = default;

// The session does not exist yet at this point, so a function that finds it is taken instead of a
// reference. The handlers call that function when the learner acts, by which time the session must
// have been made.
void PlayerWindows::MakeCourseList(std::function<CourseSession &()> session, std::function<void()> endProgram)
{
    m_endProgram = std::move(endProgram);
    m_courseSelection = std::make_unique<CourseSelection>();
    m_courseSelection->playClick = [session] { session().PlayClick(); };
    // The inner call takes the program folder and yields the texts; the outer one puts them on the
    // window. The folder must therefore be set in the state beforehand.
    mainwindow::ApplyCourseSelectionTexts(*m_courseSelection, ApplyCourseSelectionTexts(m_state.programFolder));
    QObject::connect(m_courseSelection.get(), &CourseSelection::openCourse, [this, session](const QString &name) {
        session().OpenCourse(name);
        ShowMainWindow();
    });
    QObject::connect(m_courseSelection.get(), &CourseSelection::closedWithoutChoice, [this, session] {
        // At start-up nothing else is loaded: the program ends. During a change of course the
        // open course stays.
        if (!session().CourseOpened())
            m_endProgram();
    });
}

// Help is made before the repository and the glossary because both constructors take its pointer.
void PlayerWindows::MakeDialogs(mainwindow::Form1 &main)
{
    m_main = &main;
    mainwindow::TextWindows &w = m_windows;
    w.help = new Help(&main);
    w.status = new Status(m_state, &main);
    w.repository = new reference::Repository(m_state, w.help, &main);
    w.questionForm = new QuestionForm(&main);
    w.glossary = new reference::Glossary(m_state, w.help, &main);
    m_printerDialog = new mainwindow::frmPrinterDialog(&main);
    m_printerDialog->pageWindow = &main;
}

// Dereferences the question window, so MakeDialogs must have run; the session's constructor is
// handed this view.
QuestionView &PlayerWindows::Questions() { return *m_windows.questionForm; }

// The callbacks set here keep a reference to the session, so none of them may run after it is
// destroyed.
void PlayerWindows::Connect(CourseSession &s)
{
    m_session = &s;
    mainwindow::TextWindows &w = m_windows;
    QWidget *owner = m_main;
    // A document print goes through OpenWithApplication, which tells why it failed.
    m_printerDialog->PrintDocumentsWith(m_desktop, s.Messages(), m_state.text);
    s.Menu().SetToolbarAction([this](int position) { ToolbarAction(position); });
    const auto click = [&s] { s.PlayClick(); };
    const auto sound = [this](const QString &name) { m_services.PlaySound(name); };
    w.help->playClick = click;
    w.repository->playClick = click;
    w.repository->openDocument = [&s](const QString &path, bool maximized) {
        s.OpenDocument(path, maximized, QStringLiteral("open"));
    };
    w.repository->printDocument = [this](const QString &path) {
        m_printerDialog->InitPrintDlg(path, 1);
        m_printerDialog->ShowModal();
    };
    w.glossary->playClick = click;
    w.glossary->tellLearner = [&s](const QString &text) {
        s.Messages().Show(text, QString::fromLatin1(kProgramTitle), MessageIcon::Information);
    };
    w.questionForm->openRepository = [this] { ShowRepository(); };
    // The question window was made before the session, so it receives the session's engine only
    // now.
    w.questionForm->SetEngine(&s.Engine());
    w.questionForm->playSound = sound;
    w.status->jumps = &s.Jumps();
    w.status->helpWindow = w.help;
    w.status->playSound = sound;
    // The sign-in windows take the session in their constructors, which is why MakeDialogs cannot
    // make them. They also refer to one another, so the links are set once all of them exist.
    w.newUserLogin = new learners::NewUserLogin(s, owner);
    w.userLogin = new learners::UserLogin(m_state, s, owner);
    w.welcome = new learners::Welcome(m_state, s, owner);
    m_profileBox = new learners::ProfileBox(s, owner);
    w.about = new About(owner);
    w.about->playClick = click;
    w.welcome->SetUserLogin(w.userLogin);
    w.userLogin->SetNewUserLogin(w.newUserLogin);
    w.newUserLogin->SetSignInWindow(w.userLogin);
}

// The null check lets this run before every dialog has been made. The main window is left to the
// caller.
void PlayerWindows::HideAll()
{
    const mainwindow::TextWindows &w = m_windows;
    for (QWidget *window : std::initializer_list<QWidget *>{
             w.newUserLogin, w.userLogin, w.welcome, m_courseSelection.get(), m_profileBox, w.about, w.status,
             w.questionForm, w.help, w.repository, w.glossary, m_printerDialog})
        if (window)
            window->hide();
}

// ---- the windows as the session sees them ----

void PlayerWindows::ShowCourseList(const QStringList &courses)
{
    m_courseSelection->SetCourses(courses);
    m_courseSelection->CentreOnScreen();
    m_courseSelection->show();
    m_courseSelection->raise();
}

// The main window appears before the list goes, so the screen is not left empty between the two.
void PlayerWindows::ShowMainWindow()
{
    m_main->show();
    m_courseSelection->hide();
}

void PlayerWindows::ShowSplash(const QString &courseFolder)
{
    m_splash = std::make_unique<SplashScreen>();
    m_splash->ShowFor(courseFolder);
}

// The splash is destroyed before courseShown runs. The check matters because calling an empty
// std::function throws.
void PlayerWindows::HideSplash()
{
    m_splash.reset();
    if (courseShown)
        courseShown();
}

void PlayerWindows::InitRepository() { m_windows.repository->InitRepository(); }

void PlayerWindows::SetCourseName(const QString &name)
{
    m_main->CourseNameLbl->setText(name);
    m_main->CloseMenus();
}

void PlayerWindows::ApplyTexts(const std::vector<ControlText> &controls)
{
    m_main->ApplyControlTexts(controls);
    mainwindow::ApplyWindowTexts(m_windows, controls);
}

void PlayerWindows::StartSignInTimer() { m_main->Timer1->start(); }

// The name and position are set first because exec returns only when the window has closed.
void PlayerWindows::ShowWelcome(const QString &learnerName)
{
    m_windows.welcome->SetLearnerName(learnerName);
    m_windows.welcome->CentreOverOwner();
    m_windows.welcome->exec();
}

void PlayerWindows::ShowUserLogin() { m_windows.userLogin->ShowModal(); }

void PlayerWindows::ShowProgressView() { m_windows.status->ShowModal(); }

void PlayerWindows::ShowRepository() { m_windows.repository->ShowModal(); }

void PlayerWindows::ShowGlossary() { m_windows.glossary->ShowModal(); }

// Position 2, for example, opens the repository through the same method the question window uses,
// while 5 goes to the session instead of opening a window here. Positions outside 0 to 6 do
// nothing.
void PlayerWindows::ToolbarAction(int position)
{
    // Positions follow the toolbar entries: print page, check progress, repository, glossary,
    // edit profile, change course, about.
    switch (position) {
    // Printing the page passes an empty path with 2; the repository's document print passes the
    // file's path with 1.
    case 0:
        m_printerDialog->InitPrintDlg(QString(), 2);
        m_printerDialog->ShowModal();
        break;
    case 1: ShowProgressView(); break;
    case 2: ShowRepository(); break;
    case 3: ShowGlossary(); break;
    case 4:
        // The profile is the signed-in learner's; without one there is nothing to edit.
        if (m_session->SignedIn())
            m_profileBox->ShowModal(m_state.learner->userfname, m_state.learner->userlname, m_state.learner->useremail);
        break;
    case 5: m_session->ChangeCourse(); break;
    case 6: m_windows.about->ShowModal(); break;
    default: break;
    }
}

}  // namespace lumo::app
