// Every wait on the training room's server is bounded, and nobody but the account itself can
// make its saves wait: another learner holding every lock it can take does not stall a save;
// a machine of the same account holding the hive's lock, a server that stops answering, and a
// server whose disk is full each leave the save on this machine, sent when the server can take it.
#include "pg_test_server.h"

#include "platform/registry/PgConnection_p.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/mount.h>

using namespace lumo;
using namespace lumo::registry;

namespace {

const QString kKey = QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Bob Ray\\modules");

// One save: "v0" holds the round; the other values are the round followed by `pad` bytes that
// do not compress.
int Save(Store &s, const QByteArray &round, int values = 20, int pad = 0)
{
    return s.Transaction([&](Store &t) {
        if (int r = t.CreateKey(kKey + QStringLiteral("\\Topics\\") + QString::fromLatin1(round)))
            return r;
        for (int i = 0; i < values; ++i) {
            QByteArray text = round;
            for (int n = 0; i > 0 && text.size() < pad; ++n)
                text += QCryptographicHash::hash(round + QByteArray::number(i * 1000 + n), QCryptographicHash::Sha256);
            if (int r = t.WriteText(kKey, QStringLiteral("v%1").arg(i), text))
                return r;
        }
        return int(Ok);
    });
}

QByteArray Saved(const QString &address, const QString &copy)
{
    qputenv("LUMO_LOCAL_STORE", copy.toUtf8());
    Store s(address);
    Value v;
    if (!s.IsOnline() || s.ReadValue(kKey, QStringLiteral("v0"), v) != Ok)
        return "(not on the server)";
    return v.text;
}

// A psql session of a role running the SQL in the background, until it is ended.
class Holder {
public:
    Holder(lumo::test::PgTestServer *pg, const QString &role, const QString &sql) : m_pg(pg), m_role(role)
    {
        m_p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                           QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), pg->Socket(),
                                           QStringLiteral("-U"), role, QStringLiteral("-d"), QStringLiteral("lumo")});
        m_p.waitForStarted();
        m_p.write((sql + QStringLiteral("\nSELECT pg_sleep(60);\n")).toUtf8());
        m_p.waitForBytesWritten(5000);
        m_p.closeWriteChannel();
    }
    ~Holder()
    {
        // The server notices a gone client only after the sleep: its session is ended too.
        m_pg->Psql(QStringLiteral("lumo_admin"),
                   QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '%1' AND "
                                  "query LIKE '%pg_sleep(60)%';")
                       .arg(m_role));
        m_p.kill();
        m_p.waitForFinished();
    }
    // Waits until the session sleeps, holding what it took.
    bool Holding()
    {
        for (int i = 0; i < 200; ++i) {
            if (m_p.state() != QProcess::Running)
                return false;
            const QString n = m_pg->Psql(
                QStringLiteral("lumo_admin"),
                QStringLiteral(
                    "SELECT count(*) FROM pg_stat_activity WHERE usename = '%1' AND query LIKE '%pg_sleep(60)%'"
                    " AND state = 'active';")
                    .arg(m_role));
            if (n == QLatin1String("1"))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    bool Running() const { return m_p.state() == QProcess::Running; }
    QString Output() { return QString::fromLocal8Bit(m_p.readAllStandardError()); }

private:
    lumo::test::PgTestServer *m_pg;
    QString m_role;
    QProcess m_p;
};

}  // namespace

TEST(ServerBounds, AnotherLearnerHoldingEveryLockSheCanTakeDoesNotStallASave)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    const QString ann = pg->NewRole();
    const QString bob = pg->NewRole();
    qputenv("LUMO_LOCAL_STORE", (tmp.path() + QStringLiteral("/bob.db")).toUtf8());
    Store s(pg->Address(bob));
    ASSERT_TRUE(s.IsOnline());
    ASSERT_EQ(Save(s, "1"), Ok);
    // Ann takes what she can: an advisory lock named after Bob, and every row of LUMO's
    // tables she can see, for update.
    Holder annHolds(pg, ann,
                    QStringLiteral("BEGIN;"
                                   "SELECT pg_advisory_lock(hashtextextended('%1', 7301));"
                                   "SELECT pg_advisory_lock(hashtext('%1'));"
                                   "INSERT INTO lumo.hives(owner) VALUES (current_user) ON CONFLICT DO NOTHING;"
                                   "SELECT count(*) FROM (SELECT 1 FROM lumo.hives FOR UPDATE) a;"
                                   "SELECT count(*) FROM (SELECT 1 FROM lumo.nodes FOR UPDATE) b;"
                                   "SELECT count(*) FROM (SELECT 1 FROM lumo.received FOR UPDATE) c;")
                        .arg(bob));
    ASSERT_TRUE(annHolds.Holding()) << annHolds.Output().toStdString();
    for (int round = 2; round <= 4; ++round)
        ASSERT_EQ(Save(s, QByteArray::number(round)), Ok);
    // Saved on the server, not kept aside, while Ann still holds everything.
    EXPECT_TRUE(s.IsOnline()) << s.RecoveryMessage().toStdString();
    EXPECT_TRUE(annHolds.Running());
    EXPECT_EQ(Saved(pg->Address(bob), tmp.path() + QStringLiteral("/check.db")), QByteArray("4"));
}

TEST(ServerBounds, AWaitOnTheServerEndsAtItsBoundAndTheSaveIsSentAtTheNextStart)
{
    LUMO_NEED_PG();
    // Each way of making Bob's save wait, and how it ends.
    const struct {
        const char *what;
        std::function<std::function<void()>(const QString &bob)> hinder;
    } cases[] = {
        {"another machine of the same account stuck in the middle of a save, holding the hive's lock",
         [&](const QString &bob) -> std::function<void()> {
             auto stuck = std::make_shared<Holder>(
                 pg, bob, QStringLiteral("BEGIN; SELECT 1 FROM lumo.hives WHERE owner = current_user FOR UPDATE;"));
             EXPECT_TRUE(stuck->Holding()) << stuck->Output().toStdString();
             return [stuck] { EXPECT_TRUE(stuck->Running()) << "the wait ended only when the lock was let go"; };
         }},
        {"the account's own server process frozen: it neither answers nor lets the connection go",
         [&](const QString &bob) -> std::function<void()> {
             const pid_t backend =
                 pg->Psql(QStringLiteral("lumo_admin"),
                          QStringLiteral(
                              "SELECT pid FROM pg_stat_activity WHERE usename = '%1' AND application_name = 'LUMO';")
                              .arg(bob))
                     .toInt();
             EXPECT_GT(backend, 0);
             EXPECT_EQ(::kill(backend, SIGSTOP), 0);
             return [backend] { ::kill(backend, SIGCONT); };
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        const QString bob = pg->NewRole();
        const QString copy = tmp.path() + QStringLiteral("/bob.db");
        qputenv("LUMO_LOCAL_STORE", copy.toUtf8());
        {
            Store s(pg->Address(bob));
            ASSERT_TRUE(s.IsOnline());
            ASSERT_EQ(Save(s, "1"), Ok);
            const std::function<void()> release = c.hinder(bob);
            QElapsedTimer waited;
            waited.start();
            EXPECT_EQ(Save(s, "2"), Ok);
            const qint64 took = waited.elapsed();
            release();
            EXPECT_LT(took, kServerWaitMs + 5000);
            // Kept on this machine, and read back from there.
            EXPECT_FALSE(s.IsOnline());
            Value v;
            ASSERT_EQ(s.ReadValue(kKey, QStringLiteral("v0"), v), Ok);
            EXPECT_EQ(v.text, QByteArray("2"));
        }
        qputenv("LUMO_LOCAL_STORE", copy.toUtf8());
        {
            Store again(pg->Address(bob));
            EXPECT_TRUE(again.IsOnline()) << again.RecoveryMessage().toStdString();
        }
        EXPECT_EQ(Saved(pg->Address(bob), tmp.path() + QStringLiteral("/check.db")), QByteArray("2"));
    }
}

TEST(ServerBounds, ASaveTheServerHasNoRoomForIsKeptAndSentLater)
{
    LUMO_NEED_PG();
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting the small file system for the server's table needs root";
    QTemporaryDir tmp;
    QFile::setPermissions(tmp.path(), QFile::permissions(tmp.path()) | QFile::ExeOther | QFile::ExeGroup);
    const QString tiny = tmp.path() + QStringLiteral("/tiny");
    QDir().mkpath(tiny);
    if (::mount("tmpfs", tiny.toLocal8Bit().constData(), "tmpfs", 0, "size=2m,mode=0777") != 0)
        GTEST_SKIP() << "a tmpfs cannot be mounted here (" << std::strerror(errno) << ")";
    struct Unmount {
        QString dir;
        ~Unmount() { ::umount2(dir.toLocal8Bit().constData(), MNT_DETACH); }
    } unmount{tiny};
    const QString admin = QStringLiteral("lumo_admin");
    const QString space = QStringLiteral("tiny_%1").arg(::getpid());
    const QString db = QStringLiteral("tight_%1").arg(::getpid());
    const QString user = qEnvironmentVariable("LUMO_PG_USER", QStringLiteral("nobody"));
    ASSERT_EQ(std::system(("chown " + user.toStdString() + " '" + tiny.toStdString() + "'").c_str()), 0);
    bool ok = false;
    QString out =
        pg->Psql(admin, QStringLiteral("CREATE TABLESPACE %1 LOCATION '%2';").arg(space, tiny), &ok, "postgres");
    ASSERT_TRUE(ok) << out.toStdString();
    out = pg->Psql(admin, QStringLiteral("CREATE DATABASE %1;").arg(db), &ok, "postgres");
    ASSERT_TRUE(ok) << out.toStdString();
    const QString at = QStringLiteral("host=%1 dbname=%2 user=%3").arg(pg->Socket(), db);
    QString message;
    ASSERT_EQ(PrepareServer(at.arg(admin), message), Ok) << message.toStdString();
    // The hive's rows live on the small file system.
    out = pg->Psql(admin,
                   QStringLiteral("ALTER TABLE lumo.nodes SET TABLESPACE %1;"
                                  "ALTER INDEX lumo.nodes_pkey SET TABLESPACE %1;"
                                  "ALTER INDEX lumo.nodes_by_parent SET TABLESPACE %1;")
                       .arg(space),
                   &ok, db.toLatin1().constData());
    ASSERT_TRUE(ok) << out.toStdString();
    const QString bob = pg->NewRole();
    const QString copy = tmp.path() + QStringLiteral("/bob.db");
    qputenv("LUMO_LOCAL_STORE", copy.toUtf8());
    {
        Store s(at.arg(bob));
        ASSERT_TRUE(s.IsOnline()) << s.RecoveryMessage().toStdString();
        ASSERT_EQ(Save(s, "1"), Ok);
        // The disk fills up.
        const QString filler = tiny + QStringLiteral("/filler");
        std::system(("dd if=/dev/zero of='" + filler.toStdString() + "' bs=4k 2>/dev/null; sync").c_str());
        // Saves bigger than what is left: each is refused by the server and kept here.
        for (int round = 2; round <= 4; ++round) {
            if (round == 3)
                EXPECT_FALSE(s.IsOnline()) << "the save of a full disk was taken";
            EXPECT_EQ(Save(s, QByteArray::number(round), 400, 200), Ok);
            Value v;
            ASSERT_EQ(s.ReadValue(kKey, QStringLiteral("v0"), v), Ok);
            EXPECT_EQ(v.text, QByteArray::number(round));
        }
        EXPECT_FALSE(s.IsOnline());
        QFile::remove(filler);
    }
    qputenv("LUMO_LOCAL_STORE", copy.toUtf8());
    {
        Store again(at.arg(bob));
        EXPECT_TRUE(again.IsOnline()) << again.RecoveryMessage().toStdString();
    }
    EXPECT_EQ(Saved(at.arg(bob), tmp.path() + QStringLiteral("/check.db")), QByteArray("4"));
    pg->Psql(admin, QStringLiteral("DROP DATABASE %1;").arg(db), &ok, "postgres");
    pg->Psql(admin, QStringLiteral("DROP TABLESPACE %1;").arg(space), &ok, "postgres");
}
