// A save of the progress list that the store refuses is told to the learner, who tries again or
// goes on without saving; what the store held before stays whole. The store is the real one,
// made to refuse writes by triggers of the test's own (then by a full disk, and by a server
// away with its local copy unwritable).
#include "platform/registry/Registry.h"
#include "player/core/PlayerState.h"
#include "player/core/SaveFailure.h"
#include "player/session/CourseSession.h"
#include "support/CourseFakes.h"
#include "support/SampleCourse.h"
#include "support/SessionFakes.h"
#include "support/TestSupport.h"
#include "support/TinyDisk.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

using namespace lumo;
using namespace lumo::session;
using namespace lumo::core;

namespace {

// Records each question to try again and answers it with answer(number of the question).
struct RetryMessages : MessageBoxes {
    QStringList asked;  // title|text|retry|giveUp
    std::function<bool(int)> answer = [](int) { return false; };
    void Show(const QString &, const QString &, Icon) override {}
    bool AskOkCancel(const QString &, const QString &) override { return true; }
    bool AskYesNo(const QString &, const QString &) override { return true; }
    bool AskRetry(const QString &text, const QString &title, const QString &retry, const QString &giveUp) override
    {
        asked << title + "|" + text + "|" + retry + "|" + giveUp;
        return answer(int(asked.size()));
    }
};

// Makes the store file refuse (or take again) every change of its keys and values.
void RefuseWrites(const QString &file, bool refuse)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    std::string sql;
    for (const char *table : {"keys", "vals"})
        for (const char *change : {"INSERT", "UPDATE", "DELETE"}) {
            const std::string name = std::string("refuse_") + table + "_" + change;
            sql += refuse ? "CREATE TRIGGER " + name + " BEFORE " + change + " ON " + table
                                + " BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                          : "DROP TRIGGER " + name + ";";
        }
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

const char kRefusedSentence[] = "Your progress could not be saved because the file it is kept in did not accept it.";

class SaveFailureTest : public ::testing::Test {
protected:
    void Make(const QStringList &courses)
    {
        state.programFolder = dir.path();
        for (const QString &c : courses) {
            test::WriteSampleCourse(dir.path(), c);
            store.CreateKey(QString::fromLatin1(registry::kProductKey) + "\\" + c + "_PCK");
        }
        session = std::make_unique<CourseSession>(services, nullptr, views);
    }

    // Ann registers in the only course and has page 3 saved; then she goes on to page 7
    // (module 2), which is not saved yet.
    void StudyUnsaved()
    {
        windows.onSignInWindow = [&] { session->Register("Ann", "Lee", "a@b.cd"); };
        ASSERT_TRUE(session->Start());
        session->SignInDecision();
        session->Pages().ShowPage(3);
        ASSERT_TRUE(session->SaveProgress());
        saved = Stored();
        session->Pages().ShowPage(7);
    }

    // The stored list and last page of the signed-in learner, read through a fresh state.
    std::pair<QList<ProgressRecord>, int> Stored()
    {
        PlayerState other;
        other.programFolder = state.programFolder;
        other.courseFolderName = state.courseFolderName;
        other.learnerKey = state.learnerKey;
        EXPECT_EQ(core::ModuleInfo::LoadProgress(other, store, {}), 0);
        return {other.progress.records, other.currentPage};
    }

    QTemporaryDir dir;
    QString file = dir.path() + "/registry.db";
    registry::Store store{file};
    PlayerState state;
    test::RecordingPageView pageView;
    test::RecordingSounds sounds;
    RetryMessages messages;
    Services services{state, &store, &sounds, &messages, nullptr, file};
    test::SilentMenuView menuView;
    test::RecordingQuestionView questionView;
    test::RecordingCourseView windows;
    test::RecordingFlashFrame flash;
    SessionViews views{pageView, menuView, questionView, windows, flash};
    std::unique_ptr<CourseSession> session;
    std::pair<QList<ProgressRecord>, int> saved;
};

}  // namespace

TEST_F(SaveFailureTest, RefusedSaveIsToldAndTriedAgainUntilItIsKept)
{
    Make({"Demo"});
    StudyUnsaved();
    RefuseWrites(file, true);
    // The first "Try again" meets the same refusal; before the second the store takes writes again.
    messages.answer = [&](int n) {
        if (n == 2)
            RefuseWrites(file, false);
        return true;
    };
    EXPECT_TRUE(session->SaveProgress());
    const QString question = QString("LUMO|") + kRefusedSentence + "|Try again|End without saving";
    EXPECT_EQ(messages.asked, (QStringList{question, question}));
    const auto [records, page] = Stored();
    EXPECT_EQ(page, 7);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].name, "module2");
}

TEST_F(SaveFailureTest, EndingWithoutSavingKeepsTheListStoredBefore)
{
    Make({"Demo"});
    StudyUnsaved();
    RefuseWrites(file, true);
    EXPECT_NE(session->Course().SaveProgress(), registry::Ok);
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_FALSE(session->SaveProgress());
    EXPECT_EQ(messages.asked.size(), 1);
    RefuseWrites(file, false);
    EXPECT_EQ(Stored(), saved);
    EXPECT_EQ(saved.second, 3);
}

TEST_F(SaveFailureTest, QuitFromAMovieAsksBeforeTheProgramEnds)
{
    Make({"Demo"});
    StudyUnsaved();
    RefuseWrites(file, true);
    windows.calls.clear();
    session->HandleMovieCommand("quit", "");
    ASSERT_EQ(messages.asked.size(), 1);
    EXPECT_TRUE(messages.asked[0].endsWith("|Try again|End without saving"));
    EXPECT_EQ(windows.calls, QStringList{"end"});
    RefuseWrites(file, false);
    EXPECT_EQ(Stored(), saved);
}

TEST_F(SaveFailureTest, ChangeOfCourseOffersToOpenWithoutSaving)
{
    Make({"Demo", "Alpha"});
    windows.onSignInWindow = [&] { session->Register("Ann", "Lee", "a@b.cd"); };
    ASSERT_TRUE(session->Start());
    session->OpenCourse("Demo");
    session->SignInDecision();
    session->Pages().ShowPage(3);
    RefuseWrites(file, true);
    windows.onSignInWindow = {};
    session->OpenCourse("Alpha");
    EXPECT_EQ(messages.asked, QStringList{QString("LUMO|") + kRefusedSentence + "|Try again|Open without saving"});
    // The other course opens all the same.
    EXPECT_EQ(state.courseFolderName, "\\Alpha_PCK");
    EXPECT_EQ(windows.courseName, "Alpha");
    RefuseWrites(file, false);
}

TEST(SaveFailureReason, ToldFromTheStoreAndItsFileSystem)
{
    QTemporaryDir dir;
    // A full disk under an SQLite store.
    {
        test::TinyDisk disk(dir.path() + "/disk", 2048);
        if (!disk.Mounted()) {
            std::printf("[  SKIPPED ] full disk: %s\n", qPrintable(disk.Why()));
        } else {
            const QString file = disk.Path("registry.db");
            registry::Store store(file);
            ASSERT_EQ(store.CreateKey("SOFTWARE\\LUMO\\x"), registry::Ok);
            ASSERT_TRUE(disk.Fill());
            QByteArray big(64 * 1024, 'p');
            EXPECT_NE(store.WriteText("SOFTWARE\\LUMO\\x", "big", big), registry::Ok);
            EXPECT_EQ(core::ModuleInfo::SaveFailureReason(store, file), "the disk is full");
            ASSERT_TRUE(disk.MakeRoom());
            EXPECT_EQ(store.WriteText("SOFTWARE\\LUMO\\x", "big", big), registry::Ok);
            EXPECT_EQ(core::ModuleInfo::SaveFailureReason(store, file), "");
        }
    }
    // A store file this account may not write (root may write any file: the player's test
    // runs it under another account).
    if (::geteuid() != 0) {
        const QString file = dir.path() + "/readonly.db";
        {
            registry::Store made(file);
            ASSERT_EQ(made.CreateKey("SOFTWARE\\LUMO"), registry::Ok);
        }
        ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
        registry::Store store(file);
        EXPECT_NE(store.CreateKey("SOFTWARE\\LUMO\\x"), registry::Ok);
        EXPECT_EQ(core::ModuleInfo::SaveFailureReason(store, file), "the file it is kept in is read-only");
    }
    // A server that cannot be reached, and this computer's copy of the hive unwritable (its
    // folder is a file).
    test::WriteSampleFile(dir.path() + "/not-a-folder", "x");
    qputenv("LUMO_LOCAL_STORE", (dir.path() + "/not-a-folder/copy.db").toUtf8());
    {
        const QString address = "host=" + dir.path() + "/no-server dbname=lumo connect_timeout=2";
        registry::Store server(address);
        EXPECT_NE(server.CreateKey("SOFTWARE\\LUMO\\x"), registry::Ok);
        EXPECT_EQ(core::ModuleInfo::SaveFailureReason(server, address),
                  "the server cannot be reached and this computer's copy of it cannot be written either");
    }
    qunsetenv("LUMO_LOCAL_STORE");
    EXPECT_EQ(core::ModuleInfo::SaveFailureSentence("the disk is full"),
              "Your progress could not be saved because the disk is full.");
}
