#include "player/core/ProgressStore.h"

#include "platform/registry/ProgressLayout.h"
#include "platform/registry/Registry.h"
#include "platform/text/Text.h"
#include "player/core/PlayerState.h"

#include <QSet>
#include <limits>

namespace lumo::core::ModuleInfo {

using registry::Store;
using registry::Value;
using registry::ValueType;

namespace {

const QString kLastPage = QString::fromLatin1(registry::progress::kLastPage);
const QString kTopics = QString::fromLatin1(registry::progress::kTopicsPart);

// The stored value names of the five text fields, in the order they are written.
struct Field {
    const char *name;
    QString ProgressRecord::*member;
};
const Field kFields[] = {
    {registry::progress::kName, &ProgressRecord::name},
    {registry::progress::kComplete, &ProgressRecord::complete},
    {registry::progress::kCurrentTest, &ProgressRecord::currentTest},
    {registry::progress::kHighestTest, &ProgressRecord::highestTest},
    {registry::progress::kTaken, &ProgressRecord::taken},
};

QString RecordKey(const QString &modules, int i) { return modules + QLatin1Char('\\') + QString::number(i); }

int IndexOfModule(const ProgressState &progress, const QString &moduleName)
{
    for (int i = 0; i < progress.records.size(); ++i)
        if (progress.records[i].name == moduleName)
            return i;
    return -1;
}

// Reads the stored list below an existing modules key.
void ReadStored(PlayerState &state, const Store &store, const QString &modules)
{
    Value v;
    qint64 page = 0;
    if (store.ReadValue(modules, kLastPage, v) == registry::Ok && v.type == ValueType::Number)
        page = qint32(v.number);
    state.currentPage =
        (page <= 0 || page > std::numeric_limits<std::int16_t>::max()) ? std::int16_t(1) : std::int16_t(page);

    ProgressState &p = state.progress;
    for (int i = 0;; ++i) {
        const QString key = RecordKey(modules, i);
        if (store.OpenKey(key) != registry::Ok)
            break;
        // The list ends at i: records beyond are dropped, a new position gets an empty record.
        p.records.resize(i + 1);
        p.progressUpper = i;
        ProgressRecord &r = p.records[i];
        for (const Field &f : kFields) {
            if (store.ReadValue(key, QString::fromLatin1(f.name), v, kProgressValueBuffer) == registry::Ok
                && v.type == ValueType::Text)
                r.*f.member = text::DecodeText(v.text);
        }
        QStringList topics;
        QString name;
        for (int j = 0; store.EnumKey(key + kTopics, j, name) == registry::Ok; ++j)
            topics << name;
        r.topics = topics.isEmpty() ? QStringList{QString()} : topics;
    }
}

// Makes the sub-keys of topicsKey exactly the visited topics. Keys already there stay (the
// result is the same as deleting them all and creating them again, with far fewer writes).
int WriteTopics(Store &s, const QString &topicsKey, const QStringList &topics)
{
    QSet<QString> wanted;
    for (const QString &t : topics)
        if (!t.isEmpty())
            wanted.insert(t.toCaseFolded());
    if (int r = s.CreateKey(topicsKey))
        return r;
    QSet<QString> present;
    QString name;
    for (int j = 0; s.EnumKey(topicsKey, j, name) == registry::Ok;) {
        const QString folded = name.toCaseFolded();
        if (wanted.contains(folded) && !present.contains(folded)) {
            present.insert(folded);
            ++j;
        } else if (int r = s.DeleteTree(topicsKey + QLatin1Char('\\') + name)) {
            return r;
        }
    }
    for (const QString &t : topics) {
        if (t.isEmpty() || present.contains(t.toCaseFolded()))
            continue;
        if (int r = s.CreateKey(topicsKey + QLatin1Char('\\') + t))
            return r;
        present.insert(t.toCaseFolded());
    }
    return registry::Ok;
}

// Deletes the stored records at positions `from` and beyond, so that the store holds exactly
// the list just saved and no older record can come back when the list grows again.
int DropRecordsFrom(Store &s, const QString &modules, int from)
{
    QString name;
    for (int j = 0; s.EnumKey(modules, j, name) == registry::Ok;) {
        bool isNumber = false;
        const int position = name.toInt(&isNumber);
        if (isNumber && position >= from && name == QString::number(position)) {
            if (int r = s.DeleteTree(modules + QLatin1Char('\\') + name))
                return r;
        } else {
            ++j;
        }
    }
    return registry::Ok;
}

}  // namespace

ProgressRecord NewProgressRecord(const QString &moduleName)
{
    return ProgressRecord{moduleName,           QStringLiteral("F"), QStringLiteral("-1"),
                          QStringLiteral("-1"), QStringLiteral("0"), {QString()}};
}

void ResetProgress(ProgressState &progress)
{
    progress.records = {ProgressRecord{}};
    progress.progressUpper = 0;
}

void MakeModuleCurrent(ProgressState &progress, const QString &moduleName)
{
    auto &list = progress.records;
    int i = IndexOfModule(progress, moduleName);
    if (i < 0) {
        if (!list.isEmpty() && list.last().name.isEmpty())
            list.last() = NewProgressRecord(moduleName);
        else
            list.append(NewProgressRecord(moduleName));
        progress.progressUpper = int(list.size()) - 1;
        i = IndexOfModule(progress, moduleName);
    }
    if (i > 0) {
        list.swapItemsAt(0, i);
        list[0].complete = QStringLiteral("F");  // entering a module again clears its mark
    }
}

void MarkTopicVisited(ProgressState &progress, const QString &currentModuleName, std::int16_t topic)
{
    if (progress.records.isEmpty())
        ResetProgress(progress);
    const int r = qMax(0, IndexOfModule(progress, currentModuleName));
    QStringList &topics = progress.records[r].topics;
    const QString k = QString::number(topic);
    if (topics.contains(k))
        return;
    if (!topics.isEmpty() && topics.last().isEmpty())
        topics.last() = k;
    else
        topics.append(k);
}

QString ModulesKeyPath(const PlayerState &state)
{
    return QLatin1String(registry::kProductKey) + state.courseFolderName + QLatin1Char('\\') + state.learnerKey
           + QStringLiteral("\\modules");
}

int LoadProgress(PlayerState &state, Store &store, const FirstVisit &firstVisit)
{
    const QString modules = ModulesKeyPath(state);
    if (store.OpenKey(modules) != registry::Ok) {
        // First time in this course: start at page 1 and store that at once. Loaded again only
        // when the save worked, so a broken store cannot make this go round for ever.
        if (firstVisit)
            firstVisit(state);
        if (int r = SaveProgress(state, store))
            return r;
        if (int r = store.OpenKey(modules))
            return r;
    }
    // Read inside one transaction: a save by another process cannot land halfway through,
    // and the store resolves the many paths below the modules key once.
    bool read = false;
    store.Transaction([&](Store &s) {
        ReadStored(state, s, modules);
        read = true;
        return int(registry::Ok);
    });
    if (!read)
        ReadStored(state, store, modules);
    return registry::Ok;
}

int SaveProgress(const PlayerState &state, Store &store)
{
    const QString modules = ModulesKeyPath(state);
    const auto &list = state.progress.records;
    return store.Transaction([&](Store &s) -> int {
        if (int r = s.CreateKey(modules))
            return r;
        if (int r = s.WriteNumber(modules, kLastPage, quint32(qint32(state.currentPage))))
            return r;
        for (int i = 0; i < list.size(); ++i) {
            const QString key = RecordKey(modules, i);
            if (int r = s.CreateKey(key))
                return r;
            for (const Field &f : kFields)
                if (int r = s.WriteText(key, QString::fromLatin1(f.name), (list[i].*f.member).toUtf8()))
                    return r;
            if (int r = WriteTopics(s, key + kTopics, list[i].topics))
                return r;
        }
        return DropRecordsFrom(s, modules, int(list.size()));
    });
}

int DeleteSubkeys(Store &store, const QString &keyPath)
{
    if (store.OpenKey(keyPath) != registry::Ok)
        return registry::Ok;
    QString name;
    while (store.EnumKey(keyPath, 0, name) == registry::Ok) {
        // A sub-key that has sub-keys of its own goes too; a failed delete ends the walk
        // instead of listing the same key for ever.
        if (int r = store.DeleteTree(keyPath + QLatin1Char('\\') + name))
            return r;
    }
    return registry::Ok;
}

}  // namespace lumo::core::ModuleInfo
