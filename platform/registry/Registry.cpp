#include "platform/registry/Registry.h"
#include "platform/registry/ServerStore_p.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>
#include <sqlite3.h>

#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>
#include <pwd.h>
#include <unistd.h>

// Layout of the store file:
//   keys(id, parent, name, folded)   one row per key; the hive itself is id 0 and has no row.
//                                    Sub-keys are listed in creation order (ascending id).
//   vals(key, name, folded, type, data)  one row per value; listed in creation order (rowid).
// "folded" is the case-folded name, so lookups ignore case while "name" keeps the case the key
// or value was created with.

namespace lumo::registry {

namespace {

constexpr int kBusyTimeoutMs = 10000;
constexpr qint64 kBackupIntervalSecs = 24 * 60 * 60;
constexpr int kTypeText = 1;
constexpr int kTypeNumber = 2;
constexpr const char *kJournalSuffixes[] = {"-journal", "-wal"};
constexpr const char *kKeptSuffix = ".kept";

const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL,"
    " UNIQUE(parent, folded));"
    "CREATE TABLE IF NOT EXISTS vals("
    " key INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL, type INTEGER NOT NULL,"
    " data BLOB, UNIQUE(key, folded));"
    "CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(parent, id);";

// The parts of a key path. One leading and one trailing "\" are allowed; an empty part
// inside ("a\\b") makes the path invalid (nullopt). The empty path is the hive itself.
} // namespace

std::optional<QStringList> SplitKeyPath(QString path)
{
    if (path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    if (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    if (path.isEmpty())
        return QStringList();
    const QStringList parts = path.split(QLatin1Char('\\'));
    for (const QString &p : parts)
        if (p.isEmpty())
            return std::nullopt;
    return parts;
}

namespace {

bool IsBusy(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM;
}

// Whether the file at path opens as an SQLite database that passes a quick check.
bool CheckFile(const QString &path)
{
    sqlite3 *db = nullptr;
    bool good = false;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW) {
            const char *r = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            good = r && std::string(r) == "ok";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return good;
}

} // namespace

// One cached statement in use: bound, stepped and reset when it goes out of scope.
class Query {
public:
    explicit Query(sqlite3_stmt *st) : m_st(st) {}
    ~Query()
    {
        if (m_st) {
            sqlite3_reset(m_st);
            sqlite3_clear_bindings(m_st);
        }
    }
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    bool Valid() const { return m_st != nullptr; }
    Query &Bind(int i, qint64 v)
    {
        if (m_st)
            sqlite3_bind_int64(m_st, i, v);
        return *this;
    }
    Query &Bind(int i, const QString &s)
    {
        if (m_st) {
            const QByteArray u = s.toUtf8();
            sqlite3_bind_text(m_st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
        return *this;
    }
    Query &BindBlob(int i, const QByteArray &b)
    {
        if (m_st)
            sqlite3_bind_blob(m_st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return *this;
    }
    int Step() { return m_st ? sqlite3_step(m_st) : SQLITE_ERROR; }
    qint64 Int(int c) const { return sqlite3_column_int64(m_st, c); }
    QString Text(int c) const
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_st, c)),
                                 sqlite3_column_bytes(m_st, c));
    }
    QByteArray Blob(int c) const
    {
        const void *p = sqlite3_column_blob(m_st, c);
        const int n = sqlite3_column_bytes(m_st, c);
        return p ? QByteArray(static_cast<const char *>(p), n) : QByteArray();
    }

private:
    sqlite3_stmt *m_st;
};

struct Store::Impl {
    std::unique_ptr<ServerStore> server;   // set for a store on a PostgreSQL server
    sqlite3 *db = nullptr;
    QString path;
    QString recovery;
    int depth = 0;
    std::unordered_map<std::string, sqlite3_stmt *> stmts;
    // Key ids by folded path; used only inside a write transaction, when no other connection
    // can change the keys, and dropped whenever a key is deleted or the transaction ends.
    QHash<QString, qint64> keyCache;
    // Sub-key names by parent id, in listing order; same lifetime as keyCache, and dropped for
    // a parent whose sub-keys change.
    QHash<qint64, QStringList> listCache;

    void ForgetCaches()
    {
        keyCache.clear();
        listCache.clear();
    }

    ~Impl() { Close(); }

    void Close()
    {
        for (auto &[sql, st] : stmts)
            sqlite3_finalize(st);
        stmts.clear();
        if (db)
            sqlite3_close(db);
        db = nullptr;
    }

    sqlite3_stmt *Prepare(const char *sql)
    {
        auto it = stmts.find(sql);
        if (it != stmts.end())
            return it->second;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            return nullptr;
        stmts.emplace(sql, st);
        return st;
    }

    Query Q(const char *sql) { return Query(db ? Prepare(sql) : nullptr); }
    int Exec(const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    int TryOpen();                 // SQLite result of opening and checking the file
    bool Open();                   // opens, recovering a bad file
    void Recover(int rc);
    void BackupIfDue();
    int Resolve(const QString &path, bool create, qint64 &id);
    int Write(const std::function<int()> &fn);

    // 1 when the key has sub-keys, 0 when not, -1 on a failure.
    int HasChildren(qint64 id)
    {
        Query q = Q("SELECT 1 FROM keys WHERE parent=? LIMIT 1");
        const int rc = q.Bind(1, id).Step();
        return rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
    }

    // Deletes a key without sub-keys and its values.
    int DeleteLeaf(qint64 id)
    {
        ForgetCaches();
        Query dv = Q("DELETE FROM vals WHERE key=?");
        if (dv.Bind(1, id).Step() != SQLITE_DONE)
            return Failed;
        Query dk = Q("DELETE FROM keys WHERE id=?");
        return dk.Bind(1, id).Step() == SQLITE_DONE ? Ok : Failed;
    }
};

namespace {
// Runs a one-row statement outside the statement cache; its first column, or an SQLite error.
int StepOnce(sqlite3 *db, const char *sql, QString *first = nullptr)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW && first)
            *first = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    return rc == SQLITE_ROW ? SQLITE_DONE : rc;
}
} // namespace

int Store::Impl::TryOpen()
{
    Close();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        QString check;
        rc = StepOnce(db, "PRAGMA quick_check", &check);
        if (rc == SQLITE_DONE && check != QLatin1String("ok"))
            rc = SQLITE_CORRUPT;
        // WAL with full syncing: a commit is durable, a killed process leaves the last commit.
        if (rc == SQLITE_DONE)
            rc = StepOnce(db, "PRAGMA journal_mode=WAL");
        if (rc == SQLITE_DONE)
            rc = StepOnce(db, "PRAGMA synchronous=FULL");
        if (rc == SQLITE_DONE)
            rc = Exec(kSchema);
    }
    if (rc != SQLITE_OK)
        Close();
    return rc;
}

void Store::Impl::Recover(int rc)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    const bool moved = QFile::rename(path, aside);
    for (const char *suffix : kJournalSuffixes) {
        const QString journal = path + QLatin1String(suffix);
        const QString kept = journal + QLatin1String(kKeptSuffix);
        // The copy taken before opening, when SQLite has since removed or reset the journal.
        if (QFileInfo::exists(kept)) {
            QFile::remove(journal);
            QFile::rename(kept, aside + QLatin1String(suffix));
        } else if (QFileInfo::exists(journal)) {
            QFile::rename(journal, aside + QLatin1String(suffix));
        }
    }
    // The shared-memory index belongs to the old file's journal; it goes with it.
    if (QFileInfo::exists(path + QStringLiteral("-shm")))
        QFile::rename(path + QStringLiteral("-shm"), aside + QStringLiteral("-shm"));
    const QString reason = QString::fromUtf8(sqlite3_errstr(rc));
    QString msg;
    if (!moved) {
        msg = QStringLiteral("LUMO: the settings store %1 cannot be read (%2) and could not be moved aside.")
                  .arg(path, reason);
    } else {
        const QString backup = path + QStringLiteral(".bak");
        // A backup that fails its own check is kept aside as well; a fresh one follows.
        if (QFileInfo::exists(backup) && !CheckFile(backup))
            QFile::rename(backup, aside + QStringLiteral(".bak"));
        if (QFileInfo::exists(backup) && QFile::copy(backup, path)) {
            const QString when = QFileInfo(backup).lastModified().toString(Qt::ISODate);
            msg = QStringLiteral("LUMO: the settings store %1 could not be read (%2); it was kept as %3 "
                                 "and the backup of %4 was restored.")
                      .arg(path, reason, aside, when);
        } else {
            msg = QStringLiteral("LUMO: the settings store %1 could not be read (%2); it was kept as %3 "
                                 "and a new, empty store was started.")
                      .arg(path, reason, aside);
        }
    }
    recovery = msg;
    std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
}

bool Store::Impl::Open()
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Opening may roll back or discard a journal; keep a copy until the file is known sound,
    // so that a damaged store is set aside together with the journal it had.
    QStringList kept;
    for (const char *suffix : kJournalSuffixes) {
        const QString journal = path + QLatin1String(suffix);
        if (QFileInfo::exists(journal) && QFile::copy(journal, journal + QLatin1String(kKeptSuffix)))
            kept << journal + QLatin1String(kKeptSuffix);
    }
    const auto dropKept = [&] {
        for (const QString &k : kept)
            QFile::remove(k);
    };
    int rc = TryOpen();
    if (rc == SQLITE_OK) {
        dropKept();
        return true;
    }
    // Another process holding the store, or a folder where the file cannot even be made:
    // nothing is wrong with a file, so nothing is moved.
    if (IsBusy(rc) || !QFileInfo(path).isFile()) {
        dropKept();
        return false;
    }
    Recover(rc);
    dropKept();
    rc = TryOpen();
    if (rc == SQLITE_OK)
        return true;
    if (IsBusy(rc))
        return false;
    // The restored backup failed as well: keep it aside too and start empty.
    QFile::rename(path, path + QStringLiteral(".damaged-restore-")
                            + QString::number(QDateTime::currentSecsSinceEpoch()));
    return TryOpen() == SQLITE_OK;
}

void Store::Impl::BackupIfDue()
{
    const QString backup = path + QStringLiteral(".bak");
    const QFileInfo info(backup);
    if (info.exists() && info.lastModified().secsTo(QDateTime::currentDateTime()) < kBackupIntervalSecs)
        return;
    const QString tmp = backup + QStringLiteral(".tmp") + QString::number(::getpid());
    QFile::remove(tmp);
    Query q = Q("VACUUM INTO ?");
    q.Bind(1, tmp);
    if (q.Step() == SQLITE_DONE && CheckFile(tmp)) {
        // rename() replaces the old backup in one step.
        if (std::rename(tmp.toLocal8Bit().constData(), backup.toLocal8Bit().constData()) == 0)
            return;
    }
    QFile::remove(tmp);
}

int Store::Impl::Resolve(const QString &path, bool create, qint64 &id)
{
    if (!db)
        return AccessDenied;
    id = 0;
    if (depth > 0 && !path.isEmpty()) {
        // The whole path at once: folding leaves "\" alone, so this is the cache's own form.
        QString whole = path.toCaseFolded();
        if (!whole.startsWith(QLatin1Char('\\')))
            whole.prepend(QLatin1Char('\\'));
        if (whole.size() > 1 && whole.endsWith(QLatin1Char('\\')))
            whole.chop(1);
        auto it = keyCache.constFind(whole);
        if (it != keyCache.constEnd()) {
            id = *it;
            return Ok;
        }
    }
    const std::optional<QStringList> parts = SplitKeyPath(path);
    if (!parts)
        return Failed;
    QString prefix;
    for (const QString &part : *parts) {
        const QString folded = part.toCaseFolded();
        prefix += QLatin1Char('\\') + folded;
        if (depth > 0) {
            auto it = keyCache.constFind(prefix);
            if (it != keyCache.constEnd()) {
                id = *it;
                continue;
            }
        }
        qint64 next = -1;
        {
            Query q = Q("SELECT id FROM keys WHERE parent=? AND folded=?");
            q.Bind(1, id).Bind(2, folded);
            const int rc = q.Step();
            if (rc == SQLITE_ROW)
                next = q.Int(0);
            else if (rc != SQLITE_DONE)
                return Failed;
        }
        if (next < 0) {
            if (!create)
                return NotFound;
            Query ins = Q("INSERT INTO keys(parent, name, folded) VALUES(?,?,?)");
            ins.Bind(1, id).Bind(2, part).Bind(3, folded);
            if (ins.Step() != SQLITE_DONE)
                return Failed;
            next = sqlite3_last_insert_rowid(db);
            listCache.remove(id);
        }
        id = next;
        if (depth > 0)
            keyCache.insert(prefix, id);
    }
    return Ok;
}

// Runs one write: inside the caller's transaction when there is one, else in its own.
int Store::Impl::Write(const std::function<int()> &fn)
{
    if (!db)
        return AccessDenied;
    if (depth > 0)
        return fn();
    if (Exec("BEGIN IMMEDIATE") != SQLITE_OK)
        return AccessDenied;
    ++depth;
    int r;
    try {
        r = fn();
    } catch (...) {
        r = Failed;   // a throwing caller must not leave the transaction open
    }
    --depth;
    ForgetCaches();
    if (r == Ok && Exec("COMMIT") != SQLITE_OK)
        r = AccessDenied;
    if (r != Ok)
        Exec("ROLLBACK");
    return r;
}

namespace {
// The "store = ..." line of a configuration file; empty when there is none.
QString StoreLine(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(QLatin1String("store"), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}
} // namespace

QString ConfigHome()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config;
}

QString AccountName()
{
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString Store::DefaultPath()
{
    const QString env = qEnvironmentVariable("LUMO_REGISTRY");
    if (!env.isEmpty())
        return env;
    const QString config = ConfigHome();
    QString system = qEnvironmentVariable("LUMO_SYSTEM_CONFIG");
    if (system.isEmpty())
        system = QStringLiteral("/etc/lumo");
    for (const QString &file : {config + QStringLiteral("/lumo/store.conf"), system + QStringLiteral("/store.conf")})
        if (QString line = StoreLine(file); !line.isEmpty())
            return line;
    return config + QStringLiteral("/LUMO/registry.db");
}

bool Store::IsServerAddress(const QString &address)
{
    if (address.startsWith(QLatin1String("postgresql://")) || address.startsWith(QLatin1String("postgres://")))
        return true;
    // libpq's keyword=value form: starts with a keyword and "=", which a file path does not.
    static const QRegularExpression keyword(QStringLiteral("^\\s*[a-z_]+\\s*="));
    return keyword.match(address).hasMatch();
}

QString Store::ShownAddress(const QString &address)
{
    static const QRegularExpression server(QStringLiteral("^\\s*(postgres(ql)?://|[A-Za-z_]+\\s*=)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return server.match(address).hasMatch() ? DisplayAddress(address) : address;
}

Store::Store(const QString &path) : d(std::make_unique<Impl>())
{
    d->path = path;
    if (IsServerAddress(path)) {
        d->server = ServerStore::Open(path);
        return;
    }
    if (d->Open())
        d->BackupIfDue();
}

Store::Store(std::unique_ptr<ServerStore> server) : d(std::make_unique<Impl>())
{
    d->server = std::move(server);
}

Store::~Store() = default;

bool Store::IsOpen() const { return d->server ? d->server->IsOpen() : d->db != nullptr; }
QString Store::RecoveryMessage() const { return d->server ? d->server->Message() : d->recovery; }
bool Store::IsServer() const { return d->server != nullptr; }
bool Store::IsOnline() const { return d->server && d->server->Online(); }

QString Store::Owner() const
{
    if (d->server)
        return d->server->Owner();
    return AccountName();
}

int Store::OpenKey(const QString &path) const
{
    if (d->server)
        return d->server->OpenKey(path);
    qint64 id;
    return d->Resolve(path, false, id);
}

int Store::CreateKey(const QString &path)
{
    if (d->server)
        return d->server->CreateKey(path);
    return d->Write([&] {
        qint64 id;
        return d->Resolve(path, true, id);
    });
}

int Store::DeleteKey(const QString &path)
{
    if (d->server)
        return d->server->DeleteKey(path);
    return d->Write([&]() -> int {
        qint64 id;
        if (int r = d->Resolve(path, false, id))
            return r;
        if (id == 0)
            return AccessDenied;   // the hive itself
        const int children = d->HasChildren(id);
        if (children < 0)
            return Failed;
        return children ? int(HasSubKeys) : d->DeleteLeaf(id);
    });
}

int Store::DeleteTree(const QString &path)
{
    if (d->server)
        return d->server->DeleteTree(path);
    return d->Write([&]() -> int {
        qint64 id;
        if (int r = d->Resolve(path, false, id))
            return r;
        if (id == 0)
            return AccessDenied;
        const int children = d->HasChildren(id);
        if (children < 0)
            return Failed;
        if (!children)
            return d->DeleteLeaf(id);
        d->ForgetCaches();
        Query dv = d->Q("WITH RECURSIVE sub(id) AS (SELECT ? UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent=sub.id)"
                        " DELETE FROM vals WHERE key IN sub");
        if (dv.Bind(1, id).Step() != SQLITE_DONE)
            return Failed;
        Query dk = d->Q("WITH RECURSIVE sub(id) AS (SELECT ? UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent=sub.id)"
                        " DELETE FROM keys WHERE id IN sub");
        return dk.Bind(1, id).Step() == SQLITE_DONE ? Ok : Failed;
    });
}

namespace {
// The index-th row's name of a listing query (sub-keys or values of one key). A template
// only so that it need not name the store's private state.
template <class Impl>
int EnumName(Impl &d, const QString &path, const char *sql, int index, QString &name)
{
    qint64 id;
    if (int r = d.Resolve(path, false, id))
        return r;
    if (index < 0)
        return NoMoreItems;
    Query q = d.Q(sql);
    q.Bind(1, id).Bind(2, qint64(index));
    const int rc = q.Step();
    if (rc == SQLITE_ROW) {
        name = q.Text(0);
        return Ok;
    }
    return rc == SQLITE_DONE ? NoMoreItems : Failed;
}
} // namespace

int Store::EnumKey(const QString &path, int index, QString &name) const
{
    if (d->server)
        return d->server->EnumKey(path, index, name);
    if (d->depth > 0) {
        // Inside a transaction nobody else changes the keys: list each parent once.
        qint64 id;
        if (int r = d->Resolve(path, false, id))
            return r;
        auto it = d->listCache.find(id);
        if (it == d->listCache.end()) {
            QStringList names;
            Query q = d->Q("SELECT name FROM keys WHERE parent=? ORDER BY id");
            q.Bind(1, id);
            int rc;
            while ((rc = q.Step()) == SQLITE_ROW)
                names << q.Text(0);
            if (rc != SQLITE_DONE)
                return Failed;
            it = d->listCache.insert(id, names);
        }
        if (index < 0 || index >= it->size())
            return NoMoreItems;
        name = it->at(index);
        return Ok;
    }
    return EnumName(*d, path, "SELECT name FROM keys WHERE parent=? ORDER BY id LIMIT 1 OFFSET ?", index, name);
}

int Store::EnumValue(const QString &path, int index, QString &name) const
{
    if (d->server)
        return d->server->EnumValue(path, index, name);
    return EnumName(*d, path, "SELECT name FROM vals WHERE key=? ORDER BY rowid LIMIT 1 OFFSET ?", index, name);
}

int Store::ReadValue(const QString &key, const QString &name, Value &out, int maxChars) const
{
    if (d->server)
        return d->server->ReadValue(key, name, out, maxChars);
    qint64 id;
    if (int r = d->Resolve(key, false, id))
        return r;
    Query q = d->Q("SELECT type, data FROM vals WHERE key=? AND folded=?");
    q.Bind(1, id).Bind(2, name.toCaseFolded());
    const int rc = q.Step();
    if (rc == SQLITE_DONE)
        return NotFound;
    if (rc != SQLITE_ROW)
        return Failed;
    Value v;
    if (q.Int(0) == kTypeNumber) {
        v.type = ValueType::Number;
        v.number = quint32(q.Int(1));
    } else {
        v.type = ValueType::Text;
        v.text = q.Blob(1);
        // The caller's buffer holds the text and its terminator.
        // Like a too-small buffer: the type is told, the text is not.
        if (maxChars > 0 && v.text.size() + 1 > maxChars) {
            out = Value{ValueType::Text, QByteArray(), 0};
            return MoreData;
        }
    }
    out = v;
    return Ok;
}

namespace {
const char *const kUpsertValue =
    "INSERT INTO vals(key, name, folded, type, data) VALUES(?,?,?,?,?)"
    " ON CONFLICT(key, folded) DO UPDATE SET type=excluded.type, data=excluded.data";
}

int Store::WriteText(const QString &key, const QString &name, const QByteArray &data)
{
    if (d->server)
        return d->server->WriteText(key, name, data);
    return d->Write([&]() -> int {
        qint64 id;
        if (int r = d->Resolve(key, false, id))
            return r;
        Query q = d->Q(kUpsertValue);
        q.Bind(1, id).Bind(2, name).Bind(3, name.toCaseFolded()).Bind(4, qint64(kTypeText));
        // An empty text is still a text: bind a zero-length blob, not NULL.
        q.BindBlob(5, data.isNull() ? QByteArray("") : data);
        return q.Step() == SQLITE_DONE ? Ok : Failed;
    });
}

int Store::WriteNumber(const QString &key, const QString &name, quint32 value)
{
    if (d->server)
        return d->server->WriteNumber(key, name, value);
    return d->Write([&]() -> int {
        qint64 id;
        if (int r = d->Resolve(key, false, id))
            return r;
        Query q = d->Q(kUpsertValue);
        q.Bind(1, id).Bind(2, name).Bind(3, name.toCaseFolded()).Bind(4, qint64(kTypeNumber));
        q.Bind(5, qint64(value));
        return q.Step() == SQLITE_DONE ? Ok : Failed;
    });
}

int Store::DeleteValue(const QString &key, const QString &name)
{
    if (d->server)
        return d->server->DeleteValue(key, name);
    return d->Write([&]() -> int {
        qint64 id;
        if (int r = d->Resolve(key, false, id))
            return r;
        Query q = d->Q("DELETE FROM vals WHERE key=? AND folded=?");
        if (q.Bind(1, id).Bind(2, name.toCaseFolded()).Step() != SQLITE_DONE)
            return Failed;
        return sqlite3_changes(d->db) > 0 ? Ok : NotFound;
    });
}

int Store::Transaction(const std::function<int(Store &)> &fn)
{
    if (d->server)
        return d->server->Transaction(*this, fn);
    if (!d->db)
        return AccessDenied;
    if (d->depth > 0) {
        // Nested: a savepoint, so a failing inner part undoes only itself.
        if (d->Exec("SAVEPOINT nested") != SQLITE_OK)
            return Failed;
        int r;
        try {
            r = fn(*this);
        } catch (...) {
            r = Failed;
        }
        if (r != Ok) {
            d->Exec("ROLLBACK TO nested");
            d->ForgetCaches();
        }
        d->Exec("RELEASE nested");
        return r;
    }
    return d->Write([&] { return fn(*this); });
}

} // namespace lumo::registry
