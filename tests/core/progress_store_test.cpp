// The progress list: current module, visited topics, saving and loading.
#include "player/core/ProgressStore.h"

#include "platform/registry/Registry.h"
#include "player/core/PlayerState.h"
#include "support/TestSupport.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::core;
using namespace lumo::core::ModuleInfo;
using registry::Store;

namespace {

// Drives the progress list through its life: in-memory changes first, then saves and loads against
// a real registry store in a temporary folder. The ProgressList tests need no store and pin down
// record order and topic handling. The ProgressTest cases share a store and a state whose course
// folder and learner key must spell the same path as kModules, because some tests write or read
// keys directly behind the save and load code. Loaded lists go into a fresh state, so nothing left
// in memory can pass for stored data.
const QString kModules = QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Ann Lee\\modules");

QStringList Names(const ProgressState &p)
{
    QStringList n;
    for (const ProgressRecord &r : p.records)
        n << r.name;
    return n;
}

// Records compared field by field, topics as a set.
void ExpectSameList(const ProgressState &a, const ProgressState &b)
{
    // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test
    // still runs on.
    ASSERT_EQ(a.records.size(), b.records.size());
    EXPECT_EQ(a.progressUpper, b.progressUpper);
    for (int i = 0; i < a.records.size(); ++i) {
        SCOPED_TRACE(i);
        ProgressRecord x = a.records[i], y = b.records[i];
        // The order in which topics come back is not part of the contract. Comparing as sets also
        // hides duplicates, so those are checked on exact lists in the ProgressList tests.
        EXPECT_EQ(QSet<QString>(x.topics.begin(), x.topics.end()), QSet<QString>(y.topics.begin(), y.topics.end()));
        // Emptied after their own check, so that the record comparison below covers just the
        // remaining fields.
        x.topics = y.topics = {};
        EXPECT_EQ(x, y);
    }
}

class ProgressTest : public ::testing::Test {
protected:
    // Must stay declared before store: the store's path is built from it, and members are
    // destroyed in reverse order, so the store goes before its folder is removed.
    QTemporaryDir tmp;
    Store store{tmp.path() + QStringLiteral("/registry.db")};
    PlayerState state;

    void SetUp() override
    {
        state.courseFolderName = QStringLiteral("\\Demo_PCK");
        state.learnerKey = QStringLiteral("Ann Lee");
    }
    // Same course and learner, hence the same keys, but an untouched list and page.
    PlayerState Fresh() const
    {
        PlayerState s;
        s.courseFolderName = state.courseFolderName;
        s.learnerKey = state.learnerKey;
        return s;
    }
};

}  // namespace

TEST(ProgressList, NewRecordHasTheFirstValues)
{
    // The topic list starts with one empty entry; it is not an empty list.
    EXPECT_EQ(NewProgressRecord(QStringLiteral("module3")),
              (ProgressRecord{"module3", "F", "-1", "-1", "0", {QString()}}));
    ProgressState p;
    // progressUpper is the index of the last record, not a count: the single blank record of a new
    // state gives 0.
    EXPECT_EQ(p.progressUpper, 0);
    EXPECT_EQ(p.records, QList<ProgressRecord>{ProgressRecord{}});
}

TEST(ProgressList, ComingBackToAModuleMakesItCurrentAndClearsItsMark)
{
    ProgressState p;
    MakeModuleCurrent(p, QStringLiteral("module1"));  // fills the empty record
    EXPECT_EQ(Names(p), QStringList{"module1"});
    // Topic 2 is marked twice but listed once, and the first mark takes the place of the empty
    // entry: the list ends as 1, 2, 3.
    for (std::int16_t t : {1, 2, 2, 3})
        MarkTopicVisited(p, QStringLiteral("module1"), t);
    p.records[0].complete = QStringLiteral("T");
    p.records[0].highestTest = QStringLiteral("1101");

    MakeModuleCurrent(p, QStringLiteral("module2"));
    EXPECT_EQ(Names(p), (QStringList{"module2", "module1"}));
    EXPECT_EQ(p.progressUpper, 1);
    EXPECT_EQ(p.records[1].complete, QStringLiteral("T"));  // moving away keeps the mark

    // Becoming current again resets only the complete mark to "F"; the best test result and the
    // visited topics survive.
    MakeModuleCurrent(p, QStringLiteral("module1"));
    EXPECT_EQ(Names(p), (QStringList{"module1", "module2"}));
    EXPECT_EQ(p.records[0].complete, QStringLiteral("F"));
    EXPECT_EQ(p.records[0].highestTest, QStringLiteral("1101"));
    EXPECT_EQ(p.records[0].topics, (QStringList{"1", "2", "3"}));

    MakeModuleCurrent(p, QStringLiteral("module1"));  // already current: nothing changes
    EXPECT_EQ(Names(p), (QStringList{"module1", "module2"}));
    // From module1, module2 the append gives 1, 2, 3, and swapping first with last gives 3, 2, 1.
    // Inserting at the front would give 3, 1, 2 instead.
    MakeModuleCurrent(p, QStringLiteral("module3"));  // appended, then swapped to the front
    EXPECT_EQ(Names(p), (QStringList{"module3", "module2", "module1"}));
    EXPECT_EQ(p.progressUpper, 2);
}

TEST(ProgressList, TopicsGoToTheNamedModuleOnce)
{
    ProgressState p;
    MakeModuleCurrent(p, QStringLiteral("module1"));
    MakeModuleCurrent(p, QStringLiteral("module2"));
    struct Step {
        const char *module;
        std::int16_t topic;
    };
    // Module2 is at position 0 here and module1 at 1. The repeated 4 is dropped, topic 0 counts as
    // a real topic, and "unknown" falls back to position 0, so 7 lands with module2.
    const Step steps[] = {{"module1", 4}, {"module1", 4}, {"module2", 0}, {"unknown", 7}, {"module1", 5}};
    for (const Step &s : steps)
        MarkTopicVisited(p, QString::fromLatin1(s.module), s.topic);
    EXPECT_EQ(p.records[0].topics, (QStringList{"0", "7"}));  // module2; an unknown module means 0
    EXPECT_EQ(p.records[1].topics, (QStringList{"4", "5"}));
}

TEST_F(ProgressTest, SavedListLoadsBackTheSame)
{
    MakeModuleCurrent(state.progress, QStringLiteral("module1"));
    for (std::int16_t t : {1, 2, 3})
        MarkTopicVisited(state.progress, QStringLiteral("module1"), t);
    MakeModuleCurrent(state.progress, QStringLiteral("module2"));  // no topics: one empty entry
    // Swapping leaves the order module3, module1, module2, so the index 1 used below is module1
    // with its three topics.
    MakeModuleCurrent(state.progress, QStringLiteral("module3"));
    MarkTopicVisited(state.progress, QStringLiteral("module3"), 12);
    state.progress.records[1].complete = QStringLiteral("T");
    state.progress.records[1].currentTest = QStringLiteral("0110");
    state.progress.records[1].taken = QStringLiteral("2");
    state.currentPage = 17;
    ASSERT_EQ(SaveProgress(state, store), registry::Ok);

    PlayerState loaded = Fresh();
    // Stays false only if the load finds the stored list and has no need of the first-visit
    // handler.
    bool firstVisit = false;
    ASSERT_EQ(LoadProgress(loaded, store, [&](PlayerState &) { firstVisit = true; }), registry::Ok);
    EXPECT_FALSE(firstVisit);
    EXPECT_EQ(loaded.currentPage, 17);
    ExpectSameList(loaded.progress, state.progress);

    // A second save over the same keys, with fewer topics, loads back the same too.
    state.progress.records[2].topics = {QStringLiteral("3")};
    ASSERT_EQ(SaveProgress(state, store), registry::Ok);
    loaded = Fresh();
    LoadProgress(loaded, store, {});
    ExpectSameList(loaded.progress, state.progress);
}

TEST_F(ProgressTest, PositionZeroForAnotherModuleKeepsOnlyItsTopicsAndRecords)
{
    MakeModuleCurrent(state.progress, QStringLiteral("module1"));
    MarkTopicVisited(state.progress, QStringLiteral("module1"), 1);
    MarkTopicVisited(state.progress, QStringLiteral("module1"), 2);
    MakeModuleCurrent(state.progress, QStringLiteral("module9"));
    // Leaves two stored records, module1 with topics 1 and 2 at position 0 and module9 at position
    // 1, for the shorter list to replace.
    MakeModuleCurrent(state.progress, QStringLiteral("module1"));
    SaveProgress(state, store);
    // A shorter list replaces the stored one whole: no older record stays behind it.
    core::ModuleInfo::ResetProgress(state.progress);
    MakeModuleCurrent(state.progress, QStringLiteral("module2"));
    MarkTopicVisited(state.progress, QStringLiteral("module2"), 3);
    SaveProgress(state, store);

    PlayerState loaded = Fresh();
    LoadProgress(loaded, store, {});
    ASSERT_EQ(loaded.progress.records.size(), 1);
    EXPECT_EQ(loaded.progress.records[0].name, QStringLiteral("module2"));
    // Topics 1 and 2 were stored under this same position 0. Merging instead of replacing would
    // give module2 the topics of module1.
    EXPECT_EQ(loaded.progress.records[0].topics, QStringList{"3"});
}

TEST_F(ProgressTest, FirstTimeLearnerStartsAtPageOne)
{
    int calls = 0;
    // Stands in for the start of a course: it fills the list that the load must then write to the
    // store.
    const auto firstVisit = [&](PlayerState &s) {
        ++calls;
        MakeModuleCurrent(s.progress, QStringLiteral("module1"));
        s.currentPage = 1;
        MarkTopicVisited(s.progress, QStringLiteral("module1"), 1);
    };
    state.currentPage = 0;
    ASSERT_EQ(LoadProgress(state, store, firstVisit), registry::Ok);
    EXPECT_EQ(calls, 1);
    registry::Value v;
    // Spelled in capitals here and in small letters in the next test. Together with the page that
    // survives a save and load above, this needs value names to match without regard to case.
    ASSERT_EQ(store.ReadValue(kModules, QStringLiteral("LASTPAGE"), v), registry::Ok);
    EXPECT_EQ(v.type, registry::ValueType::Number);
    EXPECT_EQ(v.number, 1u);
    ASSERT_EQ(store.ReadValue(kModules + QStringLiteral("\\0"), QStringLiteral("name"), v), registry::Ok);
    EXPECT_EQ(v.text, QByteArray("module1"));
    // A visited topic is stored as a key named by its number, not as a value.
    EXPECT_EQ(store.OpenKey(kModules + QStringLiteral("\\0\\Topics\\1")), registry::Ok);
    EXPECT_EQ(store.OpenKey(kModules + QStringLiteral("\\1")), registry::NotFound);
    EXPECT_EQ(state.progress.records, QList<ProgressRecord>{(ProgressRecord{"module1", "F", "-1", "-1", "0", {"1"}})});

    // A store that cannot be written gives a failure after one try, not an endless loop.
    lumo::test::writeFile(tmp.path() + QStringLiteral("/file"), "x");
    // The parent of this path is a plain file, so the database cannot be created there.
    Store broken(tmp.path() + QStringLiteral("/file/registry.db"));
    PlayerState other = Fresh();
    calls = 0;
    EXPECT_NE(LoadProgress(other, broken, firstVisit), registry::Ok);
    EXPECT_EQ(calls, 1);
    // The failure is reported, yet the page set by the handler stays in memory.
    EXPECT_EQ(other.currentPage, 1);
}

TEST_F(ProgressTest, StoredLastPageOutsideThePagesMeansPageOne)
{
    store.CreateKey(kModules);
    struct Case {
        const char *what;
        qint64 stored;
        std::int16_t page;
    };
    // Stored numbers are unsigned 32-bit, so -5 is written as 4294967291 and must be read back as
    // signed. 70000 has to be checked before narrowing: cut to 16 bits it would pass as page 4464.
    // -1000000 is never stored; it marks the case that deletes the value, and it comes last so
    // that there is a value to delete.
    const Case cases[] = {
        {"twelve", 12, 12},        {"zero", 0, 1},           {"negative", -5, 1}, {"beyond 16 bits", 70000, 1},
        {"largest", 32767, 32767}, {"missing", -1000000, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stored == -1000000)
            store.DeleteValue(kModules, QStringLiteral("lastpage"));
        else
            store.WriteNumber(kModules, QStringLiteral("lastpage"), quint32(qint32(c.stored)));
        PlayerState loaded = Fresh();
        // Differs from every expected page, so a load that leaves the field alone fails, also when
        // the value is missing.
        loaded.currentPage = 99;
        LoadProgress(loaded, store, {});
        EXPECT_EQ(loaded.currentPage, c.page);
    }
}

TEST_F(ProgressTest, LoadingStopsAtTheFirstMissingRecord)
{
    // Records 0, 1 and 3 stored (2 missing); record 0 lacks "taken", record 1 has a number "name".
    store.CreateKey(kModules + QStringLiteral("\\0\\Topics\\5"));
    store.WriteText(kModules + QStringLiteral("\\0"), QStringLiteral("name"), "module4");
    store.CreateKey(kModules + QStringLiteral("\\1"));
    store.WriteNumber(kModules + QStringLiteral("\\1"), QStringLiteral("name"), 7);
    // Neither the number used as a name nor this 600-byte text is taken over: record 1 is expected
    // to equal a default record.
    store.WriteText(kModules + QStringLiteral("\\1"), QStringLiteral("complete"), QByteArray(600, 'T'));
    store.CreateKey(kModules + QStringLiteral("\\3"));

    PlayerState loaded = Fresh();
    // Old contents at three positions show what a load keeps. Position 0 takes the stored name and
    // replaces topics 8 and 9 with 5, but keeps its other fields. Position 1 starts blank, and
    // position 2 disappears.
    loaded.progress.records = {ProgressRecord{"before", "T", "1", "1", "9", {"8", "9"}},
                               ProgressRecord{"second", "T", "1", "1", "9", {"1"}},
                               ProgressRecord{"third", "T", "1", "1", "9", {"1"}}};
    loaded.progress.progressUpper = 2;
    LoadProgress(loaded, store, {});
    // Key 3 exists but is not reached, since the gap at 2 ends the list; the last index is
    // therefore 1.
    EXPECT_EQ(loaded.progress.progressUpper, 1);
    ASSERT_EQ(loaded.progress.records.size(), 2);
    // Values the store lacks leave the field as it was; a new position starts empty.
    EXPECT_EQ(loaded.progress.records[0], (ProgressRecord{"module4", "T", "1", "1", "9", {"5"}}));
    EXPECT_EQ(loaded.progress.records[1], ProgressRecord{});
}
