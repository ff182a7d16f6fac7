#include "player/app/Application.h"

#include "platform/files/Files.h"
#include "platform/movies/FlashLoader.h"
#include "platform/widgets/Skin.h"
#include "player/app/ProgramDesktop.h"
#include "player/mainwindow/windows/MenuWidgets.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace lumo::app {

using namespace core;
using namespace session;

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

// Where the build put the Flash plugin, for a program folder made by copying the program alone.
QString BuildPluginDir()
{
#ifdef LUMO_FLASH_BUILD_DIR
    return QStringLiteral(LUMO_FLASH_BUILD_DIR);
#else
    return QString();
#endif
}

}  // namespace

Application::Application()
    : m_desktop(std::make_unique<ProgramDesktop>(m_state)), m_services{m_state,     &m_store, m_desktop.get(),
                                                                       &m_messages, nullptr,  m_storeAddress}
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
    widgets::Skin::SetProgramFolder(m_state.programFolder);
    m_windows = std::make_unique<PlayerWindows>(m_services, static_cast<ProgramDesktop *>(m_desktop.get())->System());
    m_windows->MakeCourseList([this]() -> CourseSession & { return *m_session; }, [this] { EndAtOnce(); });
    LoadWindows();
    if (!m_session->Start())
        return false;
    QTimer::singleShot(0, [] { Trace("first-window"); });
    return true;
}

void Application::LoadWindows()
{
    m_form1 = std::make_unique<mainwindow::Form1>(m_services);
    m_form1->SetUnloadAll([this] { UnloadAll(); });
    m_windows->MakeDialogs(*m_form1);
    m_session = std::make_unique<CourseSession>(
        m_services, &static_cast<ProgramDesktop *>(m_desktop.get())->System(),
        SessionViews{*m_form1, m_form1->Menu(), m_windows->Questions(), *m_windows, *m_form1});
    m_form1->SetSession(m_session.get());
    m_windows->Connect(*m_session);
    m_windows->courseShown = [this] { FlashCourseOpened(); };
    // After the sign-in decision's windows have closed, the course's first page is on show.
    QObject::connect(m_form1->Timer1, &QTimer::timeout, m_form1.get(), [this] { TraceFirstPage(); });
    InstallFlashPlayer();
}

void Application::InstallFlashPlayer()
{
    m_form1->ShockwaveFlash1->SetPlayerFactory(
        [this](QWidget *parent) { return movies::StartFlashPlayer(m_state.programFolder, parent, BuildPluginDir()); });
    // The frame hands the commands on one at a time, after the player's call has returned: a
    // command that opens a window returns here when the window has closed, and the movie
    // waits, paused, until then.
    QObject::connect(m_form1->ShockwaveFlash1, &movies::FlashControl::Command, m_form1.get(),
                     [this](const QString &command, const QString &argument) { MovieCommand(command, argument); });
    QObject::connect(m_form1->ShockwaveFlash1, &movies::FlashFrame::MovieLeft, m_form1.get(),
                     [this] { m_session->MovieLeft(); });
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
    m_windows->HideAll();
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

}  // namespace lumo::app
