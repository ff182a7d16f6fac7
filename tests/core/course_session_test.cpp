// The course session with its real hosts: page display, menus, test engine, the progress store
// on a settings store of the test's own and a course package in a temporary program folder.
// Only what the windows would show is recorded.
#include "platform/registry/Registry.h"
#include "player/assessment/ProgressView.h"
#include "player/assessment/QuestionFile.h"
#include "player/core/Hyperlinks.h"
#include "player/core/PlayerState.h"
#include "player/session/CourseSession.h"
#include "support/CourseFakes.h"
#include "support/RecordingDesktop.h"
#include "support/SampleCourse.h"
#include "support/SessionFakes.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::session;
using namespace lumo::navigation;
using namespace lumo::assessment;
using namespace lumo::core;

namespace {

// The page text of the link tests: the words the links' texts are looked for in.
struct RecordingLinkArea : LinkTextArea {
    QStringList searched;
    int FindWord(const QString &what, int) const override
    {
        const_cast<RecordingLinkArea *>(this)->searched << what;
        return -1;
    }
    void ColourRange(int, int, const QColor &, bool) override {}
    void InsertText(const QString &, const QColor &, bool) override {}
    void SetLinkPointer(bool) override {}
};

class CourseSessionTest : public ::testing::Test {
protected:
    // A session over a program folder whose registered courses are the given ones.
    void Make(const QStringList &courses)
    {
        state.programFolder = dir.path();
        for (const QString &c : courses) {
            if (!QFileInfo::exists(dir.path() + "/" + c + "_PCK"))
                test::WriteSampleCourse(dir.path(), c);
            store.CreateKey(QString::fromLatin1(registry::kProductKey) + "\\" + c + "_PCK");
        }
        session = std::make_unique<CourseSession>(services, nullptr, views);
    }

    // Opens the only course and signs in the learner key (registered first when new).
    void OpenAndSignIn(const QString &first, const QString &last)
    {
        windows.onSignInWindow = [&] { session->Register(first, last, "a@b.cd"); };
        ASSERT_TRUE(session->Start());
        session->SignInDecision();
    }

    // The records stored for the signed-in learner, read back through a fresh state.
    QList<ProgressRecord> Stored()
    {
        PlayerState other;
        other.programFolder = state.programFolder;
        other.courseFolderName = state.courseFolderName;
        other.learnerKey = state.learnerKey;
        core::ModuleInfo::LoadProgress(other, store, {});
        return other.progress.records;
    }

    static QStringList Names(const QList<ProgressRecord> &records)
    {
        QStringList names;
        for (const ProgressRecord &r : records)
            names << r.name;
        return names;
    }

    QTemporaryDir dir;
    registry::Store store{dir.path() + "/registry.db"};
    PlayerState state;
    test::RecordingPageView pageView;
    test::RecordingSounds sounds;
    test::RecordingMessages messages;
    Services services{state, &store, &sounds, &messages, nullptr};
    test::SilentMenuView menuView;
    test::RecordingQuestionView questionView;
    test::RecordingCourseView windows;
    test::RecordingFlashFrame flash;
    SessionViews views{pageView, menuView, questionView, windows, flash};
    std::unique_ptr<CourseSession> session;
};

TEST_F(CourseSessionTest, OneCourseOpensInOrderAndTwoShowTheList)
{
    Make({"Demo"});
    ASSERT_TRUE(session->Start());
    EXPECT_EQ(windows.calls, (QStringList{"splash", "repository", "texts", "timer", "splash hidden", "main"}));
    EXPECT_EQ(windows.courseName, "Demo");
    EXPECT_FALSE(state.severalCourses);
    EXPECT_EQ(state.pageCount, 10);

    windows.calls.clear();
    Make({"Demo", "Alpha"});
    ASSERT_TRUE(session->Start());
    EXPECT_EQ(windows.calls, QStringList{"list Alpha,Demo"});
    EXPECT_TRUE(state.severalCourses);
}

TEST_F(CourseSessionTest, MessagesCarryTheirOwnIconAndTitle)
{
    // No course at all: a plain box with an OK button only.
    Make({});
    EXPECT_FALSE(session->Start());
    ASSERT_EQ(messages.shown, QStringList{"Course Selection Error|No course currently detected."});
    EXPECT_EQ(messages.icons.back(), MessageIcon::None);

    // A chosen learner whose key cannot be read: a warning, and the sign-in goes on.
    messages.shown.clear();
    Make({"Demo"});
    ASSERT_TRUE(session->Start());
    session->SignIn("Nobody");
    ASSERT_EQ(messages.shown, QStringList{"Sign In Error|User Name No Found"});
    EXPECT_EQ(messages.icons.back(), MessageIcon::Exclamation);
    EXPECT_EQ(state.currentPage, 1);
    EXPECT_EQ(windows.progressViews, 1);
}

TEST_F(CourseSessionTest, ProgressViewJumpArmsReturnAndReturnLeadsBack)
{
    Make({"Demo"});
    OpenAndSignIn("Ann", "Lee");
    session->Pages().ShowPage(3);
    pageView.returnEnabled = false;

    // Double-click on the first topic of module 2 in the progress view.
    ASSERT_TRUE(assessment::ModuleInfo::JumpToTopic(state.content, 1, 0, session->Jumps()));
    EXPECT_EQ(state.currentPage, 7);
    EXPECT_TRUE(pageView.returnEnabled);
    EXPECT_EQ(pageView.returnPicture, "\\ReturnOff.jpg");
    EXPECT_EQ(state.progress.records[0].name, "module2");

    session->Pages().ReturnToPoint();
    EXPECT_EQ(state.currentPage, 3);
    EXPECT_FALSE(pageView.returnEnabled);
}

TEST_F(CourseSessionTest, RegisteringAnExistingNameKeepsItsOtherModuleRecords)
{
    Make({"Demo"});
    OpenAndSignIn("Ann", "Lee");
    session->Pages().ShowPage(7);
    session->SaveProgress();
    ASSERT_EQ(Names(Stored()), (QStringList{"module2", "module1"}));

    // The next run: the same name registers again and studies on; its module 2 record stays.
    session.reset();
    state = PlayerState{};
    windows.calls.clear();
    Make({"Demo"});
    OpenAndSignIn("Ann", "Lee");
    EXPECT_EQ(state.currentPage, 1);
    session->Pages().ShowPage(2);
    session->SaveProgress();
    const QList<ProgressRecord> stored = Stored();
    EXPECT_EQ(Names(stored), (QStringList{"module1", "module2"}));
}

TEST_F(CourseSessionTest, FirstPageIsSeenWhateverItsKind)
{
    // Page 1 is the pre-test; the course's first module begins on page 2.
    const QString content = dir.path() + "/Pre_PCK/Content/";
    test::WriteSampleFile(content + "000100010000PRT.rtf", test::RtfPage("Pre-test."));
    test::WriteSampleFile(content + "000100010000PRT.txt", "");
    test::WriteSampleFile(content + "000200010000MOD.rtf", test::RtfPage("Welcome."));
    test::WriteSampleFile(content + "000200010000MOD.txt", "Module One\r\nIntro\r\n");
    test::WriteSampleFile(content + "000300010001TOP.rtf", test::RtfPage("More."));
    test::WriteSampleFile(content + "000300010001TOP.txt", "Second\r\n");

    struct Case {
        const char *name;
        bool registers;  // registration, else a first sign-in of a listed learner
    };
    for (const Case c : {Case{"registration", true}, Case{"first sign-in", false}}) {
        SCOPED_TRACE(c.name);
        session.reset();
        state = PlayerState{};
        store.DeleteTree(QString::fromLatin1(registry::kProductKey));
        Make({"Pre"});
        if (!c.registers)
            store.CreateKey(QString::fromLatin1(registry::kProductKey) + "\\Pre_PCK\\Zoe Park");
        windows.onSignInWindow = [&] {
            if (c.registers)
                session->Register("Ann", "Lee", "a@b.cd");
            else
                session->SignIn("Zoe Park");
        };
        ASSERT_TRUE(session->Start());
        session->SignInDecision();
        session->SaveProgress();
        // Page 1 lies before the module's first topic: its topic is the module's last one.
        FolderCourse &course = session->Course();
        const QString pageOneTopic = QString::number(course.TopicIndexOf(course.TopicTitleOfPage(1)));
        EXPECT_EQ(pageOneTopic, "1");
        const QList<ProgressRecord> stored = Stored();
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0].name, "module1");
        EXPECT_TRUE(stored[0].topics.contains(pageOneTopic)) << stored[0].topics.join(',').toStdString();
    }
}

TEST_F(CourseSessionTest, SignInDecisionLocatesTheLinksOfTheCourse)
{
    Make({"Demo"});
    test::WriteSampleFile(dir.path() + "/Demo_PCK/Content/Links.txt", "welcome <00010012\r\n");
    RecordingLinkArea area;
    state.links.SetRichTextBox(&area);
    ASSERT_TRUE(session->Start());
    session->SignInDecision();
    EXPECT_TRUE(area.searched.contains("welcome"));
    EXPECT_EQ(windows.calls.back(), "userlogin");
    state.links.SetRichTextBox(nullptr);
}

TEST_F(CourseSessionTest, StartTestRunsTheNamedTestOrShowsNothing)
{
    Make({"Demo"});
    OpenAndSignIn("Ann", "Lee");
    // One question in each module's test; the module 2 test has two.
    QuestionTables &q = *state.questions;
    ASSERT_EQ(q.moduleCount, 2);
    for (int module : {1, 2}) {
        const auto parsed = QFileParser::ParseQuestionText(module == 1 ? "001^One?@a@b" : "002^Two?@a@b^More?@c@d");
        QuestionSlot &slot = q.testSlots[size_t(q.ModuleSlot(module))];
        slot.fileFound = true;
        slot.askCount = parsed.askCount;
        slot.questions = parsed.questions;
    }

    // "module2b" is module 2, as its leading number says, for the movie and the test alike.
    session->HandleMovieCommand("ModuleCode", "module2b");
    session->HandleMovieCommand("startTest", "1");
    EXPECT_EQ(questionView.shows, 1);
    EXPECT_EQ(session->Engine().Run().slot, q.ModuleSlot(2));

    // While the test runs, any other argument shows its next question again.
    questionView.Hide();
    session->HandleMovieCommand("startTest", "3");
    EXPECT_EQ(questionView.shows, 2);

    // Once the learner has left it, nothing is shown: its buttons would do nothing.
    session->Engine().Leave();
    session->HandleMovieCommand("startTest", "3");
    session->HandleMovieCommand("startTest", "");
    EXPECT_EQ(questionView.shows, 2);

    session->HandleMovieCommand("startTest", "1");
    EXPECT_EQ(questionView.shows, 3);
}

TEST_F(CourseSessionTest, ChangeOfCourseSavesTheOldCourseFirst)
{
    Make({"Demo", "Alpha"});
    ASSERT_TRUE(session->Start());
    windows.onSignInWindow = [&] { session->Register("Ann", "Lee", "a@b.cd"); };
    session->OpenCourse("Demo");
    session->SignInDecision();
    session->Pages().ShowPage(5);

    session->OpenCourse("Alpha");
    EXPECT_EQ(state.courseFolderName, "\\Alpha_PCK");
    // The old course's place was stored before the new course's tables were built.
    PlayerState old;
    old.programFolder = state.programFolder;
    old.courseFolderName = "\\Demo_PCK";
    old.learnerKey = "Ann Lee";
    core::ModuleInfo::LoadProgress(old, store, {});
    EXPECT_EQ(old.currentPage, 5);
}

// A movie printing a document that cannot be printed, round after round: the learner closes
// the message once, and it comes again only from the next movie shown. A document link of the
// page is told every time.
TEST_F(CourseSessionTest, AMoviesFailingDocumentIsToldOnceWhileItIsShown)
{
    struct FailingDesktop : desktop::Desktop {
        int Open(const QString &, const QString &, desktop::ShowMode, const QString &, const QString &,
                 desktop::LateFailure) override
        {
            return 31;
        }
        int Print(const QString &) override { return 31; }
        void PlaySound(const QString &) override {}
        bool IsOnline() override { return true; }
    } desktop;
    state.programFolder = dir.path();
    test::WriteSampleCourse(dir.path());
    store.CreateKey(QString::fromLatin1(registry::kProductKey) + "\\Demo_PCK");
    test::WriteSampleFile(dir.path() + "/Demo_PCK/Repository/guide.pdf", "%PDF-1.4");
    session = std::make_unique<CourseSession>(services, &desktop, views);
    OpenAndSignIn("Ann", "Lee");
    const QString guide = dir.path() + "/Demo_PCK/Repository/guide.pdf";
    messages.shown.clear();
    for (int round = 0; round < 5; ++round)
        session->HandleMovieCommand("openFileMax", guide);
    EXPECT_EQ(messages.shown.size(), 1);
    session->HandleMovieCommand("openFileMin", guide);  // the same message
    EXPECT_EQ(messages.shown.size(), 1);
    session->OpenDocument(guide, false, "open");  // not the movie's
    session->OpenDocument(guide, false, "open");
    EXPECT_EQ(messages.shown.size(), 3);
    session->MovieLeft();
    session->HandleMovieCommand("openFileMax", guide);
    session->HandleMovieCommand("openFileMax", guide);
    EXPECT_EQ(messages.shown.size(), 4);
}

// A movie's document named by a relative path ("\" a folder separator) is the program
// folder's, wherever the player was started; an absolute one stands as written.
TEST_F(CourseSessionTest, AMoviesRelativeDocumentIsTheProgramFolders)
{
    desktop::RecordingDesktop desktop;
    state.programFolder = dir.path();
    test::WriteSampleCourse(dir.path());
    store.CreateKey(QString::fromLatin1(registry::kProductKey) + "\\Demo_PCK");
    session = std::make_unique<CourseSession>(services, &desktop, views);
    OpenAndSignIn("Ann", "Lee");

    QTemporaryDir elsewhere;
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    session->HandleMovieCommand("openFileMin", "Repository\\notes.txt");
    session->HandleMovieCommand("openFileMax", "Forms/a.pdf");
    session->HandleMovieCommand("openFileMax", "/srv/docs/b.pdf");
    QDir::setCurrent(started);

    QStringList targets;
    for (const auto &c : desktop.calls)
        if (c.service == "Open") {
            EXPECT_EQ(c.verb, "print");
            EXPECT_EQ(c.mode, desktop::ShowMode::Minimized);
            targets << c.target;
        }
    EXPECT_EQ(targets,
              QStringList({dir.path() + "/Repository/notes.txt", dir.path() + "/Forms/a.pdf", "/srv/docs/b.pdf"}));
}

TEST_F(CourseSessionTest, QuitSavesThenEnds)
{
    Make({"Demo"});
    OpenAndSignIn("Ann", "Lee");
    session->Pages().ShowPage(4);
    session->HandleMovieCommand("quit", "");
    EXPECT_EQ(windows.calls.back(), "end");
    PlayerState other;
    other.programFolder = state.programFolder;
    other.courseFolderName = state.courseFolderName;
    other.learnerKey = state.learnerKey;
    core::ModuleInfo::LoadProgress(other, store, {});
    EXPECT_EQ(other.currentPage, 4);
}

// The session reads the jumps open to the learner from its real menus. The sample course's
// topic "Details" (page 3) is given a Flash movie; the learner is on page 9, far from the
// Flash pages 2 and 3.
TEST_F(CourseSessionTest, AnOpenTopicMenuListingAFlashPageBringsItAhead)
{
    Make({"Demo"});
    test::WriteSampleFile(dir.path() + "/Demo_PCK/Content/000300010000TOP.txt", "Details\r\nintro.swf\r\n\r\n\r\n");
    OpenAndSignIn("Ann", "Lee");
    state.currentPage = 9;
    EXPECT_FALSE(session->FlashPageAhead()) << "a page far from the Flash pages";

    // The module menu open, the pointer resting on module one's slot: its topic menu opens.
    menuView.moduleMenuVisible = true;
    session->Menu().ModuleSlotHover(0, 0);
    EXPECT_FALSE(session->FlashPageAhead()) << "no topic menu yet";
    session->Menu().RestTimerTick(RestDelay::kDelayMs);
    EXPECT_TRUE(session->FlashPageAhead()) << "module one's topics include Details, a Flash page";
    session->Menu().TopicSlotHover(0);
    EXPECT_TRUE(session->FlashPageAhead()) << "the pointer inside the topic menu";
    session->Menu().ModuleSlotHover(1, 1000);
    EXPECT_FALSE(session->FlashPageAhead()) << "the pointer on module two, whose topics have no movie";
    session->Menu().CloseMenus();
    menuView.moduleMenuVisible = false;
    EXPECT_FALSE(session->FlashPageAhead());
}

}  // namespace
