// Preparing a server, listing the hives a caller may read, and copying a hive between stores.
#include "platform/registry/PgConnection_p.h"
#include "platform/registry/Registry.h"
#include "platform/registry/ServerStore_p.h"

namespace lumo::registry {

namespace {

// Every table that holds rows of one account: each carries an "owner" column and is kept to
// its owner by the server.
const char *const kPerAccountTables[] = {"lumo.keys", "lumo.vals", "lumo.received"};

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
};

} // namespace

// Everything from BEGIN to COMMIT is one transaction, and PostgreSQL undoes table and role changes
// as well as rows, so a step that fails leaves the server at the version it had. On success
// message says which version the tables are at.
int PrepareServer(const QString &address, QString &message)
{
    PgConnection conn(address);
    if (!conn.Connected()) {
        message = QStringLiteral("cannot reach the server %1: %2").arg(DisplayAddress(address), conn.Error());
        return AccessDenied;
    }
    // Keeps the server's error text for the first statement that fails, because its callers stop
    // there. The ROLLBACK calls go straight to conn.Run, so they leave that text alone.
    auto run = [&](const char *sql) {
        PgResult r = conn.Run(sql);
        if (!r.Ok())
            message = r.Error();
        return r.Ok();
    };
    if (!run("BEGIN"))
        return Failed;
    // The order counts: the roles must exist before anything is granted to them, and the schema
    // before its table. CREATE ROLE has no IF NOT EXISTS, hence the DO block. The lock is held
    // until the transaction ends and conflicts with itself, so a second run waits here and then
    // reads the version the first one left; plain reads still get through.
    const bool roles =
        run("DO $$ BEGIN"
            " IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'lumo_learner') THEN"
            "  CREATE ROLE lumo_learner NOLOGIN NOSUPERUSER NOBYPASSRLS NOCREATEDB NOCREATEROLE; END IF;"
            " IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'lumo_staff') THEN"
            "  CREATE ROLE lumo_staff NOLOGIN NOSUPERUSER NOBYPASSRLS NOCREATEDB NOCREATEROLE; END IF;"
            " END $$")
        && run("CREATE SCHEMA IF NOT EXISTS lumo")
        && run("REVOKE ALL ON SCHEMA lumo FROM PUBLIC")
        && run("GRANT USAGE ON SCHEMA lumo TO lumo_learner, lumo_staff")
        && run("CREATE TABLE IF NOT EXISTS lumo.schema_version(version int NOT NULL)")
        && run("LOCK TABLE lumo.schema_version IN EXCLUSIVE MODE")
        && run("REVOKE ALL ON lumo.schema_version FROM PUBLIC")
        && run("GRANT SELECT ON lumo.schema_version TO lumo_learner, lumo_staff");
    if (!roles) {
        conn.Run("ROLLBACK");
        return Failed;
    }
    // A version table that was only just created is empty; coalesce turns its null maximum into 0,
    // so the upgrades start at the first step.
    PgResult v = conn.Run("SELECT coalesce(max(version), 0) FROM lumo.schema_version");
    if (!v.Ok()) {
        message = v.Error();
        conn.Run("ROLLBACK");
        return Failed;
    }
    const int have = int(v.Int(0, 0));
    // Newer tables may have a shape these steps know nothing about, so the run ends before
    // touching them and the rollback also takes back the grants made above.
    if (have > kServerSchemaVersion) {
        message = QStringLiteral("the server holds LUMO tables of version %1, newer than this LUMO understands (%2)")
                      .arg(have).arg(kServerSchemaVersion);
        conn.Run("ROLLBACK");
        return Failed;
    }
    bool ok = true;
    // A server at version 0 starts with kUpgrades[0], and one already at kServerSchemaVersion runs
    // no step. Raising that constant therefore needs a matching entry in kUpgrades, or the index
    // runs past the array.
    for (int step = have; ok && step < kServerSchemaVersion; ++step)
        ok = run(kUpgrades[step]);
    // The rules are set again on every run, so a table added by an upgrade gets them too.
    for (const char *table : kPerAccountTables) {
        if (!ok)
            break;
        const QByteArray t(table);
        const QByteArray policyOwn = "lumo_own_rows";
        const QByteArray policyStaff = "lumo_staff_reads";
        // PostgreSQL cannot create a policy that already exists, so both are dropped first to let
        // the list run again. FORCE applies the policies to the table's owner too. USING limits
        // the rows a learner can see or change, WITH CHECK the rows a learner can write; staff get
        // a policy and a grant for SELECT alone.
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
            // The assignment is meant: ok carries the failure out to the table loop, which then
            // stops as well.
            if (!(ok = run(sql.constData())))
                break;
        }
    }
    // Learners need this to draw key ids with nextval. The ids in lumo.vals come from an identity
    // column, which needs no grant of its own.
    ok = ok && run("GRANT USAGE ON SEQUENCE lumo.key_ids TO lumo_learner");
    // Delete and insert leave a single version row, and it commits together with the upgrades it
    // describes.
    if (ok && have < kServerSchemaVersion) {
        ok = run("DELETE FROM lumo.schema_version")
             && conn.Exec("INSERT INTO lumo.schema_version(version) VALUES($1)", {kServerSchemaVersion}).Ok();
    }
    if (!ok || !run("COMMIT")) {
        conn.Run("ROLLBACK");
        return Failed;
    }
    // have still holds the version found at the start, so equality means no upgrade step ran.
    message = have == kServerSchemaVersion
                  ? QStringLiteral("the LUMO tables on %1 are up to date (version %2)").arg(DisplayAddress(address)).arg(have)
                  : QStringLiteral("the LUMO tables on %1 are now at version %2").arg(DisplayAddress(address)).arg(kServerSchemaVersion);
    return Ok;
}

// A staff member on a server gets one hive per account; everyone else gets at most their own. The
// list is empty when that store does not open.
std::vector<Hive> OpenReadableHives(const QString &address)
{
    std::vector<Hive> hives;
    if (Store::IsServerAddress(address)) {
        // Shared, because the same connection is handed to the view of each account.
        auto conn = std::make_shared<PgConnection>(address);
        if (conn->Connected()) {
            // This asks whether the caller has the role's privileges, directly or by inheritance.
            // On a server without that role the query fails, and the caller is treated as an
            // ordinary account.
            PgResult staff = conn->Exec("SELECT pg_has_role(current_user, 'lumo_staff', 'USAGE')");
            if (staff.Ok() && staff.Rows() == 1 && staff.Text(0, 0) == QLatin1String("t")) {
                // UNION drops duplicates, so an account with rows in both tables is listed once.
                PgResult owners = conn->Exec("SELECT owner FROM lumo.keys UNION SELECT owner FROM lumo.vals ORDER BY 1");
                for (int row = 0; owners.Ok() && row < owners.Rows(); ++row) {
                    const QString owner = owners.Text(row, 0);
                    hives.push_back({owner, std::unique_ptr<Store>(new Store(ServerStore::View(conn, owner)))});
                }
                return hives;
            }
        }
    }
    // Also reached for a server address when the caller is not staff or the connection above
    // failed.
    auto own = std::make_unique<Store>(address);
    if (own->IsOpen()) {
        // The name is read before the store is moved into the list.
        const QString owner = own->Owner();
        hives.push_back({owner, std::move(own)});
    }
    return hives;
}

namespace {
// Copies a key depth first: the key itself, its values, then each subkey by recursion. An empty
// path is the root, which has no key to create. The first nonzero result ends the whole copy.
int CopyKey(const Store &from, Store &to, const QString &path)
{
    if (!path.isEmpty())
        if (int r = to.CreateKey(path))
            return r;
    QString name;
    for (int i = 0; from.EnumValue(path, i, name) == Ok; ++i) {
        Value v;
        if (int r = from.ReadValue(path, name, v))
            return r;
        // Numbers keep their type; a value of any other type is written as text.
        const int r = v.type == ValueType::Number ? to.WriteNumber(path, name, v.number) : to.WriteText(path, name, v.text);
        if (r)
            return r;
    }
    // Below the root the names are joined with a backslash: path "A" and subkey "B" give "A\B",
    // while a top key is just "A".
    for (int i = 0; from.EnumKey(path, i, name) == Ok; ++i)
        if (int r = CopyKey(from, to, path.isEmpty() ? name : path + QLatin1Char('\\') + name))
            return r;
    return Ok;
}
} // namespace

// The two stores must not hold the same hive: with replace, the target is emptied before anything
// is read from the source.
int CopyHive(const Store &from, Store &to, bool replace, QString &message)
{
    if (!from.IsOpen() || !to.IsOpen()) {
        message = QStringLiteral("a store cannot be opened");
        return AccessDenied;
    }
    // Declared outside the lambda so that it lives until the whole transaction is over.
    const VerbatimWrites verbatim;   // a copy, not a learner's save
    const int r = to.Transaction([&](Store &t) -> int {
        QString name;
        if (t.EnumKey(QString(), 0, name) == Ok) {
            if (!replace) {
                message = QStringLiteral("the target already holds keys (use --replace to empty it first)");
                return Failed;
            }
            QStringList old;
            // The names are collected before anything is deleted. Deleting while counting would
            // skip keys: with A, B and C, removing A moves B to index 0, and index 1 is then C.
            for (int i = 0; t.EnumKey(QString(), i, name) == Ok; ++i)
                old << name;
            for (const QString &k : old)
                if (int rc = t.DeleteTree(k))
                    return rc;
        }
        // The general text is only a fallback, so a message that is already set stays.
        const int rc = CopyKey(from, t, QString());
        if (rc && message.isEmpty())
            message = QStringLiteral("copying failed (result %1); the target is unchanged").arg(rc);
        return rc;
    });
    return r;
}

} // namespace lumo::registry
