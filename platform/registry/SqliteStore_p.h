#pragma once
// The settings store in one SQLite file (private to the registry).
#include "platform/registry/StoreBackend_p.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace lumo::registry {

class Query;

class SqliteStore final : public StoreBackend {
public:
    // Opens (or creates) the store file, recovering a damaged one, and takes the daily backup.
    explicit SqliteStore(const QString &path);
    ~SqliteStore() override;

    bool IsOpen() const override { return db != nullptr; }
    QString RecoveryMessage() const override { return recovery; }
    QString Owner() const override;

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
    sqlite3 *db = nullptr;
    QString path;
    QString recovery;
    bool restored = false;  // the backup was put in place of a damaged file
    int osError = 0;        // the system's error (errno) behind the last failed open, or 0
    int depth = 0;
    // Prepared statements by their text's address: every text is a constant of this file, so
    // finding one costs no copy and no hash of the text.
    std::unordered_map<const char *, sqlite3_stmt *> stmts;
    // Key ids by folded path; used only inside a write transaction, when no other connection
    // can change the keys. Kept from one transaction to the next while no other connection
    // has committed to the file (cachedVersion, SQLite's data version then), dropped for a
    // key that is deleted and all at once when a transaction fails.
    QHash<QString, qint64> keyCache;
    qint64 cachedVersion = -1;
    // Sub-key names by parent id, in listing order; same lifetime as keyCache, and dropped for
    // a parent whose sub-keys change.
    QHash<qint64, QStringList> listCache;
    // Keys whose every sub-key is in keyCache: made in a transaction since the caches were
    // last dropped (same lifetime as keyCache).
    QSet<qint64> completeKeys;
    // A key's values by folded name, in listing order; same lifetime, dropped when they change.
    QHash<qint64, QList<QPair<QString, Value>>> valCache;

    // The path last resolved through the caches, as given, and its key's id (-1: none).
    QString lastPath;
    qint64 lastId = -1;

    void ForgetCaches()
    {
        lastId = -1;
        keyCache.clear();
        listCache.clear();
        completeKeys.clear();
        valCache.clear();
    }
    void Close();
    sqlite3_stmt *Prepare(const char *sql);
    Query Q(const char *sql);
    int Exec(const char *sql);

    int TryOpen();  // SQLite result of opening and checking the file
    bool Open();    // opens, recovering a bad file
    void Recover(const QString &reason);
    void Refuse(int rc);
    void BackupIfDue();
    int Resolve(const QString &path, bool create, qint64 &id);
    int Write(const std::function<int()> &fn);
    qint64 DataVersion();                            // SQLite's data version of the file, -1 on a failure
    int HasChildren(qint64 id);                      // 1 when the key has sub-keys, 0 when not, -1 on a failure
    int DeleteLeaf(qint64 id, const QString &path);  // a key without sub-keys and its values
    void ForgetKey(const QString &path);
    int EnumName(const QString &path, const char *sql, int index, QString &name);
};

}  // namespace lumo::registry
