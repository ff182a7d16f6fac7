#pragma once
// Two saves of one learner's progress that meet on the training room's server.
//
// A machine that studied away from the server sends its saves at its next start; meanwhile
// the same learner may have saved on other machines. Instead of the later send overwriting the
// server, the two are merged field by field by what each field means:
//  - visited modules and visited topics: the union;
//  - the best score ("highest test"): the one with more right answers ("1"s);
//  - the latest score ("current test"), "complete" and the last page: from the later save;
//  - "taken": the server's count plus the tests this machine took since its save started
//    from (so that every test taken is counted once).
// "Later" is decided by a save counter the store keeps per learner ("save count", raised by
// one on each save of the learner's progress) and then the saving machine's id ("saved on");
// clocks are not used, as machines' clocks may be wrong. A merged learner carries the number
// value "merged" = 1 below its modules key; the raw saves stay in the server's lumo.received.
#include "platform/registry/ProgressLayout.h"
#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace lumo::registry {

// Value names kept below a learner's modules key by the server store.
inline constexpr const char *kSaveCountValue = "save count";
inline constexpr const char *kSavedOnValue = "saved on";
inline constexpr const char *kMergedValue = "merged";

struct ProgressSnapshotRecord {
    QByteArray name, complete, currentTest, highestTest, taken;
    QStringList topics;  // the visited topics (sub-key names)
    bool operator==(const ProgressSnapshotRecord &) const = default;
};

// A learner's progress as stored below its modules key.
struct ProgressSnapshot {
    bool exists = false;
    std::optional<quint32> lastPage;
    quint32 saveCount = 0;
    QString savedOn;
    bool merged = false;
    QList<ProgressSnapshotRecord> records;  // in stored order; record 0 is the current module
    bool operator==(const ProgressSnapshot &) const = default;
};

// Merges an offline save into the server's, given the state the offline save started from
// (base). Pure: the result depends on the three snapshots only, and merging several machines'
// saves gives the same result in any order. The result's record 0 is the later save's current
// module; the other records follow sorted by name, topics sorted by number.
ProgressSnapshot MergeProgress(const ProgressSnapshot &server, const ProgressSnapshot &offline,
                               const ProgressSnapshot &base);

// Whether a results text (one "1" or "0" per question, "-1" for no test) ranks above another
// as a best score: more "1"s; then a test over none; then the greater text (so ties are settled
// the same way everywhere).
bool BetterScore(const QByteArray &a, const QByteArray &b);

// The learner's modules key that a key path lies in or names
// ("SOFTWARE\LUMO\LUMO_Package\<course>_PCK\<learner>\modules"), empty when none.
QString ProgressKeyOf(const QString &keyPath);

// Reads the snapshot below a modules key from a store (or anything with the store's readers).
template <class S>
ProgressSnapshot ReadProgressSnapshot(S &store, const QString &modulesKey)
{
    ProgressSnapshot snap;
    if (store.OpenKey(modulesKey) != Ok)
        return snap;
    snap.exists = true;
    Value v;
    if (store.ReadValue(modulesKey, QString::fromLatin1(progress::kLastPage), v, 0) == Ok
        && v.type == ValueType::Number)
        snap.lastPage = v.number;
    if (store.ReadValue(modulesKey, QString::fromLatin1(kSaveCountValue), v, 0) == Ok && v.type == ValueType::Number)
        snap.saveCount = v.number;
    if (store.ReadValue(modulesKey, QString::fromLatin1(kSavedOnValue), v, 0) == Ok && v.type == ValueType::Text)
        snap.savedOn = QString::fromUtf8(v.text);
    snap.merged = store.ReadValue(modulesKey, QString::fromLatin1(kMergedValue), v, 0) == Ok && v.number != 0;
    // The records are the numbered keys 0, 1, 2, ... up to the first one missing.
    for (int i = 0;; ++i) {
        const QString key = modulesKey + QLatin1Char('\\') + QString::number(i);
        if (store.OpenKey(key) != Ok)
            break;
        ProgressSnapshotRecord r;
        const std::pair<const char *, QByteArray ProgressSnapshotRecord::*> fields[] = {
            {progress::kName, &ProgressSnapshotRecord::name},
            {progress::kComplete, &ProgressSnapshotRecord::complete},
            {progress::kCurrentTest, &ProgressSnapshotRecord::currentTest},
            {progress::kHighestTest, &ProgressSnapshotRecord::highestTest},
            {progress::kTaken, &ProgressSnapshotRecord::taken},
        };
        for (const auto &[name, member] : fields)
            if (store.ReadValue(key, QString::fromLatin1(name), v, 0) == Ok && v.type == ValueType::Text)
                r.*member = v.text;
        QString topic;
        for (int j = 0; store.EnumKey(key + QString::fromLatin1(progress::kTopicsPart), j, topic) == Ok; ++j)
            r.topics << topic;
        snap.records << r;
    }
    return snap;
}

// The writes that make the modules key hold the snapshot, once its numbered record keys are
// gone (the caller deletes them first, see NumberedRecordKeys).
struct ProgressWrite {
    enum Kind { CreateKey, WriteText, WriteNumber } kind;
    QString key;
    QString name;
    QByteArray text;
    quint32 number = 0;
};
QList<ProgressWrite> ProgressWrites(const QString &modulesKey, const ProgressSnapshot &snapshot);

QByteArray EncodeSnapshot(const ProgressSnapshot &snapshot);
bool DecodeSnapshot(const QByteArray &bytes, ProgressSnapshot &snapshot);

// Whether the learner whose key is given ("SOFTWARE\LUMO\LUMO_Package\<course>_PCK\<learner>")
// had saves from two machines merged on the server (for staff reports).
bool WasMerged(const Store &store, const QString &learnerKeyPath);

}  // namespace lumo::registry
