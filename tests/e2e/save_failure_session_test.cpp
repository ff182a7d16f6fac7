// LUMO_pack as a separate process whose settings store cannot take the save on exit: the disk
// under it fills up while the player runs (a tiny file system of the test's own), or the store
// file is one the player's account may not write. The learner reads why, tries again or ends
// without saving, and nothing the store held before is damaged.
#include "platform/registry/Registry.h"
#include "player/core/PlayerState.h"
#include "player/core/ProgressStore.h"
#include "player/learners/LearnerStore.h"
#include "support/PlayerSession.h"
#include "support/SampleCourse.h"
#include "support/TinyDisk.h"

#include <QDir>
#include <QElapsedTimer>
#include <functional>
#include <map>
#include <memory>
#include <pwd.h>
#include <unistd.h>

using namespace lumo;
using namespace lumo::core;

namespace {

constexpr char kCourseKey[] = "SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK";

// What a learner stored before the run: name, last page, and the pages whose topics they saw.
struct Earlier {
    QString first, last;
    int lastPage;
    QList<ProgressRecord> records;
};

class SaveFailureSession : public test::PlayerSession {
protected:
    void SetUp() override
    {
        PlayerSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        test::WriteSampleCourse(program);
        InstallPlayer();
        // The player leaves its traces here, under whichever account it runs.
        ASSERT_TRUE(QDir().mkpath(hookFolder));
        ASSERT_TRUE(QFile::setPermissions(hookFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                          | QFileDevice::WriteOther | QFileDevice::ExeOther));
    }

    // The store at storeFile, with the course registered and two learners who studied before.
    void MakeStore(const QString &storeFile)
    {
        storePath = storeFile;
        env.insert("LUMO_REGISTRY", storePath);
        ASSERT_EQ(Reg({"add", kCourseKey, "/f"}).exitCode, 0);
        ProgressRecord one = core::ModuleInfo::NewProgressRecord("module1");
        one.topics = QStringList{"0", "1"};
        ProgressRecord two = core::ModuleInfo::NewProgressRecord("module2");
        two.complete = "T";
        two.currentTest = two.highestTest = "1101";
        two.taken = "2";
        two.topics = QStringList{"0"};
        earlier = {{"Bob", "Ray", 4, {one}}, {"Cid", "Lo", 8, {two, one}}};
        registry::Store store(storePath);
        for (const Earlier &e : earlier) {
            PlayerState st = StateOf(e);
            ASSERT_EQ(learners::UserInfo::SetNewLearner(st, e.first, e.last, e.first + "@example.org"), 0);
            ASSERT_EQ(learners::UserInfo::SaveNewLearner(st, store), 0);
            st.currentPage = std::int16_t(e.lastPage);
            st.progress.records = e.records;
            st.progress.progressUpper = int(e.records.size()) - 1;
            ASSERT_EQ(core::ModuleInfo::SaveProgress(st, store), 0);
        }
    }

    PlayerState StateOf(const Earlier &e) const
    {
        PlayerState st;
        st.programFolder = program;
        st.courseFolderName = "\\Demo_PCK";
        st.learnerKey = e.first + " " + e.last;
        return st;
    }

    // Steps that stop the script until the test has done what `hooks` names for that point.
    QByteArray Hook(const QString &name) const
    {
        return ("signal " + HookFile(name) + "\nwait-file " + HookFile(name + "-done") + "\n").toUtf8();
    }
    QString HookFile(const QString &name) const { return hookFolder + "/" + name; }

    // Steps that wait for the message box with the sentence, then leave the file `mark` as a
    // trace that it came (the program ending first would pass over them).
    QByteArray Told(const QString &sentence, const QString &mark) const
    {
        return ("expect-text qt_msgbox_label " + sentence + "\nsignal " + HookFile(mark) + "\n").toUtf8();
    }
    bool WasTold(const QString &mark) const { return QFileInfo::exists(HookFile(mark)); }

    // Runs the player (through `launcher` when given) on the steps; at each Hook the script
    // waits while the test runs its action.
    Result PlayerWithHooks(const QByteArray &steps, std::map<QString, std::function<void()>> hooks,
                           const QStringList &launcher = {})
    {
        QProcessEnvironment e = env;
        e.insert("LUMO_SCRIPT", test::writeFile(dir.path() + "/script.txt", steps));
        QProcess p;
        p.setProcessEnvironment(e);
        const QString exe = program + "/LUMO_pack";
        if (launcher.isEmpty())
            p.start(exe, {});
        else
            p.start(launcher.first(), launcher.mid(1) + QStringList{exe});
        Result r;
        QElapsedTimer clock;
        clock.start();
        while (!p.waitForFinished(20)) {
            if (clock.elapsed() > 120000 || p.state() == QProcess::NotRunning) {
                p.kill();
                p.waitForFinished();
                r.err = "timed out: " + p.readAllStandardError();
                return r;
            }
            for (auto it = hooks.begin(); it != hooks.end();) {
                if (!QFileInfo::exists(HookFile(it->first))) {
                    ++it;
                    continue;
                }
                it->second();
                test::writeFile(HookFile(it->first + "-done"), "");
                it = hooks.erase(it);
            }
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    // The store opens whole, every learner is listed (`key` too), and the earlier learners'
    // progress is as it was; returns the stored last page and list of `key` (none: 0, empty).
    std::pair<int, QList<ProgressRecord>> CheckStoreWhole(const QString &key)
    {
        const QStringList aside = QFileInfo(storePath).dir().entryList({"*damaged*"});
        EXPECT_TRUE(aside.isEmpty()) << aside.join(' ').toStdString();
        registry::Store store(storePath);
        EXPECT_TRUE(store.IsOpen());
        EXPECT_EQ(store.RecoveryMessage(), "");
        PlayerState st = StateOf(earlier.front());
        const learners::LearnerList learners = learners::UserInfo::ListLearners(st, store);
        for (const QString &name : {QString("Bob Ray"), QString("Cid Lo"), key})
            EXPECT_TRUE(learners.keyNames.contains(name)) << learners.keyNames.join(',').toStdString();
        for (const Earlier &e : earlier) {
            SCOPED_TRACE(e.first.toStdString());
            PlayerState now = StateOf(e);
            EXPECT_EQ(core::ModuleInfo::LoadProgress(now, store, {}), 0);
            EXPECT_EQ(now.currentPage, e.lastPage);
            EXPECT_EQ(now.progress.records, e.records);
        }
        st.learnerKey = key;
        if (store.OpenKey(core::ModuleInfo::ModulesKeyPath(st)) != registry::Ok)
            return {0, {}};
        EXPECT_EQ(core::ModuleInfo::LoadProgress(st, store, {}), 0);
        return {st.currentPage, st.progress.records};
    }

    // Ann registers (her first page is saved at once) and reads on to page 4; then the disk
    // fills, and she leaves.
    static QByteArray StudyThenFill(const QByteArray &fillHook)
    {
        return QByteArray(kRegisterAnn) + "next\nnext\nnext\nexpect-page 4\n" + fillHook + "exit ok\n";
    }

    static constexpr const char *kFullSentence = "Your progress could not be saved because the disk is full.";

    QString hookFolder = dir.path() + "/hooks";
    QString storePath;
    std::vector<Earlier> earlier;
};

// The store on a tiny file system of its own, which the test fills while the player runs.
class FullDiskSession : public SaveFailureSession {
protected:
    void SetUp() override
    {
        SaveFailureSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        disk = std::make_unique<test::TinyDisk>(dir.path() + "/disk", 8192);
        if (!disk->Mounted())
            GTEST_SKIP() << disk->Why().toStdString();
        MakeStore(disk->Path("registry.db"));
    }

    std::unique_ptr<test::TinyDisk> disk;
};

}  // namespace

TEST_F(FullDiskSession, FullDiskOnExitIsToldAndTryAgainSavesOnceThereIsRoom)
{
    bool filled = false;
    const Result run =
        PlayerWithHooks(StudyThenFill(Hook("fill"))
                            + Told(kFullSentence, "told")
                            // Trying again on the full disk fails again and says so again.
                            + "answer ok\n" + Told(kFullSentence, "told-again") + Hook("room") + "answer ok\n",
                        {{"fill", [&] { filled = disk->Fill(); }}, {"room", [&] { disk->MakeRoom(); }}});
    ASSERT_TRUE(filled);
    EXPECT_TRUE(WasTold("told"));
    EXPECT_TRUE(WasTold("told-again"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto [page, records] = CheckStoreWhole("Ann Lee");
    EXPECT_EQ(page, 4);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].name, "module1");
}

TEST_F(FullDiskSession, EndingWithoutSavingOnAFullDiskKeepsEverythingStoredBefore)
{
    const Result run = PlayerWithHooks(StudyThenFill(Hook("fill")) + Told(kFullSentence, "told") + "answer cancel\n",
                                       {{"fill", [&] { ASSERT_TRUE(disk->Fill()); }}});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(WasTold("told"));
    // The player ended on the full disk; with room again the store is as before the exit.
    ASSERT_TRUE(disk->MakeRoom());
    // Ann's registration was stored before the disk filled; her progress, first saved on
    // leaving, left not even part of a record.
    EXPECT_EQ(CheckStoreWhole("Ann Lee").second.size(), 0);
}

TEST_F(SaveFailureSession, ReadOnlyStoreFileIsToldOnExit)
{
    // A store file the player's account may not write: root writes any file, so as root the
    // player runs under the account "nobody".
    const QString folder = dir.path() + "/store";
    ASSERT_TRUE(QDir().mkpath(folder));
    MakeStore(folder + "/registry.db");
    ASSERT_FALSE(HasFatalFailure());
    QStringList launcher;
    if (::geteuid() == 0) {
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody)
            GTEST_SKIP() << "no account \"nobody\" to run the player under";
        launcher = {"setpriv", QString("--reuid=%1").arg(nobody->pw_uid), QString("--regid=%1").arg(nobody->pw_gid),
                    "--clear-groups"};
        // That account reads the program folder and works in the store's folder; the store
        // file stays root's own.
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                          | QFileDevice::ExeOther;
        ASSERT_TRUE(QFile::setPermissions(dir.path(), open));
        ASSERT_TRUE(QFile::setPermissions(program + "/LUMO_pack", open));
        ASSERT_TRUE(QFile::setPermissions(folder, open | QFileDevice::WriteGroup | QFileDevice::WriteOther));
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/home"));
        ASSERT_TRUE(QFile::setPermissions(dir.path() + "/home", open | QFileDevice::WriteOther));
        env.insert("HOME", dir.path() + "/home");
        env.insert("XDG_CONFIG_HOME", dir.path() + "/home");
        env.remove("XDG_RUNTIME_DIR");
        if (test::RunProgram("setpriv", {"--version"}, env).exitCode != 0)
            GTEST_SKIP() << "setpriv is not installed";
    }
    ASSERT_TRUE(
        QFile::setPermissions(storePath, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // Bob signs in from the list, is back on page 4, reads on to page 5 and leaves.
    const Result run = PlayerWithHooks(
        "type UserName_Cmb_3 Bob Ray\n"
        "click SignIN_Btn_5\n"
        "click Prog_Cancel\n"
        "expect-page 4\n"
        "next\n"
        "exit ok\n"
            + Told("Your progress could not be saved because the file it is kept in is read-only.", "told")
            + "answer cancel\n",
        {}, launcher);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(WasTold("told"));
    QFile::setPermissions(storePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    CheckStoreWhole("Bob Ray");
}
