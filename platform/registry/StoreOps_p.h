#pragma once
// Writes as values (private to the registry): the unit of a server store's local copy, of its
// queue of transactions kept while the server is away, and of copying hives.
#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace lumo::registry {

// One write as the store received it; the unit of the local copy and of the queue.
struct StoreOp {
    enum Kind : quint8 { CreateKey, DeleteKey, DeleteTree, WriteText, WriteNumber, DeleteValue };
    Kind kind = CreateKey;
    QString key;
    QString name;
    QByteArray text;
    quint32 number = 0;
};

// While one lives (on this thread), writes are stored as they stand and progress saves are not
// counted: copying a hive keeps the counters it holds.
class VerbatimWrites {
public:
    VerbatimWrites();
    ~VerbatimWrites();
    VerbatimWrites(const VerbatimWrites &) = delete;
    VerbatimWrites &operator=(const VerbatimWrites &) = delete;
    static bool Active();
};

// Applies one write to any store; used for the local copy, the queue and copying hives.
int ApplyOp(Store &store, const StoreOp &op);
QByteArray EncodeOps(const QList<StoreOp> &ops);
bool DecodeOps(const QByteArray &bytes, QList<StoreOp> &ops);

}  // namespace lumo::registry
