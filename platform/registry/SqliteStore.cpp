#include "platform/registry/KeyPaths_p.h"
#include "platform/registry/SqliteStore_p.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <unordered_map>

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

}  // namespace

namespace {

// Whether SQLite found the file itself damaged: only then is it set aside. A full disk, an
// I/O error, a locked or unreadable file say nothing about what the file holds.
bool IsDamage(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Whether the file at path opens as an SQLite database that passes a quick check.
bool CheckFile(const QString &path)
{
    // An empty file opens as an empty database: it holds no store.
    if (QFileInfo(path).size() == 0)
        return false;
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

}  // namespace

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
    Query &Bind(int i, QStringView s)
    {
        if (m_st) {
            // The bytes stay with the query until it is reset, so SQLite need not copy them.
            // An empty text is still a text, never NULL.
            QByteArray &u = m_texts[size_t(m_used++ % kTexts)];
            u = s.toUtf8();
            sqlite3_bind_text(m_st, i, u.isNull() ? "" : u.constData(), int(u.size()), SQLITE_STATIC);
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
    static constexpr int kTexts = 4;  // no statement here binds more texts
    sqlite3_stmt *m_st;
    std::array<QByteArray, kTexts> m_texts;
    int m_used = 0;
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
}  // namespace

SqliteStore::SqliteStore(const QString &p) : path(p)
{
    // SQLite counts every allocation under one lock of the whole process unless told not to;
    // nothing here reads the counts, and many stores at work at once would queue on it.
    // (Told before SQLite starts, or it keeps counting.)
    static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(uncounted);
    // Right after a backup was restored there is nothing new to back up.
    if (Open() && !restored)
        BackupIfDue();
}

SqliteStore::~SqliteStore() { Close(); }

QString SqliteStore::Owner() const { return AccountName(); }

void SqliteStore::Close()
{
    ForgetCaches();
    cachedVersion = -1;
    for (auto &[sql, st] : stmts)
        sqlite3_finalize(st);
    stmts.clear();
    if (db)
        sqlite3_close(db);
    db = nullptr;
}

sqlite3_stmt *SqliteStore::Prepare(const char *sql)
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

Query SqliteStore::Q(const char *sql) { return Query(db ? Prepare(sql) : nullptr); }
int SqliteStore::Exec(const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

int SqliteStore::HasChildren(qint64 id)
{
    Query q = Q("SELECT 1 FROM keys WHERE parent=? LIMIT 1");
    const int rc = q.Bind(1, id).Step();
    return rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
}

// Drops what the caches know of a key about to be deleted and of its subtree; its parent's
// listing is read again when asked for.
void SqliteStore::ForgetKey(const QString &path)
{
    lastId = -1;
    QString folded;
    if (!FoldKeyPath(path, folded))
        return ForgetCaches();
    const qsizetype cut = folded.lastIndexOf(QLatin1Char('\\'));
    if (cut < 0)
        listCache.remove(0);
    else if (auto parent = keyCache.constFind(folded.left(cut)); parent != keyCache.constEnd())
        listCache.remove(*parent);
    else
        listCache.clear();
    for (auto it = keyCache.begin(); it != keyCache.end();) {
        const QString &k = it.key();
        if (k.startsWith(folded) && (k.size() == folded.size() || k.at(folded.size()) == QLatin1Char('\\')))
            it = keyCache.erase(it);
        else
            ++it;
    }
}

int SqliteStore::DeleteLeaf(qint64 id, const QString &path)
{
    ForgetKey(path);
    Query dv = Q("DELETE FROM vals WHERE key=?");
    if (dv.Bind(1, id).Step() != SQLITE_DONE)
        return Failed;
    Query dk = Q("DELETE FROM keys WHERE id=?");
    return dk.Bind(1, id).Step() == SQLITE_DONE ? Ok : Failed;
}

int SqliteStore::TryOpen()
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
    // The system's own error behind a failure (a full disk or an I/O error both come back from
    // SQLite as "disk I/O error"), before the connection that knows it goes.
    osError = rc != SQLITE_OK && db ? sqlite3_system_errno(db) : 0;
    if (rc != SQLITE_OK)
        Close();
    return rc;
}

void SqliteStore::Recover(const QString &reason)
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
            restored = true;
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

bool SqliteStore::Open()
{
    const QFileInfo file(path);
    if (!file.exists())
        QDir().mkpath(file.absolutePath());
    // An empty file where a store was (its backup is there, no journal holds its pages) is
    // damage too: opening it would start an empty store and, in time, back that up.
    const QFileInfo wal(path + QStringLiteral("-wal"));
    const bool emptied = file.isFile() && file.size() == 0 && CheckFile(path + QStringLiteral(".bak"))
                         && !(wal.exists() && wal.size() > 0);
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
    // SQLite's own side files that this attempt makes; taken away again when it fails.
    QStringList made;
    for (const char *suffix : {"-wal", "-shm"})
        if (!QFileInfo::exists(path + QLatin1String(suffix)))
            made << path + QLatin1String(suffix);
    int rc = emptied ? SQLITE_NOTADB : TryOpen();
    if (rc == SQLITE_OK) {
        dropKept();
        return true;
    }
    if (!IsDamage(rc) || !file.isFile()) {
        dropKept();
        for (const QString &f : made)
            QFile::remove(f);
        Refuse(rc);
        return false;
    }
    Recover(emptied ? QStringLiteral("the file is empty") : QString::fromUtf8(sqlite3_errstr(rc)));
    dropKept();
    rc = TryOpen();
    if (rc == SQLITE_OK)
        return true;
    if (!IsDamage(rc)) {
        Refuse(rc);
        return false;
    }
    // The restored backup failed as well: keep it aside too and start empty.
    QFile::rename(path,
                  path + QStringLiteral(".damaged-restore-") + QString::number(QDateTime::currentSecsSinceEpoch()));
    return TryOpen() == SQLITE_OK;
}

// A store that cannot be opened for now (full disk, I/O error, locked or unreadable file):
// said in one sentence; nothing is moved or written.
void SqliteStore::Refuse(int rc)
{
    QString why = QString::fromUtf8(sqlite3_errstr(rc));
    const int primary = rc & 0xff;
    if (osError != 0 && primary != SQLITE_BUSY && primary != SQLITE_LOCKED)
        why += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(osError));
    recovery =
        QStringLiteral("LUMO cannot open the settings store %1 now (%2); nothing in it was changed.").arg(path, why);
    std::fprintf(stderr, "%s\n", recovery.toLocal8Bit().constData());
}

void SqliteStore::BackupIfDue()
{
    const QString backup = path + QStringLiteral(".bak");
    const QFileInfo info(backup);
    if (info.exists() && info.lastModified().secsTo(QDateTime::currentDateTime()) < kBackupIntervalSecs)
        return;
    // An empty store never replaces a backup: it may be all that is left of the store.
    if (info.exists() && HasChildren(0) != 1)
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

int SqliteStore::Resolve(const QString &path, bool create, qint64 &id)
{
    if (!db)
        return AccessDenied;
    id = 0;
    // Callers name one key many times in a row (its values, its listing): the last path
    // resolved is known as given, before folding it.
    if (depth > 0 && lastId >= 0 && path == lastPath) {
        id = lastId;
        return Ok;
    }
    QString folded;
    if (!FoldKeyPath(path, folded))
        return Failed;
    if (folded.isEmpty())
        return Ok;
    // Inside a write transaction the cache knows every key resolved so far (by folded path):
    // the walk starts at the nearest of them on the path, most of the time the key itself or
    // its parent.
    qsizetype at = 0;  // where the parts still to walk begin in folded
    if (depth > 0) {
        auto it = keyCache.constFind(folded);
        if (it != keyCache.constEnd()) {
            id = *it;
            lastPath = path;
            lastId = id;
            return Ok;
        }
        for (qsizetype cut = folded.lastIndexOf(QLatin1Char('\\')); cut > 0;
             cut = folded.lastIndexOf(QLatin1Char('\\'), cut - 1)) {
            it = keyCache.constFind(folded.left(cut));
            if (it != keyCache.constEnd()) {
                id = *it;
                at = cut + 1;
                break;
            }
        }
    }
    // The parts still to walk, as given (their case is kept for keys made here) and folded.
    QStringView given = PartsAfter(path, at == 0 ? 0 : folded.left(at).count(QLatin1Char('\\')));
    while (at <= folded.size()) {
        qsizetype end = folded.indexOf(QLatin1Char('\\'), at);
        if (end < 0)
            end = folded.size();
        const QStringView part = QStringView(folded).mid(at, end - at);
        qsizetype givenEnd = given.indexOf(u'\\');
        if (givenEnd < 0)
            givenEnd = given.size();
        const QStringView givenPart = given.left(givenEnd);
        given = given.mid(std::min(given.size(), givenEnd + 1));
        qint64 next = -1;
        const QString prefix = end == folded.size() ? folded : folded.left(end);
        // A key made in this transaction has only the sub-keys made since, all in the cache.
        if (depth > 0 && completeKeys.contains(id)) {
            if (auto known = keyCache.constFind(prefix); known != keyCache.constEnd())
                next = *known;
        } else {
            Query q = Q("SELECT id FROM keys WHERE parent=? AND folded=?");
            q.Bind(1, id).Bind(2, part);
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
            ins.Bind(1, id).Bind(2, givenPart).Bind(3, part);
            if (ins.Step() != SQLITE_DONE)
                return Failed;
            next = sqlite3_last_insert_rowid(db);
            // The newest key is listed last (ids grow).
            if (auto list = listCache.find(id); list != listCache.end())
                list->append(givenPart.toString());
            if (depth > 0) {
                completeKeys.insert(next);
                listCache.insert(next, {});
                valCache.insert(next, {});
            }
        }
        id = next;
        if (depth > 0)
            keyCache.insert(prefix, id);
        at = end + 1;
    }
    if (depth > 0) {
        lastPath = path;
        lastId = id;
    }
    return Ok;
}

// Runs one write: inside the caller's transaction when there is one, else in its own.
int SqliteStore::Write(const std::function<int()> &fn)
{
    if (!db)
        return AccessDenied;
    if (depth > 0)
        return fn();
    if (Exec("BEGIN IMMEDIATE") != SQLITE_OK)
        return AccessDenied;
    // What the caches learnt in earlier transactions stays true while no other connection has
    // committed to the file since (SQLite's data version tells; it stays the same for this
    // connection's own commits).
    const qint64 version = DataVersion();
    if (version < 0 || version != cachedVersion)
        ForgetCaches();
    ++depth;
    int r;
    try {
        r = fn();
    } catch (...) {
        r = Failed;  // a throwing caller must not leave the transaction open
    }
    --depth;
    if (r == Ok && Exec("COMMIT") != SQLITE_OK)
        r = AccessDenied;
    if (r != Ok) {
        Exec("ROLLBACK");
        ForgetCaches();
        cachedVersion = -1;
    } else {
        cachedVersion = version;
    }
    return r;
}

qint64 SqliteStore::DataVersion()
{
    Query q = Q("PRAGMA data_version");
    return q.Step() == SQLITE_ROW ? q.Int(0) : -1;
}

int SqliteStore::OpenKey(const QString &path)
{
    qint64 id;
    return Resolve(path, false, id);
}

int SqliteStore::CreateKey(const QString &path)
{
    return Write([&] {
        qint64 id;
        return Resolve(path, true, id);
    });
}

int SqliteStore::DeleteKey(const QString &path)
{
    return Write([&]() -> int {
        qint64 id;
        if (int r = Resolve(path, false, id))
            return r;
        if (id == 0)
            return AccessDenied;  // the hive itself
        const int children = HasChildren(id);
        if (children < 0)
            return Failed;
        return children ? int(HasSubKeys) : DeleteLeaf(id, path);
    });
}

int SqliteStore::DeleteTree(const QString &path)
{
    return Write([&]() -> int {
        qint64 id;
        if (int r = Resolve(path, false, id))
            return r;
        if (id == 0)
            return AccessDenied;
        const int children = HasChildren(id);
        if (children < 0)
            return Failed;
        if (!children)
            return DeleteLeaf(id, path);
        ForgetKey(path);
        Query dv =
            Q("WITH RECURSIVE sub(id) AS (SELECT ? UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent=sub.id)"
              " DELETE FROM vals WHERE key IN sub");
        if (dv.Bind(1, id).Step() != SQLITE_DONE)
            return Failed;
        Query dk =
            Q("WITH RECURSIVE sub(id) AS (SELECT ? UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent=sub.id)"
              " DELETE FROM keys WHERE id IN sub");
        return dk.Bind(1, id).Step() == SQLITE_DONE ? Ok : Failed;
    });
}

// The index-th row's name of a listing query (sub-keys or values of one key).
int SqliteStore::EnumName(const QString &path, const char *sql, int index, QString &name)
{
    qint64 id;
    if (int r = Resolve(path, false, id))
        return r;
    if (index < 0)
        return NoMoreItems;
    Query q = Q(sql);
    q.Bind(1, id).Bind(2, qint64(index));
    const int rc = q.Step();
    if (rc == SQLITE_ROW) {
        name = q.Text(0);
        return Ok;
    }
    return rc == SQLITE_DONE ? NoMoreItems : Failed;
}

int SqliteStore::EnumKey(const QString &path, int index, QString &name)
{
    if (depth > 0) {
        // Inside a transaction nobody else changes the keys: list each parent once.
        qint64 id;
        if (int r = Resolve(path, false, id))
            return r;
        auto it = listCache.find(id);
        if (it == listCache.end()) {
            QStringList names;
            Query q = Q("SELECT name FROM keys WHERE parent=? ORDER BY id");
            q.Bind(1, id);
            int rc;
            while ((rc = q.Step()) == SQLITE_ROW)
                names << q.Text(0);
            if (rc != SQLITE_DONE)
                return Failed;
            it = listCache.insert(id, names);
        }
        if (index < 0 || index >= it->size())
            return NoMoreItems;
        name = it->at(index);
        return Ok;
    }
    return EnumName(path, "SELECT name FROM keys WHERE parent=? ORDER BY id LIMIT 1 OFFSET ?", index, name);
}

int SqliteStore::EnumValue(const QString &path, int index, QString &name)
{
    return EnumName(path, "SELECT name FROM vals WHERE key=? ORDER BY rowid LIMIT 1 OFFSET ?", index, name);
}

int SqliteStore::ReadValue(const QString &key, const QString &name, Value &out, int maxChars)
{
    qint64 id;
    if (int r = Resolve(key, false, id))
        return r;
    const QString folded = FoldName(name);
    Value v;
    if (depth > 0) {
        // Inside a transaction nobody else writes: a key's values are read once, together.
        auto it = valCache.find(id);
        if (it == valCache.end()) {
            QList<QPair<QString, Value>> values;
            Query q = Q("SELECT folded, type, data FROM vals WHERE key=? ORDER BY rowid");
            q.Bind(1, id);
            int rc;
            while ((rc = q.Step()) == SQLITE_ROW) {
                const bool number = q.Int(1) == kTypeNumber;
                values.append({q.Text(0), number ? Value{ValueType::Number, QByteArray(), quint32(q.Int(2))}
                                                 : Value{ValueType::Text, q.Blob(2), 0}});
            }
            if (rc != SQLITE_DONE)
                return Failed;
            it = valCache.insert(id, values);
        }
        const auto found = std::find_if(it->cbegin(), it->cend(), [&](const auto &p) { return p.first == folded; });
        if (found == it->cend())
            return NotFound;
        v = found->second;
    } else {
        Query q = Q("SELECT type, data FROM vals WHERE key=? AND folded=?");
        q.Bind(1, id).Bind(2, folded);
        const int rc = q.Step();
        if (rc == SQLITE_DONE)
            return NotFound;
        if (rc != SQLITE_ROW)
            return Failed;
        v = q.Int(0) == kTypeNumber ? Value{ValueType::Number, QByteArray(), quint32(q.Int(1))}
                                    : Value{ValueType::Text, q.Blob(1), 0};
    }
    // The caller's buffer holds the text and its terminator. Like a too-small buffer: the
    // type is told, the text is not.
    if (v.type == ValueType::Text && maxChars > 0 && v.text.size() + 1 > maxChars) {
        out = Value{ValueType::Text, QByteArray(), 0};
        return MoreData;
    }
    out = v;
    return Ok;
}

namespace {
const char *const kUpsertValue = "INSERT INTO vals(key, name, folded, type, data) VALUES(?,?,?,?,?)"
                                 " ON CONFLICT(key, folded) DO UPDATE SET type=excluded.type, data=excluded.data";
}

int SqliteStore::WriteText(const QString &key, const QString &name, const QByteArray &data)
{
    return Write([&]() -> int {
        qint64 id;
        if (int r = Resolve(key, false, id))
            return r;
        valCache.remove(id);
        Query q = Q(kUpsertValue);
        q.Bind(1, id).Bind(2, name).Bind(3, FoldName(name)).Bind(4, qint64(kTypeText));
        // An empty text is still a text: bind a zero-length blob, not NULL.
        q.BindBlob(5, data.isNull() ? QByteArray("") : data);
        return q.Step() == SQLITE_DONE ? Ok : Failed;
    });
}

int SqliteStore::WriteNumber(const QString &key, const QString &name, quint32 value)
{
    return Write([&]() -> int {
        qint64 id;
        if (int r = Resolve(key, false, id))
            return r;
        valCache.remove(id);
        Query q = Q(kUpsertValue);
        q.Bind(1, id).Bind(2, name).Bind(3, FoldName(name)).Bind(4, qint64(kTypeNumber));
        q.Bind(5, qint64(value));
        return q.Step() == SQLITE_DONE ? Ok : Failed;
    });
}

int SqliteStore::DeleteValue(const QString &key, const QString &name)
{
    return Write([&]() -> int {
        qint64 id;
        if (int r = Resolve(key, false, id))
            return r;
        valCache.remove(id);
        Query q = Q("DELETE FROM vals WHERE key=? AND folded=?");
        if (q.Bind(1, id).Bind(2, FoldName(name)).Step() != SQLITE_DONE)
            return Failed;
        return sqlite3_changes(db) > 0 ? Ok : NotFound;
    });
}

int SqliteStore::Transaction(Store &self, const std::function<int(Store &)> &fn)
{
    if (!db)
        return AccessDenied;
    if (depth > 0) {
        // Nested: a savepoint, so a failing inner part undoes only itself.
        if (Exec("SAVEPOINT nested") != SQLITE_OK)
            return Failed;
        int r;
        try {
            r = fn(self);
        } catch (...) {
            r = Failed;
        }
        if (r != Ok) {
            Exec("ROLLBACK TO nested");
            ForgetCaches();
        }
        Exec("RELEASE nested");
        return r;
    }
    return Write([&] { return fn(self); });
}

}  // namespace lumo::registry
