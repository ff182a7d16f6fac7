#include "player/assessment/ProgressView.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::assessment;
using namespace lumo::core;

namespace {

// A course of modules numbered 1, 2, ... with the given number of topics each; module i starts
// on page 10 * i and its topic k on page 10 * i + k.
ContentIndex Course(std::initializer_list<int> topicsPerModule)
{
    ContentIndex c;
    c.modules.clear();
    int number = 1;
    for (int topics : topicsPerModule) {
        ModuleEntry m;
        m.number = number;
        m.title = QStringLiteral("Module %1").arg(number);
        m.firstPage = 10 * number;
        m.position = static_cast<std::int16_t>(number - 1);
        m.topics.clear();
        for (int k = 0; k < topics; ++k)
            m.topics.push_back({k, QStringLiteral("Topic %1.%2").arg(number).arg(k), 10 * number + k});
        c.modules.push_back(m);
        ++number;
    }
    c.moduleUpper = static_cast<int>(c.modules.size()) - 1;
    return c;
}

ProgressRecord Record(int module, QStringList topics, QString taken = "0", QString current = "-1",
                      QString highest = "-1")
{
    ProgressRecord r = core::ModuleInfo::NewProgressRecord(core::ModuleInfo::ModuleName(module));
    r.topics = topics;
    r.taken = taken;
    r.currentTest = current;
    r.highestTest = highest;
    return r;
}

ProgressState Progress(QList<ProgressRecord> records)
{
    ProgressState p;
    p.records = records;
    p.progressUpper = static_cast<int>(records.size()) - 1;
    return p;
}

struct RecordingJumps : ProgressJumpHost {
    QStringList calls;
    void SetReturnPoint() override { calls << "return"; }
    void MakeModuleCurrent(const QString &name) override { calls << "current " + name; }
    void GoToPage(int page) override { calls << QStringLiteral("page %1").arg(page); }
};

}  // namespace

TEST(ProgressView, OverallPercentRoundsHalvesToEven)
{
    // 4 modules, 10 topics; 3 visited spread over two modules.
    const ContentIndex four = Course({3, 2, 4, 1});
    EXPECT_EQ(
        assessment::ModuleInfo::OverallProgressPercent(four, Progress({Record(1, {"", "0", "2"}), Record(3, {"1"})})),
        30);

    const ContentIndex three = Course({3});
    EXPECT_EQ(assessment::ModuleInfo::OverallProgressPercent(three, Progress({Record(1, {"1"})})), 33);
    EXPECT_EQ(assessment::ModuleInfo::OverallProgressPercent(three, Progress({Record(1, {"0", "1"})})), 67);
    EXPECT_EQ(assessment::ModuleInfo::OverallProgressPercent(three, Progress({Record(1, {""})})), 0);

    // Exact halves go to the even neighbour: 1 of 8 is 12.5 -> 12, 3 of 8 is 37.5 -> 38.
    EXPECT_EQ(assessment::ModuleInfo::RoundedPercent(1, 8), 12);
    EXPECT_EQ(assessment::ModuleInfo::RoundedPercent(3, 8), 38);
    EXPECT_EQ(assessment::ModuleInfo::RoundedPercent(1, 200), 0);
    EXPECT_EQ(assessment::ModuleInfo::RoundedPercent(3, 200), 2);

    // Topic numbers listed twice or beyond the module never push the bar past 100.
    EXPECT_EQ(assessment::ModuleInfo::OverallProgressPercent(three, Progress({Record(1, {"0", "1", "2", "2", "7"})})),
              100);
    // A course without modules has no topics: 0.
    EXPECT_EQ(assessment::ModuleInfo::OverallProgressPercent(ContentIndex{}, Progress({Record(1, {"0"})})), 0);
}

TEST(ProgressView, RowsMarkVisitedModulesAndTopics)
{
    const ContentIndex c = Course({2, 3});
    const ProgressState p = Progress({Record(2, {"", "2"})});
    const auto modules = assessment::ModuleInfo::ModuleRows(c, p);
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(modules[0].title, "Module 1");
    EXPECT_FALSE(modules[0].visited);
    EXPECT_TRUE(modules[1].visited);

    const auto topics = assessment::ModuleInfo::TopicRows(c, p, 1);
    ASSERT_EQ(topics.size(), 3u);
    // The empty entry of the list does not mark topic 0.
    EXPECT_FALSE(topics[0].visited);
    EXPECT_FALSE(topics[1].visited);
    EXPECT_TRUE(topics[2].visited);
    EXPECT_TRUE(assessment::ModuleInfo::TopicRows(c, p, 5).empty());
}

TEST(ProgressView, ScoresBelongToTheModulePointedAtWhateverTheRecordOrder)
{
    const ContentIndex c = Course({1, 1, 1});
    // Module 3 is current (first), module 1 tested, module 2 made current but never tested.
    const ProgressState p =
        Progress({Record(3, {""}, "-1"), Record(1, {"0"}, "2", "1101", "1111"), Record(2, {""}, "0", "-1", "-1")});
    const ModuleScores first = assessment::ModuleInfo::ScoresOfModule(c, p, 0, "of");
    EXPECT_EQ(first.best, "4 of 4");
    EXPECT_EQ(first.latest, "3 of 4");
    for (int row : {1, 2, 9}) {
        const ModuleScores s = assessment::ModuleInfo::ScoresOfModule(c, p, row, "of");
        EXPECT_EQ(s.best, "--") << row;
        EXPECT_EQ(s.latest, "--") << row;
    }
}

TEST(ProgressView, PointingTwiceAtARowDoesNothingTheSecondTime)
{
    ModulePointer pointer;
    EXPECT_TRUE(pointer.Point(1, 3));
    EXPECT_FALSE(pointer.Point(1, 3));
    EXPECT_EQ(pointer.HoveredRow(), 1);
    EXPECT_FALSE(pointer.Point(3, 3));  // below the last row
    EXPECT_FALSE(pointer.Point(-1, 3));
    EXPECT_TRUE(pointer.Point(0, 3));
    pointer.Reset();
    EXPECT_TRUE(pointer.Point(0, 3));

    // The row under the pointer: first visible row plus whole row heights.
    EXPECT_EQ(ModulePointer::RowAt(0, 0, 20, 3), 0);
    EXPECT_EQ(ModulePointer::RowAt(0, 19, 20, 3), 0);
    EXPECT_EQ(ModulePointer::RowAt(0, 20, 20, 3), 1);
    EXPECT_EQ(ModulePointer::RowAt(1, 25, 20, 3), 2);
    EXPECT_EQ(ModulePointer::RowAt(0, 65, 20, 3), -1);
    EXPECT_EQ(ModulePointer::RowAt(0, 25, 20, 1), -1);
}

TEST(ProgressView, DoubleClickJumpsAndArmsReturn)
{
    const ContentIndex c = Course({2, 3});
    RecordingJumps jumps;
    EXPECT_TRUE(assessment::ModuleInfo::JumpToTopic(c, 1, 2, jumps));
    EXPECT_EQ(jumps.calls, QStringList({"return", "current module2", "page 22"}));

    jumps.calls.clear();
    assessment::ModuleInfo::JumpToModule(c, 0, jumps);
    EXPECT_EQ(jumps.calls, QStringList({"return", "current module1", "page 10"}));

    // No module pointed at, or a topic the module lacks: ignored.
    jumps.calls.clear();
    EXPECT_FALSE(assessment::ModuleInfo::JumpToTopic(c, -1, 0, jumps));
    EXPECT_FALSE(assessment::ModuleInfo::JumpToTopic(c, 0, 5, jumps));
    EXPECT_TRUE(jumps.calls.isEmpty());
}
