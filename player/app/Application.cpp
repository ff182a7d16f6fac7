#include "player/app/Application.h"

#include "platform/desktop/Desktop.h"
#include "platform/files/Files.h"
#include "platform/widgets/Skin.h"
#include "player/core/CourseScan.h"
#include "player/core/FlashPages.h"
#include "player/assessment/QuestionFile.h"
#include "player/assessment/TestEngine.h"
#include "player/assessment/windows/QuestionForm.h"
#include "player/assessment/windows/Status.h"
#include "player/core/windows/About.h"
#include "player/core/MessageSink.h"
#include "player/core/OpenWithApplication.h"
#include "player/core/windows/Help.h"
#include "player/mainwindow/windows/PrinterDialog.h"
#include "player/reference/windows/Glossary.h"
#include "player/reference/windows/Repository.h"
#include "player/mainwindow/windows/MenuWidgets.h"
#include "player/core/windows/CourseSelection.h"
#include "player/core/windows/SplashScreen.h"
#include "player/learners/windows/NewUserLogin.h"
#include "player/learners/windows/ProfileBox.h"
#include "player/learners/windows/UserLogin.h"
#include "player/learners/windows/Welcome.h"

#include "player/mainwindow/MovieCommands.h"
#include "platform/widgets/Twips.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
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

// The links' messages, shown with the player's message boxes.
class LinkMessages : public MessageSink {
public:
    explicit LinkMessages(MessageBoxes &boxes) : m_boxes(boxes) {}
    void ShowMessage(const QString &title, const QString &text, MessageIcon icon) override
    {
        m_boxes.Show(text, title,
                     icon == MessageIcon::Critical      ? MessageBoxes::Icon::Error
                     : icon == MessageIcon::Exclamation ? MessageBoxes::Icon::Exclamation
                     : icon == MessageIcon::Question    ? MessageBoxes::Icon::Question
                                                        : MessageBoxes::Icon::Information);
    }

private:
    MessageBoxes &m_boxes;
};

} // namespace

Application::Application()
    : m_desktop(std::make_unique<ProgramDesktop>(m_state)),
      m_services{m_state, &m_store, m_desktop.get(), &m_messages, nullptr}, m_course(m_state, &m_store)
{
}

Application::~Application()
{
    // The dialogs belong to Form1; Form1 goes before the course list.
    m_form1.reset();
}

QStringList Application::ScanCourses() const
{
    QStringList names;
    for (const CourseEntry &c : lumo::ScanCourses(m_state.programFolder, m_store))
        names << c.name;
    return names;
}

bool Application::Start()
{
    // A damaged settings store was set aside on opening: besides the line on stderr, the
    // learner is told once, before any course is looked for.
    if (QString note = m_store.RecoveryMessage(); !note.isEmpty()) {
        if (note.startsWith(QLatin1String("LUMO: ")))
            note = note.mid(6);
        note[0] = note[0].toUpper();
        m_messages.Show(note, QStringLiteral("LUMO"), MessageBoxes::Icon::Information);
    }
    SetProgramFolder(m_state);
    ui::Skin::SetProgramFolder(m_state.programFolder);
    m_courseSelection = std::make_unique<CourseSelection>();
    m_courseSelection->playClick = [this] { PlayClick(); };
    for (const ControlText &t : ApplyCourseSelectionTexts(m_state.programFolder)) {
        const QString key = t.control == QLatin1String("Label2")   ? QStringLiteral("Title")
                            : t.control == QLatin1String("OKlbl")   ? QStringLiteral("Okay")
                            : t.control == QLatin1String("Cancellbl") ? QStringLiteral("Cancel")
                                                                      : t.control;
        m_courseSelection->ApplyText(key, t.text);
    }

    const QStringList courses = ScanCourses();
    if (courses.isEmpty()) {
        m_messages.Show(QStringLiteral("No course currently detected."), QStringLiteral("Course Selection Error"),
                        MessageBoxes::Icon::Error);
        return false;
    }
    m_courseSelection->SetCourses(courses);
    QObject::connect(m_courseSelection.get(), &CourseSelection::openCourse, [this](const QString &name) {
        OpenCourse(name);
        m_form1->show();
        m_courseSelection->hide();
    });
    QObject::connect(m_courseSelection.get(), &CourseSelection::closedWithoutChoice, [this] {
        // At start-up nothing else is loaded: the program ends. During a change of course the
        // open course stays.
        if (!m_form1)
            EndAtOnce();
    });
    if (courses.size() > 1) {
        m_state.severalCourses = true;
        m_courseSelection->show();
        QTimer::singleShot(0, [] { Trace("first-window"); });
        return true;
    }
    m_courseSelection->hide();
    OpenCourse(courses.front());
    m_courseSelection->hide();
    m_form1->show();
    m_state.severalCourses = false;
    QTimer::singleShot(0, [] { Trace("first-window"); });
    return true;
}

void Application::OpenCourse(const QString &courseName)
{
    if (m_courseOpenedBefore)
        m_course.SaveProgress();
    m_courseOpenedBefore = true;
    // The listed name drops the folder name's last four characters; the folder is opened by
    // its real name ("A_pck_old" is listed as "A_pck").
    m_state.courseFolderName =
        QStringLiteral("\\") + CourseFolderOf(lumo::ScanCourses(m_state.programFolder, m_store), courseName);
    SplashScreen splash;
    splash.ShowFor(m_state.CourseFolder());
    if (m_form1) {
        m_form1->InitNewCourse();
    } else {
        m_form1 = std::make_unique<ui::Form1>(m_services, m_course);
        m_form1->SetSignInDecision([this] { SignInDecision(); });
        m_form1->SetUnloadAll([this] { UnloadAll(); });
        m_form1->SetCoursePreparation([this] { PrepareCourse(); });
        LoadWindows();
        InstallFlashPlayer();
        m_form1->InitNewCourse();
    }
    FlashCourseOpened();
    splash.hide();
}

// What the test engine asks of the player.
class AppTestHost : public TestHost {
public:
    AppTestHost(PlayerState &state, Services &services, ui::Form1 &form1)
        : m_state(state), m_services(services), m_form1(form1) {}
    QString Text(const QString &key) override { return m_services.Text(key); }
    int CurrentModuleNumber() override
    {
        if (m_state.progress.records.empty())
            return 0;
        QString name = m_state.progress.records.front().name;
        name.remove(QStringLiteral("module"), Qt::CaseInsensitive);
        return name.toInt();
    }
    QString ModuleTitle(int moduleNumber) override { return ModuleInfo::ModuleTitle(m_state.content, moduleNumber); }
    void ShowPage(int page) override { m_form1.Pages().ShowPage(page); }
    void EditCurrentModuleRecord(const std::function<void(ModuleTestRecord &)> &edit) override
    {
        if (m_state.progress.records.empty())
            return;
        ProgressRecord &p = m_state.progress.records.front();
        ModuleTestRecord r{p.complete, p.currentTest, p.highestTest, p.taken};
        edit(r);
        p.complete = r.complete;
        p.currentTest = r.currentTest;
        p.highestTest = r.highestTest;
        p.taken = r.taken;
    }

private:
    PlayerState &m_state;
    Services &m_services;
    ui::Form1 &m_form1;
};

// The progress view's double-click jumps.
class AppJumpHost : public ProgressJumpHost {
public:
    AppJumpHost(ui::Form1 &form1, FolderCourse &course) : m_form1(form1), m_course(course) {}
    void SetReturnPoint() override { m_form1.Pages().SetReturnPoint(); }
    void MakeModuleCurrent(const QString &moduleName) override { m_course.MakeModuleCurrent(moduleName); }
    void GoToPage(int page) override { m_form1.Pages().ShowPage(page); }

private:
    ui::Form1 &m_form1;
    FolderCourse &m_course;
};

// What the movie commands act on: the progress store, the test engine, the modal windows over
// Form1, the desktop and Form1's Flash frame.
class AppMovieWindows : public MovieWindows {
public:
    AppMovieWindows(FolderCourse &course, TestEngine &engine, Status &status,
                    reference::Repository &repository, reference::Glossary &glossary, ui::Form1 &form1,
                    std::function<void(const QString &)> printDocument, std::function<void()> endProgram)
        : m_course(course), m_engine(engine), m_status(status), m_repository(repository),
          m_glossary(glossary), m_form1(form1), m_printDocument(std::move(printDocument)),
          m_endProgram(std::move(endProgram))
    {
    }

    void MakeModuleCurrent(const QString &moduleName) override { m_course.MakeModuleCurrent(moduleName); }
    // The engine's own "startTest" steps: a test that cannot start shows nothing, and without
    // a test prepared before there is nothing to show again.
    void StartModuleTest() override { m_startArgument = QStringLiteral("1"); }
    void StartPreTest() override { m_startArgument = QStringLiteral("2"); }
    void PresentNextQuestion() override
    {
        const QString argument = std::exchange(m_startArgument, QString());
        m_engine.HandleStartTestCommand(argument);
    }
    void ResizeQuestionForm() override {}  // done by the engine when the window has closed
    void ShowRepository() override { m_repository.ShowModal(); }
    void ShowGlossary() override { m_glossary.ShowModal(); }
    void ClearStatus() override { m_status.Clear_Form(); }
    void FillProgressView() override { m_status.FillProgressView(); }
    void ShowStatus() override { m_status.ShowModal(); }
    void FlagModuleComplete() override { m_engine.FlagModuleComplete(); }
    void SaveProgress() override { m_course.SaveProgress(); }
    void EndProgram() override { m_endProgram(); }
    void PrintDocumentMinimized(const QString &path) override { m_printDocument(path); }

    int TwipsPerPixel() const override { return ui::ToTwips(1); }
    void SetFlashHeight(int twips) override { Flash()->resize(Flash()->width(), ui::Tw(twips)); }
    void SetFlashWidth(int twips) override { Flash()->resize(ui::Tw(twips), Flash()->height()); }
    int FlashHeight() const override { return ui::ToTwips(Flash()->height()); }
    int FlashWidth() const override { return ui::ToTwips(Flash()->width()); }
    void SetPicture5Height(int twips) override { m_form1.Picture5->resize(m_form1.Picture5->width(), ui::Tw(twips)); }
    void SetPicture5Width(int twips) override { m_form1.Picture5->resize(ui::Tw(twips), m_form1.Picture5->height()); }
    void MoveFlash(int left, int top) override { Flash()->move(ui::Tw(left), ui::Tw(top)); }

private:
    QWidget *Flash() const { return m_form1.ShockwaveFlash1; }

    FolderCourse &m_course;
    TestEngine &m_engine;
    Status &m_status;
    reference::Repository &m_repository;
    reference::Glossary &m_glossary;
    ui::Form1 &m_form1;
    std::function<void(const QString &)> m_printDocument;
    std::function<void()> m_endProgram;
    QString m_startArgument;
};

namespace {
// Interface-text keys of the question window and the progress view, by the control they set.
QString QuestionFormKey(const ControlText &t)
{
    static const QHash<int, QString> byLabel7{{0, "Command1"}, {3, "Command2"}, {2, "Command3"},
                                              {6, "Submit_Btn"}, {5, "Next_Btn"}, {4, "Exit_Btn"}};
    return t.control == QLatin1String("Label7") ? byLabel7.value(t.index) : QString();
}

QString StatusKey(const ControlText &t)
{
    static const QHash<int, QString> byLabel2{{5, "Label1"}, {2, "ModStatus"}, {3, "TopStatus"},
                                              {1, "Command1"}, {0, "Command2"}};
    static const QHash<int, QString> byLabel1{{0, "Label2"}, {3, "Label3"}, {4, "Label4"}, {2, "Label5"},
                                              {5, "Label6"}, {6, "Label7"}, {1, "Label8"}};
    if (t.control == QLatin1String("Label2"))
        return byLabel2.value(t.index);
    if (t.control == QLatin1String("Label1"))
        return byLabel1.value(t.index);
    return {};
}

// The keys of the document and glossary windows, by their Label2 index.
QString RepositoryKey(const ControlText &t)
{
    static const QHash<int, QString> byLabel2{{5, "Title"},     {0, "Help_Btn"},  {1, "Detach_Btn"},
                                              {2, "View_Btn"},  {3, "Print_Btn"}, {4, "Cancel_Btn"}};
    return t.control == QLatin1String("Label2") ? byLabel2.value(t.index) : QString();
}

QString GlossaryKey(const ControlText &t)
{
    static const QHash<int, QString> byLabel2{{5, "Title"}, {0, "Print_Btn"}, {1, "Cancel_Btn"}};
    return t.control == QLatin1String("Label2") ? byLabel2.value(t.index) : QString();
}

QString HelpKey(const ControlText &t)
{
    if (t.control != QLatin1String("Label2"))
        return {};
    return t.index == 5 ? QStringLiteral("Title") : t.index == 1 ? QStringLiteral("Command1") : QString();
}
} // namespace

void Application::LoadWindows()
{
    // Made once, owned by Form1, shown modally over it and hidden again until the end.
    // In the order the main window loads them: Status, Repository, QuestionForm, Glossary, Help.
    m_help = new Help(m_form1.get());
    m_help->playClick = [this] { PlayClick(); };
    m_status = new Status(m_state, m_form1.get());
    m_repository = new reference::Repository(m_state, m_help, m_form1.get());
    m_questionForm = new QuestionForm(m_form1.get());
    m_glossary = new reference::Glossary(m_state, m_help, m_form1.get());
    m_printerDialog = new mainwindow::frmPrinterDialog(m_form1.get());
    m_printerDialog->pageWindow = m_form1.get();
    auto *desk = &static_cast<ProgramDesktop *>(m_desktop.get())->System();
    if (!m_linkMessages)
        m_linkMessages = std::make_unique<LinkMessages>(m_messages);
    m_printerDialog->PrintDocumentsWith(*desk, *m_linkMessages, m_state.text);
    m_repository->playClick = [this] { PlayClick(); };
    m_repository->openDocument = [this, desk](const QString &path, bool maximized) {
        OpenWithApplication(*desk, *m_linkMessages, m_state.text, path,
                            maximized ? desktop::ShowMode::Maximized : desktop::ShowMode::Shown, QString(), QString(),
                            QStringLiteral("open"));
    };
    m_repository->printDocument = [this](const QString &path) {
        m_printerDialog->InitPrintDlg(path, 1);
        m_printerDialog->ShowModal();
    };
    m_glossary->playClick = [this] { PlayClick(); };
    m_questionForm->openRepository = [this] { ShowRepository(); };
    m_testHost = std::make_unique<AppTestHost>(m_state, m_services, *m_form1);
    m_jumpHost = std::make_unique<AppJumpHost>(*m_form1, m_course);
    m_engine = std::make_unique<TestEngine>(m_state, *m_questionForm, *m_testHost);
    m_testEntry = std::make_unique<TestEntryPoints>(*m_engine);
    m_questionForm->SetEngine(m_engine.get());
    m_questionForm->playSound = [this](const QString &name) { m_services.PlaySound(name); };
    m_form1->Pages().SetTestStarter(m_testEntry.get());
    m_status->jumps = m_jumpHost.get();
    m_status->helpWindow = m_help;
    m_status->playSound = [this](const QString &name) { m_services.PlaySound(name); };
    if (auto *bar = m_form1->findChild<ui::MenuBar *>()) {
        bar->SetToolbarAction([this](int position) { ToolbarAction(position); });
        LinkActions actions;
        actions.desktop = &static_cast<ProgramDesktop *>(m_desktop.get())->System();
        actions.messages = m_linkMessages.get();
        actions.text = &m_state.text;
        actions.programFolder = m_state.programFolder;
        actions.jumpToPage = [this](const QString &target) { m_form1->Pages().JumpToPage(target); };
        actions.showRepository = [this] { ShowRepository(); };
        bar->SetLinkActions(actions);
    }
    m_movieWindows = std::make_unique<AppMovieWindows>(
        m_course, *m_engine, *m_status, *m_repository, *m_glossary, *m_form1,
        [this, desk](const QString &path) {
            OpenWithApplication(*desk, *m_linkMessages, m_state.text, path, desktop::ShowMode::Minimized, QString(),
                                QString(), QStringLiteral("print"));
        },
        [this] { EndAtOnce(); });
    m_newUserLogin = new learners::NewUserLogin(*this, m_form1.get());
    m_userLogin = new learners::UserLogin(m_state, *this, m_form1.get());
    m_welcome = new learners::Welcome(m_state, *this, m_form1.get());
    m_profileBox = new learners::ProfileBox(*this, m_form1.get());
    m_about = new About(m_form1.get());
    m_about->playClick = [this] { PlayClick(); };
    m_welcome->SetUserLogin(m_userLogin);
    m_userLogin->SetNewUserLogin(m_newUserLogin);
    m_newUserLogin->SetSignInWindow(m_userLogin);
}

void Application::PrepareCourse()
{
    if (m_repository)
        m_repository->InitRepository();
    QFileParser::LoadQuestionFiles(m_state);
    ApplyWindowTexts();
}

void Application::ShowProgressView()
{
    if (m_status)
        m_status->ShowModal();
}

void Application::ApplyWindowTexts()
{
    for (const ControlText &t : m_state.text.controls) {
        if (t.window == QLatin1String("QuestionForm")) {
            if (const QString key = QuestionFormKey(t); !key.isEmpty())
                m_questionForm->ApplyText(key, t.text);
        } else if (t.window == QLatin1String("Status")) {
            if (const QString key = StatusKey(t); !key.isEmpty())
                m_status->ApplyText(key, t.text);
        } else if (t.window == QLatin1String("Help")) {
            if (const QString key = HelpKey(t); !key.isEmpty())
                m_help->ApplyText(key, t.text);
        } else if (t.window == QLatin1String("Repository")) {
            if (const QString key = RepositoryKey(t); !key.isEmpty() && m_repository)
                m_repository->ApplyText(key, t.text);
        } else if (t.window == QLatin1String("Glossary")) {
            if (const QString key = GlossaryKey(t); !key.isEmpty() && m_glossary)
                m_glossary->ApplyText(key, t.text);
        }
        if (t.window == QLatin1String("Welcome"))
            m_welcome->ApplyText(t.control, t.index, t.text);
        else if (t.window == QLatin1String("UserLogin"))
            m_userLogin->ApplyText(t.control, t.index, t.text);
        else if (t.window == QLatin1String("NewUserLogin"))
            m_newUserLogin->ApplyText(t.control, t.index, t.text);
        else if (t.window == QLatin1String("About"))
            m_about->ApplyText(t.control == QLatin1String("Label2")   ? QStringLiteral("Title")
                               : t.control == QLatin1String("Label1") ? QStringLiteral("Message")
                                                                       : QStringLiteral("Close"),
                               t.text);
    }
}

void Application::ToolbarAction(int position)
{
    // Positions follow the toolbar entries: print page, check progress, repository, glossary,
    // edit profile, change course, about.
    switch (position) {
    case 0:
        m_printerDialog->InitPrintDlg(QString(), 2);
        m_printerDialog->ShowModal();
        break;
    case 2:
        ShowRepository();
        break;
    case 3:
        m_glossary->ShowModal();
        break;
    case 1:
        ShowProgressView();
        break;
    case 4:
        m_profileBox->ShowModal(m_state.learner.userfname, m_state.learner.userlname, m_state.learner.useremail);
        break;
    case 5:
        ChangeCourse();
        break;
    case 6:
        m_about->ShowModal();
        break;
    default:
        break;
    }
}

void Application::ShowRepository()
{
    if (m_repository)
        m_repository->ShowModal();
}

namespace {
// Ruffle's folder: LUMO_RUFFLE_DIR, else "ruffle" in the program folder, else the one the build
// fetched beside the program's folder. Empty when none holds ruffle.js.
QString RuffleFolder(const QString &programFolder)
{
    QStringList candidates;
    if (qEnvironmentVariableIsSet("LUMO_RUFFLE_DIR"))
        candidates << qEnvironmentVariable("LUMO_RUFFLE_DIR");
    candidates << programFolder + QStringLiteral("/ruffle")
               << QCoreApplication::applicationDirPath() + QStringLiteral("/../ruffle");
    for (const QString &c : candidates)
        if (QFileInfo::exists(c + QStringLiteral("/ruffle.js")))
            return QFileInfo(c).canonicalFilePath();
    return {};
}

// The Flash player from the plugin beside the program; nullptr, said once on stderr, when the
// plugin or Ruffle is missing (the frame then names its movie).
movies::FlashControl *MakeFlashPlayer(const QString &programFolder, QWidget *parent)
{
    const QString ruffle = RuffleFolder(programFolder);
    if (ruffle.isEmpty()) {
        std::fprintf(stderr, "LUMO_pack: the Flash emulator Ruffle is not installed; Flash pages show their movie's name\n");
        return nullptr;
    }
    Trace("flash-player");
    // Beside the program, else where the build put it (a program folder made by copying the
    // program alone, as the demo's).
    QLibrary plugin(QCoreApplication::applicationDirPath() + QStringLiteral("/lumo_flash"));
#ifdef LUMO_FLASH_BUILD_DIR
    if (!QFileInfo::exists(plugin.fileName() + QStringLiteral(".so")))
        plugin.setFileName(QStringLiteral(LUMO_FLASH_BUILD_DIR "/lumo_flash"));
#endif
    using Create = movies::FlashControl *(*)(const QString &, QWidget *);
    const auto create = reinterpret_cast<Create>(plugin.resolve("lumo_create_flash_player"));
    if (!create) {
        std::fprintf(stderr, "LUMO_pack: no Flash player: %s\n", qPrintable(plugin.errorString()));
        return nullptr;
    }
    return create(ruffle, parent);  // the plugin stays loaded for the rest of the run
}
} // namespace

void Application::InstallFlashPlayer()
{
    m_form1->ShockwaveFlash1->SetPlayerFactory(
        [this](QWidget *parent) { return MakeFlashPlayer(m_state.programFolder, parent); });
    // Movie commands run after the player's call has returned: a command that opens a window
    // waits there until the window is closed.
    QObject::connect(m_form1->ShockwaveFlash1, &movies::FlashControl::Command, m_form1.get(),
                     [this](const QString &command, const QString &argument) { MovieCommand(command, argument); },
                     Qt::QueuedConnection);
    m_form1->ShockwaveFlash1->SetFlashPageNear([this] { return FlashPageNear(m_state.content, m_state.currentPage, m_state.pageCount); });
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
    if (m_movieWindows)
        HandleMovieCommand(*m_movieWindows, command, argument);
}

void Application::ChangeCourse()
{
    const QStringList courses = ScanCourses();
    if (courses.isEmpty()) {
        m_messages.Show(QStringLiteral("No course currently detected."), QStringLiteral("Course Selection Error"),
                        MessageBoxes::Icon::Error);
        EndAtOnce();
        return;
    }
    if (courses.size() == 1) {
        OpenCourse(courses.front());
        m_state.severalCourses = false;
        return;
    }
    m_state.severalCourses = true;
    m_courseSelection->SetCourses(courses);
    m_courseSelection->CentreOnScreen();
    m_courseSelection->show();
    m_courseSelection->raise();
}

void Application::SignInDecision()
{
    m_state.links.LoadLinkFile(m_state.CourseFolder());
    const learners::LearnerListing list = ListLearners();
    if (list.keyNames.size() == 1) {
        m_welcome->SetLearnerName(list.displayNames.first());
        m_welcome->CentreOverOwner();
        m_welcome->exec();
    } else {
        m_userLogin->ShowModal();
    }
    if (m_state.quitRequested) {
        EndAtOnce();
        return;
    }
    QCoreApplication::processEvents();
}

void Application::EndAtOnce() { QCoreApplication::exit(0); }

void Application::UnloadAll()
{
    for (QWidget *w : {static_cast<QWidget *>(m_newUserLogin), static_cast<QWidget *>(m_userLogin),
                       static_cast<QWidget *>(m_welcome), static_cast<QWidget *>(m_courseSelection.get()),
                       static_cast<QWidget *>(m_profileBox), static_cast<QWidget *>(m_about),
                       static_cast<QWidget *>(m_status), static_cast<QWidget *>(m_questionForm),
                       static_cast<QWidget *>(m_help), static_cast<QWidget *>(m_repository),
                       static_cast<QWidget *>(m_glossary), static_cast<QWidget *>(m_printerDialog)})
        if (w)
            w->hide();
    m_form1->hide();
    QCoreApplication::exit(0);
}

// ---- the sign-in windows' host ----

void Application::PlayClick() { m_services.PlaySound(QStringLiteral("\\clickfast.wav")); }

QString Application::Message(const QString &key) const { return m_services.Text(key); }

bool Application::AskYesNo(QWidget *, const QString &title, const QString &text)
{
    return m_messages.AskYesNo(text, title);
}

void Application::Warn(QWidget *, const QString &title, const QString &text)
{
    m_messages.Show(text, title, MessageBoxes::Icon::Exclamation);
}

void Application::Inform(QWidget *, const QString &title, const QString &text)
{
    m_messages.Show(text, title, MessageBoxes::Icon::Information);
}

learners::LearnerListing Application::ListLearners()
{
    const LearnerList list = UserInfo::ListLearners(m_state, m_store);
    return {list.displayNames, list.keyNames};
}

QString Application::FindLearnerKey(const QString &displayName)
{
    return UserInfo::FindLearnerKey(m_state, m_store, displayName).value_or(QString());
}

void Application::TraceFirstPage()
{
    if (m_firstPageTraced)
        return;
    m_firstPageTraced = true;
    QTimer::singleShot(0, [this] { Trace("first-page", m_state.currentPage); });
}

void Application::SignIn(const QString &key)
{
    if (!key.isEmpty()) {
        m_state.learnerKey = key;
        if (UserInfo::LoadLearner(m_state, m_store, key) == UserInfo::LearnerNotFound)
            m_messages.Show(QString::fromLatin1(UserInfo::kUserNotFoundText),
                            QString::fromLatin1(UserInfo::kUserNotFoundTitle), MessageBoxes::Icon::Error);
    }
    m_form1->Pages().StartCourseAfterSignIn();
    TraceFirstPage();
    ShowProgressView();
}

void Application::Register(const QString &login, const QString &lastName, const QString &email)
{
    if (UserInfo::SetNewLearner(m_state, login, lastName, email) != UserInfo::LearnerOk) {
        // A "\" would make the learner's key a path of nested keys.
        m_messages.Show(QStringLiteral("A name may not contain \"\\\"."), m_services.Text(QStringLiteral("LoginErrHdr")),
                        MessageBoxes::Icon::Exclamation);
        return;
    }
    UserInfo::SaveNewLearner(m_state, m_store);
    m_course.ResetCourseTables();
    QFileParser::LoadQuestionFiles(m_state);
    LoadInterfaceText(m_state);
    m_form1->ApplyControlTexts(m_state.text.controls);
    ApplyWindowTexts();
    m_form1->Pages().ShowPage(1);
    TraceFirstPage();
}

void Application::SaveProfile(const QString &firstName, const QString &lastName, const QString &email)
{
    LearnerRecord r = m_state.learner;
    r.username = firstName + QLatin1Char(' ') + lastName;
    r.userfname = firstName;
    r.userlname = lastName;
    r.useremail = email;
    UserInfo::SaveProfile(m_state, m_store, r);
}

} // namespace lumo::app
