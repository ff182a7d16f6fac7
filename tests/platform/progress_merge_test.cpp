// Merging two saves of one learner's progress: each field by what it means, the same result
// in whatever order machines' saves arrive, every test taken counted once.
#include "merge_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace lumo::registry;

namespace {

ProgressSnapshotRecord Rec(const char *name, const char *complete, const char *current, const char *highest,
                           const char *taken, QStringList topics)
{
    return {name, complete, current, highest, taken, topics};
}

ProgressSnapshot Snap(quint32 count, const char *machine, quint32 page, QList<ProgressSnapshotRecord> records)
{
    ProgressSnapshot s;
    s.exists = true;
    s.saveCount = count;
    s.savedOn = QString::fromLatin1(machine);
    s.lastPage = page;
    s.records = records;
    return s;
}

const ProgressSnapshotRecord *Find(const ProgressSnapshot &s, const char *name)
{
    for (const auto &r : s.records)
        if (r.name == name)
            return &r;
    return nullptr;
}

}  // namespace

TEST(ProgressMerge, EachFieldByWhatItMeans)
{
    const ProgressSnapshot base = Snap(4, "a", 3, {Rec("module1", "F", "10", "10", "2", {"1", "2"})});
    // The server moved on (another machine, count 6); this machine saved twice away (count 5).
    const ProgressSnapshot server = Snap(
        6, "b", 9, {Rec("module2", "F", "-1", "-1", "0", {"7"}), Rec("module1", "T", "011", "110", "4", {"1", "3"})});
    const ProgressSnapshot offline =
        Snap(5, "a", 5,
             {Rec("module1", "F", "111", "111", "3", {"2", "10", "1"}), Rec("module3", "F", "-1", "-1", "0", {"12"})});
    const ProgressSnapshot m = MergeProgress(server, offline, base);
    EXPECT_TRUE(m.merged);
    EXPECT_EQ(m.saveCount, 6u);
    EXPECT_EQ(m.savedOn, QStringLiteral("b"));
    EXPECT_EQ(m.lastPage, 9u);  // the later save's page
    // Visited modules: all of them; the later save's current module first, the rest by name.
    ASSERT_EQ(m.records.size(), 3);
    EXPECT_EQ(m.records[0].name, "module2");
    EXPECT_EQ(m.records[1].name, "module1");
    EXPECT_EQ(m.records[2].name, "module3");
    const ProgressSnapshotRecord &one = m.records[1];
    EXPECT_EQ(one.complete, "T");                               // later save
    EXPECT_EQ(one.currentTest, "011");                          // later save
    EXPECT_EQ(one.highestTest, "111");                          // more right answers, from the earlier save
    EXPECT_EQ(one.taken, "5");                                  // server's 4 + the 1 taken away (3 - 2)
    EXPECT_EQ(one.topics, (QStringList{"1", "2", "3", "10"}));  // union, in number order
    EXPECT_EQ(m.records[2].topics, QStringList{"12"});
}

TEST(ProgressMerge, BestScoreCountsRightAnswers)
{
    struct Case {
        const char *a, *b;
        bool aBetter;
    } cases[] = {
        {"1100", "0111", false},  // 2 right against 3
        {"1", "0000", true},      // fewer questions, more right
        {"000", "-1", true},      // a test taken beats none
        {"-1", "", true},         // neither is a test: settled by the text, one way only
        {"110", "1001", true},    // equal right answers: settled by the text, the same on every machine
        {"1001", "110", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BetterScore(c.a, c.b), c.aBetter) << c.a << " vs " << c.b;
        if (c.aBetter)
            EXPECT_FALSE(BetterScore(c.b, c.a)) << c.b << " vs " << c.a;
    }
}

TEST(ProgressMerge, LaterSaveByCounterThenMachineNotByArrival)
{
    const ProgressSnapshot base = Snap(1, "m0", 1, {Rec("module1", "F", "-1", "-1", "0", {})});
    struct Case {
        quint32 serverCount;
        const char *serverMachine;
        quint32 offlineCount;
        const char *offlineMachine;
        const char *expectCurrent;
    } cases[] = {
        {3, "m1", 2, "m2", "0"},  // server saved more often: its latest score stands
        {2, "m1", 3, "m2", "1"},  // the offline save is later
        {3, "m1", 3, "m2", "1"},  // equal counts: the greater machine id
        {3, "m2", 3, "m1", "0"},
    };
    for (const Case &c : cases) {
        const ProgressSnapshot server =
            Snap(c.serverCount, c.serverMachine, 4, {Rec("module1", "F", "0", "0", "1", {})});
        const ProgressSnapshot offline =
            Snap(c.offlineCount, c.offlineMachine, 8, {Rec("module1", "T", "1", "1", "1", {})});
        const ProgressSnapshot m = MergeProgress(server, offline, base);
        EXPECT_EQ(m.records[0].currentTest, c.expectCurrent) << c.serverCount << c.serverMachine;
        EXPECT_EQ(m.lastPage, *c.expectCurrent == '1' ? 8u : 4u);
        EXPECT_EQ(m.records[0].taken, "2");  // each machine took one test
        EXPECT_EQ(m.records[0].highestTest, "1");
    }
}

TEST(ProgressMerge, MissingSidesAndOddCounts)
{
    const ProgressSnapshot some = Snap(2, "a", 4, {Rec("module1", "F", "1", "1", "1", {"1"})});
    EXPECT_EQ(MergeProgress(some, ProgressSnapshot{}, ProgressSnapshot{}), some);  // deleted away: left alone
    EXPECT_EQ(MergeProgress(ProgressSnapshot{}, some, ProgressSnapshot{}), some);  // nothing on the server yet
    // A count that went down away, or is not a number, adds nothing; a learner new on both
    // sides adds both machines' tests.
    struct Case {
        const char *server, *offline, *base, *expect;
    } cases[] = {{"4", "1", "3", "4"}, {"4", "x", "0", "4"}, {"2", "3", nullptr, "5"}, {"", "2", "", "2"}};
    for (const Case &c : cases) {
        const ProgressSnapshot server = Snap(5, "s", 1, {Rec("module1", "F", "-1", "-1", c.server, {})});
        const ProgressSnapshot offline = Snap(3, "o", 1, {Rec("module1", "F", "-1", "-1", c.offline, {})});
        const ProgressSnapshot base =
            c.base ? Snap(1, "o", 1, {Rec("module1", "F", "-1", "-1", c.base, {})}) : ProgressSnapshot{};
        EXPECT_EQ(MergeProgress(server, offline, base).records[0].taken, c.expect) << c.server << "/" << c.offline;
    }
}

// Three machines start from one synced state, study away and reach the server one after the
// other in every order: the server ends the same each time, and every test is counted once.
TEST(ProgressMerge, ThreeMachinesInEveryOrderEndTheSame)
{
    const ProgressSnapshot base = Snap(10, "m0", 2, {Rec("module1", "F", "01", "01", "1", {"1"})});
    QList<ProgressSnapshot> machines = {
        Snap(12, "m1", 5, {Rec("module1", "F", "11", "11", "3", {"1", "2"})}),
        Snap(11, "m2", 7,
             {Rec("module2", "F", "-1", "-1", "0", {"5"}), Rec("module1", "T", "00", "01", "2", {"1", "3"})}),
        Snap(12, "m3", 9, {Rec("module3", "F", "1", "1", "1", {"9"}), Rec("module1", "F", "10", "10", "2", {"4"})}),
    };
    std::vector<int> order{0, 1, 2};
    std::optional<ProgressSnapshot> first;
    int orders = 0;
    do {
        ProgressSnapshot server = base;
        for (int i : order) {
            // The first to arrive finds the server as it left it: its save stands as made.
            const bool unchanged = server.saveCount == base.saveCount && server.savedOn == base.savedOn;
            server = unchanged ? machines[i] : MergeProgress(server, machines[i], base);
        }
        if (!first)
            first = server;
        EXPECT_EQ(server, *first) << "order " << order[0] << order[1] << order[2];
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(orders, 6);
    const ProgressSnapshot &m = *first;
    EXPECT_EQ(m.savedOn, QStringLiteral("m3"));  // count 12 twice: m3 is the greater id
    EXPECT_EQ(m.lastPage, 9u);
    ASSERT_EQ(m.records.size(), 3);
    EXPECT_EQ(m.records[0].name, "module3");
    const ProgressSnapshotRecord *one = Find(m, "module1");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->taken, "5");  // 1 before + 2 + 1 + 1
    EXPECT_EQ(one->highestTest, "11");
    EXPECT_EQ(one->currentTest, "10");
    EXPECT_EQ(one->topics, (QStringList{"1", "2", "3", "4"}));
    EXPECT_TRUE(Find(m, "module2"));
}

TEST(ProgressMerge, ProgressKeysAndSnapshotsStored)
{
    struct Case {
        const char *path, *expect;
    } cases[] = {
        {"SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Ann\\modules",
         "SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Ann\\modules"},
        {"software\\lumo\\lumo_package\\Demo_pck\\Ann\\MODULES\\0\\Topics\\3",
         "software\\lumo\\lumo_package\\Demo_pck\\Ann\\MODULES"},
        {"\\SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Ann\\modules\\",
         "SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Ann\\modules"},
        {"SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Ann", ""},  // the learner, not its progress
        {"SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Ann\\other", ""},
        {"SOFTWARE\\LUMO\\LUMO_Package\\Demo\\Ann\\modules", ""},  // not a course folder
        {"SOFTWARE\\Other\\LUMO_Package\\Demo_PCK\\Ann\\modules", ""},
        {"SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\\\modules", ""},  // an empty part
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProgressKeyOf(QString::fromLatin1(c.path)), QString::fromLatin1(c.expect)) << c.path;

    ProgressSnapshot s =
        Snap(7, "machine/1", 12, {Rec("module1", "T", "101", "111", "3", {"1", "20"}), Rec("", "", "", "", "", {})});
    s.merged = true;
    ProgressSnapshot back;
    ASSERT_TRUE(DecodeSnapshot(EncodeSnapshot(s), back));
    EXPECT_EQ(back, s);
    s.lastPage.reset();
    ASSERT_TRUE(DecodeSnapshot(EncodeSnapshot(s), back));
    EXPECT_EQ(back, s);
    EXPECT_FALSE(DecodeSnapshot(EncodeSnapshot(s).left(10), back));
    EXPECT_FALSE(DecodeSnapshot(QByteArray(), back));
}
