// The settings store on a PostgreSQL server behaves as the SQLite file does, is chosen by the
// store's address, and says clearly when the server's tables are missing or too new.
#include "pg_test_server.h"

#include "platform/registry/ServerStore_p.h"

#include "player/core/PlayerState.h"
#include "player/core/ProgressStore.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace lumo;
using namespace lumo::core;
using namespace lumo::registry;

namespace {

// Runs the same operations on a store and writes down every result and every answer, so that
// two back ends can be compared line by line.
QString Transcript(Store &s)
{
    QStringList t;
    auto rec = [&](const QString &what, int rc, const QString &extra = QString()) {
        t << what + QStringLiteral(" -> ") + QString::number(rc)
                 + (extra.isEmpty() ? QString() : QStringLiteral(" ") + extra);
    };
    auto list = [&](const QString &path) {
        QStringList keys, vals;
        QString n;
        for (int i = 0; s.EnumKey(path, i, n) == Ok; ++i)
            keys << n;
        for (int i = 0; s.EnumValue(path, i, n) == Ok; ++i)
            vals << n;
        t << QStringLiteral("list %1: keys [%2] values [%3]")
                 .arg(path, keys.join(QLatin1Char('|')), vals.join(QLatin1Char('|')));
    };
    auto read = [&](const QString &key, const QString &name, int max = 0) {
        Value v;
        const int rc = s.ReadValue(key, name, v, max);
        rec(QStringLiteral("read %1/%2").arg(key, name), rc,
            QStringLiteral("type %1 text %2 number %3")
                .arg(int(v.type))
                .arg(QString::fromLatin1(v.text.toHex()))
                .arg(v.number));
    };
    const QString base = QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package");
    rec(QStringLiteral("open missing"), s.OpenKey(base));
    rec(QStringLiteral("create"), s.CreateKey(base + QStringLiteral("\\Demo_PCK\\Ann Lee\\modules\\0\\Topics\\3")));
    rec(QStringLiteral("create other case"),
        s.CreateKey(QStringLiteral("software\\lumo\\lumo_package\\DEMO_pck\\Bob")));
    rec(QStringLiteral("create ü"), s.CreateKey(base + QStringLiteral("\\Kurs_PCK\\Jürgen Öz")));
    rec(QStringLiteral("open folded ü"), s.OpenKey(base + QStringLiteral("\\kurs_pck\\JÜRGEN öz")));
    rec(QStringLiteral("bad path"), s.CreateKey(QStringLiteral("a\\\\b")));
    rec(QStringLiteral("edge slashes"), s.OpenKey(QStringLiteral("\\SOFTWARE\\")));
    list(base);
    list(base + QStringLiteral("\\Demo_PCK"));
    const QString learner = base + QStringLiteral("\\Demo_PCK\\Ann Lee");
    QByteArray bytes("\x00\x01\xff\xfe'\";--\\", 10);
    rec(QStringLiteral("write bytes"), s.WriteText(learner, QStringLiteral("username"), bytes));
    rec(QStringLiteral("write empty"), s.WriteText(learner, QStringLiteral("FT"), QByteArray()));
    rec(QStringLiteral("write quote name"), s.WriteText(learner, QStringLiteral("x'); DROP TABLE lumo.keys; --"), "v"));
    rec(QStringLiteral("write number"),
        s.WriteNumber(learner + QStringLiteral("\\modules"), QStringLiteral("lastpage"), 4000000000u));
    rec(QStringLiteral("rewrite other case"), s.WriteText(learner, QStringLiteral("USERNAME"), "second"));
    rec(QStringLiteral("write to missing key"), s.WriteText(base + QStringLiteral("\\nope"), QStringLiteral("a"), "b"));
    list(learner);
    read(learner, QStringLiteral("UserName"));
    read(learner, QStringLiteral("ft"));
    read(learner, QStringLiteral("x'); DROP TABLE lumo.keys; --"));
    read(learner + QStringLiteral("\\modules"), QStringLiteral("LASTPAGE"));
    read(learner, QStringLiteral("username"), 6);  // "second" + terminator needs 7
    read(learner, QStringLiteral("username"), 7);
    read(learner, QStringLiteral("missing"));
    rec(QStringLiteral("enum past end"), s.EnumKey(base, 5, *new QString));
    rec(QStringLiteral("delete value"), s.DeleteValue(learner, QStringLiteral("Ft")));
    rec(QStringLiteral("delete value again"), s.DeleteValue(learner, QStringLiteral("Ft")));
    rec(QStringLiteral("delete key with sub-keys"), s.DeleteKey(learner + QStringLiteral("\\modules")));
    rec(QStringLiteral("delete hive"), s.DeleteTree(QString()));
    // A failing transaction leaves nothing; a failing nested part undoes only itself.
    rec(QStringLiteral("failed transaction"), s.Transaction([&](Store &x) {
        x.CreateKey(base + QStringLiteral("\\Gone"));
        x.WriteText(learner, QStringLiteral("gone"), "1");
        return int(Failed);
    }));
    rec(QStringLiteral("nested"), s.Transaction([&](Store &x) {
        x.WriteText(learner, QStringLiteral("kept"), "1");
        x.Transaction([&](Store &y) {
            y.WriteText(learner, QStringLiteral("undone"), "1");
            return int(Failed);
        });
        return x.DeleteTree(learner + QStringLiteral("\\modules\\0\\Topics"));
    }));
    list(base);
    list(learner);
    list(learner + QStringLiteral("\\modules\\0"));
    // Listing index 0 again after deleting it walks through every sub-key.
    s.CreateKey(learner + QStringLiteral("\\modules\\0\\Topics\\1"));
    s.CreateKey(learner + QStringLiteral("\\modules\\0\\Topics\\2"));
    QString n;
    int deleted = 0;
    while (s.EnumKey(learner + QStringLiteral("\\modules\\0\\Topics"), 0, n) == Ok
           && s.DeleteKey(learner + QStringLiteral("\\modules\\0\\Topics\\") + n) == Ok)
        ++deleted;
    rec(QStringLiteral("deleted one by one"), deleted);
    rec(QStringLiteral("delete tree"), s.DeleteTree(QStringLiteral("software\\LUMO")));
    list(QString());
    return t.join(QLatin1Char('\n'));
}

// Every key and value of a hive, one line each, in listing order.
QString Dump(const Store &s, const QString &path = QString())
{
    QString out = QStringLiteral("[%1]\n").arg(path);
    QString n;
    for (int i = 0; s.EnumValue(path, i, n) == Ok; ++i) {
        Value v;
        s.ReadValue(path, n, v);
        out += QStringLiteral("  %1 = %2 %3 %4\n")
                   .arg(n)
                   .arg(int(v.type))
                   .arg(QString::fromLatin1(v.text.toHex()))
                   .arg(v.number);
    }
    for (int i = 0; s.EnumKey(path, i, n) == Ok; ++i)
        out += Dump(s, path.isEmpty() ? n : path + QLatin1Char('\\') + n);
    return out;
}

// A store file in tmp and, to compare with it, the hive of a new role on the server (its local
// copy in tmp too).
struct FileAndServer {
    Store sqlite, server;
    FileAndServer(lumo::test::PgTestServer *pg, const QTemporaryDir &tmp)
        : sqlite(tmp.path() + QStringLiteral("/registry.db")),
          server((qputenv("LUMO_LOCAL_STORE", (tmp.path() + QStringLiteral("/copy.db")).toUtf8()),
                  pg->Address(pg->NewRole())))
    {
    }
};

}  // namespace

TEST(ServerStore, BehavesAsTheSqliteFile)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    FileAndServer stores(pg, tmp);
    Store &sqlite = stores.sqlite, &server = stores.server;
    ASSERT_TRUE(server.IsOnline()) << server.RecoveryMessage().toStdString();
    EXPECT_EQ(server.RecoveryMessage(), QString());
    const QString expected = Transcript(sqlite);
    EXPECT_EQ(Transcript(server), expected);
    // This machine's copy follows the server, and nothing waits in it for the server: after
    // keys made, values rewritten and deleted, and a key deleted and made again in one go.
    for (Store *s : {&sqlite, &server}) {
        ASSERT_EQ(s->Transaction([](Store &t) {
            t.CreateKey(QStringLiteral("Keep\\Old\\Child"));
            t.CreateKey(QStringLiteral("Keep\\Sibling"));
            t.WriteText(QStringLiteral("Keep"), QStringLiteral("A"), "1");
            t.WriteText(QStringLiteral("Keep"), QStringLiteral("B"), "2");
            return t.WriteNumber(QString(), QStringLiteral("top"), 5);
        }),
                  Ok);
        ASSERT_EQ(s->Transaction([](Store &t) {
            t.DeleteTree(QStringLiteral("keep\\old"));
            t.CreateKey(QStringLiteral("KEEP\\Old\\New"));
            t.DeleteValue(QStringLiteral("keep"), QStringLiteral("a"));
            t.WriteText(QStringLiteral("keep"), QStringLiteral("b"), "3");
            return t.WriteText(QStringLiteral("keep"), QStringLiteral("C"), "4");
        }),
                  Ok);
    }
    EXPECT_EQ(Dump(server), Dump(sqlite));
    Store copy(tmp.path() + QStringLiteral("/copy.db"));
    EXPECT_EQ(Dump(copy), Dump(server));
}

TEST(ServerStore, ProgressSavedAndLoadedAsOnOneMachine)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    qputenv("LUMO_LOCAL_STORE", (tmp.path() + QStringLiteral("/copy.db")).toUtf8());
    const QString address = pg->Address(pg->NewRole());
    PlayerState state;
    state.courseFolderName = QStringLiteral("\\Demo_PCK");
    state.learnerKey = QStringLiteral("Ann Lee");
    state.currentPage = 17;
    state.progress.records.clear();
    for (int m = 0; m < 3; ++m) {
        ProgressRecord r = core::ModuleInfo::NewProgressRecord(QStringLiteral("module%1").arg(m + 1));
        r.taken = QString::number(m);
        r.topics = QStringList{QStringLiteral("1"), QString::number(m + 4)};
        state.progress.records.push_back(r);
    }
    state.progress.progressUpper = 2;
    {
        Store s(address);
        ASSERT_EQ(core::ModuleInfo::SaveProgress(state, s), Ok);
    }
    Store s(address);
    PlayerState loaded;
    loaded.courseFolderName = state.courseFolderName;
    loaded.learnerKey = state.learnerKey;
    ASSERT_EQ(core::ModuleInfo::LoadProgress(loaded, s, {}), Ok);
    EXPECT_EQ(loaded.currentPage, 17);
    EXPECT_EQ(loaded.progress.records, state.progress.records);
}

TEST(StoreAddress, ChosenByEnvironmentThenUserThenSystemFile)
{
    QTemporaryDir tmp;
    const QByteArray oldReg = qgetenv("LUMO_REGISTRY");
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("LUMO_REGISTRY");
    qputenv("XDG_CONFIG_HOME", (tmp.path() + QStringLiteral("/user")).toUtf8());
    qputenv("LUMO_SYSTEM_CONFIG", (tmp.path() + QStringLiteral("/etc")).toUtf8());
    EXPECT_EQ(Store::DefaultPath(), tmp.path() + QStringLiteral("/user/LUMO/registry.db"));
    test::writeFile(tmp.path() + QStringLiteral("/etc/store.conf"),
                    "# the training room\nstore = postgresql://server.example/lumo\n");
    EXPECT_EQ(Store::DefaultPath(), QStringLiteral("postgresql://server.example/lumo"));
    test::writeFile(tmp.path() + QStringLiteral("/user/lumo/store.conf"), "  Store=host=/run/lumo dbname=lumo\n");
    EXPECT_EQ(Store::DefaultPath(), QStringLiteral("host=/run/lumo dbname=lumo"));
    qputenv("LUMO_REGISTRY", "/tmp/own.db");
    EXPECT_EQ(Store::DefaultPath(), QStringLiteral("/tmp/own.db"));
    qputenv("LUMO_REGISTRY", oldReg);
    qunsetenv("LUMO_SYSTEM_CONFIG");
    if (hadConfig)
        qputenv("XDG_CONFIG_HOME", oldConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");

    const struct {
        const char *address;
        bool server;
    } cases[] = {
        {"postgresql://u@host:5432/lumo", true},
        {"postgres://host/lumo", true},
        {"host=/run/lumo dbname=lumo", true},
        {" dbname = lumo", true},
        {"/home/ann/.config/LUMO/registry.db", false},
        {"registry.db", false},
        {"./a=b.db", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Store::IsServerAddress(QString::fromLatin1(c.address)), c.server) << c.address;
}

TEST(ServerStore, SaysWhenTheTablesAreMissingOrNewer)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    qputenv("LUMO_LOCAL_STORE", (tmp.path() + QStringLiteral("/copy.db")).toUtf8());
    const QString role = pg->NewRole();
    const QString admin = QStringLiteral("lumo_admin");
    bool ok = false;
    pg->Psql(admin, QStringLiteral("CREATE DATABASE bare;"), &ok);
    ASSERT_TRUE(ok);
    {
        Store s(QStringLiteral("host=%1 dbname=bare user=%2").arg(pg->Socket(), role));
        EXPECT_FALSE(s.IsOnline());
        EXPECT_TRUE(s.IsOpen());  // the learner studies on this machine's copy
        EXPECT_TRUE(s.RecoveryMessage().contains(QStringLiteral("lumo-store init")))
            << s.RecoveryMessage().toStdString();
        EXPECT_EQ(s.CreateKey(QStringLiteral("SOFTWARE\\LUMO")), Ok);
    }
    // The player never creates the tables itself.
    EXPECT_EQ(pg->Psql(admin, QStringLiteral("\\c bare\nSELECT to_regclass('lumo.nodes') IS NULL;")),
              QStringLiteral("t"));

    pg->Psql(admin, QStringLiteral("UPDATE lumo.schema_version SET version = version + 1;"), &ok);
    ASSERT_TRUE(ok);
    {
        Store s(pg->Address(role));
        EXPECT_FALSE(s.IsOnline());
        EXPECT_TRUE(s.RecoveryMessage().contains(QStringLiteral("newer"))) << s.RecoveryMessage().toStdString();
        QString message;
        EXPECT_NE(PrepareServer(pg->Address(admin), message), Ok);
        EXPECT_TRUE(message.contains(QStringLiteral("newer"))) << message.toStdString();
    }
    pg->Psql(admin, QStringLiteral("UPDATE lumo.schema_version SET version = version - 1;"), &ok);
    ASSERT_TRUE(ok);
    Store s(pg->Address(role));
    EXPECT_TRUE(s.IsOnline()) << s.RecoveryMessage().toStdString();
    // The key made while the tables were missing was queued for the server: it arrives now.
    EXPECT_EQ(s.OpenKey(QStringLiteral("software\\lumo")), Ok);
}

TEST(LumoStoreTool, InitMovesTheRowsOfTheFirstVersionIntoTheNewTables)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    qputenv("LUMO_LOCAL_STORE", (tmp.path() + QStringLiteral("/copy.db")).toUtf8());
    const QString admin = QStringLiteral("lumo_admin");
    const QString role = pg->NewRole();
    bool ok = false;
    pg->Psql(admin, QStringLiteral("CREATE DATABASE first_version;"), &ok);
    ASSERT_TRUE(ok);
    const auto at = [&](const QString &who) {
        return QStringLiteral("host=%1 dbname=first_version user=%2").arg(pg->Socket(), who);
    };
    QString message;
    ASSERT_EQ(PrepareServerUpTo(at(admin), 1, message), Ok) << message.toStdString();
    // A hive as the first version wrote it: a key per row, a value per row.
    const QString rows =
        pg->Psql(role,
                 QStringLiteral(
                     "INSERT INTO lumo.keys(id, parent, name, folded) VALUES (101, 0, 'SOFTWARE', 'software'),"
                     " (102, 101, 'Zeta', 'zeta'), (103, 101, 'Alpha', 'alpha');"
                     "INSERT INTO lumo.vals(key, name, folded, type, data) VALUES (102, 'Name', 'name', 1, '\\x00ff');"
                     "INSERT INTO lumo.vals(key, name, folded, type, number) VALUES (102, 'page', 'page', 2, 7);"
                     "INSERT INTO lumo.vals(key, name, folded, type, data) VALUES (0, 'top', 'top', 1, 't');"),
                 &ok, "first_version");
    ASSERT_TRUE(ok) << rows.toStdString();
    {
        Store old(at(role));
        EXPECT_FALSE(old.IsOnline());
        EXPECT_TRUE(old.RecoveryMessage().contains(QStringLiteral("lumo-store init")))
            << old.RecoveryMessage().toStdString();
    }
    QProcess init;
    init.start(test::binDir() + QStringLiteral("/lumo-store"), {QStringLiteral("init"), at(admin)});
    ASSERT_TRUE(init.waitForFinished(60000));
    ASSERT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();
    EXPECT_EQ(
        pg->Psql(admin,
                 QStringLiteral("SELECT to_regclass('lumo.keys') IS NULL, max(version) FROM lumo.schema_version;"),
                 nullptr, "first_version"),
        QStringLiteral("t|2"));
    qputenv("LUMO_LOCAL_STORE", (tmp.path() + QStringLiteral("/after.db")).toUtf8());
    Store s(at(role));
    ASSERT_TRUE(s.IsOnline()) << s.RecoveryMessage().toStdString();
    QString name;
    ASSERT_EQ(s.EnumKey(QStringLiteral("software"), 0, name), Ok);
    EXPECT_EQ(name, QStringLiteral("Zeta"));
    ASSERT_EQ(s.EnumKey(QStringLiteral("software"), 1, name), Ok);
    EXPECT_EQ(name, QStringLiteral("Alpha"));
    ASSERT_EQ(s.EnumValue(QStringLiteral("SOFTWARE\\ZETA"), 1, name), Ok);
    EXPECT_EQ(name, QStringLiteral("page"));
    Value v;
    ASSERT_EQ(s.ReadValue(QStringLiteral("SOFTWARE\\zeta"), QStringLiteral("NAME"), v), Ok);
    EXPECT_EQ(v.text, QByteArray("\x00\xff", 2));
    ASSERT_EQ(s.ReadValue(QStringLiteral("SOFTWARE\\zeta"), QStringLiteral("page"), v), Ok);
    EXPECT_EQ(v.number, 7u);
    ASSERT_EQ(s.ReadValue(QString(), QStringLiteral("top"), v), Ok);
    EXPECT_EQ(v.text, QByteArray("t"));
    // And the store goes on from there.
    EXPECT_EQ(s.CreateKey(QStringLiteral("software\\Beta")), Ok);
    ASSERT_EQ(s.EnumKey(QStringLiteral("software"), 2, name), Ok);
    EXPECT_EQ(name, QStringLiteral("Beta"));
}

TEST(ServerStore, NoPasswordIsShownOrKept)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    qputenv("LUMO_LOCAL_STORE", (tmp.path() + QStringLiteral("/copy.db")).toUtf8());
    Store s(QStringLiteral("postgresql://ann:Secret99@%1:1/lumo?connect_timeout=2").arg(QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(s.IsOnline());
    EXPECT_FALSE(s.RecoveryMessage().contains(QStringLiteral("Secret99"))) << s.RecoveryMessage().toStdString();
    EXPECT_TRUE(s.RecoveryMessage().contains(QStringLiteral("127.0.0.1"))) << s.RecoveryMessage().toStdString();
    EXPECT_EQ(Store::ShownAddress(QStringLiteral("postgresql://ann:Secret99@db.example:5433/lumo?sslmode=require")),
              QStringLiteral("db.example:5433/lumo"));
    EXPECT_EQ(Store::ShownAddress(QStringLiteral("host=db.example dbname=lumo password=Secret99")),
              QStringLiteral("db.example/lumo"));

    // The tools' errors about the store name it the same way. The local copy cannot be made
    // either (its folder is a file), so that lumo-setup's write fails.
    lumo::test::writeFile(tmp.path() + QStringLiteral("/blocker"), "x");
    lumo::test::writeFile(tmp.path() + QStringLiteral("/from/LUMO_pack"), "");
    QFile::setPermissions(tmp.path() + QStringLiteral("/from/LUMO_pack"), QFile::ReadOwner | QFile::ExeOwner);
    const auto run = [&](const QString &tool, const QStringList &args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMO_REGISTRY"),
                   QStringLiteral("postgresql://ann:Secret99@127.0.0.1:1/lumo?connect_timeout=2"));
        env.insert(QStringLiteral("LUMO_LOCAL_STORE"), tmp.path() + QStringLiteral("/blocker/copy.db"));
        p.setProcessEnvironment(env);
        p.start(test::binDir() + QLatin1Char('/') + tool, args);
        p.waitForFinished(60000);
        return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    };
    for (const QString &said :
         {run(QStringLiteral("lumo-check"), {tmp.path() + QStringLiteral("/from")}),
          run(QStringLiteral("lumo-setup"), {QStringLiteral("install"), tmp.path() + QStringLiteral("/dest"),
                                             QStringLiteral("--from"), tmp.path() + QStringLiteral("/from")}),
          run(QStringLiteral("lumo-reg"), {QStringLiteral("query"), QStringLiteral("HKCU\\Software")})}) {
        EXPECT_TRUE(said.contains(QStringLiteral("127.0.0.1:1/lumo"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("Secret99"))) << said.toStdString();
    }
}

TEST(LumoStoreTool, CopiesAHiveToTheServerAndBack)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    const QString one = tmp.path() + QStringLiteral("/one.db");
    const QString back = tmp.path() + QStringLiteral("/back.db");
    {
        Store s(one);
        ASSERT_EQ(s.CreateKey(QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Ann Lee\\modules\\0\\Topics\\2")),
                  Ok);
        ASSERT_EQ(s.WriteText(QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Ann Lee"),
                              QStringLiteral("username"), QByteArray("\xc1\x00z", 3)),
                  Ok);
        ASSERT_EQ(s.WriteNumber(QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Ann Lee\\modules"),
                                QStringLiteral("lastpage"), 9),
                  Ok);
    }
    const QString server = pg->Address(pg->NewRole());
    auto run = [&](const QStringList &args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMO_LOCAL_STORE"), tmp.path() + QStringLiteral("/copy.db"));
        p.setProcessEnvironment(env);
        p.start(test::binDir() + QStringLiteral("/lumo-store"), args);
        p.waitForFinished(60000);
        return std::make_pair(p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError()));
    };
    EXPECT_EQ(run({QStringLiteral("copy"), one, server}).first, 0);
    const auto again = run({QStringLiteral("copy"), one, server});
    EXPECT_EQ(again.first, 1);  // the server's hive is no longer empty
    EXPECT_TRUE(again.second.contains(QStringLiteral("--replace"))) << again.second.toStdString();
    EXPECT_EQ(run({QStringLiteral("copy"), one, server, QStringLiteral("--replace")}).first, 0);
    EXPECT_EQ(run({QStringLiteral("copy"), server, back}).first, 0);
    qputenv("LUMO_LOCAL_STORE", (tmp.path() + QStringLiteral("/copy2.db")).toUtf8());
    Store a(one), b(back);
    EXPECT_TRUE(Dump(a).contains(QStringLiteral("username = 1 c1007a")));
    EXPECT_EQ(Dump(b), Dump(a));
}

TEST(ServerStore, AWriteTheServerRefusesFailsTheWholeTransaction)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    qputenv("LUMO_LOCAL_STORE", (tmp.path() + QStringLiteral("/copy.db")).toUtf8());
    const QString admin = QStringLiteral("lumo_admin");
    Store s(pg->Address(pg->NewRole()));
    ASSERT_TRUE(s.IsOnline());
    ASSERT_EQ(s.WriteText(QString(), QStringLiteral("before"), "1"), Ok);
    bool ok = false;
    pg->Psql(admin, QStringLiteral("REVOKE INSERT ON lumo.nodes FROM lumo_learner;"), &ok);
    ASSERT_TRUE(ok);
    // The keys go to the server with the commit; their refusal must undo every write.
    const int r = s.Transaction([](Store &t) {
        t.WriteText(QString(), QStringLiteral("before"), "2");
        if (int rc = t.CreateKey(QStringLiteral("SOFTWARE\\LUMO")))
            return rc;
        return t.WriteText(QStringLiteral("SOFTWARE\\LUMO"), QStringLiteral("v"), "x");
    });
    pg->Psql(admin, QStringLiteral("GRANT INSERT ON lumo.nodes TO lumo_learner;"), &ok);
    EXPECT_NE(r, Ok);
    Value v;
    EXPECT_EQ(s.ReadValue(QString(), QStringLiteral("before"), v), Ok);
    EXPECT_EQ(v.text, QByteArray("1"));
    EXPECT_EQ(s.OpenKey(QStringLiteral("SOFTWARE")), NotFound);
    // The store goes on working, and this machine's copy took nothing of the failed save.
    EXPECT_EQ(s.CreateKey(QStringLiteral("SOFTWARE")), Ok);
    Store copy(tmp.path() + QStringLiteral("/copy.db"));
    EXPECT_EQ(copy.ReadValue(QString(), QStringLiteral("before"), v), Ok);
    EXPECT_EQ(v.text, QByteArray("1"));
}

TEST(ServerStore, ToolsUseTheServerNamedByTheAddress)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    const QString role = pg->NewRole();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMO_REGISTRY"), pg->Address(role));
    env.insert(QStringLiteral("LUMO_LOCAL_STORE"), tmp.path() + QStringLiteral("/copy.db"));
    p.setProcessEnvironment(env);
    p.start(test::binDir() + QStringLiteral("/lumo-reg"),
            {QStringLiteral("add"), QStringLiteral("HKCU\\Software\\LUMO\\LUMO_Package"), QStringLiteral("/v"),
             QStringLiteral("path"), QStringLiteral("/d"), QStringLiteral("/opt/lumo"), QStringLiteral("/f")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Written to the role's hive on the server, read back under another spelling of the key.
    EXPECT_EQ(
        pg->Psql(role, QStringLiteral("SELECT position(convert_to('/opt/lumo', 'UTF8') in vals) > 0 FROM lumo.nodes"
                                      " WHERE path = 'software\\lumo\\lumo_package';")),
        QStringLiteral("t"));
    qputenv("LUMO_LOCAL_STORE", (tmp.path() + QStringLiteral("/other.db")).toUtf8());
    Store s(pg->Address(role));
    Value v;
    ASSERT_EQ(s.ReadValue(QString::fromLatin1(kProductKey), QStringLiteral("PATH"), v), Ok);
    EXPECT_EQ(v.text, QByteArray("/opt/lumo"));
}

// A branch is read as the file reads it: the key's values, its sub-keys in creation order each
// with its values, nothing deeper; also for the hive itself, inside a transaction, for a key
// that is missing and for a path that is no key path.
TEST(ServerStore, ReadsABranchAsTheFileDoes)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    FileAndServer stores(pg, tmp);
    Store &sqlite = stores.sqlite, &server = stores.server;
    ASSERT_TRUE(server.IsOnline()) << server.RecoveryMessage().toStdString();
    for (Store *s : {&sqlite, &server})
        ASSERT_EQ(s->Transaction([](Store &t) {
            t.CreateKey(QStringLiteral("Top\\Zed\\Deep"));
            t.CreateKey(QStringLiteral("top\\alpha"));
            t.CreateKey(QStringLiteral("TOP\\Mid"));
            t.CreateKey(QStringLiteral("Other"));
            t.WriteText(QStringLiteral("Top"), QStringLiteral("B"), "2");
            t.WriteNumber(QStringLiteral("top"), QStringLiteral("a"), 7);
            t.WriteText(QStringLiteral("Top\\ALPHA"), QStringLiteral("UserName"), QByteArray("\x00\xff", 2));
            t.WriteText(QStringLiteral("Top\\Zed\\Deep"), QStringLiteral("hidden"), "h");
            return t.WriteNumber(QString(), QStringLiteral("root"), 1);
        }),
                  Ok);
    const auto shown = [](const Store &s, const QString &path) {
        KeyBranch b;
        QString out = QString::number(s.ReadBranch(path, b)) + QLatin1Char(':');
        const auto values = [&](const NamedValues &k) {
            for (const auto &[name, v] : k.values)
                out += QStringLiteral(" %1=%2/%3/%4")
                           .arg(name)
                           .arg(int(v.type))
                           .arg(QString::fromLatin1(v.text.toHex()))
                           .arg(v.number);
        };
        values(b);
        for (const KeyBranch::SubKey &sub : b.subKeys) {
            out += QStringLiteral(" [") + sub.name;
            values(sub);
            out += QLatin1Char(']');
        }
        return out;
    };
    EXPECT_EQ(shown(sqlite, QStringLiteral("Top")),
              QStringLiteral("0: B=1/32/0 a=2//7 [Zed] [alpha UserName=1/00ff/0] [Mid]"));
    for (const QString &path : {QStringLiteral("Top"), QStringLiteral("top\\"), QStringLiteral("\\TOP\\ZED"), QString(),
                                QStringLiteral("Top\\Zed\\Deep"), QStringLiteral("Nope"), QStringLiteral("Top\\Nope"),
                                QStringLiteral("Top\\\\Zed")})
        EXPECT_EQ(shown(server, path), shown(sqlite, path)) << path.toStdString();
    server.Transaction([&](Store &t) {
        EXPECT_EQ(shown(t, QStringLiteral("Top")), shown(sqlite, QStringLiteral("Top")));
        return int(Ok);
    });
}
