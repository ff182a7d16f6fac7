#pragma once
// The settings store on a PostgreSQL server (private to the registry).
//
// Every account's keys and values live in the tables lumo.keys and lumo.vals, one row per key
// or value, each row carrying its owner (the database role that wrote it). The server's
// row-level security keeps every role to its own rows; this code filters by owner as well,
// so that a staff role, which may read every row, reads one hive at a time.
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

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <memory>
#include <optional>

namespace lumo::registry {

class PgConnection;
struct ProgressSnapshot;

// The name of the hidden key under which the local copy queues transactions for the server.
inline constexpr const char *kQueueKey = "\x7fLUMO queue";

// The schema version this program reads and writes.
inline constexpr int kServerSchemaVersion = 1;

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

private:
    ServerStore() = default;
    int Write(const StoreOp &op);
    int Read(const std::function<int()> &onServer, const std::function<int(Store &)> &onCopy);
    int NameAt(const char *sql, qint64 id, int index, QString &name);
    int Do(const StoreOp &op);            // one write, online or on the local copy
    int DoOnServer(const StoreOp &op);
    int RunOutermost(const std::function<int()> &body);
    int RunBody(const std::function<int()> &body);
    int RunOnServer(const std::function<int()> &body);
    int RunLocally(const std::function<int()> &body);
    void GoOffline(const QString &why);
    bool Lost() const;
    int Resolve(const QString &path, bool create, qint64 &id);
    int HasChildren(qint64 id);
    int DeleteRows(qint64 id, bool tree);
    int SendQueue();
    int SendBatch(const QString &batchKey, const QByteArray &id, const QByteArray &ops, const QList<StoreOp> &list);
    int WriteProgressOnServer(const QString &modulesKey, const ProgressSnapshot &snapshot);
    void NoteProgressBefore(const StoreOp &op);
    int StampProgressSaves();
    int RefreshCopy();
    void ForgetCaches();

    std::shared_ptr<PgConnection> m_conn;
    std::unique_ptr<Store> m_local;
    QString m_address;
    QString m_owner;
    QString m_message;
    bool m_online = false;
    bool m_readOnly = false;
    int m_depth = 0;
    QList<StoreOp> m_ops;          // writes of the running transaction
    // Away from the server: each learner's progress as it was before the running transaction
    // first changed it (by modules key), queued with the transaction so that the server can
    // merge the save with others instead of overwriting them.
    QList<QPair<QString, QByteArray>> m_progressBefore;
    QString m_machine;             // this machine (and local copy), ordering saves of equal count
    // The hive's keys, read once inside a transaction, when the hive is locked and nobody else
    // changes them; lookups and listings are then answered without asking the server.
    struct KeyTree {
        bool loaded = false;
        QHash<qint64, QList<qint64>> children;   // in listing order (creation order)
        QHash<qint64, QString> names;
        QHash<qint64, qint64> parents;
        QHash<QPair<qint64, QString>, qint64> byName;   // (parent, folded name) -> id
        QSet<qint64> withValues;                 // keys that have (or had) values
    } m_tree;
    bool LoadTree();
    qint64 NextKeyId();
    QList<qint64> m_ids;   // key ids taken from the server's sequence, not used yet
};

// Where the local copy of a server's hive is kept: $LUMO_LOCAL_STORE, else a file beside the
// user's own store named after the address.
QString LocalCopyPath(const QString &address);

} // namespace lumo::registry
