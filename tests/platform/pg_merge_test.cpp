// Three machines study the same learners away from the training room's server, then reach it
// one after the other, in every order, one of them killed in the middle of sending: all real
// processes, each with its own local copy, the player's own progress saves, a real server.
// The server ends the same in every order, every test is counted once, nothing studied is lost.
#include "pg_test_server.h"

#include "platform/registry/PgConnection_p.h"

#include "merge_test_support.h"
#include "player/core/PlayerState.h"
#include "player/core/ProgressStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace lumo;
using namespace lumo::core;
using namespace lumo::registry;

namespace {

const QStringList kLearners = {QStringLiteral("Ann Lee"), QStringLiteral("Bo Chen")};
constexpr int kMachines = 3;
constexpr int kSessions = 8;  // saves per learner on each machine while away

QString LearnerKey(const QString &learner)
{
    return QLatin1String(kProductKey) + QStringLiteral("\\Demo_PCK\\") + learner;
}

PlayerState Learner(const QString &learner)
{
    PlayerState s;
    s.courseFolderName = QStringLiteral("\\Demo_PCK");
    s.learnerKey = learner;
    return s;
}

// The results text machine m gets in session k: differing right answers, so the best is known.
QString Results(int machine, int session)
{
    const int right = (machine + session) % 5;
    return QString(right, QLatin1Char('1')) + QString(4 - right, QLatin1Char('0'));
}

// One sitting of a learner at a machine, through the player's own progress calls: a module
// entered, a topic visited, the module's test taken, the page moved on, saved.
int Study(Store &store, const QString &learner, int machine, int session)
{
    PlayerState st = Learner(learner);
    core::ModuleInfo::LoadProgress(st, store, [](PlayerState &p) {
        core::ModuleInfo::MakeModuleCurrent(p.progress, QStringLiteral("module1"));
        p.currentPage = 1;
        core::ModuleInfo::MarkTopicVisited(p.progress, QStringLiteral("module1"), 1);
    });
    const QString own = QStringLiteral("module%1").arg(machine + 2);  // a module only this machine visits
    core::ModuleInfo::MakeModuleCurrent(st.progress, own);
    core::ModuleInfo::MarkTopicVisited(st.progress, own, std::int16_t(50 + session));
    core::ModuleInfo::MakeModuleCurrent(st.progress, QStringLiteral("module1"));
    core::ModuleInfo::MarkTopicVisited(st.progress, QStringLiteral("module1"),
                                       std::int16_t(10 * (machine + 1) + session));
    ProgressRecord &r = st.progress.records[0];
    r.currentTest = Results(machine, session);
    if (r.highestTest == QStringLiteral("-1")
        || r.currentTest.count(QLatin1Char('1')) > r.highestTest.count(QLatin1Char('1')))
        r.highestTest = r.currentTest;
    r.taken = QString::number(r.taken.toInt() + 1);
    st.currentPage = std::int16_t(100 * (machine + 1) + session);
    return core::ModuleInfo::SaveProgress(st, store);
}

int Wait(pid_t child)
{
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Runs fn in a child process that keeps its local copy at copy; its exit code.
pid_t Spawn(const QString &copy, const std::function<int()> &fn)
{
    const pid_t child = fork();
    if (child == 0) {
        qputenv("LUMO_LOCAL_STORE", copy.toUtf8());
        _exit(fn());
    }
    return child;
}

int RunMachine(const QString &copy, const std::function<int()> &fn) { return Wait(Spawn(copy, fn)); }

int ReceivedOffline(test::PgTestServer *pg, const QString &role)
{
    return pg->Psql(role, QStringLiteral("SELECT count(*) FROM lumo.received WHERE machine <> 'server';")).toInt();
}

}  // namespace

TEST(ServerMerge, ThreeMachinesAwayReachTheServerInEveryOrder)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    const auto machineCopy = [&](int m) { return tmp.path() + QStringLiteral("/machine%1.db").arg(m); };
    std::vector<int> order{0, 1, 2};
    QList<ProgressSnapshot> first;
    int runs = 0;
    bool killedHalfWay = false;
    do {
        const QString role = pg->NewRole();
        const QString address = pg->Address(role);
        const auto online = [&] { return Store(address).IsOnline() ? 0 : 1; };
        for (int m = 0; m < kMachines; ++m)
            QFile::remove(machineCopy(m));
        QFile::remove(tmp.path() + QStringLiteral("/seed.db"));
        // Each learner studied once on another machine; then all three machines synced.
        ASSERT_EQ(RunMachine(tmp.path() + QStringLiteral("/seed.db"),
                             [&] {
                                 Store s(address);
                                 int bad = !s.IsOnline();
                                 for (const QString &l : kLearners)
                                     bad += Study(s, l, 7, 0) != Ok;
                                 return bad;
                             }),
                  0);
        for (int m = 0; m < kMachines; ++m)
            ASSERT_EQ(RunMachine(machineCopy(m), online), 0);
        ASSERT_TRUE(pg->Stop());
        // Away from the server, the three machines study at the same time.
        pid_t studying[kMachines];
        for (int m = 0; m < kMachines; ++m)
            studying[m] = Spawn(machineCopy(m), [&] {
                Store s(address);
                int bad = s.IsOnline();
                for (int k = 1; k <= kSessions; ++k)
                    for (const QString &l : kLearners)
                        bad += Study(s, l, m, k) != Ok;
                return bad;
            });
        for (pid_t p : studying)
            ASSERT_EQ(Wait(p), 0);
        ASSERT_TRUE(pg->Restart());
        // They come back one after the other; in one run the second is killed while sending.
        for (int i = 0; i < kMachines; ++i) {
            const int m = order[size_t(i)];
            if (runs == 3 && i == 1) {
                // Watched from here: killed as soon as part of its work has arrived, twice.
                PgConnection watch(address);
                const auto received = [&] {
                    PgResult n = watch.Exec("SELECT count(*) FROM lumo.received WHERE machine <> 'server'");
                    return n.Ok() ? int(n.Int(0, 0)) : -1;
                };
                const int before = ReceivedOffline(pg, role);
                int finished = 0;
                for (int attempt = 0; attempt < 3 && !finished; ++attempt) {
                    const int already = received();
                    const pid_t child = Spawn(machineCopy(m), online);
                    if (attempt < 2) {
                        for (int polls = 0; polls < 200000; ++polls) {
                            const int n = received();
                            if (n > already || n - before == kSessions * int(kLearners.size()))
                                break;
                        }
                        kill(child, SIGKILL);
                    }
                    finished = Wait(child) == 0;
                    const int sent = ReceivedOffline(pg, role) - before;
                    killedHalfWay |= !finished && sent > 0 && sent < kSessions * int(kLearners.size());
                }
                ASSERT_TRUE(finished);
            } else {
                ASSERT_EQ(RunMachine(machineCopy(m), online), 0);
            }
        }
        // What the server holds now, read from a fourth machine.
        QList<ProgressSnapshot> now;
        bool merged = true;
        {
            qputenv("LUMO_LOCAL_STORE", (tmp.path() + QStringLiteral("/check%1.db").arg(runs)).toUtf8());
            Store s(address);
            ASSERT_TRUE(s.IsOnline());
            for (const QString &l : kLearners) {
                now << ReadProgressSnapshot(s, LearnerKey(l) + QStringLiteral("\\modules"));
                merged &= WasMerged(s, LearnerKey(l));
            }
        }
        EXPECT_TRUE(merged) << "run " << runs;
        // Every offline save reached the server once and stays there, raw, for staff.
        EXPECT_EQ(
            pg->Psql(role, QStringLiteral(
                               "SELECT count(*), count(DISTINCT batch) FROM lumo.received WHERE machine <> 'server';")),
            QStringLiteral("%1|%1").arg(kMachines * kSessions * int(kLearners.size())));
        if (first.isEmpty())
            first = now;
        EXPECT_EQ(now, first) << "order " << order[0] << order[1] << order[2];
        ++runs;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(runs, 6);
    EXPECT_TRUE(killedHalfWay) << "no machine was killed in the middle of sending";

    // Nothing studied is lost and every test is counted once.
    for (const ProgressSnapshot &s : first) {
        ASSERT_TRUE(s.exists);
        QStringList modules;
        for (const auto &r : s.records)
            modules << QString::fromUtf8(r.name);
        std::sort(modules.begin(), modules.end());
        // module9: the module of the first sitting, on the machine that was not away.
        EXPECT_EQ(modules, (QStringList{"module1", "module2", "module3", "module4", "module9"}));
        const auto one =
            std::find_if(s.records.begin(), s.records.end(), [](const auto &r) { return r.name == "module1"; });
        ASSERT_NE(one, s.records.end());
        EXPECT_EQ(one->taken, QByteArray::number(1 + kMachines * kSessions));
        EXPECT_EQ(one->highestTest, "1111");
        QStringList want{QStringLiteral("1")};
        for (int m = 0; m < kMachines; ++m)
            for (int k = 1; k <= kSessions; ++k)
                want << QString::number(10 * (m + 1) + k);
        for (const QString &t : want)
            EXPECT_TRUE(one->topics.contains(t)) << "topic " << t.toStdString() << " lost";
        for (const auto &r : s.records)
            if (r.name != "module1" && r.name != "module9")
                EXPECT_EQ(r.topics.size(), kSessions) << r.name.constData();
        // The later save (equal counts: the greater machine id) decides the latest score and page.
        // Counted from the first sitting's two saves (its first visit, then its end).
        EXPECT_EQ(s.saveCount, quint32(2 + kSessions));
        EXPECT_EQ(s.records[0].name, "module1");
    }
}

// A learner studies away on one machine while another studies online; a second learner only
// away. The online work survives the offline machine's return, both raw saves stay for staff,
// and only the learner whose saves met is marked merged.
TEST(ServerMerge, OfflineSaveMeetsANewerOnlineOne)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    const QString role = pg->NewRole();
    const QString address = pg->Address(role);
    const QString away = tmp.path() + QStringLiteral("/away.db"), online = tmp.path() + QStringLiteral("/online.db");
    const auto study = [&](int machine, int session, const QStringList &learners) {
        return [=] {
            Store s(address);
            int bad = 0;
            for (const QString &l : learners)
                bad += Study(s, l, machine, session) != Ok;
            return bad;
        };
    };
    ASSERT_EQ(RunMachine(away, study(0, 1, kLearners)), 0);  // both learners once, online
    ASSERT_EQ(RunMachine(online, study(1, 1, {})), 0);       // the second machine syncs
    // The first machine loses the server (a wrong socket is as unreachable as a stopped server).
    const QString unreachable = QStringLiteral("host=%1/none dbname=lumo user=%2").arg(tmp.path(), role);
    ASSERT_EQ(RunMachine(away,
                         [&] {
                             Store s(unreachable);
                             int bad = s.IsOnline();
                             for (int k = 2; k <= 3; ++k)
                                 for (const QString &l : kLearners)
                                     bad += Study(s, l, 0, k) != Ok;
                             return bad;
                         }),
              0);
    // Meanwhile Ann studies on the second machine, online, three times (its save is the later).
    for (int k = 2; k <= 4; ++k)
        ASSERT_EQ(RunMachine(online, study(1, k, {kLearners[0]})), 0);
    ASSERT_EQ(RunMachine(away, [&] { return Store(address).IsOnline() ? 0 : 1; }), 0);

    qputenv("LUMO_LOCAL_STORE", (tmp.path() + QStringLiteral("/check.db")).toUtf8());
    Store s(address);
    ASSERT_TRUE(s.IsOnline());
    const ProgressSnapshot ann = ReadProgressSnapshot(s, LearnerKey(kLearners[0]) + QStringLiteral("\\modules"));
    const ProgressSnapshot bo = ReadProgressSnapshot(s, LearnerKey(kLearners[1]) + QStringLiteral("\\modules"));
    EXPECT_TRUE(WasMerged(s, LearnerKey(kLearners[0])));
    EXPECT_FALSE(WasMerged(s, LearnerKey(kLearners[1])));  // nobody else saved Bo: the save stands
    ASSERT_FALSE(ann.records.isEmpty());
    EXPECT_EQ(ann.records[0].name, "module1");
    EXPECT_EQ(ann.records[0].taken, "6");                           // 1 + 2 away + 3 online
    EXPECT_EQ(ann.records[0].currentTest, Results(1, 4).toUtf8());  // the online save is the later
    EXPECT_EQ(ann.lastPage, 204u);
    for (const char *t : {"1", "12", "13", "22", "23", "24"})
        EXPECT_TRUE(ann.records[0].topics.contains(QLatin1String(t))) << t;
    EXPECT_EQ(ann.records.size(), 3);  // module1, and each machine's own
    ASSERT_FALSE(bo.records.isEmpty());
    EXPECT_EQ(bo.records[0].taken, "3");
    EXPECT_EQ(bo.lastPage, 103u);
    // The raw saves: the offline machine's four transactions, and the server's save of Ann that
    // each of its two transactions for Ann met.
    EXPECT_EQ(pg->Psql(role, QStringLiteral("SELECT count(*) FILTER (WHERE machine <> 'server'), count(*) FILTER "
                                            "(WHERE machine = 'server') FROM lumo.received;")),
              QStringLiteral("4|2"));
}
