#pragma once
// The course session: the player's sequence from the course scan to the end of a course. It owns
// the open course (FolderCourse), page display, the menus and the test engine, and the hosts
// through which the progress view's jumps, the tests and the movies' commands reach them. It
// reaches the windows only through their views; the windows receive the session and call it.
//
//   Start            the scan: no course (message, false), the list, or the only course opened
//   OpenCourse       the open sequence shared by the one-course start and the list's OK; with
//                    a course open already its progress is saved first (a change of course)
//   InitNewCourse    prepares the course; the sign-in timer's tick runs SignInDecision
//   SignIn/Register  the sign-in windows' outcomes (SignInHost), ending in the course on show
//   HandleMovieCommand, SaveProgress, ChangeCourse
#include "player/assessment/TestEngine.h"
#include "player/core/CourseScan.h"
#include "player/core/FolderCourse.h"
#include "player/core/PageDisplay.h"
#include "player/core/SaveFailure.h"
#include "player/core/Services.h"
#include "player/learners/SignInHost.h"
#include "player/navigation/FlashFrameView.h"
#include "player/navigation/Menus.h"
#include "player/session/CourseView.h"

#include <memory>
#include <vector>

namespace lumo::desktop {
class Desktop;
}
namespace lumo::assessment {
class ProgressJumpHost;
}

namespace lumo::session {

struct SessionViews {
    core::PageView &page;
    navigation::MenuView &menus;
    assessment::QuestionView &questions;
    CourseView &windows;
    navigation::FlashFrameView &flash;
};

class CourseSession : public learners::SignInHost {
public:
    // services.store may be null (progress then lives for the run only); desktop opens and
    // prints documents (null: links and movie documents open nothing).
    CourseSession(core::Services &services, desktop::Desktop *desktop, SessionViews views);
    ~CourseSession() override;

    bool Start();
    void OpenCourse(const QString &listedName);
    void InitNewCourse();
    void SignInDecision();
    void StartCourseAfterSignIn();
    // The toolbar's change of course: the scan again, then the list or the only course.
    void ChangeCourse();
    void HandleMovieCommand(const QString &command, const QString &argument);
    // Saves the progress list; a failure is told and the learner tries again or goes on
    // (leaving, or opening another course) without saving. True when saved.
    bool SaveProgress(core::ModuleInfo::SaveMoment moment = core::ModuleInfo::SaveMoment::Leaving);
    // The movie on show has been left: its messages may be shown again for the next movie.
    void MovieLeft();
    // Whether the learner's next page may be a Flash page: one a step away from the page on show,
    // a topic of the open topic menu, or the target of the page link under the pointer.
    bool FlashPageAhead();
    // Opens a document with its application (verb "open" or "print"); failures are told.
    void OpenDocument(const QString &path, bool maximized, const QString &verb);

    // Whether a learner of the open course has signed in or registered.
    bool SignedIn() const;
    // Whether a course has been opened in this run.
    bool CourseOpened() const { return m_courseOpenedBefore; }
    // The names of the last scan, in list order.
    QStringList CourseNames() const;

    core::PlayerState &State() { return m_state; }
    core::Services &Svc() { return m_services; }
    core::FolderCourse &Course() { return m_course; }
    core::PageDisplay &Pages() { return m_pages; }
    navigation::Menus &Menu() { return m_menus; }
    assessment::TestEngine &Engine() { return *m_engine; }
    assessment::ProgressJumpHost &Jumps();

    // SignInHost
    void PlayClick() override;
    QString Message(const QString &key) const override;
    core::MessageBoxes &Messages() override;
    learners::LearnerListing ListLearners() override;
    QString FindLearnerKey(const QString &displayName) override;
    void SignIn(const QString &key) override;
    void Register(const QString &login, const QString &lastName, const QString &email) override;
    void SaveProfile(const QString &firstName, const QString &lastName, const QString &email) override;

private:
    class Hosts;
    class MovieMessages;
    // The scan of a start or a change of course; false, told to the learner, without a course.
    bool ScanCourses();
    // Forgets the learner, the page and the return point of the course left.
    void StartClean();
    void OpenDocumentTelling(core::MessageSink &messages, const QString &path, bool maximized, const QString &verb);

    core::Services &m_services;
    core::PlayerState &m_state;
    desktop::Desktop *m_desktop;
    SessionViews m_views;
    core::FolderCourse m_course;
    core::PageDisplay m_pages;
    navigation::Menus m_menus;
    std::unique_ptr<Hosts> m_hosts;
    std::unique_ptr<MovieMessages> m_movieMessages;
    std::unique_ptr<assessment::TestEngine> m_engine;
    std::unique_ptr<assessment::TestEntryPoints> m_testEntry;
    std::vector<core::CourseEntry> m_courses;
    bool m_courseOpenedBefore = false;
};

}  // namespace lumo::session
