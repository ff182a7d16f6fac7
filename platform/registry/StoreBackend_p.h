#pragma once
// The one private interface behind Store (private to the registry): Store.cpp picks a back end
// by the store's address and forwards every call to it. SqliteStore keeps a hive in one SQLite
// file; ServerStore keeps it on a PostgreSQL server with a local SQLite copy.
#include "platform/registry/Registry.h"

#include <QString>
#include <functional>

namespace lumo::registry {

class StoreBackend {
public:
    virtual ~StoreBackend() = default;

    virtual bool IsOpen() const = 0;
    // A message said once when the store had to be recovered or works on a local copy.
    virtual QString RecoveryMessage() const = 0;
    virtual bool IsServer() const { return false; }
    virtual bool IsOnline() const { return false; }
    virtual QString Owner() const = 0;

    virtual int OpenKey(const QString &path) = 0;
    virtual int CreateKey(const QString &path) = 0;
    virtual int DeleteKey(const QString &path) = 0;
    virtual int DeleteTree(const QString &path) = 0;
    virtual int EnumKey(const QString &path, int index, QString &name) = 0;
    virtual int EnumValue(const QString &path, int index, QString &name) = 0;
    virtual int ReadValue(const QString &key, const QString &name, Value &out, int maxChars) = 0;
    virtual int WriteText(const QString &key, const QString &name, const QByteArray &data) = 0;
    virtual int WriteNumber(const QString &key, const QString &name, quint32 value) = 0;
    virtual int DeleteValue(const QString &key, const QString &name) = 0;
    // Runs fn(self) as one transaction; self is the Store in front of this back end.
    virtual int Transaction(Store &self, const std::function<int(Store &)> &fn) = 0;
    // Store::ReadBranch into an empty out; by the reads above unless the back end does better.
    virtual int ReadBranch(const QString &path, KeyBranch &out);
};

// $XDG_CONFIG_HOME, else ~/.config.
QString ConfigHome();
// The name of the account the program runs as.
QString AccountName();

}  // namespace lumo::registry
