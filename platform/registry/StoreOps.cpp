/*
 * Carries store writes as plain values that can be replayed on a store or turned into bytes and
 * back. EncodeOps and DecodeOps share one layout and must change together, while ApplyOp maps each
 * kind to the matching Store call. A per-thread counter tells whether verbatim writing is on.
 */
#include "platform/registry/StoreOps_p.h"

#include <QDataStream>
#include <QIODevice>

namespace lumo::registry {

int ApplyOp(Store &s, const StoreOp &op)
{
    switch (op.kind) {
    case StoreOp::CreateKey: return s.CreateKey(op.key);
    case StoreOp::DeleteKey: return s.DeleteKey(op.key);
    case StoreOp::DeleteTree: return s.DeleteTree(op.key);
    case StoreOp::WriteText: return s.WriteText(op.key, op.name, op.text);
    case StoreOp::WriteNumber: return s.WriteNumber(op.key, op.name, op.number);
    case StoreOp::DeleteValue: return s.DeleteValue(op.key, op.name);
    }
    return Failed;
}

QByteArray EncodeOps(const QList<StoreOp> &ops)
{
    QByteArray out;
    QDataStream ds(&out, QIODevice::WriteOnly);
    // The pinned stream version keeps the bytes readable under a later Qt. A format number and the
    // count come first, so an empty list takes 8 bytes.
    ds.setVersion(QDataStream::Qt_6_0);
    ds << quint32(1) << quint32(ops.size());
    for (const StoreOp &op : ops)
        ds << quint8(op.kind) << op.key << op.name << op.text << op.number;
    return out;
}

bool DecodeOps(const QByteArray &bytes, QList<StoreOp> &ops)
{
    QDataStream ds(bytes);
    ds.setVersion(QDataStream::Qt_6_0);
    quint32 version = 0, n = 0;
    ds >> version >> n;
    if (version != 1 || ds.status() != QDataStream::Ok)
        return false;
    // Reached only after a good header; before this the caller's list is untouched. A failure
    // further on leaves the operations read so far, so use the list only on true.
    ops.clear();
    for (quint32 i = 0; i < n; ++i) {
        StoreOp op;
        quint8 kind = 0;
        ds >> kind >> op.key >> op.name >> op.text >> op.number;
        // DeleteValue must stay the last Kind, or this bound has to move with it.
        if (ds.status() != QDataStream::Ok || kind > StoreOp::DeleteValue)
            return false;
        op.kind = StoreOp::Kind(kind);
        ops << op;
    }
    return true;
}

namespace {
// A count, not a flag, so that scopes can nest: after 1, 2, 1 the outer one is still active.
thread_local int t_verbatim = 0;
}
VerbatimWrites::VerbatimWrites() { ++t_verbatim; }
VerbatimWrites::~VerbatimWrites() { --t_verbatim; }
bool VerbatimWrites::Active() { return t_verbatim > 0; }

}  // namespace lumo::registry
