// Listing the hives a caller may read, and copying a hive between stores.
#include "platform/registry/PgConnection_p.h"
#include "platform/registry/Registry.h"
#include "platform/registry/ServerStore_p.h"
#include "platform/registry/StoreOps_p.h"

namespace lumo::registry {

// A member of the staff role gets one view for each owner on the server, all sharing a single
// connection. For a file, another account or a failed connection, the result is the caller's own
// store, or an empty list if that does not open.
std::vector<Hive> OpenReadableHives(const QString &address)
{
    std::vector<Hive> hives;
    if (Store::IsServerAddress(address)) {
        auto conn = std::make_shared<PgConnection>(address);
        if (conn->Connected()) {
            PgResult staff = conn->Exec("SELECT pg_has_role(current_user, 'lumo_staff', 'USAGE')");
            // PostgreSQL sends a boolean as the text "t" or "f".
            if (staff.Ok() && staff.Rows() == 1 && staff.Text(0, 0) == QLatin1String("t")) {
                PgResult owners = conn->Exec("SELECT DISTINCT owner FROM lumo.nodes ORDER BY 1");
                for (int row = 0; owners.Ok() && row < owners.Rows(); ++row) {
                    const QString owner = owners.Text(row, 0);
                    hives.push_back({owner, std::unique_ptr<Store>(new Store(ServerStore::View(conn, owner)))});
                }
                return hives;
            }
        }
    }
    auto own = std::make_unique<Store>(address);
    if (own->IsOpen()) {
        // The owner has to be read before the store is moved into the list.
        const QString owner = own->Owner();
        hives.push_back({owner, std::move(own)});
    }
    return hives;
}

namespace {
// Copies a key before its values and its values before its sub-keys, calling itself for each
// sub-key. The empty path is the root, which is not created. The first failed read or write ends
// the whole copy with its code.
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
        const int r =
            v.type == ValueType::Number ? to.WriteNumber(path, name, v.number) : to.WriteText(path, name, v.text);
        if (r)
            return r;
    }
    for (int i = 0; from.EnumKey(path, i, name) == Ok; ++i)
        if (int r = CopyKey(from, to, path.isEmpty() ? name : path + QLatin1Char('\\') + name))
            return r;
    return Ok;
}
}  // namespace

int CopyHive(const Store &from, Store &to, bool replace, QString &message)
{
    if (!from.IsOpen() || !to.IsOpen()) {
        message = QStringLiteral("a store cannot be opened");
        return AccessDenied;
    }
    // Must outlive the transaction below, since the writes made inside it are the ones to be
    // stored verbatim.
    const VerbatimWrites verbatim;  // a copy, not a learner's save
    // Emptying and copying share one transaction, so a failed copy does not cost the target its
    // old keys.
    const int r = to.Transaction([&](Store &t) -> int {
        QString name;
        if (t.EnumKey(QString(), 0, name) == Ok) {
            if (!replace) {
                message = QStringLiteral("the target already holds keys (use --replace to empty it first)");
                return Failed;
            }
            // Names are collected before anything is deleted, because deleting shifts the indexes:
            // with A, B and C, removing A moves B to index 0, and going on at index 1 would skip
            // it.
            QStringList old;
            for (int i = 0; t.EnumKey(QString(), i, name) == Ok; ++i)
                old << name;
            for (const QString &k : old)
                if (int rc = t.DeleteTree(k))
                    return rc;
        }
        const int rc = CopyKey(from, t, QString());
        if (rc && message.isEmpty())
            message = QStringLiteral("copying failed (result %1); the target is unchanged").arg(rc);
        return rc;
    });
    return r;
}

}  // namespace lumo::registry
