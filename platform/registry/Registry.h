#pragma once
// The per-user settings store (the player's "registry"): keys with sub-keys, text values (byte
// strings) and 32-bit number values, kept in one SQLite file per user, or on a PostgreSQL
// server for a training room (one hive per database role, the server keeping each role to its own).
//
// Key paths are relative to the current user's hive, parts separated by "\"
// ("SOFTWARE\LUMO\LUMO_Package\Demo_PCK"). Key and value names compare without regard to case
// and keep the case they were created with. Every operation returns a result code, 0 for success; nothing throws.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace lumo::registry {

enum Result : int {
    Ok = 0,
    NotFound = 2,       // key or value missing
    AccessDenied = 5,   // store could not be opened or written
    HasSubKeys = 6,     // DeleteKey on a key that still has sub-keys
    MoreData = 234,     // value longer than the caller's buffer
    NoMoreItems = 259,  // EnumKey/EnumValue past the last item
    Failed = 1,
};

enum class ValueType { None, Text, Number };

struct Value {
    ValueType type = ValueType::None;
    QByteArray text;     // for Text: the bytes as written, without a terminator
    quint32 number = 0;  // for Number
};

// A key's values with their names (as created), in listing order.
struct NamedValues {
    QList<QPair<QString, Value>> values;
    // The value of that name (compared without regard to case), or nullptr.
    const Value *Find(const QString &name) const;
};

// A key as Store::ReadBranch reads it: its values, and its sub-keys in listing order, each with
// its own name and values.
struct KeyBranch : NamedValues {
    struct SubKey : NamedValues {
        QString name;
    };
    QList<SubKey> subKeys;
};

// The product key below which every course, learner and progress record lives.
inline constexpr const char *kProductKey = "SOFTWARE\\LUMO\\LUMO_Package";

class StoreBackend;

class Store {
public:
    // The store's address: $LUMO_REGISTRY if set; else the "store = ..." line of the user's
    // $XDG_CONFIG_HOME/lumo/store.conf, else of the system's /etc/lumo/store.conf; else the
    // SQLite file $XDG_CONFIG_HOME/LUMO/registry.db (~/.config/LUMO/registry.db).
    static QString DefaultPath();
    // Whether an address names a PostgreSQL server: a "postgresql://" or "postgres://" URI, or
    // a libpq connection string of keyword=value pairs ("host=/run/lumo dbname=lumo").
    // Anything else is the path of an SQLite file.
    static bool IsServerAddress(const QString &address);
    // The address as messages show it: a server's without its password or other secrets
    // (host, port and database), a file's path as it stands.
    static QString ShownAddress(const QString &address);

    // Opens the store at the address. A server that cannot be reached, or whose tables are
    // missing or newer than this program understands, leaves the store working on this
    // machine's copy of the hive; RecoveryMessage() then says so.
    explicit Store(const QString &path = DefaultPath());
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // Whether the store file could be opened (a failed store answers every call with a
    // non-zero result).
    bool IsOpen() const;
    // A message when the store had to be recovered on opening (moved aside, backup restored),
    // or when a server store works on the local copy; empty otherwise. Said once.
    QString RecoveryMessage() const;
    // A store on a server; and whether it reached the server (else it works on the local copy).
    bool IsServer() const;
    bool IsOnline() const;
    // The owner of the hive: the database role on a server, the account's user name otherwise.
    QString Owner() const;

    int OpenKey(const QString &path) const;  // 0 when the key exists
    int CreateKey(const QString &path);      // creates every missing key on the path
    int DeleteKey(const QString &path);      // only a key without sub-keys
    int DeleteTree(const QString &path);     // the key and everything below it
    // Sub-keys and value names are listed in the order they were created (a rewritten value
    // keeps its place). A path may begin and end with one "\"; an empty name inside ("a\\b")
    // fails. The empty path is the hive itself.
    int EnumKey(const QString &path, int index, QString &name) const;
    int EnumValue(const QString &path, int index, QString &name) const;

    // maxChars: the caller's buffer (512 for progress and the removal tools, 255 for learners);
    // a longer text gives MoreData. 0 means no limit.
    int ReadValue(const QString &key, const QString &name, Value &out, int maxChars = 0) const;
    int WriteText(const QString &key, const QString &name, const QByteArray &data);
    int WriteNumber(const QString &key, const QString &name, quint32 value);
    int DeleteValue(const QString &key, const QString &name);

    // Runs fn inside one transaction: every write it makes happens, or none (fn returns non-zero
    // or the process dies). Returns fn's result, or a failure of the commit.
    int Transaction(const std::function<int(Store &)> &fn);
    // Reads a key's values and each of its sub-keys with their values at once: on a server one
    // query, whatever the number of sub-keys, seeing them as they were at one moment. The
    // sub-keys' own sub-keys are not read. NotFound when the key is missing.
    int ReadBranch(const QString &path, KeyBranch &out) const;

private:
    friend std::vector<struct Hive> OpenReadableHives(const QString &address);
    explicit Store(std::unique_ptr<StoreBackend> backend);
    std::unique_ptr<StoreBackend> m_backend;  // picked by the address (Store.cpp)
};

// One hive a caller may read, and whose it is.
struct Hive {
    QString owner;
    std::unique_ptr<Store> store;
};

// The hives readable at an address: on a server, with the staff role every learner's hive
// (read-only, written by nobody through these); otherwise the account's own hive with owner =
// its user name (or its database role). Empty when nothing can be opened.
std::vector<Hive> OpenReadableHives(const QString &address);

// Creates the tables, roles and rules on a server, or upgrades them; run with an
// administrator's connection. Ok, or a failure with message saying why.
int PrepareServer(const QString &address, QString &message);

// Copies every key and value of one hive into another in one transaction. The target must be
// empty unless replace is set, which empties it first.
int CopyHive(const Store &from, Store &to, bool replace, QString &message);

}  // namespace lumo::registry
