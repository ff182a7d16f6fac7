/*
 * Combines two saved states of one learner's progress into one, and turns such a state into store
 * writes or into bytes and back. MergeProgress first decides which save is later, pairs the
 * records by module name and settles each field by its own rule, with the helpers above it for
 * counts, topics and lookup. Its result can go to ProgressWrites, whose list must be carried out
 * in order, or through EncodeSnapshot and DecodeSnapshot, which have to agree field by field. The
 * functions share no state, and only WasMerged touches a store.
 */
#include "platform/registry/ProgressMerge.h"

#include "platform/registry/KeyPaths_p.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <algorithm>

namespace lumo::registry {

namespace {

// The order of saves: the save counter, then the machine's id.
bool SavedAfter(const ProgressSnapshot &a, const ProgressSnapshot &b)
{
    if (a.saveCount != b.saveCount)
        return a.saveCount > b.saveCount;
    // Settles equal counters: at 4 and 4, "pc2" is after "pc1". When the ids match too, neither
    // save is after the other.
    return a.savedOn > b.savedOn;
}

// A stored count as a number. Text that is empty, not a number, negative or too large for 64 bits
// counts as 0, so the sums in MergeProgress need no error path.
qint64 Count(const QByteArray &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok && n > 0 ? n : 0;
}

// Topic names sorted as numbers where they are numbers, each once (compared without case).
QStringList TopicUnion(const QStringList &a, const QStringList &b)
{
    QStringList all;
    QSet<QString> seen;
    for (const QStringList *list : {&a, &b})
        for (const QString &t : *list)
            if (!t.isEmpty() && !seen.contains(t.toCaseFolded())) {
                // Only the folded form is remembered; the list keeps the spelling met first, so
                // a's wins over b's.
                seen.insert(t.toCaseFolded());
                all << t;
            }
    std::sort(all.begin(), all.end(), [](const QString &x, const QString &y) {
        bool xn = false, yn = false;
        const qint64 xv = x.toLongLong(&xn), yv = y.toLongLong(&yn);
        if (xn != yn)
            return xn;  // numbers first
        if (xn && xv != yv)
            return xv < yv;
        // Reached by two non-numbers, or by equal numbers spelled differently, such as "07" and
        // "7"; comparing the text keeps the order definite.
        return x < y;
    });
    return all;
}

// The pointer leads into s.records, so the snapshot must outlive it and stay unchanged. With
// duplicate names the first record is found.
const ProgressSnapshotRecord *Find(const ProgressSnapshot &s, const QByteArray &name)
{
    for (const ProgressSnapshotRecord &r : s.records)
        if (r.name == name)
            return &r;
    return nullptr;
}

}  // namespace

bool BetterScore(const QByteArray &a, const QByteArray &b)
{
    const auto rank = [](const QByteArray &t) {
        // "-1" contains a "1" that is no right answer, so it must be caught before counting.
        // "1101" ranks 3, "0000" ranks 0 but still beats "-1", and "110" beats "101" by text.
        // Equal texts give false.
        const bool test = !t.isEmpty() && t != "-1";
        return std::make_tuple(test ? t.count('1') : qsizetype(0), test, t);
    };
    return rank(a) > rank(b);
}

ProgressSnapshot MergeProgress(const ProgressSnapshot &server, const ProgressSnapshot &offline,
                               const ProgressSnapshot &base)
{
    // With one side missing there is nothing to combine: the other is returned untouched, its
    // merged mark included.
    if (!offline.exists)
        return server;
    if (!server.exists)
        return offline;
    // On a full tie this is false, and the server's save counts as the later.
    const bool offlineLater = SavedAfter(offline, server);
    const ProgressSnapshot &later = offlineLater ? offline : server;
    const ProgressSnapshot &earlier = offlineLater ? server : offline;

    ProgressSnapshot out;
    out.exists = true;
    // Tests whether a page is present, not its number, so page 0 from the later save is kept.
    out.lastPage = later.lastPage ? later.lastPage : earlier.lastPage;
    out.saveCount = later.saveCount;
    out.savedOn = later.savedOn;
    out.merged = true;

    QList<QByteArray> names;
    for (const ProgressSnapshot *s : {&later, &earlier})
        for (const ProgressSnapshotRecord &r : s->records)
            if (!names.contains(r.name))
                names << r.name;
    QList<ProgressSnapshotRecord> records;
    for (const QByteArray &name : names) {
        const ProgressSnapshotRecord *s = Find(server, name);
        const ProgressSnapshotRecord *o = Find(offline, name);
        // Each name came from one of the two lists, so at least one pointer is set. A module known
        // to one side only is taken whole, its count included.
        if (!s || !o) {
            records << (s ? *s : *o);
            continue;
        }
        // Starting from the later save's copy settles "complete" and "current test"; the lines
        // below replace only the fields with rules of their own.
        ProgressSnapshotRecord r = offlineLater ? *o : *s;
        r.highestTest = BetterScore(o->highestTest, s->highestTest) ? o->highestTest : s->highestTest;
        r.topics = TopicUnion(s->topics, o->topics);
        // The tests this machine took since its save began, added to the server's count.
        const ProgressSnapshotRecord *b = Find(base, name);
        // With 3 taken in the base, 5 offline and 4 on the server, since is 2 and the result 6.
        // Without a base record all offline tests count as new; an offline count below the base
        // adds nothing rather than lowering the server's.
        const qint64 since = std::max<qint64>(0, Count(o->taken) - (b ? Count(b->taken) : 0));
        r.taken = QByteArray::number(Count(s->taken) + since);
        records << r;
    }
    // Records taken whole from one side have not been through TopicUnion yet; for the others this
    // changes nothing.
    for (ProgressSnapshotRecord &r : records)
        r.topics = TopicUnion(r.topics, {});
    // The later save's current module stays current (first); the others in the order of their names.
    const QByteArray current = later.records.isEmpty() ? QByteArray() : later.records.first().name;
    // This order becomes the record numbers in ProgressWrites. Names are unique by now, so no two
    // records tie; if the later save has no records, the names alone decide.
    std::sort(records.begin(), records.end(), [&](const ProgressSnapshotRecord &x, const ProgressSnapshotRecord &y) {
        const bool xc = x.name == current, yc = y.name == current;
        if (xc != yc)
            return xc;
        return x.name < y.name;
    });
    out.records = records;
    return out;
}

QString ProgressKeyOf(const QString &keyPath)
{
    // SplitKeyPath drops one leading and one closing "\", so the joined result has neither. A path
    // ending in "\modules\0\Topics\5" gives the key up to "modules", in the caller's own upper and
    // lower case.
    const std::optional<QStringList> parts = SplitKeyPath(keyPath);
    if (!parts || parts->size() < 6)
        return {};
    const QStringList product = QString::fromLatin1(kProductKey).split(QLatin1Char('\\'));
    for (int i = 0; i < product.size(); ++i)
        if ((*parts)[i].compare(product[i], Qt::CaseInsensitive) != 0)
            return {};
    if (!(*parts)[3].endsWith(QLatin1String("_PCK"), Qt::CaseInsensitive)
        || (*parts)[5].compare(QLatin1String("modules"), Qt::CaseInsensitive) != 0)
        return {};
    return parts->mid(0, 6).join(QLatin1Char('\\'));
}

QList<ProgressWrite> ProgressWrites(const QString &modulesKey, const ProgressSnapshot &snap)
{
    QList<ProgressWrite> w;
    if (!snap.exists)
        return w;
    // Keys come before the values and sub-keys in them, because writing a value to a missing key
    // fails.
    w << ProgressWrite{ProgressWrite::CreateKey, modulesKey, {}, {}, 0};
    if (snap.lastPage)
        w << ProgressWrite{
            ProgressWrite::WriteNumber, modulesKey, QString::fromLatin1(progress::kLastPage), {}, *snap.lastPage};
    w << ProgressWrite{
        ProgressWrite::WriteNumber, modulesKey, QString::fromLatin1(kSaveCountValue), {}, snap.saveCount};
    w << ProgressWrite{ProgressWrite::WriteText, modulesKey, QString::fromLatin1(kSavedOnValue), snap.savedOn.toUtf8(),
                       0};
    if (snap.merged)
        w << ProgressWrite{ProgressWrite::WriteNumber, modulesKey, QString::fromLatin1(kMergedValue), {}, 1};
    // Numbers run from 0 without a gap, since ReadProgressSnapshot stops at the first missing one.
    for (int i = 0; i < snap.records.size(); ++i) {
        const ProgressSnapshotRecord &r = snap.records[i];
        const QString key = modulesKey + QLatin1Char('\\') + QString::number(i);
        w << ProgressWrite{ProgressWrite::CreateKey, key, {}, {}, 0};
        const std::pair<const char *, const QByteArray *> fields[] = {{progress::kName, &r.name},
                                                                      {progress::kComplete, &r.complete},
                                                                      {progress::kCurrentTest, &r.currentTest},
                                                                      {progress::kHighestTest, &r.highestTest},
                                                                      {progress::kTaken, &r.taken}};
        for (const auto &[name, value] : fields)
            w << ProgressWrite{ProgressWrite::WriteText, key, QString::fromLatin1(name), *value, 0};
        w << ProgressWrite{ProgressWrite::CreateKey, key + QString::fromLatin1(progress::kTopicsPart), {}, {}, 0};
        for (const QString &t : r.topics)
            w << ProgressWrite{ProgressWrite::CreateKey,
                               key + QString::fromLatin1(progress::kTopicsPart) + QLatin1Char('\\') + t,
                               {},
                               {},
                               0};
    }
    return w;
}

QByteArray EncodeSnapshot(const ProgressSnapshot &s)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pins the encoding of the Qt types, so that bytes written with one Qt release can be read
    // with another; DecodeSnapshot must set the same version.
    out.setVersion(QDataStream::Qt_6_0);
    // The leading 1 is the format number, and DecodeSnapshot refuses any other. The flag before
    // the page tells page 0 from no page.
    out << quint8(1) << s.exists << bool(s.lastPage) << s.lastPage.value_or(0) << s.saveCount << s.savedOn << s.merged
        << qint32(s.records.size());
    for (const ProgressSnapshotRecord &r : s.records)
        out << r.name << r.complete << r.currentTest << r.highestTest << r.taken << r.topics;
    return bytes;
}

// Use s only when this returns true: it is cleared at the start and may be partly filled after a
// failure.
bool DecodeSnapshot(const QByteArray &bytes, ProgressSnapshot &s)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint8 version = 0;
    bool hasPage = false;
    quint32 page = 0;
    qint32 n = 0;
    s = ProgressSnapshot();
    in >> version >> s.exists >> hasPage >> page >> s.saveCount >> s.savedOn >> s.merged >> n;
    if (version != 1 || n < 0 || in.status() != QDataStream::Ok)
        return false;
    if (hasPage)
        s.lastPage = page;
    // The status test ends the loop as soon as the data runs out, however large the stored count n
    // claims to be.
    for (qint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        ProgressSnapshotRecord r;
        in >> r.name >> r.complete >> r.currentTest >> r.highestTest >> r.taken >> r.topics;
        s.records << r;
    }
    return in.status() == QDataStream::Ok;
}

bool WasMerged(const Store &store, const QString &learnerKeyPath)
{
    // A missing key or value simply gives false. The learner's path must not end in "\", as the
    // doubled separator would make an empty part, which SplitKeyPath rejects.
    Value v;
    return store.ReadValue(learnerKeyPath + QStringLiteral("\\modules"), QString::fromLatin1(kMergedValue), v) == Ok
           && v.type == ValueType::Number && v.number != 0;
}

}  // namespace lumo::registry
