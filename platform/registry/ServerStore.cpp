#include "platform/registry/ServerStore_p.h"

#include "platform/registry/KeyPaths_p.h"
#include "platform/registry/PgConnection_p.h"
#include "platform/registry/ProgressMerge.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QSysInfo>
#include <QUuid>

#include <cstdio>
#include <optional>
#include <vector>

namespace lumo::registry {

namespace {

// The whole hive of one owner, in one query.
const char *const kReadHive = "SELECT path, parent, name, seq, vals FROM lumo.nodes WHERE owner = $1";
// The account's lock: its own row of lumo.hives, made on first use. Row-level security keeps
// every other learner from seeing the row, so none can hold it; the server's lock_timeout
// bounds the wait for a machine of the same account.
const char *const kLockHive = "INSERT INTO lumo.hives(owner) VALUES($1)"
                              " ON CONFLICT (owner) DO UPDATE SET saves = lumo.hives.saves + 1 RETURNING saves";
// The same lock for a transaction run on the hive as this store left it, whose save number was
// $2 then: another save since (or none of the row) ends the transaction with a division by
// zero, before any of its writes. Answers the new save number.
const char *const kCheckHive =
    "WITH taken AS (UPDATE lumo.hives SET saves = saves + 1 WHERE owner = $1 RETURNING saves)"
    " SELECT 1 / count(*), max(saves) FROM taken WHERE saves = $2::bigint + 1";
// The keys a transaction wrote, and the ones it deleted, each as one statement.
const char *const kWriteKeys =
    "INSERT INTO lumo.nodes(owner, path, parent, name, seq, vals)"
    " SELECT $1, * FROM unnest($2::text[], $3::text[], $4::text[], $5::bigint[], $6::bytea[])"
    " ON CONFLICT (owner, path) DO UPDATE SET parent = excluded.parent, name = excluded.name,"
    " seq = excluded.seq, vals = excluded.vals";
const char *const kDeleteKeys = "DELETE FROM lumo.nodes WHERE owner = $1 AND path = ANY($2::text[])";

const QString kLostServer =
    QStringLiteral("LUMO: the training room's server was lost; work goes on on this machine's copy.");

// How long after the server refused work (with the connection still up) the store tries it again.
constexpr qint64 kRetryAfterMs = 10000;

}  // namespace

// The file name comes from a hash of the address text, so each server has its own copy and its own
// queue. The same server written in another way gives another file, and work queued in the first
// one is not found through the second.
QString LocalCopyPath(const QString &address)
{
    const QString env = qEnvironmentVariable("LUMO_LOCAL_STORE");
    if (!env.isEmpty())
        return env;
    const QString config = ConfigHome();
    const QByteArray hash = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return config + QStringLiteral("/LUMO/server-") + QString::fromLatin1(hash) + QStringLiteral(".db");
}

namespace {
// This machine's identity, kept with the work it sends.
QString MachineId()
{
    QFile f(QStringLiteral("/etc/machine-id"));
    QString id;
    if (f.open(QIODevice::ReadOnly))
        id = QString::fromLatin1(f.readAll().trimmed());
    return id.isEmpty() ? QSysInfo::machineHostName() : id;
}
}  // namespace

// ---- opening ----

std::unique_ptr<ServerStore> ServerStore::Open(const QString &address)
{
    std::unique_ptr<ServerStore> s(new ServerStore);
    s->m_address = address;
    s->m_local = std::make_unique<Store>(LocalCopyPath(address));
    // Several local copies may share one machine (several accounts or stores on it): each
    // is a machine of its own when saves are ordered.
    s->m_machine =
        MachineId() + QLatin1Char('/')
        + QString::fromLatin1(
            QCryptographicHash::hash(LocalCopyPath(address).toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    const QString shown = DisplayAddress(address);
    auto conn = std::make_shared<PgConnection>(address);
    QString why;
    if (!conn->Connected()) {
        why = QStringLiteral("LUMO cannot reach the training room's server (%1), so your work is kept on this "
                             "machine and sent to the server at the next start that reaches it.")
                  .arg(shown);
    } else {
        std::vector<PgResult> first =
            conn->Batch({{"SELECT current_user", {}}, {"SELECT max(version) FROM lumo.schema_version", {}}});
        PgResult &who = first[0], &version = first[1];
        if (!who.Ok() || who.Rows() != 1) {
            why = QStringLiteral(
                      "LUMO cannot use the training room's server (%1): %2; your work is kept on this machine.")
                      .arg(shown, who.Error());
        } else if (!version.Ok()) {
            const QString state = version.State();
            if (state == QLatin1String("42P01") || state == QLatin1String("3F000"))
                why = QStringLiteral("The training room's server (%1) has no LUMO tables yet (an administrator runs "
                                     "\"lumo-store init\"); your work is kept on this machine.")
                          .arg(shown);
            else if (state == QLatin1String("42501"))
                why = QStringLiteral("Your account may not use LUMO's tables on the training room's server (%1; an "
                                     "administrator grants the role lumo_learner); your work is kept on this machine.")
                          .arg(shown);
            else
                why = QStringLiteral(
                          "LUMO cannot use the training room's server (%1): %2; your work is kept on this machine.")
                          .arg(shown, version.Error());
        } else if (version.IsNull(0, 0) || version.Int(0, 0) < kServerSchemaVersion) {
            why = QStringLiteral(
                      "The training room's server (%1) has LUMO tables of an older version that need an "
                      "upgrade (an administrator runs \"lumo-store init\"); your work is kept on this machine.")
                      .arg(shown);
        } else if (version.Int(0, 0) > kServerSchemaVersion) {
            why = QStringLiteral("The training room's server (%1) holds LUMO tables of version %2, newer than this "
                                 "LUMO understands (%3); install the newer LUMO. Your work is kept on this machine.")
                      .arg(shown)
                      .arg(version.Int(0, 0))
                      .arg(kServerSchemaVersion);
        } else {
            s->m_owner = who.Text(0, 0);
            s->m_conn = conn;
            s->m_online = true;
        }
    }
    if (!s->m_online) {
        s->m_message = why;
        std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
        if (s->m_owner.isEmpty())
            s->m_owner = AccountName();
        return s;
    }
    if (s->m_local->IsOpen()) {
        if (s->SendQueue() == Ok && s->m_online)
            s->RefreshCopy();
    }
    if (QString local = s->m_local->RecoveryMessage(); !local.isEmpty() && s->m_message.isEmpty())
        s->m_message = local;
    return s;
}

// A read-only look at the hive of a given owner over a connection that may be shared. It has no
// local copy, so once the connection is lost its reads give AccessDenied instead of falling back.
std::unique_ptr<ServerStore> ServerStore::View(std::shared_ptr<PgConnection> conn, const QString &owner)
{
    std::unique_ptr<ServerStore> s(new ServerStore);
    s->m_conn = std::move(conn);
    s->m_owner = owner;
    s->m_online = true;
    s->m_readOnly = true;
    return s;
}

ServerStore::~ServerStore() = default;

bool ServerStore::IsOpen() const { return m_online ? m_conn != nullptr : (m_local && m_local->IsOpen()); }

// False for a store that started offline, since that one has no connection to lose.
bool ServerStore::Lost() const { return m_conn && !m_conn->Connected(); }

void ServerStore::GoOffline(const QString &why)
{
    m_online = false;
    m_known.reset();
    if (!why.isEmpty())
        std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
}

bool ServerStore::LoadHive(HiveTree &tree)
{
    PgResult rows = m_conn->Exec(kReadHive, {m_owner});
    if (!rows.Ok())
        return false;
    for (int row = 0; row < rows.Rows(); ++row)
        tree.AddRow(rows.Text(row, 0), rows.Text(row, 1), rows.Text(row, 2), rows.Int(row, 3), rows.Bytes(row, 4));
    tree.Finish();
    return true;
}

int ServerStore::RefreshCopy()
{
    HiveTree hive;
    if (!LoadHive(hive))
        return Failed;
    return m_local->Transaction([&](Store &l) -> int {
        QString name;
        // Everything but the queue goes; the server's hive replaces it.
        QStringList old;
        for (int i = 0; l.EnumKey(QString(), i, name) == Ok; ++i)
            if (name != QLatin1String(kQueueKey))
                old << name;
        for (const QString &k : old)
            if (int r = l.DeleteTree(k))
                return r;
        QList<QPair<QString, const HiveKey *>> keys = hive.Walk();
        if (const HiveKey *root = hive.Find(QString()))
            keys.prepend({QString(), root});
        for (const auto &[path, key] : std::as_const(keys)) {
            if (!path.isEmpty())
                if (int r = l.CreateKey(path))
                    return r;
            for (const HiveValue &v : key->values) {
                const int r = v.type == ValueType::Number ? l.WriteNumber(path, v.name, v.number)
                                                          : l.WriteText(path, v.name, v.text);
                if (r)
                    return r;
            }
        }
        return Ok;
    });
}

// ---- the queue of transactions made while the server was away ----

int ServerStore::SendQueue()
{
    // A queued transaction talks to the server as it runs: it begins there, never on the known hive.
    m_known.reset();
    const QString queue = QString::fromLatin1(kQueueKey);
    for (;;) {
        QString batch;
        if (m_local->EnumKey(queue, 0, batch) != Ok)
            return Ok;  // nothing queued
        Value ops, id;
        QList<StoreOp> list;
        const QString key = queue + QLatin1Char('\\') + batch;
        if (m_local->ReadValue(key, QStringLiteral("ops"), ops) != Ok
            || m_local->ReadValue(key, QStringLiteral("id"), id) != Ok || !DecodeOps(ops.text, list)) {
            // A damaged entry cannot be sent; keep it aside where it can be looked at.
            m_local->Transaction([&](Store &l) {
                l.CreateKey(queue + QStringLiteral("-unreadable\\") + batch);
                return l.DeleteTree(key);
            });
            continue;
        }
        const int r = RunOnServer([&] { return SendBatch(key, id.text, ops.text, list); });
        if (r != Ok || !m_online)
            return r == Ok ? Failed : r;
        m_local->DeleteTree(key);
    }
}

namespace {
// One learner's progress as it was before and after an offline transaction. Both are needed to
// tell what this machine changed from what others changed meanwhile.
struct QueuedProgress {
    QString key;
    ProgressSnapshot before, after;
};

// Stops at the first entry that cannot be read and returns those before it; a learner left out
// this way is replayed without a merge.
QList<QueuedProgress> DecodeQueuedProgress(const QByteArray &bytes)
{
    QList<QueuedProgress> list;
    QDataStream in(bytes);
    qint32 n = 0;
    in >> n;
    for (qint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        QueuedProgress p;
        QByteArray before, after;
        in >> p.key >> before >> after;
        if (in.status() != QDataStream::Ok || !DecodeSnapshot(before, p.before) || !DecodeSnapshot(after, p.after))
            break;
        list << p;
    }
    return list;
}

StoreOp ToStoreOp(const ProgressWrite &w)
{
    const StoreOp::Kind kind = w.kind == ProgressWrite::CreateKey   ? StoreOp::CreateKey
                               : w.kind == ProgressWrite::WriteText ? StoreOp::WriteText
                                                                    : StoreOp::WriteNumber;
    return StoreOp{kind, w.key, w.name, w.text, w.number};
}
}  // namespace

// One queued transaction, inside a server transaction: recorded as received (once), its writes
// replayed, and each learner's progress it saved merged with what the server holds when
// other machines saved that learner since this machine's save began.
int ServerStore::SendBatch(const QString &batchKey, const QByteArray &id, const QByteArray &ops,
                           const QList<StoreOp> &list)
{
    PgResult fresh = m_conn->Exec(
        "INSERT INTO lumo.received(owner, batch, machine, ops) VALUES($1, $2, $3, $4) ON CONFLICT DO NOTHING",
        {m_owner, QString::fromLatin1(id), m_machine, PgParam::Bytes(ops)});
    if (!fresh.Ok())
        return Failed;
    if (fresh.Affected() == 0)
        return Ok;  // the server has it already (a start that died after sending it)
    Value saved;
    const QList<QueuedProgress> progress = m_local->ReadValue(batchKey, QStringLiteral("progress"), saved) == Ok
                                               ? DecodeQueuedProgress(saved.text)
                                               : QList<QueuedProgress>();
    QList<ProgressSnapshot> onServer;
    for (const QueuedProgress &p : progress)
        onServer << ReadProgressSnapshot(*this, p.key);
    for (const StoreOp &op : list) {
        const int rc = DoOnServer(op);
        if (rc != Ok && rc != NotFound && rc != HasSubKeys)
            return rc;
    }
    for (int i = 0; i < progress.size(); ++i) {
        const QueuedProgress &p = progress[i];
        const ProgressSnapshot &server = onServer[i];
        // Nothing to merge with when the learner is gone on either side, or when nobody saved
        // the learner on the server since this machine's save began (the save stands as made).
        if (!p.after.exists || !server.exists
            || (server.saveCount == p.before.saveCount && server.savedOn == p.before.savedOn))
            continue;
        // The server's save is kept beside the offline one, for staff.
        QList<StoreOp> serverOps;
        for (const ProgressWrite &w : ProgressWrites(p.key, server))
            serverOps << ToStoreOp(w);
        if (!m_conn
                 ->Exec("INSERT INTO lumo.received(owner, batch, machine, ops) VALUES($1, $2, $3, $4) ON CONFLICT DO "
                        "NOTHING",
                        {m_owner, QString::fromLatin1(id) + QStringLiteral(" server %1").arg(i),
                         QStringLiteral("server"), PgParam::Bytes(EncodeOps(serverOps))})
                 .Ok())
            return Failed;
        if (int rc = WriteProgressOnServer(p.key, MergeProgress(server, p.after, p.before)))
            return rc;
    }
    return Ok;
}

int ServerStore::WriteProgressOnServer(const QString &modulesKey, const ProgressSnapshot &snapshot)
{
    // The numbered record keys go, so that the list holds exactly the merged records.
    QString name;
    // After a deletion the following keys move up by one, so j advances only past keys that stay.
    // With 1, x, 2: key 1 goes, x is passed at index 0, then 2 is found at index 1 and goes.
    for (int j = 0; EnumKey(modulesKey, j, name) == Ok;) {
        bool number = false;
        name.toInt(&number);
        if (!number) {
            ++j;
            continue;
        }
        if (int rc = DoOnServer({StoreOp::DeleteTree, modulesKey + QLatin1Char('\\') + name, {}, {}, 0}))
            return rc;
    }
    for (const ProgressWrite &w : ProgressWrites(modulesKey, snapshot))
        if (int rc = DoOnServer(ToStoreOp(w)))
            return rc;
    return Ok;
}

// Away from the server: remembers a learner's progress before the transaction first changes it.
void ServerStore::NoteProgressBefore(const StoreOp &op)
{
    if (m_online || !m_local)
        return;
    // Only the first write to a learner's progress in a transaction takes a snapshot; a later one
    // would already contain the transaction's own changes. It must therefore be called before the
    // write is carried out.
    const QString key = ProgressKeyOf(op.key);
    if (key.isEmpty())
        return;
    for (const auto &[k, before] : std::as_const(m_progressBefore))
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return;
    m_progressBefore.append({key, EncodeSnapshot(ReadProgressSnapshot(*m_local, key))});
}

// Raises the save counter of every learner whose progress the transaction changed, and says
// which machine saved; run at the end of the transaction, inside it.
int ServerStore::StampProgressSaves()
{
    if (VerbatimWrites::Active())
        return Ok;
    QStringList keys;
    for (const StoreOp &op : std::as_const(m_ops)) {
        // A save writes many keys below one modules key in a row: a key below the last one
        // found lies in it without being taken apart again.
        if (!keys.isEmpty() && op.key.startsWith(keys.last(), Qt::CaseInsensitive)
            && (op.key.size() == keys.last().size() || op.key.at(keys.last().size()) == QLatin1Char('\\')))
            continue;
        const QString key = ProgressKeyOf(op.key);
        if (!key.isEmpty() && !keys.contains(key, Qt::CaseInsensitive))
            keys << key;
    }
    for (const QString &key : keys) {
        if (OpenKey(key) != Ok)
            continue;  // the learner's progress was deleted
        Value count;
        const quint32 n =
            ReadValue(key, QString::fromLatin1(kSaveCountValue), count, 0) == Ok && count.type == ValueType::Number
                ? count.number
                : 0;
        if (int rc = WriteNumber(key, QString::fromLatin1(kSaveCountValue), n + 1))
            return rc;
        if (int rc = WriteText(key, QString::fromLatin1(kSavedOnValue), m_machine.toUtf8()))
            return rc;
    }
    return Ok;
}

// ---- transactions ----

bool ServerStore::Away(const PgResult &failed)
{
    if (Lost()) {
        GoOffline(kLostServer);
        return true;
    }
    const QString state = failed.State();
    // Out of room (disk full, out of memory), a bounded wait that ran out (lock_timeout,
    // statement_timeout), or a conflict the server undid: the work is kept on this machine.
    const bool refused = state.startsWith(QLatin1String("53")) || state == QLatin1String("55P03")
                         || state == QLatin1String("57014") || state == QLatin1String("40P01")
                         || state == QLatin1String("40001") || state == QLatin1String("25P03");
    if (!refused)
        return false;
    m_refusedAt.emplace();
    m_refusedAt->start();
    GoOffline(QStringLiteral("LUMO: the training room's server did not take the work now (%1); it is kept on this "
                             "machine and sent to the server later.")
                  .arg(failed.Message()));
    return true;
}

// The first failure among a batch's answers, undone on the server: AccessDenied when the
// server is away or refused for now (the work then goes to the local copy), else Failed.
int ServerStore::Refusal(const std::vector<PgResult> &answers)
{
    for (const PgResult &r : answers) {
        if (r.Ok())
            continue;
        const bool away = Away(r);
        if (!Lost())
            m_conn->SendWithoutWaiting({{"ROLLBACK", {}}});
        return away ? int(AccessDenied) : int(Failed);
    }
    return Ok;
}

int ServerStore::RunOnServer(const std::function<int()> &body)
{
    bool stale = false;
    if (m_known) {
        // The hive as this store left it: the body runs on it at once, and the transaction goes
        // to the server whole, in one round trip, with the check that no save came between.
        m_hive = std::move(m_known);
        m_known.reset();
        int r = RunBody(body);
        if (!m_online || r != Ok) {
            // Nothing was sent. (Offline: the queue's own statements found the server gone.)
            m_hive.reset();
            return m_online ? r : int(AccessDenied);
        }
        r = Commit({{"BEGIN", {}}, {kCheckHive, {m_owner, m_knownSaves}}}, &stale);
        if (!stale)
            return r;
        // Another save came between: the transaction, aborted on the server, is undone there
        // and runs again on the hive the server holds.
        m_ops.clear();
        m_progressBefore.clear();
    }
    // One round trip: the transaction begins, the account's lock is taken and the hive read.
    std::vector<PgStatement> start{{"BEGIN", {}}, {kLockHive, {m_owner}}, {kReadHive, {m_owner}}};
    if (stale)
        start.insert(start.begin(), {"ROLLBACK", {}});
    std::vector<PgResult> begin = m_conn->Batch(start);
    if (int r = Refusal(begin))
        return r;
    const PgResult &lock = begin[begin.size() - 2], &rows = begin.back();
    m_knownSaves = lock.Int(0, 0);
    m_hive.emplace();
    for (int row = 0; row < rows.Rows(); ++row)
        m_hive->AddRow(rows.Text(row, 0), rows.Text(row, 1), rows.Text(row, 2), rows.Int(row, 3), rows.Bytes(row, 4));
    m_hive->Finish();
    int r = RunBody(body);
    if (!m_online) {
        // The server went away in the middle (the queue's own statements found it gone).
        m_hive.reset();
        return AccessDenied;
    }
    if (r != Ok) {
        m_hive.reset();
        m_conn->SendWithoutWaiting({{"ROLLBACK", {}}});
        return r;
    }
    return Commit({}, nullptr);
}

// The second round trip (the only one for a transaction on the known hive, whose first
// statements are given): every changed key in one statement, every deleted one in another,
// and the commit, sent together. While the server writes, the same writes go to the local
// copy, in a local transaction kept only when the server's commit worked. stale, when given,
// is set when the check found another save between, and nothing is done.
int ServerStore::Commit(std::vector<PgStatement> commit, bool *stale)
{
    QStringList paths, parents, names;
    QList<qint64> seqs;
    QList<QByteArray> vals;
    for (const QString &path : m_hive->Dirty()) {
        const HiveKey *k = m_hive->Find(path);
        if (!k)
            continue;
        paths << path;
        parents << k->parent;
        names << k->name;
        seqs << k->seq;
        vals << EncodeValues(k->values);
    }
    const QStringList deleted(m_hive->Deleted().cbegin(), m_hive->Deleted().cend());
    HiveTree after = std::move(*m_hive);
    m_hive.reset();
    after.ClearChanges();
    const size_t first = commit.size();
    if (!paths.isEmpty())
        commit.push_back({kWriteKeys,
                          {PgParam(m_owner), PgParam::TextArray(paths), PgParam::TextArray(parents),
                           PgParam::TextArray(names), PgParam::BigintArray(seqs), PgParam::ByteaArray(vals)}});
    if (!deleted.isEmpty())
        commit.push_back({kDeleteKeys, {PgParam(m_owner), PgParam::TextArray(deleted)}});
    commit.push_back({"COMMIT", {}});
    if (commit.size() == 1) {
        // Nothing written in a transaction begun on the server: the commit only ends it, and
        // its answer is read later. The hive is not taken as known, its commit being unread.
        m_conn->SendWithoutWaiting(commit);
        return Ok;
    }
    if (!m_conn->Send(commit))
        return Refusal(std::vector<PgResult>(1));
    int result = Failed;
    bool answered = false;
    const auto answer = [&] {
        answered = true;
        std::vector<PgResult> done = m_conn->Receive(commit.size());
        if (stale && done.size() > 1 && done[1].State() == QLatin1String("22012")) {
            // The check's division by zero: another save came between. The transaction is
            // aborted on the server; the caller ends it.
            *stale = true;
            return result = Failed;
        }
        result = Refusal(done);
        // A transaction that failed on the server answers COMMIT with ROLLBACK.
        if (result == Ok && done.back().Command() != QLatin1String("COMMIT"))
            result = Failed;
        if (result == Ok) {
            if (first > 1)
                m_knownSaves = done[1].Int(0, 1);
            m_known = std::move(after);
        }
        return result;
    };
    if (!m_ops.isEmpty() && m_local && m_local->IsOpen()) {
        m_local->Transaction([&](Store &l) {
            qsizetype n = 0;
            for (const StoreOp &op : std::as_const(m_ops)) {
                ApplyOp(l, op);
                if (++n % 256 == 0)
                    m_conn->Push();
            }
            return answer();
        });
    }
    if (!answered)
        answer();
    return result;
}

// ---- transactions ----

// Runs a transaction's body one level deeper; a throwing caller counts as a failure, so that
// the transaction is never left open.
int ServerStore::RunBody(const std::function<int()> &body)
{
    // The raised depth makes Write and Transaction calls inside the body join this transaction
    // instead of starting one, and lets LoadTree cache the keys.
    ++m_depth;
    int r;
    try {
        r = body();
    } catch (...) {
        r = Failed;
    }
    --m_depth;
    return r;
}

// Runs the body against the copy and stores what it did as one queue entry. A failure at any step,
// the queue entry included, undoes the writes too, so the copy holds no change that the server
// would never hear of.
int ServerStore::RunLocally(const std::function<int()> &body)
{
    if (!m_local || !m_local->IsOpen())
        return AccessDenied;
    return m_local->Transaction([&](Store &l) -> int {
        const int r = RunBody(body);
        if (r != Ok || m_ops.isEmpty())
            return r;
        // The transaction waits in the queue, in the same local transaction as its writes.
        QString last;
        // The newest entry is the last one listed. After 000000000007 comes 000000000008, and an
        // empty queue starts at 000000000001 because an empty name converts to 0. Numbers may
        // recur once the queue has been emptied; the server tells batches apart by the random id
        // instead.
        int n = 0;
        for (QString name; l.EnumKey(QString::fromLatin1(kQueueKey), n, name) == Ok; ++n)
            last = name;
        const QString key = QString::fromLatin1(kQueueKey) + QLatin1Char('\\')
                            + QStringLiteral("%1").arg(last.toLongLong() + 1, 12, 10, QLatin1Char('0'));
        if (int rc = l.CreateKey(key))
            return rc;
        if (int rc = l.WriteText(key, QStringLiteral("id"), QUuid::createUuid().toByteArray(QUuid::WithoutBraces)))
            return rc;
        if (!m_progressBefore.isEmpty()) {
            QByteArray progress;
            QDataStream out(&progress, QIODevice::WriteOnly);
            out << qint32(m_progressBefore.size());
            // The state after the transaction is read here, when all its writes and the save
            // stamps are done but still inside the same local transaction.
            for (const auto &[modules, before] : std::as_const(m_progressBefore))
                out << modules << before << EncodeSnapshot(ReadProgressSnapshot(l, modules));
            if (int rc = l.WriteText(key, QStringLiteral("progress"), progress))
                return rc;
        }
        return l.WriteText(key, QStringLiteral("ops"), EncodeOps(m_ops));
    });
}

// After the server refused work with the connection still up: at the next transaction a
// while later, the work kept meanwhile is sent and the store is on the server again.
void ServerStore::TryToComeBack()
{
    if (m_online || !m_refusedAt || m_refusedAt->elapsed() < kRetryAfterMs || !m_conn || !m_conn->Connected())
        return;
    m_refusedAt.reset();
    m_online = true;
    if (SendQueue() != Ok || !m_online || RefreshCopy() != Ok) {
        if (m_online) {
            m_online = false;
            m_refusedAt.emplace();
            m_refusedAt->start();
        }
    }
}

int ServerStore::RunOutermost(const std::function<int()> &userBody)
{
    TryToComeBack();
    m_ops.clear();
    m_progressBefore.clear();
    const auto body = [&]() -> int {
        const int r = userBody();
        return r == Ok ? StampProgressSaves() : r;
    };
    int r;
    if (m_online) {
        r = RunOnServer(body);
        if (!m_online) {
            // The server went away or refused the work: the same transaction on the local copy.
            m_ops.clear();
            m_progressBefore.clear();
            r = RunLocally(body);
        }
    } else {
        r = RunLocally(body);
    }
    m_ops.clear();
    m_progressBefore.clear();
    return r;
}

int ServerStore::Transaction(Store &self, const std::function<int(Store &)> &fn)
{
    if (!IsOpen())
        return AccessDenied;
    if (m_readOnly)
        return AccessDenied;
    if (m_depth == 0)
        return RunOutermost([&] { return fn(self); });
    // Nested: a failing inner part undoes only itself.
    const qsizetype mark = m_ops.size();
    if (!m_online || !m_hive) {
        const int r = m_local->Transaction([&](Store &) { return fn(self); });
        if (r != Ok)
            m_ops.resize(mark);
        return r;
    }
    const HiveTree before = *m_hive;
    int r;
    try {
        r = fn(self);
    } catch (...) {
        r = Failed;
    }
    if (r != Ok && m_hive) {
        *m_hive = before;
        m_ops.resize(mark);
    }
    return r;
}

// The way in for all single changes. Inside a transaction the operation joins it; outside it gets
// one of its own, and with that the stamp, the queue entry and the mirroring. Only operations that
// succeeded are recorded, so a replay does not repeat a refused one.
int ServerStore::Write(const StoreOp &op)
{
    if (m_readOnly)
        return AccessDenied;
    if (!IsOpen())
        return AccessDenied;
    if (m_depth > 0) {
        NoteProgressBefore(op);
        const int r = Do(op);
        if (r == Ok)
            m_ops << op;
        return r;
    }
    return RunOutermost([&] {
        NoteProgressBefore(op);
        const int r = Do(op);
        if (r == Ok)
            m_ops << op;
        return r;
    });
}

int ServerStore::Do(const StoreOp &op)
{
    // Inside a transaction on the server the hive in memory takes it; elsewhere the local copy.
    return m_hive ? DoOnServer(op) : ApplyOp(*m_local, op);
}

// ---- the operations on the server ----

int ServerStore::DoOnServer(const StoreOp &op)
{
    if (!m_hive)
        return Failed;
    HiveTree &h = *m_hive;
    switch (op.kind) {
    case StoreOp::CreateKey: return h.CreateKey(op.key);
    case StoreOp::DeleteKey: return h.DeleteKey(op.key);
    case StoreOp::DeleteTree: return h.DeleteTree(op.key);
    case StoreOp::WriteText: return h.WriteText(op.key, op.name, op.text);
    case StoreOp::WriteNumber: return h.WriteNumber(op.key, op.name, op.number);
    case StoreOp::DeleteValue: return h.DeleteValue(op.key, op.name);
    }
    return Failed;
}

// ---- the interface ----

// A read: on the hive in memory when there is one, else one statement on the server; when
// the server is found gone, the same read on the local copy.
int ServerStore::Read(const std::function<int(const HiveTree &)> &inMemory, const std::function<int()> &onServer,
                      const std::function<int(Store &)> &onCopy)
{
    if (m_online && m_readOnly && !m_hive) {
        // A view reads its hive once, whole.
        HiveTree tree;
        if (LoadHive(tree))
            m_hive = std::move(tree);
    }
    if (m_hive)
        return inMemory(*m_hive);
    if (m_online) {
        const int r = onServer();
        if (!Lost())
            return r;
        GoOffline(kLostServer);
    }
    return m_local && m_local->IsOpen() ? onCopy(*m_local) : int(AccessDenied);
}

int ServerStore::FetchKey(const QString &path, HiveKey &key)
{
    QString folded;
    if (!HiveTree::Fold(path, folded))
        return -1;
    PgResult q = m_conn->Exec("SELECT name, vals FROM lumo.nodes WHERE owner = $1 AND path = $2", {m_owner, folded});
    if (!q.Ok())
        return -1;
    if (q.Rows() == 0)
        return folded.isEmpty() ? 1 : 0;  // the hive itself is there without a row of its own
    key.name = q.Text(0, 0);
    DecodeValues(q.Bytes(0, 1), key.values);
    return 1;
}

int ServerStore::OpenKey(const QString &path)
{
    return Read(
        [&](const HiveTree &h) { return h.OpenKey(path); },
        [&]() -> int {
            QString folded;
            if (!HiveTree::Fold(path, folded))
                return Failed;
            if (folded.isEmpty())
                return Ok;
            PgResult q = m_conn->Exec("SELECT 1 FROM lumo.nodes WHERE owner = $1 AND path = $2", {m_owner, folded});
            return !q.Ok() ? int(Failed) : q.Rows() ? int(Ok) : int(NotFound);
        },
        [&](Store &l) { return l.OpenKey(path); });
}

int ServerStore::CreateKey(const QString &path) { return Write({StoreOp::CreateKey, path, {}, {}, 0}); }
int ServerStore::DeleteKey(const QString &path) { return Write({StoreOp::DeleteKey, path, {}, {}, 0}); }
int ServerStore::DeleteTree(const QString &path) { return Write({StoreOp::DeleteTree, path, {}, {}, 0}); }
int ServerStore::WriteText(const QString &key, const QString &name, const QByteArray &data)
{
    return Write({StoreOp::WriteText, key, name, data.isNull() ? QByteArray("") : data, 0});
}
int ServerStore::WriteNumber(const QString &key, const QString &name, quint32 value)
{
    return Write({StoreOp::WriteNumber, key, name, {}, value});
}
int ServerStore::DeleteValue(const QString &key, const QString &name)
{
    return Write({StoreOp::DeleteValue, key, name, {}, 0});
}

int ServerStore::EnumKey(const QString &path, int index, QString &name)
{
    const auto onServer = [&]() -> int {
        QString folded;
        if (!HiveTree::Fold(path, folded))
            return Failed;
        // Whether the key is there, and its index-th sub-key, in one statement.
        PgResult q = m_conn->Exec("SELECT $2 = '' OR EXISTS (SELECT 1 FROM lumo.nodes WHERE owner = $1 AND path = $2),"
                                  " (SELECT name FROM lumo.nodes WHERE owner = $1 AND parent = $2 AND path <> '' ORDER "
                                  "BY seq LIMIT 1 OFFSET $3)",
                                  {m_owner, folded, qint64(std::max(index, 0))});
        if (!q.Ok() || q.Rows() != 1)
            return Failed;
        if (q.Text(0, 0) != QLatin1String("t"))
            return NotFound;
        if (index < 0 || q.IsNull(0, 1))
            return NoMoreItems;
        name = q.Text(0, 1);
        return Ok;
    };
    const auto onCopy = [&](Store &l) -> int {
        if (const auto parts = SplitKeyPath(path); !parts || !parts->isEmpty())
            return l.EnumKey(path, index, name);
        // The hive's own level: the queue is not part of it.
        for (int i = 0, seen = 0;; ++i) {
            QString n;
            if (int r = l.EnumKey(path, i, n))
                return r;
            if (n == QLatin1String(kQueueKey))
                continue;
            if (index < 0)
                return NoMoreItems;
            if (seen++ == index) {
                name = n;
                return Ok;
            }
        }
    };
    return Read([&](const HiveTree &h) { return h.EnumKey(path, index, name); }, onServer, onCopy);
}

int ServerStore::EnumValue(const QString &path, int index, QString &name)
{
    const auto onServer = [&]() -> int {
        HiveKey k;
        const int found = FetchKey(path, k);
        if (found <= 0)
            return found < 0 ? int(Failed) : int(NotFound);
        if (index < 0 || index >= k.values.size())
            return NoMoreItems;
        name = k.values[index].name;
        return Ok;
    };
    return Read([&](const HiveTree &h) { return h.EnumValue(path, index, name); }, onServer,
                [&](Store &l) { return l.EnumValue(path, index, name); });
}

int ServerStore::ReadValue(const QString &key, const QString &name, Value &out, int maxChars)
{
    const auto onServer = [&]() -> int {
        HiveKey k;
        const int found = FetchKey(key, k);
        if (found <= 0)
            return found < 0 ? int(Failed) : int(NotFound);
        HiveTree one;
        one.AddRow(QString(), QString(), QString(), 0, EncodeValues(k.values));
        return one.ReadValue(QString(), name, out, maxChars);
    };
    return Read([&](const HiveTree &h) { return h.ReadValue(key, name, out, maxChars); }, onServer,
                [&](Store &l) { return l.ReadValue(key, name, out, maxChars); });
}

// A key and its sub-keys in one query (by the primary key and nodes_by_parent). Inside a
// transaction, or for a view, the hive in memory answers; away from the server, the local copy.
int ServerStore::ReadBranch(const QString &path, KeyBranch &out)
{
    QString folded;
    if (!m_online || m_hive || m_depth > 0 || m_readOnly || !HiveTree::Fold(path, folded))
        return StoreBackend::ReadBranch(path, out);
    PgResult rows = m_conn->Exec("SELECT path, parent, name, seq, vals FROM lumo.nodes"
                                 " WHERE owner = $1 AND (path = $2 OR parent = $2)",
                                 {m_owner, folded});
    if (!rows.Ok()) {
        if (!Lost())
            return Failed;
        GoOffline(kLostServer);
        return StoreBackend::ReadBranch(path, out);
    }
    HiveTree branch;
    for (int row = 0; row < rows.Rows(); ++row)
        branch.AddRow(rows.Text(row, 0), rows.Text(row, 1), rows.Text(row, 2), rows.Int(row, 3), rows.Bytes(row, 4));
    branch.Finish();
    const HiveKey *key = branch.Find(folded);  // the hive itself is always there
    if (!key)
        return NotFound;
    const auto copyValues = [](const HiveKey &from, NamedValues &into) {
        for (const HiveValue &v : from.values)
            into.values.append({v.name, Value{v.type, v.text, v.number}});
    };
    copyValues(*key, out);
    for (const QString &child : key->children) {
        const HiveKey *k = branch.Find(child);
        KeyBranch::SubKey sub;
        sub.name = k->name;
        copyValues(*k, sub);
        out.subKeys.append(sub);
    }
    return Ok;
}

}  // namespace lumo::registry
