#include "player/app/Application.h"

#include "platform/desktop/Desktop.h"
#include "platform/files/Files.h"
#include "platform/movies/FlashLoader.h"
#include "platform/widgets/Skin.h"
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
#include "player/mainwindow/windows/MenuWidgets.h"
#include "player/mainwindow/windows/PrinterDialog.h"
#include "player/reference/windows/Glossary.h"
#include "player/reference/windows/Repository.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

namespace lumo::app {

namespace {
void Trace(const char *what, int value = -1)
{
    if (!qEnvironmentVariableIsSet("LUMO_TRACE"))
        return;
    if (value >= 0)
        std::fprintf(stderr, "lumo: %s %d\n", what, value);
    else
        std::fprintf(stderr, "lumo: %s\n", what);
    std::fflush(stderr);
}

// Sounds of the program folder and the connection check, through the machine's desktop.
class ProgramDesktop : public DesktopServices {
public:
    explicit ProgramDesktop(const PlayerState &state) : m_state(state), m_desktop(desktop::CreateSystemDesktop()) {}
    void PlaySound(const QString &name) override { m_desktop->PlaySound(files::Join(m_state.programFolder, name)); }
    bool IsOnline() override { return m_desktop->IsOnline(); }
    desktop::Desktop &System() { return *m_desktop; }

private:
    const PlayerState &m_state;
    std::unique_ptr<desktop::Desktop> m_desktop;
};

} // namespace

Application::Application()
    : m_desktop(std::make_unique<ProgramDesktop>(m_state)), m_services{m_state, &m_store, m_desktop.get(), &m_messages, nullptr}
{
}

Application::~Application()
{
    // The dialogs belong to Form1; the session goes first, then Form1, then the course list.
    m_session.reset();
    m_form1.reset();
}

bool Application::Start()
{
    // A damaged settings store was set aside on opening: besides the line on stderr, the
    // learner is told once, before any course is looked for.
    if (QString note = m_store.RecoveryMessage(); !note.isEmpty()) {
        if (note.startsWith(QLatin1String("LUMO: ")))
            note = note.mid(6);
        note[0] = note[0].toUpper();
        m_messages.Show(note, QStringLiteral("LUMO"), MessageIcon::Information);
    }
    SetProgramFolder(m_state);
    ui::Skin::SetProgramFolder(m_state.programFolder);
    m_courseSelection = std::make_unique<CourseSelection>();
    m_courseSelection->playClick = [this] { m_session->PlayClick(); };
    ui::ApplyCourseSelectionTexts(*m_courseSelection, ApplyCourseSelectionTexts(m_state.programFolder));
    QObject::connect(m_courseSelection.get(), &CourseSelection::openCourse, [this](const QString &name) {
        m_session->OpenCourse(name);
        ShowMainWindow();
    });
    QObject::connect(m_courseSelection.get(), &CourseSelection::closedWithoutChoice, [this] {
        // At start-up nothing else is loaded: the program ends. During a change of course the
        // open course stays.
        if (!m_session->CourseOpened())
            EndAtOnce();
    });
    LoadWindows();
    if (!m_session->Start())
        return false;
    QTimer::singleShot(0, [] { Trace("first-window"); });
    return true;
}

void Application::LoadWindows()
{
    // Made once, owned by Form1, shown modally over it and hidden again until the end, in the
    // order the main window loads them.
    m_form1 = std::make_unique<ui::Form1>(m_services);
    m_form1->SetUnloadAll([this] { UnloadAll(); });
    QWidget *owner = m_form1.get();
    auto *desk = &static_cast<ProgramDesktop *>(m_desktop.get())->System();
    ui::TextWindows &w = m_windows;
    w.help = new Help(owner);
    w.status = new Status(m_state, owner);
    w.repository = new reference::Repository(m_state, w.help, owner);
    w.questionForm = new QuestionForm(owner);
    w.glossary = new reference::Glossary(m_state, w.help, owner);
    m_printerDialog = new mainwindow::frmPrinterDialog(owner);
    m_printerDialog->pageWindow = owner;

    m_session = std::make_unique<CourseSession>(
        m_services, desk, SessionViews{*m_form1, m_form1->Menu(), *w.questionForm, *this, *m_form1});
    CourseSession &s = *m_session;
    m_form1->SetSession(&s);
    // A document print goes through OpenWithApplication, which tells why it failed.
    m_printerDialog->PrintDocumentsWith(*desk, s.Messages(), m_state.text);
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
    w.questionForm->openRepository = [this] { ShowRepository(); };
    w.questionForm->SetEngine(&s.Engine());
    w.questionForm->playSound = sound;
    w.status->jumps = &s.Jumps();
    w.status->helpWindow = w.help;
    w.status->playSound = sound;
    w.newUserLogin = new learners::NewUserLogin(s, owner);
    w.userLogin = new learners::UserLogin(m_state, s, owner);
    w.welcome = new learners::Welcome(m_state, s, owner);
    m_profileBox = new learners::ProfileBox(s, owner);
    w.about = new About(owner);
    w.about->playClick = click;
    w.welcome->SetUserLogin(w.userLogin);
    w.userLogin->SetNewUserLogin(w.newUserLogin);
    w.newUserLogin->SetSignInWindow(w.userLogin);
    // After the sign-in decision's windows have closed, the course's first page is on show.
    QObject::connect(m_form1->Timer1, &QTimer::timeout, m_form1.get(), [this] { TraceFirstPage(); });
    InstallFlashPlayer();
}

// ---- the windows as the session sees them ----

void Application::ShowCourseList(const QStringList &courses)
{
    m_courseSelection->SetCourses(courses);
    m_courseSelection->CentreOnScreen();
    m_courseSelection->show();
    m_courseSelection->raise();
}

void Application::ShowMainWindow()
{
    m_form1->show();
    m_courseSelection->hide();
}

void Application::ShowSplash(const QString &courseFolder)
{
    m_splash = std::make_unique<SplashScreen>();
    m_splash->ShowFor(courseFolder);
}

void Application::HideSplash()
{
    m_splash.reset();
    FlashCourseOpened();
}

void Application::InitRepository() { m_windows.repository->InitRepository(); }

void Application::SetCourseName(const QString &name)
{
    m_form1->CourseNameLbl->setText(name);
    m_form1->CloseMenus();
}

void Application::ApplyTexts(const std::vector<ControlText> &controls)
{
    m_form1->ApplyControlTexts(controls);
    ui::ApplyWindowTexts(m_windows, controls);
}

void Application::StartSignInTimer() { m_form1->Timer1->start(); }

void Application::ShowWelcome(const QString &learnerName)
{
    m_windows.welcome->SetLearnerName(learnerName);
    m_windows.welcome->CentreOverOwner();
    m_windows.welcome->exec();
}

void Application::ShowUserLogin() { m_windows.userLogin->ShowModal(); }

void Application::ShowProgressView() { m_windows.status->ShowModal(); }

void Application::ShowRepository() { m_windows.repository->ShowModal(); }

void Application::ShowGlossary() { m_windows.glossary->ShowModal(); }

void Application::ToolbarAction(int position)
{
    // Positions follow the toolbar entries: print page, check progress, repository, glossary,
    // edit profile, change course, about.
    switch (position) {
    case 0:
        m_printerDialog->InitPrintDlg(QString(), 2);
        m_printerDialog->ShowModal();
        break;
    case 1:
        ShowProgressView();
        break;
    case 2:
        ShowRepository();
        break;
    case 3:
        ShowGlossary();
        break;
    case 4:
        m_profileBox->ShowModal(m_state.learner->userfname, m_state.learner->userlname, m_state.learner->useremail);
        break;
    case 5:
        m_session->ChangeCourse();
        break;
    case 6:
        m_windows.about->ShowModal();
        break;
    default:
        break;
    }
}

namespace {
// Where the build put the Flash plugin, for a program folder made by copying the program alone.
QString BuildPluginDir()
{
#ifdef LUMO_FLASH_BUILD_DIR
    return QStringLiteral(LUMO_FLASH_BUILD_DIR);
#else
    return QString();
#endif
}
} // namespace

void Application::InstallFlashPlayer()
{
    m_form1->ShockwaveFlash1->SetPlayerFactory(
        [this](QWidget *parent) { return movies::LoadFlashPlayer(m_state.programFolder, parent, BuildPluginDir()); });
    // Movie commands run after the player's call has returned: a command that opens a window
    // waits there until the window is closed.
    QObject::connect(m_form1->ShockwaveFlash1, &movies::FlashControl::Command, m_form1.get(),
                     [this](const QString &command, const QString &argument) { MovieCommand(command, argument); },
                     Qt::QueuedConnection);
    m_form1->ShockwaveFlash1->SetFlashPageNear([this] { return m_session && m_session->FlashPageAhead(); });
}

void Application::FlashCourseOpened()
{
    const QString images = files::Resolve(files::Join(m_state.CourseFolder(), QStringLiteral("\\Content\\images")));
    m_form1->ShockwaveFlash1->SetContentFolder(images);
}

void Application::MovieCommand(const QString &command, const QString &argument)
{
    if (m_movieCommandObserver)
        m_movieCommandObserver(command);
    if (qEnvironmentVariableIsSet("LUMO_TRACE")) {
        std::fprintf(stderr, "lumo: movie-command %s %s\n", qPrintable(command), qPrintable(argument));
        std::fflush(stderr);
    }
    m_session->HandleMovieCommand(command, argument);
}

void Application::EndAtOnce() { QCoreApplication::exit(0); }

void Application::UnloadAll()
{
    const ui::TextWindows &w = m_windows;
    for (QWidget *window : std::initializer_list<QWidget *>{
             w.newUserLogin, w.userLogin, w.welcome, m_courseSelection.get(), m_profileBox, w.about, w.status,
             w.questionForm, w.help, w.repository, w.glossary, m_printerDialog})
        if (window)
            window->hide();
    m_form1->hide();
    QCoreApplication::exit(0);
}

void Application::TraceFirstPage()
{
    if (m_firstPageTraced || m_state.currentPage < 1)
        return;
    m_firstPageTraced = true;
    QTimer::singleShot(0, [this] { Trace("first-page", m_state.currentPage); });
}

} // namespace lumo::app
