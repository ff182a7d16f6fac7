// Preparing a server: LUMO's tables, roles and rules, and their upgrades.
#include "platform/registry/HiveTree_p.h"
#include "platform/registry/PgConnection_p.h"
#include "platform/registry/Registry.h"
#include "platform/registry/ServerStore_p.h"

#include <QHash>

namespace lumo::registry {

namespace {

// Every table that holds rows of one account: each carries an "owner" column and is kept to
// its owner by the server.
// (Those of older versions are there only until their upgrade.)
const char *const kPerAccountTables[] = {"lumo.hives", "lumo.nodes", "lumo.received", "lumo.keys", "lumo.vals"};

// The steps from one version to the next; step i brings the tables from version i to i + 1.
const char *const kUpgrades[] = {
    // 0 -> 1
    // Key ids come from a sequence the program draws from in advance, so that a save can send
    // its new keys without waiting for each one's id.
    "CREATE SEQUENCE lumo.key_ids AS bigint;"
    "CREATE TABLE lumo.keys("
    " id bigint PRIMARY KEY DEFAULT nextval('lumo.key_ids'),"
    " owner name NOT NULL DEFAULT current_user,"
    " parent bigint NOT NULL,"
    " name text NOT NULL,"
    " folded text NOT NULL,"
    " UNIQUE (owner, parent, folded));"
    "CREATE INDEX keys_by_parent ON lumo.keys(owner, parent, id);"
    "CREATE TABLE lumo.vals("
    " id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    " owner name NOT NULL DEFAULT current_user,"
    " key bigint NOT NULL,"
    " name text NOT NULL,"
    " folded text NOT NULL,"
    " type int NOT NULL,"
    " data bytea,"
    " number bigint,"
    " UNIQUE (owner, key, folded));"
    "CREATE INDEX vals_by_key ON lumo.vals(owner, key, id);"
    // The transactions made away from the server that it has received, so that none is
    // applied twice.
    // The raw writes and the machine they came from stay, for staff to look at.
    "CREATE TABLE lumo.received("
    " owner name NOT NULL DEFAULT current_user,"
    " batch text NOT NULL,"
    " machine text NOT NULL DEFAULT '',"
    " ops bytea,"
    " at timestamptz NOT NULL DEFAULT now(),"
    " PRIMARY KEY (owner, batch));",
    // 1 -> 2: a key is one row with all its values, found by its folded path; each account
    // has a row of its own that its transactions lock. The rows of version 1 are carried over
    // by MoveKeysToNodes before the old tables go.
    "CREATE TABLE lumo.hives("
    " owner name PRIMARY KEY DEFAULT current_user,"
    " saves bigint NOT NULL DEFAULT 0);"
    "CREATE TABLE lumo.nodes("
    " owner name NOT NULL DEFAULT current_user,"
    " path text NOT NULL,"
    " parent text NOT NULL,"
    " name text NOT NULL,"
    " seq bigint NOT NULL,"
    " vals bytea NOT NULL DEFAULT '',"
    " PRIMARY KEY (owner, path));"
    "CREATE INDEX nodes_by_parent ON lumo.nodes(owner, parent, seq);",
};

// Version 1 kept a row per key (with ids) and a row per value; version 2 one row per key.
// Run inside the upgrade's transaction, with the administrator's connection, which reads
// every owner's rows.
bool MoveKeysToNodes(PgConnection &conn, QString &message)
{
    PgResult keys = conn.Exec("SELECT owner, id, parent, name, folded FROM lumo.keys ORDER BY owner, id");
    PgResult vals = conn.Exec("SELECT owner, key, name, type, data, number FROM lumo.vals ORDER BY owner, id");
    if (!keys.Ok() || !vals.Ok()) {
        message = (keys.Ok() ? vals : keys).Error();
        return false;
    }
    struct Row {
        QString owner, path, parent, name;
        qint64 seq;
        QList<HiveValue> values;
    };
    QHash<QPair<QString, qint64>, Row> rows;  // by (owner, id)
    QList<QPair<QString, qint64>> order;
    for (int i = 0; i < keys.Rows(); ++i) {
        const QString owner = keys.Text(i, 0);
        const qint64 id = keys.Int(i, 1), parent = keys.Int(i, 2);
        // Ids grow with creation, so a parent comes before its children.
        auto up = rows.constFind({owner, parent});
        if (parent != 0 && up == rows.constEnd())
            continue;  // a key whose parent is gone was never reachable
        const QString parentPath = parent == 0 ? QString() : up->path;
        const QString folded = keys.Text(i, 4);
        rows.insert({owner, id}, Row{owner,
                                     parentPath.isEmpty() ? folded : parentPath + QLatin1Char('\\') + folded,
                                     parentPath,
                                     keys.Text(i, 3),
                                     id,
                                     {}});
        order << qMakePair(owner, id);
    }
    for (int i = 0; i < vals.Rows(); ++i) {
        const QPair<QString, qint64> at{vals.Text(i, 0), vals.Int(i, 1)};
        auto it = rows.find(at);
        if (it == rows.end()) {
            if (at.second != 0)
                continue;
            // Values on the hive itself.
            it = rows.insert(at, Row{at.first, QString(), QString(), QString(), 0, {}});
            order << at;
        }
        const QString name = vals.Text(i, 2);
        HiveValue v{name, name.toCaseFolded(), ValueType::Text, {}, 0};
        if (vals.Int(i, 3) == 2) {
            v.type = ValueType::Number;
            v.number = quint32(vals.Int(i, 5));
        } else {
            v.text = vals.Bytes(i, 4);
        }
        it->values << v;
    }
    QStringList owners, paths, parents, names;
    QList<qint64> seqs;
    QList<QByteArray> blobs;
    for (const auto &at : std::as_const(order)) {
        const Row &r = rows[at];
        owners << r.owner;
        paths << r.path;
        parents << r.parent;
        names << r.name;
        seqs << r.seq;
        blobs << EncodeValues(r.values);
    }
    PgResult moved =
        conn.Exec("INSERT INTO lumo.nodes(owner, path, parent, name, seq, vals)"
                  " SELECT * FROM unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::bigint[], $6::bytea[])",
                  {PgParam::TextArray(owners), PgParam::TextArray(paths), PgParam::TextArray(parents),
                   PgParam::TextArray(names), PgParam::BigintArray(seqs), PgParam::ByteaArray(blobs)});
    if (!moved.Ok()) {
        message = moved.Error();
        return false;
    }
    PgResult dropped = conn.Run("DROP TABLE lumo.keys; DROP TABLE lumo.vals; DROP SEQUENCE lumo.key_ids");
    if (!dropped.Ok())
        message = dropped.Error();
    return dropped.Ok();
}

}  // namespace

int PrepareServer(const QString &address, QString &message)
{
    return PrepareServerUpTo(address, kServerSchemaVersion, message);
}

int PrepareServerUpTo(const QString &address, int version, QString &message)
{
    PgConnection conn(address);
    if (!conn.Connected()) {
        message = QStringLiteral("cannot reach the server %1: %2").arg(DisplayAddress(address), conn.Error());
        return AccessDenied;
    }
    auto run = [&](const char *sql) {
        PgResult r = conn.Run(sql);
        if (!r.Ok())
            message = r.Error();
        return r.Ok();
    };
    if (!run("BEGIN"))
        return Failed;
    const bool roles = run("DO $$ BEGIN"
                           " IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'lumo_learner') THEN"
                           "  CREATE ROLE lumo_learner NOLOGIN NOSUPERUSER NOBYPASSRLS NOCREATEDB NOCREATEROLE; END IF;"
                           " IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'lumo_staff') THEN"
                           "  CREATE ROLE lumo_staff NOLOGIN NOSUPERUSER NOBYPASSRLS NOCREATEDB NOCREATEROLE; END IF;"
                           " END $$")
                       && run("CREATE SCHEMA IF NOT EXISTS lumo") && run("REVOKE ALL ON SCHEMA lumo FROM PUBLIC")
                       && run("GRANT USAGE ON SCHEMA lumo TO lumo_learner, lumo_staff")
                       && run("CREATE TABLE IF NOT EXISTS lumo.schema_version(version int NOT NULL)")
                       && run("LOCK TABLE lumo.schema_version IN EXCLUSIVE MODE")
                       && run("REVOKE ALL ON lumo.schema_version FROM PUBLIC")
                       && run("GRANT SELECT ON lumo.schema_version TO lumo_learner, lumo_staff");
    if (!roles) {
        conn.Run("ROLLBACK");
        return Failed;
    }
    PgResult v = conn.Run("SELECT coalesce(max(version), 0) FROM lumo.schema_version");
    if (!v.Ok()) {
        message = v.Error();
        conn.Run("ROLLBACK");
        return Failed;
    }
    const int have = int(v.Int(0, 0));
    if (have > kServerSchemaVersion) {
        message = QStringLiteral("the server holds LUMO tables of version %1, newer than this LUMO understands (%2)")
                      .arg(have)
                      .arg(kServerSchemaVersion);
        conn.Run("ROLLBACK");
        return Failed;
    }
    bool ok = true;
    for (int step = have; ok && step < version; ++step) {
        ok = run(kUpgrades[step]);
        if (ok && step == 1)
            ok = MoveKeysToNodes(conn, message);
    }
    // The rules are set again on every run, so a table added by an upgrade gets them too.
    for (const char *table : kPerAccountTables) {
        if (!ok)
            break;
        const QByteArray t(table);
        PgResult there = conn.Exec("SELECT to_regclass($1) IS NOT NULL", {QString::fromLatin1(table)});
        if (!there.Ok() || there.Text(0, 0) != QLatin1String("t"))
            continue;
        const QByteArray policyOwn = "lumo_own_rows";
        const QByteArray policyStaff = "lumo_staff_reads";
        for (const QByteArray &sql : {
                 "ALTER TABLE " + t + " ENABLE ROW LEVEL SECURITY",
                 "ALTER TABLE " + t + " FORCE ROW LEVEL SECURITY",
                 "DROP POLICY IF EXISTS " + policyOwn + " ON " + t,
                 "DROP POLICY IF EXISTS " + policyStaff + " ON " + t,
                 "CREATE POLICY " + policyOwn + " ON " + t
                     + " TO lumo_learner USING (owner = current_user) WITH CHECK (owner = current_user)",
                 "CREATE POLICY " + policyStaff + " ON " + t + " FOR SELECT TO lumo_staff USING (true)",
                 "REVOKE ALL ON " + t + " FROM PUBLIC",
                 "GRANT SELECT, INSERT, UPDATE, DELETE ON " + t + " TO lumo_learner",
                 "GRANT SELECT ON " + t + " TO lumo_staff",
             }) {
            if (!(ok = run(sql.constData())))
                break;
        }
    }
    if (ok && version < 2)
        ok = run("GRANT USAGE ON SEQUENCE lumo.key_ids TO lumo_learner");
    if (ok && have < version) {
        ok = run("DELETE FROM lumo.schema_version")
             && conn.Exec("INSERT INTO lumo.schema_version(version) VALUES($1)", {version}).Ok();
    }
    if (!ok || !run("COMMIT")) {
        conn.Run("ROLLBACK");
        return Failed;
    }
    message =
        have >= version
            ? QStringLiteral("the LUMO tables on %1 are up to date (version %2)").arg(DisplayAddress(address)).arg(have)
            : QStringLiteral("the LUMO tables on %1 are now at version %2").arg(DisplayAddress(address)).arg(version);
    return Ok;
}

}  // namespace lumo::registry
