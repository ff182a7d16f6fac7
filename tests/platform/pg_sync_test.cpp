// The server store with several machines and an unreliable server, all real: concurrent
// processes saving for one learner, a server stopped and started by the test, a connection cut
// in the middle of a save, and a machine killed while it sends the work it kept.
#include "pg_test_server.h"

#include "platform/registry/PgConnection_p.h"

#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace lumo;
using namespace lumo::registry;

namespace {

constexpr int kValues = 30;
const QString kKey = QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Ann Lee\\modules");

// One save: the same round number in every value and as the only topic, as a progress save
// rewrites every record and replaces its topics.
int WriteRound(Store &s, quint32 round)
{
    return s.Transaction([&](Store &t) {
        if (int r = t.CreateKey(kKey))
            return r;
        for (int i = 0; i < kValues; ++i)
            if (int r = t.WriteText(kKey, QStringLiteral("v%1").arg(i), QByteArray::number(round)))
                return r;
        t.DeleteTree(kKey + QStringLiteral("\\Topics"));
        return t.CreateKey(kKey + QStringLiteral("\\Topics\\") + QString::number(round));
    });
}

// The round the store holds: 0 when none, -1 when its parts disagree (a mix of two saves).
qint64 ReadRound(Store &s)
{
    qint64 round = 0;
    s.Transaction([&](Store &t) {
        Value first;
        if (t.ReadValue(kKey, QStringLiteral("v0"), first) != Ok)
            return int(Ok);
        round = first.text.toLongLong();
        for (int i = 1; i < kValues; ++i) {
            Value v;
            if (t.ReadValue(kKey, QStringLiteral("v%1").arg(i), v) != Ok || v.text != first.text)
                round = -1;
        }
        QString topic;
        if (t.EnumKey(kKey + QStringLiteral("\\Topics"), 0, topic) != Ok
            || topic.toLongLong() != first.text.toLongLong()
            || t.EnumKey(kKey + QStringLiteral("\\Topics"), 1, topic) != NoMoreItems)
            round = -1;
        return int(Ok);
    });
    return round;
}

void UseLocalCopy(const QString &path) { qputenv("LUMO_LOCAL_STORE", path.toUtf8()); }

int Wait(pid_t child)
{
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

}  // namespace

TEST(ServerSync, TwoMachinesSavingOneLearnerLeaveOneWholeSave)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    const QString address = pg->Address(pg->NewRole());
    constexpr int kRounds = 40;
    pid_t children[3];
    for (int c = 0; c < 3; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            UseLocalCopy(tmp.path() + QStringLiteral("/machine%1.db").arg(c));
            Store s(address);
            if (!s.IsOnline())
                _exit(2);
            int bad = 0;
            for (int r = 1; r <= kRounds; ++r) {
                if (c < 2)
                    bad += WriteRound(s, quint32(c * 1000 + r)) != Ok;
                else
                    bad += ReadRound(s) < 0;  // a third machine looking while they save
            }
            _exit(bad ? 1 : 0);
        }
    }
    for (pid_t child : children)
        EXPECT_EQ(Wait(child), 0);
    UseLocalCopy(tmp.path() + QStringLiteral("/check.db"));
    Store s(address);
    const qint64 round = ReadRound(s);
    EXPECT_TRUE(round == kRounds || round == 1000 + kRounds) << round;
}

TEST(ServerSync, ServerAwayAtStartWorkIsKeptAndSentLater)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    UseLocalCopy(tmp.path() + QStringLiteral("/copy.db"));
    const QString role = pg->NewRole();
    const QString address = pg->Address(role);
    {
        Store s(address);
        ASSERT_TRUE(s.IsOnline());
        ASSERT_EQ(WriteRound(s, 1), Ok);
    }
    ASSERT_TRUE(pg->Stop());
    {
        Store s(address);
        EXPECT_FALSE(s.IsOnline());
        ASSERT_TRUE(s.IsOpen());
        // One sentence, said once at start.
        const QString said = s.RecoveryMessage();
        EXPECT_TRUE(said.contains(QStringLiteral("cannot reach"))) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QLatin1Char('.')) && !said.contains(QStringLiteral(". "))
                    && !said.contains(QLatin1Char('\n')))
            << said.toStdString();
        // The learner goes on from the last save; the queue is not part of the hive.
        EXPECT_EQ(ReadRound(s), 1);
        QString top;
        EXPECT_EQ(s.EnumKey(QString(), 0, top), Ok);
        EXPECT_EQ(top, QStringLiteral("SOFTWARE"));
        EXPECT_EQ(s.EnumKey(QString(), 1, top), NoMoreItems);
        ASSERT_EQ(WriteRound(s, 2), Ok);
        ASSERT_EQ(WriteRound(s, 3), Ok);
    }
    {
        Store s(address);  // still away: the work waits, and more is added
        EXPECT_EQ(ReadRound(s), 3);
        ASSERT_EQ(WriteRound(s, 4), Ok);
    }
    ASSERT_TRUE(pg->Restart());
    {
        Store s(address);
        ASSERT_TRUE(s.IsOnline()) << s.RecoveryMessage().toStdString();
        EXPECT_EQ(s.RecoveryMessage(), QString());
        EXPECT_EQ(ReadRound(s), 4);
    }
    // Sent once: the three saves made away arrived, and a further start sends nothing again.
    EXPECT_EQ(pg->Psql(role, QStringLiteral("SELECT count(*) FROM lumo.received;")), QStringLiteral("3"));
    {
        Store again(address);
        EXPECT_EQ(ReadRound(again), 4);
    }
    EXPECT_EQ(pg->Psql(role, QStringLiteral("SELECT count(*) FROM lumo.received;")), QStringLiteral("3"));
    UseLocalCopy(tmp.path() + QStringLiteral("/other.db"));
    Store fresh(address);
    EXPECT_EQ(ReadRound(fresh), 4);
}

TEST(ServerSync, ConnectionCutInTheMiddleOfASaveLosesNothing)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    UseLocalCopy(tmp.path() + QStringLiteral("/copy.db"));
    const QString role = pg->NewRole();
    const QString address = pg->Address(role);
    {
        Store s(address);
        ASSERT_TRUE(s.IsOnline());
        ASSERT_EQ(WriteRound(s, 1), Ok);
        int runs = 0;
        const int r = s.Transaction([&](Store &t) {
            ++runs;
            t.CreateKey(kKey);
            t.WriteText(kKey, QStringLiteral("v0"), "2");
            if (runs == 1)  // the server drops this connection half-way
                pg->Psql(QStringLiteral("lumo_admin"),
                         QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '%1';")
                             .arg(role));
            for (int i = 1; i < kValues; ++i)
                if (int rc = t.WriteText(kKey, QStringLiteral("v%1").arg(i), "2"))
                    return rc;
            t.DeleteTree(kKey + QStringLiteral("\\Topics"));
            return t.CreateKey(kKey + QStringLiteral("\\Topics\\2"));
        });
        EXPECT_EQ(r, Ok);
        EXPECT_EQ(runs, 2);  // once on the server, cut; again on this machine's copy
        EXPECT_FALSE(s.IsOnline());
        EXPECT_EQ(ReadRound(s), 2);
        ASSERT_EQ(WriteRound(s, 3), Ok);
    }
    Store s(address);
    EXPECT_TRUE(s.IsOnline());
    EXPECT_EQ(ReadRound(s), 3);
}

TEST(ServerSync, MachineKilledWhileSendingSendsEverythingOnce)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    const QString copy = tmp.path() + QStringLiteral("/copy.db");
    UseLocalCopy(copy);
    const QString role = pg->NewRole();
    const QString address = pg->Address(role);
    constexpr int kSaves = 30;
    ASSERT_TRUE(pg->Stop());
    {
        Store s(address);
        ASSERT_FALSE(s.IsOnline());
        for (int r = 1; r <= kSaves; ++r) {
            ASSERT_EQ(WriteRound(s, quint32(r)), Ok);
            // Each save also leaves its own mark, to count on the server.
            ASSERT_EQ(s.CreateKey(QStringLiteral("Saves\\%1").arg(r)), Ok);
        }
    }
    ASSERT_TRUE(pg->Restart());
    // The test watches the server receive the queue and kills the sending start as soon as
    // part of it has arrived, three times; a fourth start finishes.
    PgConnection watch(address);
    ASSERT_TRUE(watch.Connected()) << watch.Error().toStdString();
    const auto received = [&] {
        PgResult n = watch.Exec("SELECT count(*) FROM lumo.received");
        return n.Ok() ? int(n.Int(0, 0)) : -1;
    };
    int finished = 0;
    bool killedHalfWay = false;
    for (int attempt = 0; attempt < 4 && !finished; ++attempt) {
        const int before = received();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Store s(address);
            _exit(s.IsOnline() ? 0 : 1);
        }
        if (attempt < 3) {
            for (int polls = 0; polls < 200000; ++polls) {
                const int n = received();
                if (n > before || n == 2 * kSaves)
                    break;
            }
            kill(child, SIGKILL);
        }
        finished = Wait(child) == 0;
        const int sent = received();
        killedHalfWay |= !finished && sent > 0 && sent < 2 * kSaves;
    }
    ASSERT_TRUE(finished);
    EXPECT_TRUE(killedHalfWay) << "no start was killed in the middle of sending";
    UseLocalCopy(tmp.path() + QStringLiteral("/check.db"));
    Store s(address);
    EXPECT_EQ(ReadRound(s), kSaves);
    QString name;
    int marks = 0;
    while (s.EnumKey(QStringLiteral("Saves"), marks, name) == Ok)
        ++marks;
    EXPECT_EQ(marks, kSaves);
    // Every transaction kept away from the server arrived exactly once.
    EXPECT_EQ(pg->Psql(role, QStringLiteral("SELECT count(*), count(DISTINCT batch) FROM lumo.received;")),
              QStringLiteral("%1|%1").arg(2 * kSaves));
}
