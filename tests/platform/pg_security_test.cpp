// Each account sees only its own hive, and the server enforces it: the rules are read from the
// server's catalog (so a table added later is covered too), and a learner's own psql session
// cannot read or change another learner's rows. The staff role reads every hive and writes none.
#include "pg_test_server.h"

#include <QTemporaryDir>

using namespace lumo;
using namespace lumo::registry;

TEST(ServerRules, EveryPerAccountTableIsKeptToItsOwnerByTheServer)
{
    LUMO_NEED_PG();
    const QString admin = QStringLiteral("lumo_admin");
    bool ok = false;
    // Tables of LUMO's schema with an owner column, and whether RLS is on and forced.
    const QString tables =
        pg->Psql(admin,
                 QStringLiteral("SELECT c.relname, c.relrowsecurity, c.relforcerowsecurity FROM pg_class c"
                                " JOIN pg_namespace n ON n.oid = c.relnamespace"
                                " WHERE n.nspname = 'lumo' AND c.relkind IN ('r', 'p')"
                                "  AND EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attname = "
                                "'owner' AND NOT a.attisdropped)"
                                " ORDER BY 1;"),
                 &ok);
    ASSERT_TRUE(ok) << tables.toStdString();
    const QStringList rows = tables.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_GE(rows.size(), 2);
    for (const QString &row : rows) {
        const QStringList f = row.split(QLatin1Char('|'));
        ASSERT_EQ(f.size(), 3);
        EXPECT_EQ(f[1], QStringLiteral("t")) << "row-level security off: " << f[0].toStdString();
        EXPECT_EQ(f[2], QStringLiteral("t")) << "row-level security not forced: " << f[0].toStdString();
        // The learners' policy limits both reading and writing to the own rows.
        const QString policy = pg->Psql(
            admin, QStringLiteral("SELECT count(*) FROM pg_policy p WHERE p.polrelid = 'lumo.%1'::regclass"
                                  " AND p.polcmd = '*' AND 'lumo_learner'::regrole = ANY (p.polroles)"
                                  " AND pg_get_expr(p.polqual, p.polrelid) LIKE '%owner = CURRENT_USER%'"
                                  " AND pg_get_expr(p.polwithcheck, p.polrelid) LIKE '%owner = CURRENT_USER%';")
                       .arg(f[0]));
        EXPECT_EQ(policy, QStringLiteral("1")) << f[0].toStdString();
        // The staff's policies only read.
        const QString staff = pg->Psql(
            admin, QStringLiteral(
                       "SELECT string_agg(p.polcmd::text, '') FROM pg_policy p WHERE p.polrelid = 'lumo.%1'::regclass"
                       " AND 'lumo_staff'::regrole = ANY (p.polroles);")
                       .arg(f[0]));
        EXPECT_EQ(staff, QStringLiteral("r")) << f[0].toStdString();
    }
    // No table without an owner column may be written by the runtime roles.
    EXPECT_EQ(
        pg->Psql(admin,
                 QStringLiteral(
                     "SELECT string_agg(c.relname || ':' || r.rolname, ',') FROM pg_class c JOIN pg_namespace n ON "
                     "n.oid = c.relnamespace,"
                     " (VALUES ('lumo_learner'), ('lumo_staff')) AS r(rolname)"
                     " WHERE n.nspname = 'lumo' AND c.relkind IN ('r', 'p', 'v', 'm')"
                     "  AND NOT EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attname = 'owner')"
                     "  AND has_table_privilege(r.rolname, c.oid, 'INSERT, UPDATE, DELETE, TRUNCATE');")),
        QString());
    // The runtime roles own nothing, are no superusers and cannot pass by the rules.
    EXPECT_EQ(
        pg->Psql(
            admin,
            QStringLiteral(
                "SELECT string_agg(r.rolname, ',') FROM pg_roles r WHERE (r.rolname IN ('lumo_learner', 'lumo_staff')"
                "  OR r.oid IN (SELECT member FROM pg_auth_members WHERE roleid IN ('lumo_learner'::regrole, "
                "'lumo_staff'::regrole)))"
                " AND (r.rolsuper OR r.rolbypassrls OR EXISTS (SELECT 1 FROM pg_class c WHERE c.relowner = r.oid AND"
                "  c.relnamespace = 'lumo'::regnamespace));")),
        QString());
    // No function that runs with its owner's rights without a fixed search_path; no view that
    // reads with its owner's rights.
    EXPECT_EQ(
        pg->Psql(admin,
                 QStringLiteral("SELECT string_agg(p.proname, ',') FROM pg_proc p WHERE p.pronamespace = "
                                "'lumo'::regnamespace AND p.prosecdef"
                                " AND NOT EXISTS (SELECT 1 FROM unnest(p.proconfig) c WHERE c LIKE 'search_path=%');")),
        QString());
    EXPECT_EQ(
        pg->Psql(admin, QStringLiteral("SELECT string_agg(c.relname, ',') FROM pg_class c WHERE c.relnamespace = "
                                       "'lumo'::regnamespace AND c.relkind = 'v'"
                                       " AND NOT coalesce('security_invoker=true' = ANY (c.reloptions), false);")),
        QString());
}

TEST(ServerRules, ALearnerCannotReadOrChangeAnotherLearnersRowsEvenWithPsql)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    qputenv("LUMO_LOCAL_STORE", (tmp.path() + QStringLiteral("/ann.db")).toUtf8());
    const QString ann = pg->NewRole();
    const QString bob = pg->NewRole();
    const QString staff = pg->NewRole("lumo_staff");
    {
        Store s(pg->Address(ann));
        ASSERT_TRUE(s.IsOnline()) << s.RecoveryMessage().toStdString();
        ASSERT_EQ(s.CreateKey(QStringLiteral("SOFTWARE\\LUMO\\Ann")), Ok);
        ASSERT_EQ(s.WriteText(QStringLiteral("SOFTWARE\\LUMO\\Ann"), QStringLiteral("username"), "Ann"), Ok);
    }
    qputenv("LUMO_LOCAL_STORE", (tmp.path() + QStringLiteral("/bob.db")).toUtf8());
    Store asBob(pg->Address(bob));
    ASSERT_TRUE(asBob.IsOnline());
    EXPECT_EQ(asBob.OpenKey(QStringLiteral("SOFTWARE")), NotFound);

    const QString annRows = QStringLiteral("owner = '%1'").arg(ann);
    const struct {
        const char *sql;
        const char *expect;  // psql's output; "ERROR" when it must fail
    } attempts[] = {
        {"SELECT count(*) FROM lumo.nodes WHERE %1;", "0"},
        {"SELECT count(*) FROM lumo.hives WHERE %1;", "0"},
        {"WITH d AS (UPDATE lumo.nodes SET vals = 'x' WHERE %1 RETURNING 1) SELECT count(*) FROM d;", "0"},
        {"WITH d AS (DELETE FROM lumo.nodes WHERE %1 RETURNING 1) SELECT count(*) FROM d;", "0"},
        {"INSERT INTO lumo.nodes(owner, path, parent, name, seq) VALUES ('%2', 'x', '', 'X', 1);", "ERROR"},
        // Ann's lock: Bob can neither see it to lock it nor take it by inserting it.
        {"SELECT count(*) FROM (SELECT 1 FROM lumo.hives WHERE %1 FOR UPDATE) l;", "0"},
        {"INSERT INTO lumo.hives(owner) VALUES ('%2') ON CONFLICT (owner) DO UPDATE SET saves = 0;", "ERROR"},
        {"UPDATE lumo.nodes SET owner = '%2';", ""},  // touches only the own rows, and may not give them away
        {"ALTER TABLE lumo.nodes DISABLE ROW LEVEL SECURITY;", "ERROR"},
        {"TRUNCATE lumo.nodes;", "ERROR"},
        {"SET row_security = off; SELECT count(*) FROM lumo.nodes;", "ERROR"},
    };
    for (const auto &a : attempts) {
        const QString sql =
            QString::fromLatin1(a.sql).replace(QLatin1String("%1"), annRows).replace(QLatin1String("%2"), ann);
        bool ok = false;
        const QString out = pg->Psql(bob, sql, &ok);
        if (QLatin1String(a.expect) == QLatin1String("ERROR"))
            EXPECT_FALSE(ok) << sql.toStdString() << " gave " << out.toStdString();
        else
            EXPECT_TRUE(ok && out == QLatin1String(a.expect)) << sql.toStdString() << " gave " << out.toStdString();
    }
    // Bob's own row handed to Ann is refused as well.
    asBob.CreateKey(QStringLiteral("Mine"));
    bool ok = true;
    const QString out = pg->Psql(bob, QStringLiteral("UPDATE lumo.nodes SET owner = '%1';").arg(ann), &ok);
    EXPECT_FALSE(ok) << out.toStdString();

    // Ann's hive is whole; the staff role reads it and cannot write anywhere.
    EXPECT_EQ(pg->Psql(staff, QStringLiteral("SELECT position(convert_to('Ann', 'UTF8') in vals) > 0 FROM lumo.nodes"
                                             " WHERE %1 AND path = 'software\\lumo\\ann';")
                                  .arg(annRows)),
              QStringLiteral("t"));
    for (const char *sql : {"UPDATE lumo.nodes SET vals = 'x';", "DELETE FROM lumo.nodes;",
                            "INSERT INTO lumo.nodes(path, parent, name, seq) VALUES ('s', '', 'S', 1);",
                            "UPDATE lumo.hives SET saves = 0;"}) {
        pg->Psql(staff, QString::fromLatin1(sql), &ok);
        EXPECT_FALSE(ok) << sql;
    }
}

TEST(ServerRules, ReadableHivesFollowTheRole)
{
    LUMO_NEED_PG();
    QTemporaryDir tmp;
    const QString ann = pg->NewRole();
    const QString bob = pg->NewRole();
    const QString staff = pg->NewRole("lumo_staff");
    for (const QString &who : {ann, bob}) {
        qputenv("LUMO_LOCAL_STORE", (tmp.path() + QLatin1Char('/') + who + QStringLiteral(".db")).toUtf8());
        Store s(pg->Address(who));
        ASSERT_EQ(s.WriteText(QString(), QStringLiteral("who"), who.toUtf8()), Ok);
    }
    const std::vector<Hive> all = OpenReadableHives(pg->Address(staff));
    QStringList owners;
    for (const Hive &h : all) {
        Value v;
        if (h.owner == ann || h.owner == bob) {
            owners << h.owner;
            ASSERT_EQ(h.store->ReadValue(QString(), QStringLiteral("who"), v), Ok);
            EXPECT_EQ(v.text, h.owner.toUtf8());
            EXPECT_EQ(h.store->WriteText(QString(), QStringLiteral("who"), "staff"), AccessDenied);
            EXPECT_EQ(h.store->CreateKey(QStringLiteral("X")), AccessDenied);
        }
    }
    EXPECT_EQ(owners, (QStringList{ann, bob}));

    qputenv("LUMO_LOCAL_STORE", (tmp.path() + QStringLiteral("/own.db")).toUtf8());
    const std::vector<Hive> own = OpenReadableHives(pg->Address(bob));
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].owner, bob);
    const std::vector<Hive> file = OpenReadableHives(tmp.path() + QStringLiteral("/file.db"));
    ASSERT_EQ(file.size(), 1u);
    EXPECT_FALSE(file[0].owner.isEmpty());
}
