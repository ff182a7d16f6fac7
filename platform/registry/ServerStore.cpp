#include "platform/registry/PgConnection_p.h"
#include "platform/registry/ServerStore_p.h"
#include "platform/registry/KeyPaths_p.h"
#include "platform/registry/ProgressMerge.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QIODevice>
#include <QUuid>

#include <cstdio>
#include <optional>
#include <vector>

namespace lumo::registry {

// ---- helpers ----

namespace {

// A text[] literal of the given elements, every one quoted.
QString ArrayLiteral(const QStringList &items)
{
    QString out = QStringLiteral("{");
    for (int i = 0; i < items.size(); ++i) {
        QString e = items[i];
        e.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        if (i)
            out += QLatin1Char(',');
        out += QLatin1Char('"') + e + QLatin1Char('"');
    }
    return out + QLatin1Char('}');
}

constexpr int kTypeText = 1;
constexpr int kTypeNumber = 2;

// The deepest existing key along the path: (number of parts found, its id).
const char *const kWalk =
    "WITH RECURSIVE walk(depth, id) AS ("
    " SELECT 0, 0::bigint"
    " UNION ALL SELECT w.depth + 1, k.id FROM walk w JOIN lumo.keys k"
    "  ON k.owner = $1 AND k.parent = w.id AND k.folded = ($2::text[])[w.depth + 1]"
    "  WHERE w.depth < $3)"
    " SELECT depth, id FROM walk ORDER BY depth DESC LIMIT 1";

// Serializes one transaction of every owner's writes on the server: two machines saving for the
// same account run one after the other, never interleaved.
const char *const kLockHive = "SELECT pg_advisory_xact_lock(hashtextextended($1, 7301))";

} // namespace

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
} // namespace

// ---- opening ----

std::unique_ptr<ServerStore> ServerStore::Open(const QString &address)
{
    std::unique_ptr<ServerStore> s(new ServerStore);
    s->m_address = address;
    s->m_local = std::make_unique<Store>(LocalCopyPath(address));
    // Several local copies may share one machine (several accounts or stores on it): each
    // is a machine of its own when saves are ordered.
    s->m_machine = MachineId() + QLatin1Char('/')
                   + QString::fromLatin1(QCryptographicHash::hash(LocalCopyPath(address).toUtf8(), QCryptographicHash::Sha1)
                                             .toHex().left(8));
    const QString shown = DisplayAddress(address);
    auto conn = std::make_shared<PgConnection>(address);
    QString why;
    if (!conn->Connected()) {
        why = QStringLiteral("LUMO cannot reach the training room's server (%1), so your work is kept on this "
                             "machine and sent to the server at the next start that reaches it.").arg(shown);
    } else {
        PgResult who = conn->Exec("SELECT current_user");
        PgResult version = conn->Exec("SELECT max(version) FROM lumo.schema_version");
        if (!who.Ok() || who.Rows() != 1) {
            why = QStringLiteral("LUMO cannot use the training room's server (%1): %2; your work is kept on this machine.")
                      .arg(shown, who.Error());
        } else if (!version.Ok()) {
            const QString state = version.State();
            if (state == QLatin1String("42P01") || state == QLatin1String("3F000"))
                why = QStringLiteral("The training room's server (%1) has no LUMO tables yet (an administrator runs "
                                     "\"lumo-store init\"); your work is kept on this machine.").arg(shown);
            else if (state == QLatin1String("42501"))
                why = QStringLiteral("Your account may not use LUMO's tables on the training room's server (%1; an "
                                     "administrator grants the role lumo_learner); your work is kept on this machine.").arg(shown);
            else
                why = QStringLiteral("LUMO cannot use the training room's server (%1): %2; your work is kept on this machine.")
                          .arg(shown, version.Error());
        } else if (version.IsNull(0, 0) || version.Int(0, 0) < kServerSchemaVersion) {
            why = QStringLiteral("The training room's server (%1) has LUMO tables of an older version that need an "
                                 "upgrade (an administrator runs \"lumo-store init\"); your work is kept on this machine.").arg(shown);
        } else if (version.Int(0, 0) > kServerSchemaVersion) {
            why = QStringLiteral("The training room's server (%1) holds LUMO tables of version %2, newer than this "
                                 "LUMO understands (%3); install the newer LUMO. Your work is kept on this machine.")
                      .arg(shown).arg(version.Int(0, 0)).arg(kServerSchemaVersion);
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

bool ServerStore::IsOpen() const
{
    return m_online ? m_conn != nullptr : (m_local && m_local->IsOpen());
}

bool ServerStore::Lost() const { return m_conn && !m_conn->Connected(); }

void ServerStore::GoOffline(const QString &why)
{
    m_online = false;
    ForgetCaches();
    if (!why.isEmpty())
        std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
}

void ServerStore::ForgetCaches()
{
    m_tree = KeyTree();
}

qint64 ServerStore::NextKeyId()
{
    if (m_ids.isEmpty()) {
        PgResult ids = m_conn->Exec("SELECT nextval('lumo.key_ids') FROM generate_series(1, 256)");
        for (int row = 0; ids.Ok() && row < ids.Rows(); ++row)
            m_ids << ids.Int(row, 0);
        if (m_ids.isEmpty())
            return -1;
    }
    return m_ids.takeFirst();
}

bool ServerStore::LoadTree()
{
    if (m_tree.loaded)
        return true;
    if (m_depth == 0)
        return false;
    PgResult keys = m_conn->Exec("SELECT id, parent, name, folded FROM lumo.keys WHERE owner = $1 ORDER BY id", {m_owner});
    PgResult vals = m_conn->Exec("SELECT DISTINCT key FROM lumo.vals WHERE owner = $1", {m_owner});
    if (!keys.Ok() || !vals.Ok())
        return false;
    KeyTree t;
    for (int row = 0; row < keys.Rows(); ++row) {
        const qint64 id = keys.Int(row, 0), parent = keys.Int(row, 1);
        t.children[parent].append(id);
        t.names.insert(id, keys.Text(row, 2));
        t.parents.insert(id, parent);
        t.byName.insert(qMakePair(parent, keys.Text(row, 3)), id);
    }
    for (int row = 0; row < vals.Rows(); ++row)
        t.withValues.insert(vals.Int(row, 0));
    t.loaded = true;
    m_tree = std::move(t);
    return true;
}

// ---- the queue of transactions made while the server was away ----

int ServerStore::SendQueue()
{
    const QString queue = QString::fromLatin1(kQueueKey);
    for (;;) {
        QString batch;
        if (m_local->EnumKey(queue, 0, batch) != Ok)
            return Ok;   // nothing queued
        Value ops, id;
        QList<StoreOp> list;
        const QString key = queue + QLatin1Char('\\') + batch;
        if (m_local->ReadValue(key, QStringLiteral("ops"), ops) != Ok || m_local->ReadValue(key, QStringLiteral("id"), id) != Ok
            || !DecodeOps(ops.text, list)) {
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
struct QueuedProgress {
    QString key;
    ProgressSnapshot before, after;
};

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
} // namespace

// One queued transaction, inside a server transaction: recorded as received (once), its writes
// replayed, and each learner's progress it saved merged with what the server holds when
// other machines saved that learner since this machine's save began.
int ServerStore::SendBatch(const QString &batchKey, const QByteArray &id, const QByteArray &ops, const QList<StoreOp> &list)
{
    PgResult fresh = m_conn->Exec(
        "INSERT INTO lumo.received(owner, batch, machine, ops) VALUES($1, $2, $3, $4) ON CONFLICT DO NOTHING",
        {m_owner, QString::fromLatin1(id), m_machine, PgParam::Bytes(ops)});
    if (!fresh.Ok())
        return Failed;
    if (fresh.Affected() == 0)
        return Ok;   // the server has it already (a start that died after sending it)
    Value saved;
    const QList<QueuedProgress> progress =
        m_local->ReadValue(batchKey, QStringLiteral("progress"), saved) == Ok ? DecodeQueuedProgress(saved.text)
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
        if (!m_conn->Exec("INSERT INTO lumo.received(owner, batch, machine, ops) VALUES($1, $2, $3, $4) ON CONFLICT DO NOTHING",
                          {m_owner, QString::fromLatin1(id) + QStringLiteral(" server %1").arg(i), QStringLiteral("server"),
                           PgParam::Bytes(EncodeOps(serverOps))})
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
        const QString key = ProgressKeyOf(op.key);
        if (!key.isEmpty() && !keys.contains(key, Qt::CaseInsensitive))
            keys << key;
    }
    for (const QString &key : keys) {
        if (OpenKey(key) != Ok)
            continue;   // the learner's progress was deleted
        Value count;
        const quint32 n = ReadValue(key, QString::fromLatin1(kSaveCountValue), count, 0) == Ok
                                  && count.type == ValueType::Number ? count.number : 0;
        if (int rc = WriteNumber(key, QString::fromLatin1(kSaveCountValue), n + 1))
            return rc;
        if (int rc = WriteText(key, QString::fromLatin1(kSavedOnValue), m_machine.toUtf8()))
            return rc;
    }
    return Ok;
}

int ServerStore::RefreshCopy()
{
    PgResult keys = m_conn->Exec("SELECT id, parent, name FROM lumo.keys WHERE owner = $1 ORDER BY id", {m_owner});
    PgResult vals = m_conn->Exec("SELECT key, name, type, data, number FROM lumo.vals WHERE owner = $1 ORDER BY id", {m_owner});
    if (!keys.Ok() || !vals.Ok())
        return Failed;
    QHash<qint64, QString> paths;
    paths.insert(0, QString());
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
        for (int row = 0; row < keys.Rows(); ++row) {
            auto parent = paths.constFind(keys.Int(row, 1));
            if (parent == paths.constEnd())
                continue;
            const QString path = parent->isEmpty() ? keys.Text(row, 2) : *parent + QLatin1Char('\\') + keys.Text(row, 2);
            if (int r = l.CreateKey(path))
                return r;
            paths.insert(keys.Int(row, 0), path);
        }
        for (int row = 0; row < vals.Rows(); ++row) {
            auto key = paths.constFind(vals.Int(row, 0));
            if (key == paths.constEnd())
                continue;
            const int r = vals.Int(row, 2) == kTypeNumber
                              ? l.WriteNumber(*key, vals.Text(row, 1), quint32(vals.Int(row, 4)))
                              : l.WriteText(*key, vals.Text(row, 1), vals.Bytes(row, 3));
            if (r)
                return r;
        }
        return Ok;
    });
}

// ---- transactions ----

// Runs a transaction's body one level deeper; a throwing caller counts as a failure, so that
// the transaction is never left open.
int ServerStore::RunBody(const std::function<int()> &body)
{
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

int ServerStore::RunOnServer(const std::function<int()> &body)
{
    if (!m_conn->Run("BEGIN").Ok() || !m_conn->Exec(kLockHive, {m_owner}).Ok()) {
        if (Lost())
            GoOffline(QString());
        return m_online ? Failed : AccessDenied;
    }
    int r = RunBody(body);
    ForgetCaches();
    // A transaction that failed on the server answers COMMIT with ROLLBACK.
    if (r == Ok) {
        PgResult commit = m_conn->Run("COMMIT");
        if (!commit.Ok() || commit.Command() != QLatin1String("COMMIT"))
            r = AccessDenied;
    }
    if (r != Ok)
        m_conn->Run("ROLLBACK");
    if (Lost()) {
        GoOffline(QStringLiteral("LUMO: the training room's server was lost; work goes on on this machine's copy."));
        return AccessDenied;
    }
    return r;
}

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
            for (const auto &[modules, before] : std::as_const(m_progressBefore))
                out << modules << before << EncodeSnapshot(ReadProgressSnapshot(l, modules));
            if (int rc = l.WriteText(key, QStringLiteral("progress"), progress))
                return rc;
        }
        return l.WriteText(key, QStringLiteral("ops"), EncodeOps(m_ops));
    });
}

int ServerStore::RunOutermost(const std::function<int()> &userBody)
{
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
            // The server went away in the middle: the same transaction on the local copy.
            m_ops.clear();
            m_progressBefore.clear();
            r = RunLocally(body);
        } else if (r == Ok && !m_ops.isEmpty() && m_local && m_local->IsOpen()) {
            const QList<StoreOp> ops = m_ops;
            m_local->Transaction([&](Store &l) {
                for (const StoreOp &op : ops)
                    ApplyOp(l, op);
                return int(Ok);
            });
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
    // Nested: a savepoint, so a failing inner part undoes only itself.
    const qsizetype mark = m_ops.size();
    if (!m_online) {
        const int r = m_local->Transaction([&](Store &) { return fn(self); });
        if (r != Ok)
            m_ops.resize(mark);
        return r;
    }
    if (!m_conn->Run("SAVEPOINT nested").Ok())
        return Failed;
    int r;
    try {
        r = fn(self);
    } catch (...) {
        r = Failed;
    }
    if (r != Ok) {
        m_conn->Run("ROLLBACK TO nested");
        m_ops.resize(mark);
        ForgetCaches();
    }
    m_conn->Run("RELEASE nested");
    return r;
}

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
    return m_online ? DoOnServer(op) : ApplyOp(*m_local, op);
}

// ---- the operations on the server ----

int ServerStore::Resolve(const QString &path, bool create, qint64 &id)
{
    id = 0;
    const std::optional<QStringList> parts = SplitKeyPath(path);
    if (!parts)
        return Failed;
    if (parts->isEmpty())
        return Ok;
    QStringList folded;
    for (const QString &p : *parts)
        folded << p.toCaseFolded();
    if (LoadTree()) {
        for (int i = 0; i < folded.size(); ++i) {
            auto it = m_tree.byName.constFind(qMakePair(id, folded[i]));
            if (it != m_tree.byName.constEnd()) {
                id = *it;
                continue;
            }
            if (!create)
                return NotFound;
            // The key's id is taken beforehand, so the insert need not be waited for.
            const qint64 added = NextKeyId();
            if (added < 0 || !m_conn->Queue("INSERT INTO lumo.keys(id, owner, parent, name, folded) VALUES($1, $2, $3, $4, $5)",
                                            {added, m_owner, id, (*parts)[i], folded[i]}))
                return Lost() ? AccessDenied : Failed;
            m_tree.children[id].append(added);
            m_tree.names.insert(added, (*parts)[i]);
            m_tree.parents.insert(added, id);
            m_tree.byName.insert(qMakePair(id, folded[i]), added);
            id = added;
        }
        return Ok;
    }
    PgResult walk = m_conn->Exec(kWalk, {m_owner, ArrayLiteral(folded), qint64(folded.size())});
    if (!walk.Ok() || walk.Rows() != 1)
        return Lost() ? AccessDenied : Failed;
    int found = int(walk.Int(0, 0));
    id = walk.Int(0, 1);
    if (found < folded.size()) {
        if (!create)
            return NotFound;
        for (; found < folded.size(); ++found) {
            PgResult ins = m_conn->Exec("INSERT INTO lumo.keys(owner, parent, name, folded) VALUES($1, $2, $3, $4) RETURNING id",
                                        {m_owner, id, (*parts)[found], folded[found]});
            if (!ins.Ok() || ins.Rows() != 1)
                return Lost() ? AccessDenied : Failed;
            id = ins.Int(0, 0);
        }
    }
    return Ok;
}

int ServerStore::HasChildren(qint64 id)
{
    if (LoadTree())
        return m_tree.children.value(id).isEmpty() ? 0 : 1;
    PgResult q = m_conn->Exec("SELECT 1 FROM lumo.keys WHERE owner = $1 AND parent = $2 LIMIT 1", {m_owner, id});
    return q.Ok() ? (q.Rows() > 0 ? 1 : 0) : -1;
}

int ServerStore::DeleteRows(qint64 id, bool tree)
{
    if (LoadTree()) {
        // The key and everything below it, known from the tree.
        QList<qint64> doomed{id};
        for (qsizetype i = 0; i < doomed.size(); ++i)
            doomed += m_tree.children.value(doomed[i]);
        QStringList ids;
        bool values = false;
        for (qint64 k : doomed) {
            ids << QString::number(k);
            values |= m_tree.withValues.contains(k);
        }
        const QString array = QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}');
        if (values && !m_conn->Queue("DELETE FROM lumo.vals WHERE owner = $1 AND key = ANY($2::bigint[])", {m_owner, array}))
            return Failed;
        if (!m_conn->Queue("DELETE FROM lumo.keys WHERE owner = $1 AND id = ANY($2::bigint[])", {m_owner, array}))
            return Failed;
        const qint64 parent = m_tree.parents.value(id);
        m_tree.children[parent].removeOne(id);
        for (qint64 k : doomed) {
            m_tree.byName.remove(qMakePair(m_tree.parents.value(k), m_tree.names.value(k).toCaseFolded()));
            m_tree.children.remove(k);
            m_tree.names.remove(k);
            m_tree.parents.remove(k);
            m_tree.withValues.remove(k);
        }
        return Ok;
    }
    if (!tree) {
        PgResult dv = m_conn->Exec("DELETE FROM lumo.vals WHERE owner = $1 AND key = $2", {m_owner, id});
        PgResult dk = m_conn->Exec("DELETE FROM lumo.keys WHERE owner = $1 AND id = $2", {m_owner, id});
        return dv.Ok() && dk.Ok() ? Ok : Failed;
    }
    PgResult dv = m_conn->Exec(
        "WITH RECURSIVE sub(id) AS (SELECT $2::bigint UNION ALL SELECT k.id FROM lumo.keys k JOIN sub ON k.owner = $1 AND k.parent = sub.id)"
        " DELETE FROM lumo.vals WHERE owner = $1 AND key IN (SELECT id FROM sub)", {m_owner, id});
    PgResult dk = m_conn->Exec(
        "WITH RECURSIVE sub(id) AS (SELECT $2::bigint UNION ALL SELECT k.id FROM lumo.keys k JOIN sub ON k.owner = $1 AND k.parent = sub.id)"
        " DELETE FROM lumo.keys WHERE owner = $1 AND id IN (SELECT id FROM sub)", {m_owner, id});
    return dv.Ok() && dk.Ok() ? Ok : Failed;
}

int ServerStore::DoOnServer(const StoreOp &op)
{
    qint64 id = 0;
    switch (op.kind) {
    case StoreOp::CreateKey:
        return Resolve(op.key, true, id);
    case StoreOp::DeleteKey:
    case StoreOp::DeleteTree: {
        if (int r = Resolve(op.key, false, id))
            return r;
        if (id == 0)
            return AccessDenied;   // the hive itself
        const int children = HasChildren(id);
        if (children < 0)
            return Failed;
        if (children && op.kind == StoreOp::DeleteKey)
            return HasSubKeys;
        return DeleteRows(id, children > 0);
    }
    case StoreOp::WriteText:
    case StoreOp::WriteNumber: {
        if (int r = Resolve(op.key, false, id))
            return r;
        const bool text = op.kind == StoreOp::WriteText;
        const char *const upsert =
            "INSERT INTO lumo.vals(owner, key, name, folded, type, data, number) VALUES($1, $2, $3, $4, $5, $6, $7)"
            " ON CONFLICT (owner, key, folded) DO UPDATE SET type = excluded.type, data = excluded.data, number = excluded.number";
        const auto params = {PgParam(m_owner), PgParam(id), PgParam(op.name), PgParam(op.name.toCaseFolded()),
                             PgParam(text ? kTypeText : kTypeNumber), text ? PgParam::Bytes(op.text) : PgParam::Null(),
                             text ? PgParam::Null() : PgParam(qint64(op.number))};
        if (m_tree.loaded) {
            // Inside a transaction: sent without waiting; the commit learns of any failure.
            m_tree.withValues.insert(id);
            return m_conn->Queue(upsert, params) ? Ok : Failed;
        }
        return m_conn->Exec(upsert, params).Ok() ? Ok : Failed;
    }
    case StoreOp::DeleteValue: {
        if (int r = Resolve(op.key, false, id))
            return r;
        PgResult q = m_conn->Exec("DELETE FROM lumo.vals WHERE owner = $1 AND key = $2 AND folded = $3",
                                  {m_owner, id, op.name.toCaseFolded()});
        if (!q.Ok())
            return Failed;
        return q.Affected() > 0 ? Ok : NotFound;
    }
    }
    return Failed;
}

// ---- the interface ----

// A read on the server; when the server is found gone, the same read on the local copy.
int ServerStore::Read(const std::function<int()> &onServer, const std::function<int(Store &)> &onCopy)
{
    if (m_online) {
        const int r = onServer();
        if (!Lost())
            return r;
        GoOffline(QStringLiteral("LUMO: the training room's server was lost; work goes on on this machine's copy."));
    }
    return m_local && m_local->IsOpen() ? onCopy(*m_local) : int(AccessDenied);
}

int ServerStore::OpenKey(const QString &path)
{
    return Read([&] {
        qint64 id;
        return Resolve(path, false, id);
    }, [&](Store &l) { return l.OpenKey(path); });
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
int ServerStore::DeleteValue(const QString &key, const QString &name) { return Write({StoreOp::DeleteValue, key, name, {}, 0}); }

// The name in the index-th row of a listing on the server (sub-keys or values of one key).
int ServerStore::NameAt(const char *sql, qint64 id, int index, QString &name)
{
    PgResult q = m_conn->Exec(sql, {m_owner, id, qint64(index)});
    if (!q.Ok())
        return Failed;
    if (q.Rows() == 0)
        return NoMoreItems;
    name = q.Text(0, 0);
    return Ok;
}

int ServerStore::EnumKey(const QString &path, int index, QString &name)
{
    const auto onServer = [&]() -> int {
        qint64 id;
        if (int r = Resolve(path, false, id))
            return r;
        if (index < 0)
            return NoMoreItems;
        if (LoadTree()) {
            const QList<qint64> kids = m_tree.children.value(id);
            if (index >= kids.size())
                return NoMoreItems;
            name = m_tree.names.value(kids[index]);
            return Ok;
        }
        return NameAt("SELECT name FROM lumo.keys WHERE owner = $1 AND parent = $2 ORDER BY id LIMIT 1 OFFSET $3", id,
                      index, name);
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
    return Read(onServer, onCopy);
}

int ServerStore::EnumValue(const QString &path, int index, QString &name)
{
    const auto onServer = [&]() -> int {
        qint64 id;
        if (int r = Resolve(path, false, id))
            return r;
        if (index < 0)
            return NoMoreItems;
        return NameAt("SELECT name FROM lumo.vals WHERE owner = $1 AND key = $2 ORDER BY id LIMIT 1 OFFSET $3", id,
                      index, name);
    };
    return Read(onServer, [&](Store &l) { return l.EnumValue(path, index, name); });
}

int ServerStore::ReadValue(const QString &key, const QString &name, Value &out, int maxChars)
{
    const auto onServer = [&]() -> int {
        qint64 id;
        if (int r = Resolve(key, false, id))
            return r;
        PgResult q = m_conn->Exec("SELECT type, data, number FROM lumo.vals WHERE owner = $1 AND key = $2 AND folded = $3",
                                  {m_owner, id, name.toCaseFolded()});
        if (!q.Ok())
            return Failed;
        if (q.Rows() == 0)
            return NotFound;
        Value v;
        if (q.Int(0, 0) == kTypeNumber) {
            v.type = ValueType::Number;
            v.number = quint32(q.Int(0, 2));
        } else {
            v.type = ValueType::Text;
            v.text = q.Bytes(0, 1);
            // Like a too-small buffer: the type is told, the text is not.
            if (maxChars > 0 && v.text.size() + 1 > maxChars) {
                out = Value{ValueType::Text, QByteArray(), 0};
                return MoreData;
            }
        }
        out = v;
        return Ok;
    };
    return Read(onServer, [&](Store &l) { return l.ReadValue(key, name, out, maxChars); });
}

} // namespace lumo::registry
