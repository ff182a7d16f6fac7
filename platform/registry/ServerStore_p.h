#pragma once
// The settings store on a PostgreSQL server (private to the registry).
//
// Every account's keys live in the table lumo.nodes, one row per key with all its values
// (HiveTree_p.h), each row carrying its owner (the database role that wrote it). The server's
// row-level security keeps every role to its own rows; this code filters by owner as well,
// so that a staff role, which may read every row, reads one hive at a time.
//
// A transaction costs one round trip, or two, whatever it reads or writes. The store keeps
// the hive as its last transaction left it, with the account's save number then (raised by
// every transaction of the account, on any machine). The body runs on that hive at once, and
// its changed and deleted keys go to the server in one pipeline, as one statement each,
// between the account's lock (its own row of lumo.hives, which no other role can see or lock)
// with the check of the save number, and the commit. When another save came between, the
// check fails before any write, and the transaction runs again the first way, which is also
// the way when no hive is known (at the start, after a failure): one round trip takes the lock
// and reads the whole hive in one query, the body runs on it, a second round trip sends the
// writes and the commit. Writes to the tables that bypass the store (psql as the learner's own
// role) are not seen by a store that keeps a hive; a new store reads the server afresh.
// Outside a transaction, each read is one statement, and so is a key read with its sub-keys
// (ReadBranch). A wait the server bounds (a lock or a statement taking too long) or a save it
// refuses for lack of room is treated as the server being away.
//
// A server store keeps a copy of its hive in a local SQLite file (the "local copy"): every
// transaction committed on the server is applied to the copy too. When the server cannot be
// reached, the store works on the copy and queues each transaction there, under a hidden
// top-level key; the next start that reaches the server sends the queue first, each
// transaction exactly once (the server remembers which it has received), then refreshes the copy.
// A queued save of a learner's progress that finds the learner saved on the server meanwhile
// (by another machine) is merged with that save instead of overwriting it (ProgressMerge.h).
#include "platform/registry/StoreBackend_p.h"
#include "platform/registry/StoreOps_p.h"

#include "platform/registry/HiveTree_p.h"

#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <memory>
#include <optional>
#include <vector>

namespace lumo::registry {

class PgConnection;
class PgResult;
struct PgStatement;
struct ProgressSnapshot;

// The name of the hidden key under which the local copy queues transactions for the server.
inline constexpr const char *kQueueKey = "\x7fLUMO queue";

// The schema version this program reads and writes.
inline constexpr int kServerSchemaVersion = 2;

// PrepareServer, bringing the tables to the given version only (for testing upgrades).
int PrepareServerUpTo(const QString &address, int version, QString &message);

class ServerStore final : public StoreBackend {
public:
    // Connects; when the server cannot be used, works on the local copy and says why in message.
    static std::unique_ptr<ServerStore> Open(const QString &address);
    // A read-only view of one owner's hive through an existing connection (staff reports).
    static std::unique_ptr<ServerStore> View(std::shared_ptr<PgConnection> conn, const QString &owner);
    ~ServerStore() override;

    bool IsOpen() const override;
    QString RecoveryMessage() const override { return m_message; }
    bool IsServer() const override { return true; }
    bool IsOnline() const override { return m_online; }
    QString Owner() const override { return m_owner; }

    int OpenKey(const QString &path) override;
    int CreateKey(const QString &path) override;
    int DeleteKey(const QString &path) override;
    int DeleteTree(const QString &path) override;
    int EnumKey(const QString &path, int index, QString &name) override;
    int EnumValue(const QString &path, int index, QString &name) override;
    int ReadValue(const QString &key, const QString &name, Value &out, int maxChars) override;
    int WriteText(const QString &key, const QString &name, const QByteArray &data) override;
    int WriteNumber(const QString &key, const QString &name, quint32 value) override;
    int DeleteValue(const QString &key, const QString &name) override;
    int Transaction(Store &self, const std::function<int(Store &)> &fn) override;
    int ReadBranch(const QString &path, KeyBranch &out) override;

private:
    ServerStore() = default;
    int Write(const StoreOp &op);
    int Read(const std::function<int(const HiveTree &)> &inMemory, const std::function<int()> &onServer,
             const std::function<int(Store &)> &onCopy);
    int Do(const StoreOp &op);          // one write, online or on the local copy
    int DoOnServer(const StoreOp &op);  // on the hive in memory, sent at the commit
    int RunOutermost(const std::function<int()> &body);
    int RunBody(const std::function<int()> &body);
    int RunOnServer(const std::function<int()> &body);
    int RunLocally(const std::function<int()> &body);
    int Commit(std::vector<PgStatement> first, bool *stale);
    // Whether a failed answer means the server is away or refuses for now (gone, out of
    // room, a bounded wait ran out): the work then goes to the local copy. Says why once.
    bool Away(const PgResult &failed);
    int Refusal(const std::vector<PgResult> &answers);
    void GoOffline(const QString &why);
    bool Lost() const;
    bool LoadHive(HiveTree &tree);
    // One key's row read outside a transaction: 1 found, 0 missing, -1 failed.
    int FetchKey(const QString &path, HiveKey &key);
    int SendQueue();
    int SendBatch(const QString &batchKey, const QByteArray &id, const QByteArray &ops, const QList<StoreOp> &list);
    int WriteProgressOnServer(const QString &modulesKey, const ProgressSnapshot &snapshot);
    void NoteProgressBefore(const StoreOp &op);
    int StampProgressSaves();
    int RefreshCopy();
    void TryToComeBack();

    std::shared_ptr<PgConnection> m_conn;
    std::unique_ptr<Store> m_local;
    QString m_address;
    QString m_owner;
    QString m_message;
    bool m_online = false;
    bool m_readOnly = false;
    int m_depth = 0;
    QList<StoreOp> m_ops;  // writes of the running transaction
    // Away from the server: each learner's progress as it was before the running transaction
    // first changed it (by modules key), queued with the transaction so that the server can
    // merge the save with others instead of overwriting them.
    QList<QPair<QString, QByteArray>> m_progressBefore;
    QString m_machine;  // this machine (and local copy), ordering saves of equal count
    // The hive in memory: inside a transaction on the server (locked, so nobody else changes
    // it), and for a read-only view from its first read on.
    std::optional<HiveTree> m_hive;
    // The hive as this store's last confirmed transaction left it on the server, and the
    // account's save number then (lumo.hives.saves, raised by every transaction of the
    // account's): the next transaction runs on it, and is undone and run again on the hive read
    // afresh when the number shows that another save came between.
    std::optional<HiveTree> m_known;
    qint64 m_knownSaves = 0;
    // Since the server last refused work while the connection stayed up.
    std::optional<QElapsedTimer> m_refusedAt;
};

// Where the local copy of a server's hive is kept: $LUMO_LOCAL_STORE, else a file beside the
// user's own store named after the address.
QString LocalCopyPath(const QString &address);

}  // namespace lumo::registry
