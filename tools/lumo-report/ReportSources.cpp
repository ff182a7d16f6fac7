#include "ReportSources.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

namespace lumo::report {

namespace {

// A source that could not be read, named without any password its address holds.
OpenedSource Failure(const QString &address, const QString &reason)
{
    OpenedSource s;
    s.failures.push_back({registry::Store::ShownAddress(address), reason});
    return s;
}

// One statement that must run to its end; the error text of the connection otherwise.
bool Run(sqlite3 *db, const char *sql, QString &error, QString *firstColumn = nullptr)
{
    // The result is judged by error being empty, so callers must pass it in empty; text left from
    // an earlier step would make a good statement look failed.
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        // Keeps the first row's value; further rows are stepped through and dropped, because an
        // error may still turn up while reading them.
        if (rc == SQLITE_ROW && firstColumn)
            *firstColumn = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(st);
    }
    if (rc != SQLITE_DONE && rc != SQLITE_OK)
        error = QString::fromUtf8(sqlite3_errmsg(db));
    // Comes after the error text is fetched, since finalizing can change what the connection
    // reports. It accepts the null statement a failed prepare leaves.
    sqlite3_finalize(st);
    return error.isEmpty();
}

// Copies the store file at path into target as one consistent snapshot (the committed state,
// write-ahead log included), reading the original only. Empty on success, else the reason.
QString Snapshot(const QString &path, const QString &target)
{
    sqlite3 *db = nullptr;
    QString error;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        return error;
    }
    sqlite3_busy_timeout(db, 5000);
    QString check;
    if (Run(db, "PRAGMA quick_check", error, &check) && check != QLatin1String("ok"))
        error = QStringLiteral("damaged (%1)").arg(check);
    QString table;
    if (error.isEmpty()
        && Run(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN ('keys','vals')", error, &table)
        && table != QLatin1String("2"))
        error = QStringLiteral("not a LUMO settings store");
    if (error.isEmpty()) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray t = target.toUtf8();
            sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) != SQLITE_DONE)
                error = QString::fromUtf8(sqlite3_errmsg(db));
        } else {
            error = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return error;
}

}  // namespace

// "host=db dbname=x" counts as a server, and so does a relative file name like "a=b.db"; written
// as "./a=b.db" it is taken for a file, because the pattern wants a plain word before the equals
// sign.
bool IsServerAddress(const QString &address)
{
    // libpq's URIs, and its key=value connection strings ("host=... dbname=...").
    static const QRegularExpression keyValue(QStringLiteral("^\\s*[A-Za-z_]+\\s*=\\s*\\S"));
    return address.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
           || address.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)
           || keyValue.match(address).hasMatch();
}

OpenedSource OpenServerHives(const QString &address)
{
    // The server's staff role lists every hive it may read (a learner's role only its own);
    // each becomes one ReportHive. A server that cannot be reached is a failure of this source,
    // not a report of the machine's own copy.
    std::vector<registry::Hive> hives = registry::OpenReadableHives(address);
    if (hives.empty())
        return Failure(address, QStringLiteral("the server could not be read"));
    OpenedSource s;
    // All or nothing: one hive that is closed or reports a problem fails the whole address, and
    // the hives already collected are dropped, so the report never shows part of a server
    // unnoticed.
    for (registry::Hive &h : hives) {
        if (!h.store || !h.store->IsOpen())
            return Failure(address, QStringLiteral("the server could not be read"));
        if (const QString problem = h.store->RecoveryMessage(); !problem.isEmpty())
            return Failure(address, problem);
        s.hives.push_back({h.owner, std::move(h.store), nullptr});
    }
    return s;
}

OpenedSource OpenHives(const QString &address, const QString &ownerForFile)
{
    if (IsServerAddress(address))
        return OpenServerHives(address);
    const QFileInfo info(address);
    if (!info.exists())
        return Failure(address, QStringLiteral("no such store file"));
    if (!info.isFile())
        return Failure(address, QStringLiteral("not a file"));
    if (!info.isReadable())
        return Failure(address, QStringLiteral("not readable"));

    // The X's are replaced to make a unique name. On each failure return below, the last reference
    // goes and the folder is deleted with whatever was copied.
    auto folder = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lumo-report-XXXXXX"));
    if (!folder->isValid())
        return Failure(address, QStringLiteral("no temporary folder for a snapshot: %1").arg(folder->errorString()));
    const QString copy = folder->filePath(QStringLiteral("snapshot.db"));
    const QString error = Snapshot(info.absoluteFilePath(), copy);
    if (!error.isEmpty())
        return Failure(address, error);
    auto store = std::make_unique<registry::Store>(copy);
    if (!store->IsOpen() || !store->RecoveryMessage().isEmpty())
        return Failure(address, QStringLiteral("the snapshot could not be opened"));
    OpenedSource s;
    s.hives.push_back({ownerForFile.isEmpty() ? address : ownerForFile, std::move(store), folder});
    return s;
}

QString OwnStoreAddress() { return registry::Store::DefaultPath(); }

QString OwnAccountName()
{
    // An account without a password entry falls back to USER, then to the numeric user id, so the
    // result is never empty.
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? QString::number(::getuid()) : user;
}

}  // namespace lumo::report
