#include "player/session/CourseSession.h"

#include "platform/desktop/Desktop.h"
#include "platform/skin/PictureNames.h"
#include "player/assessment/ProgressView.h"
#include "player/assessment/QuestionFile.h"
#include "player/core/FlashPages.h"
#include "player/core/Hyperlinks.h"
#include "player/core/InterfaceText.h"
#include "player/core/OpenWithApplication.h"
#include "player/core/PlayerState.h"
#include "player/learners/LearnerStore.h"
#include "player/navigation/MovieCommands.h"

#include <QSet>

namespace lumo::session {

using namespace core;
using namespace navigation;
using namespace assessment;

// The messages a movie's commands cause. A movie can send the same failing command over and over
// (a looping movie printing a file that is not there): once the learner has closed a message,
// the same message from the movie on show is not shown again until that movie is left.
class CourseSession::MovieMessages : public MessageSink {
public:
    explicit MovieMessages(Services &services) : m_services(services) {}
    void Left() { m_closed.clear(); }

    void Show(const QString &text, const QString &title, Icon icon) override
    {
        const QString key = QString::number(int(icon)) + u'\n' + title + u'\n' + text;
        if (!m_services.messages || m_closed.contains(key))
            return;
        m_services.messages->Show(text, title, icon);
        m_closed.insert(key);
    }
    bool AskOkCancel(const QString &text, const QString &title) override
    {
        return m_services.messages && m_services.messages->AskOkCancel(text, title);
    }
    bool AskYesNo(const QString &text, const QString &title) override
    {
        return m_services.messages && m_services.messages->AskYesNo(text, title);
    }

private:
    Services &m_services;
    QSet<QString> m_closed;
};

// What the test engine, the progress view's jumps and the movies' commands ask of the player.
class CourseSession::Hosts : public TestHost, public ProgressJumpHost, public MovieHost {
public:
    explicit Hosts(CourseSession &s) : m_s(s) {}

    // TestHost
    QString Text(const QString &key) override { return m_s.m_services.Text(key); }
    int CurrentModuleNumber() override { return m_s.m_course.CurrentModuleNumber(); }
    QString ModuleTitle(int moduleNumber) override { return m_s.m_course.ModuleTitle(moduleNumber); }
    void ShowPage(int page) override { m_s.m_pages.ShowPage(page); }
    // Lends the edit a four-field copy of the front record and writes it back, so the other fields
    // of the progress record stay untouched. With no records the edit is not called at all. The
    // reference p is used again after the edit, which therefore must not add, remove or reorder
    // records.
    void EditCurrentModuleRecord(const std::function<void(ModuleTestRecord &)> &edit) override
    {
        auto &records = m_s.m_state.progress.records;
        if (records.empty())
            return;
        ProgressRecord &p = records.front();
        ModuleTestRecord r{p.complete, p.currentTest, p.highestTest, p.taken};
        edit(r);
        p.complete = r.complete;
        p.currentTest = r.currentTest;
        p.highestTest = r.highestTest;
        p.taken = r.taken;
    }

    // ProgressJumpHost: the jump leaves the way back armed on the Return button.
    void SetReturnPoint() override
    {
        m_s.m_pages.SetReturnPoint();
        m_s.m_views.page.SetReturnButton(true, skin::GuiPicture(skin::kReturnOff));
    }
    void GoToPage(int page) override
    {
        PlayerState &st = m_s.m_state;
        st.currentPage = static_cast<std::int16_t>(page);
        m_s.m_pages.ShowPage(page);
        FolderCourse &c = m_s.m_course;
        // The visited topic is found in two steps, from the page to its topic title and from the
        // title to an index.
        c.MarkTopicVisited(c.TopicIndexOf(c.TopicTitleOfPage(st.currentPage)));
    }

    // MovieHost (MakeModuleCurrent serves the jumps too)
    void MakeModuleCurrent(const QString &moduleName) override { m_s.m_course.MakeModuleCurrent(moduleName); }
    void StartTest(std::optional<TestKind> test) override { m_s.m_engine->HandleStartTestCommand(test); }
    void ShowRepository() override { m_s.m_views.windows.ShowRepository(); }
    void ShowGlossary() override { m_s.m_views.windows.ShowGlossary(); }
    void ShowProgressView() override { m_s.m_views.windows.ShowProgressView(); }
    void FlagModuleComplete() override { m_s.m_engine->FlagModuleComplete(); }
    void SaveProgress() override { m_s.SaveProgress(); }
    void EndProgram() override { m_s.m_views.windows.EndProgram(); }
    void PrintDocumentMinimized(const QString &path) override
    {
        // A relative path names a file of the program folder, as a page's document link does.
        const QString file = path.trimmed().isEmpty() ? path : DocumentFile(m_s.m_state.programFolder, path);
        m_s.OpenDocumentTelling(*m_s.m_movieMessages, file, false, QStringLiteral("print"));
    }

private:
    CourseSession &m_s;
};

CourseSession::CourseSession(Services &services, desktop::Desktop *desktop, SessionViews views)
    : m_services(services), m_state(services.state), m_desktop(desktop), m_views(views),
      m_course(services.state, services.store), m_pages(services, m_course, views.page),
      m_menus(services, m_course, m_pages, views.page, views.menus), m_hosts(std::make_unique<Hosts>(*this)),
      m_movieMessages(std::make_unique<MovieMessages>(services)),
      m_engine(std::make_unique<TestEngine>(services.state, views.questions, *m_hosts)),
      m_testEntry(std::make_unique<TestEntryPoints>(*m_engine))
{
    m_pages.SetTestStartHost(m_testEntry.get());
    m_pages.SetLinkLocator([this] { m_state.links.LinkPostion(); });
    LinkActions actions;
    actions.desktop = m_desktop;
    actions.messages = m_services.messages;
    actions.text = &m_state.text;
    actions.programFolder = m_state.programFolder;
    actions.jumpToPage = [this](const QString &target) { m_pages.JumpToPage(target); };
    actions.showRepository = [this] { m_views.windows.ShowRepository(); };
    m_state.links.SetActions(std::move(actions));
}

// Defined here because destroying the unique_ptr needs the full definition of Hosts, which the
// header only declares.
CourseSession::~CourseSession() = default;

ProgressJumpHost &CourseSession::Jumps() { return *m_hosts; }

// ---- start and the open sequence ----

bool CourseSession::ScanCourses()
{
    m_courses = m_services.store ? lumo::core::ScanCourses(m_state.programFolder, *m_services.store)
                                 : std::vector<CourseEntry>{};
    if (!m_courses.empty())
        return true;
    m_services.Message(QStringLiteral("No course currently detected."), QStringLiteral("Course Selection Error"),
                       MessageIcon::None);
    return false;
}

QStringList CourseSession::CourseNames() const
{
    QStringList names;
    for (const CourseEntry &c : m_courses)
        names << c.name;
    return names;
}

// True means that the player can go on, not that a course is open: with several courses it returns
// while the list still waits for a choice. A lone course is opened before the main window appears.
bool CourseSession::Start()
{
    if (!ScanCourses())
        return false;
    if (m_courses.size() > 1) {
        m_state.severalCourses = true;
        m_views.windows.ShowCourseList(CourseNames());
        return true;
    }
    OpenCourse(m_courses.front().name);
    m_views.windows.ShowMainWindow();
    m_state.severalCourses = false;
    return true;
}

// Unlike Start, this ends the program itself when the scan finds nothing. A single course is
// opened again even if it is the one already in use, which saves its progress and prepares it
// afresh.
void CourseSession::ChangeCourse()
{
    if (!ScanCourses()) {
        m_views.windows.EndProgram();
        return;
    }
    if (m_courses.size() == 1) {
        OpenCourse(m_courses.front().name);
        m_state.severalCourses = false;
        return;
    }
    m_state.severalCourses = true;
    m_views.windows.ShowCourseList(CourseNames());
}

void CourseSession::OpenCourse(const QString &listedName)
{
    if (m_courseOpenedBefore) {
        SaveProgress(core::ModuleInfo::SaveMoment::ChangingCourse);
        StartClean();
    }
    m_courseOpenedBefore = true;
    // The listed name drops the folder name's last four characters; the folder is opened by
    // its real name ("A_pck_old" is listed as "A_pck").
    m_state.courseFolderName = QStringLiteral("\\") + CourseFolderOf(m_courses, listedName);
    m_views.windows.ShowSplash(m_state.CourseFolder());
    InitNewCourse();
    m_views.windows.HideSplash();
}

bool CourseSession::SignedIn() const { return !m_state.learnerKey.isEmpty(); }

void CourseSession::StartClean()
{
    // The learner, the page and the way back belong to the course left: each course has its
    // own learners, so the new one starts as a fresh start does, with nobody signed in, no page
    // on show (its first page is a move forward, so a test there starts) and Return disabled.
    m_state.learnerKey.clear();
    m_state.learner.Reset();
    m_state.currentPage = 0;
    m_state.returnPage = 0;
    m_state.returnText.clear();
    m_pages.ClearPage();
    m_views.page.SetHeader(QString());
    m_views.page.SetReturnButton(false, skin::GuiPicture(skin::kReturnButtonDisabled));
    m_views.page.HideToolTip();
}

void CourseSession::InitNewCourse()
{
    m_views.windows.InitRepository();
    // The folder name starts with a backslash, which mid(1) drops: "\Algebra_PCK" becomes
    // "Algebra_PCK" and then "Algebra". The ending is cut only if it is there, so "\A_pck_old" is
    // shown as "A_pck_old", although the list calls it "A_pck".
    QString name = m_state.courseFolderName.mid(1);
    if (name.endsWith(QLatin1String("_PCK"), Qt::CaseInsensitive))
        name.chop(4);
    m_views.windows.SetCourseName(name);
    // Cleared before the sign-in windows open, so that SignInDecision reacts to a quit asked for
    // during this sign-in and not to an earlier one.
    m_state.quitRequested = false;
    m_menus.CloseMenus();
    m_menus.InitNewCourse();
    m_course.ResetCourseTables();
    // The question tables are sized by the modules the content index has just found.
    QFileParser::LoadQuestionFiles(m_state);
    m_state.pageCount = static_cast<std::int16_t>(m_course.CountPages());
    LoadInterfaceText(m_state);
    m_views.windows.ApplyTexts(m_state.text.controls);
    // Started last, because the sign-in that follows relies on the tables, page count and texts
    // prepared above.
    m_views.windows.StartSignInTimer();
}

void CourseSession::SignInDecision()
{
    // The page links: the course's link file, located on the page on show.
    m_state.links.LoadLinkFile(m_state.CourseFolder());
    m_state.links.LinkPostion();
    // Exactly one stored learner gets the welcome window; none or several lead to the login. The
    // count comes from the keys and the name from the display names, so both lists must run in
    // parallel.
    const learners::LearnerListing list = ListLearners();
    if (list.keyNames.size() == 1)
        m_views.windows.ShowWelcome(list.displayNames.first());
    else
        m_views.windows.ShowUserLogin();
    // The windows above are modal, so their outcome is known by now.
    if (m_state.quitRequested)
        m_views.windows.EndProgram();
}

void CourseSession::StartCourseAfterSignIn() { m_pages.StartCourseAfterSignIn(); }

bool CourseSession::SaveProgress(core::ModuleInfo::SaveMoment moment)
{
    return core::ModuleInfo::SaveOrAsk(m_services, moment, [this] { return m_course.SaveProgress(); });
}

void CourseSession::HandleMovieCommand(const QString &command, const QString &argument)
{
    navigation::HandleMovieCommand(*m_hosts, m_views.flash, ParseMovieCommand(command, argument));
}

void CourseSession::MovieLeft() { m_movieMessages->Left(); }

void CourseSession::OpenDocument(const QString &path, bool maximized, const QString &verb)
{
    if (m_services.messages)
        OpenDocumentTelling(*m_services.messages, path, maximized, verb);
}

void CourseSession::OpenDocumentTelling(MessageSink &messages, const QString &path, bool maximized, const QString &verb)
{
    if (!m_desktop || !m_services.messages)
        return;
    const auto mode = verb == QLatin1String("print") ? desktop::ShowMode::Minimized
                      : maximized                    ? desktop::ShowMode::Maximized
                                                     : desktop::ShowMode::Shown;
    OpenWithApplication(*m_desktop, messages, m_state.text, path, mode, QString(), QString(), verb);
}

// ---- the sign-in windows' host ----

void CourseSession::PlayClick() { m_services.PlaySound(QStringLiteral("\\clickfast.wav")); }

QString CourseSession::Message(const QString &key) const { return m_services.Text(key); }

// Returns a reference, so the services must hold message boxes before a sign-in window asks for
// them.
MessageBoxes &CourseSession::Messages() { return *m_services.messages; }

learners::LearnerListing CourseSession::ListLearners()
{
    if (!m_services.store)
        return {};
    const learners::LearnerList list = learners::UserInfo::ListLearners(m_state, *m_services.store);
    return {list.displayNames, list.keyNames};
}

QString CourseSession::FindLearnerKey(const QString &displayName)
{
    if (!m_services.store)
        return {};
    return learners::UserInfo::FindLearnerKey(m_state, *m_services.store, displayName).value_or(QString());
}

void CourseSession::SignIn(const QString &key)
{
    if (!key.isEmpty()) {
        m_state.learnerKey = key;
        if (m_services.store
            && learners::UserInfo::LoadLearner(m_state, *m_services.store, key) == learners::UserInfo::LearnerNotFound)
            m_services.Message(QString::fromLatin1(learners::UserInfo::kUserNotFoundText),
                               QString::fromLatin1(learners::UserInfo::kUserNotFoundTitle), MessageIcon::Exclamation);
    }
    StartCourseAfterSignIn();
    m_views.windows.ShowProgressView();
}

void CourseSession::Register(const QString &login, const QString &lastName, const QString &email)
{
    if (learners::UserInfo::SetNewLearner(m_state, login, lastName, email) != learners::UserInfo::LearnerOk) {
        // A "\" would make the learner's key a path of nested keys.
        m_services.Message(QStringLiteral("A name may not contain \"\\\"."),
                           m_services.Text(QStringLiteral("LoginErrHdr")), MessageIcon::Exclamation);
        return;
    }
    if (m_services.store)
        learners::UserInfo::SaveNewLearner(m_state, *m_services.store);
    m_course.ResetCourseTables();
    // A name registered again keeps the progress stored for it: the next save writes the
    // whole list, so the stored records must be in it.
    m_course.LoadStoredProgress();
    QFileParser::LoadQuestionFiles(m_state);
    LoadInterfaceText(m_state);
    m_views.windows.ApplyTexts(m_state.text.controls);
    m_pages.ShowPage(1);
    m_course.MarkPageSeen(m_state.currentPage);
}

void CourseSession::SaveProfile(const QString &firstName, const QString &lastName, const QString &email)
{
    if (!SignedIn())
        return;
    learners::LearnerRecord r = *m_state.learner;
    r.username = firstName + QLatin1Char(' ') + lastName;
    r.userfname = firstName;
    r.userlname = lastName;
    r.useremail = email;
    if (m_services.store)
        learners::UserInfo::SaveProfile(m_state, *m_services.store, r);
    else
        m_state.learner = r;
}

bool CourseSession::FlashPageAhead()
{
    JumpsAhead jumps;
    const MenuState &menu = m_menus.State();
    const auto &modules = m_state.content.modules;
    // A topic menu stays open while the pointer is on its module's slot or inside the menu.
    if (m_views.menus.ModuleMenuVisible() && menu.openedTopicSlot >= 0 && menu.lastModuleSlot == menu.openedTopicSlot
        && menu.topicModule >= 0 && menu.topicModule < int(modules.size())) {
        const auto &topics = modules[size_t(menu.topicModule)].topics;
        const TopicMenuPage page = m_menus.CurrentTopicPage();
        for (int i = page.first; i < page.first + page.count && i < int(topics.size()); ++i)
            jumps.topicPages.push_back(topics[size_t(i)].firstPage);
    }
    const QString &link = m_state.links.CurrentLink();
    for (const CHyperlink &l : m_state.links)
        if (!link.isEmpty() && l.LinkText() == link)
            jumps.linkTarget = l.LinkURL();
    return lumo::core::FlashPageAhead(m_state.content, m_state.currentPage, m_state.pageCount, jumps);
}

}  // namespace lumo::session
