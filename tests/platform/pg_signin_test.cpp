// Signing in, registering and changing a profile on a training room's server: what each step
// asks of the server, counted twice, as round trips by the client and as statements in the
// server's own log; and the same steps when the server goes away in the middle of a session.
#include "pg_test_server.h"

#include "platform/registry/PgConnection_p.h"

#include "player/core/PlayerState.h"
#include "player/core/ProgressStore.h"
#include "player/learners/LearnerStore.h"

#include <QFile>
#include <QTemporaryDir>

using namespace lumo;
using namespace lumo::core;
using namespace lumo::registry;
using namespace lumo::learners;
using namespace lumo::learners::UserInfo;

namespace {

constexpr int kLearners = 30;

// What one role's connection asks of the server between Start() and a reading: the client's
// round trips, and the statements the server logged for that connection.
class ServerTalk {
public:
    ServerTalk(lumo::test::PgTestServer *pg, const QString &role) : m_pg(pg), m_role(role)
    {
        // Before the role connects: only its own sessions log their statements.
        m_pg->Psql(QStringLiteral("lumo_admin"), QStringLiteral("ALTER ROLE %1 SET log_statement = 'all';").arg(role));
    }
    // Once the store is connected: its session is the role's only one.
    bool FindSession()
    {
        m_pid = m_pg->Psql(QStringLiteral("lumo_admin"),
                           QStringLiteral("SELECT pid FROM pg_stat_activity WHERE usename = '%1';").arg(m_role));
        return !m_pid.isEmpty() && !m_pid.contains(QLatin1Char('\n'));
    }
    void Start()
    {
        m_flights = PgConnection::Flights();
        m_logAt = QFile(m_pg->LogFile()).size();
    }
    quint64 RoundTrips() const { return PgConnection::Flights() - m_flights; }
    // Every step counted ends with an answer awaited, so the server has logged all it ran.
    int Statements() const
    {
        QFile log(m_pg->LogFile());
        if (!log.open(QIODevice::ReadOnly) || !log.seek(m_logAt))
            return -1;
        const QByteArray session = " [" + m_pid.toLatin1() + "] ";
        int n = 0;
        for (const QByteArray &line : log.readAll().split('\n'))
            if (line.contains(session) && (line.contains("LOG:  execute ") || line.contains("LOG:  statement: ")))
                ++n;
        return n;
    }

private:
    lumo::test::PgTestServer *m_pg;
    QString m_role, m_pid;
    quint64 m_flights = 0;
    qint64 m_logAt = 0;
};

QString Name(int i) { return QStringLiteral("Learner%1 Lee").arg(i, 2, 10, QLatin1Char('0')); }

// A learner's progress of many modules and topics, so that the hive is far more than the
// learner keys a sign-in reads.
void SaveSomeProgress(Store &store, const QString &course, const QString &learnerKey)
{
    PlayerState p;
    p.courseFolderName = course;
    p.learnerKey = learnerKey;
    p.progress.records.clear();
    for (int m = 0; m < 20; ++m) {
        ProgressRecord r = ModuleInfo::NewProgressRecord(QStringLiteral("module%1").arg(m + 1));
        for (int t = 1; t <= 10; ++t)
            r.topics << QString::number(t);
        p.progress.records.push_back(r);
    }
    ASSERT_EQ(ModuleInfo::SaveProgress(p, store), Ok);
}

}  // namespace

TEST(ServerSignIn, EveryStepIsOneRoundTripOfFewStatementsWhateverTheHiveHolds)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    qputenv("LUMO_LOCAL_STORE", (tmp.path() + QStringLiteral("/copy.db")).toUtf8());
    const QString role = pg->NewRole();
    ServerTalk talk(pg, role);
    Store store(pg->Address(role));
    ASSERT_TRUE(store.IsOnline()) << store.RecoveryMessage().toStdString();
    ASSERT_TRUE(talk.FindSession());

    PlayerState state;
    state.courseFolderName = QStringLiteral("\\Demo_PCK");
    struct Step {
        const char *what;
        quint64 trips;
        int statements;
    };
    std::vector<Step> steps;
    const auto count = [&](const char *what, const std::function<void()> &step) {
        talk.Start();
        step();
        steps.push_back({what, talk.RoundTrips(), talk.Statements()});
    };

    for (int i = 0; i < kLearners; ++i) {
        ASSERT_EQ(SetNewLearner(state, Name(i).section(u' ', 0, 0), QStringLiteral("Lee"),
                                QStringLiteral("l%1@example.org").arg(i)),
                  LearnerOk);
        if (i == kLearners - 1)
            count("registration", [&] { EXPECT_EQ(SaveNewLearner(state, store), Ok); });
        else
            ASSERT_EQ(SaveNewLearner(state, store), Ok);
        SaveSomeProgress(store, state.courseFolderName, state.learnerKey);
    }

    LearnerList list;
    count("the list of learners", [&] { list = ListLearners(state, store); });
    ASSERT_EQ(list.count, kLearners);
    EXPECT_EQ(list.displayNames.first(), Name(0));
    EXPECT_EQ(list.displayNames.last(), Name(kLearners - 1));

    std::optional<QString> key;
    count("a learner found by name", [&] { key = FindLearnerKey(state, store, Name(17)); });
    ASSERT_EQ(key, Name(17));

    PlayerState signedIn;
    signedIn.courseFolderName = state.courseFolderName;
    count("a learner's account read", [&] { EXPECT_EQ(LoadLearner(signedIn, store, *key), LearnerOk); });
    EXPECT_EQ(*signedIn.learner, (LearnerRecord{Name(17), QStringLiteral("Learner17"), QStringLiteral("Lee"),
                                                QStringLiteral("l17@example.org"), QStringLiteral("F")}));
    count("a learner who is not there",
          [&] { EXPECT_EQ(LoadLearner(signedIn, store, QStringLiteral("Nobody Here")), LearnerNotFound); });

    signedIn.learnerKey = *key;
    LearnerRecord changed = *signedIn.learner;
    changed.useremail = QStringLiteral("new@example.org");
    count("a profile saved", [&] { EXPECT_EQ(SaveProfile(signedIn, store, changed), Ok); });

    for (const Step &s : steps) {
        // A read: one statement. A save: its lock, its writes and the commit in one round trip,
        // as no other machine saved since this store's last save.
        const bool save = std::string(s.what) == "registration" || std::string(s.what) == "a profile saved";
        EXPECT_EQ(s.trips, 1u) << s.what;
        EXPECT_LE(s.statements, save ? 5 : 1) << s.what;
        EXPECT_GE(s.statements, 1) << s.what;  // the server's log was read
    }

    // Everything written is on the server, as another machine reads it.
    qputenv("LUMO_LOCAL_STORE", (tmp.path() + QStringLiteral("/other.db")).toUtf8());
    Store other(pg->Address(role));
    PlayerState there;
    there.courseFolderName = state.courseFolderName;
    ASSERT_EQ(LoadLearner(there, other, *key), LearnerOk);
    EXPECT_EQ(there.learner->useremail, QStringLiteral("new@example.org"));
    EXPECT_EQ(ListLearners(there, other).count, kLearners);
}

TEST(ServerSignIn, AServerLostInTheMiddleLeavesTheLearnersOnThisMachinesCopy)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    qputenv("LUMO_LOCAL_STORE", (tmp.path() + QStringLiteral("/copy.db")).toUtf8());
    const QString role = pg->NewRole();
    Store store(pg->Address(role));
    ASSERT_TRUE(store.IsOnline()) << store.RecoveryMessage().toStdString();
    PlayerState state;
    state.courseFolderName = QStringLiteral("\\Demo_PCK");
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(SetNewLearner(state, Name(i).section(u' ', 0, 0), QStringLiteral("Lee"), QStringLiteral("a@b.c")),
                  LearnerOk);
        ASSERT_EQ(SaveNewLearner(state, store), Ok);
    }
    ASSERT_TRUE(pg->Stop());
    const LearnerList list = ListLearners(state, store);
    PlayerState signedIn;
    signedIn.courseFolderName = state.courseFolderName;
    const int loaded = LoadLearner(signedIn, store, Name(1));
    ASSERT_TRUE(pg->Restart());
    EXPECT_FALSE(store.IsOnline());
    EXPECT_EQ(list.displayNames, (QStringList{Name(0), Name(1), Name(2)}));
    EXPECT_EQ(loaded, LearnerOk);
    EXPECT_EQ(signedIn.learner->username, Name(1));
}
