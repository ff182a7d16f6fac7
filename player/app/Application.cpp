#include "player/app/Application.h"

#include "player/core/CourseScan.h"
#include "platform/widgets/Skin.h"

#include <QApplication>
#include <QDir>
#include <QInputDialog>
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

// Sounds and the connection check until the desktop services are wired in: silent, and online
// as LUMO_ONLINE says (online unless it is 0).
class QuietDesktop : public DesktopServices {
public:
    void PlaySound(const QString &) override {}
    bool IsOnline() override { return qgetenv("LUMO_ONLINE") != "0"; }
};

class NoTexts : public InterfaceTexts {
public:
    QString Kept(const QString &) const override { return {}; }
};

} // namespace

Application::Application()
    : m_desktop(std::make_unique<QuietDesktop>()), m_texts(std::make_unique<NoTexts>()),
      m_services{m_state, nullptr, m_desktop.get(), &m_messages, m_texts.get()}, m_course(m_state)
{
}

Application::~Application() = default;

QStringList Application::ScanCourses() const
{
    // Until the settings store is wired in, every course package beside the program counts.
    QStringList names;
    for (const CourseEntry &c : lumo::ScanCourses(m_state.programFolder, [](const QString &) { return true; }))
        names << c.name;
    return names;
}

bool Application::Start()
{
    SetProgramFolder(m_state);
    ui::Skin::SetProgramFolder(m_state.programFolder);

    const QStringList courses = ScanCourses();
    if (courses.isEmpty()) {
        m_messages.Show(QStringLiteral("No course currently detected."), QStringLiteral("Course Selection Error"),
                        MessageBoxes::Icon::Error);
        return false;
    }
    QString chosen = courses.front();
    m_state.severalCourses = courses.size() > 1;
    if (m_state.severalCourses) {
        bool ok = false;
        Trace("first-window");
        chosen = QInputDialog::getItem(nullptr, QStringLiteral("LUMO Course Seletion"), QStringLiteral("Course"),
                                       courses, 0, false, &ok);
        if (!ok)
            return false;
    }
    OpenCourse(chosen);
    m_form1->show();
    QTimer::singleShot(0, [] { Trace("first-window"); });
    return true;
}

void Application::OpenCourse(const QString &courseName)
{
    if (m_courseOpenedBefore)
        m_course.SaveProgress();
    m_courseOpenedBefore = true;
    m_state.courseFolderName = QStringLiteral("\\") + courseName + QStringLiteral("_PCK");
    if (!m_form1) {
        // Every window is made once here and kept, hidden, until the program ends.
        m_form1 = std::make_unique<ui::Form1>(m_services, m_course);
        m_form1->SetSignInDecision([this] { SignInDecision(); });
        m_form1->SetUnloadAll([this] { UnloadAll(); });
    }
    m_form1->InitNewCourse();
}

void Application::SignInDecision()
{
    // Until the sign-in windows are wired in, the learner of this run signs in at once.
    if (m_state.learnerKey.isEmpty())
        m_state.learnerKey = QStringLiteral("Learner");
    if (m_state.quitRequested) {
        EndAtOnce();
        return;
    }
    m_form1->Pages().StartCourseAfterSignIn();
    if (!m_firstPageTraced) {
        m_firstPageTraced = true;
        QTimer::singleShot(0, [this] { Trace("first-page", m_state.currentPage); });
    }
}

void Application::EndAtOnce()
{
    QCoreApplication::exit(0);
}

void Application::UnloadAll()
{
    m_form1->hide();
    QCoreApplication::exit(0);
}

} // namespace lumo::app
