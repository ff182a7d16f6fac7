// SaveProgress and LoadProgress of a large progress list: 100 module records with 20 visited
// topics each, in a private settings store. Goal: under 20 ms each.
#include "platform/registry/Registry.h"
#include "player/core/PlayerState.h"
#include "player/core/ProgressStore.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace lumo;
using namespace lumo::core;
using namespace lumo::core::ModuleInfo;

namespace {

constexpr int kRecords = 100;
constexpr int kTopics = 20;

PlayerState BigList()
{
    PlayerState s;
    s.courseFolderName = QStringLiteral("\\Bench_PCK");
    s.learnerKey = QStringLiteral("Ann Lee");
    s.currentPage = 321;
    for (int m = kRecords; m >= 1; --m) {
        const QString name = QStringLiteral("module%1").arg(m);
        MakeModuleCurrent(s.progress, name);
        for (int t = 1; t <= kTopics; ++t)
            MarkTopicVisited(s.progress, name, std::int16_t(t));
        s.progress.records[0].currentTest = QStringLiteral("1101101110");
        s.progress.records[0].taken = QString::number(m % 4);
    }
    return s;
}

// Saving the same list again (the usual save: the learner leaves after a session).
void BM_SaveProgress(benchmark::State &st)
{
    QTemporaryDir dir;
    registry::Store store(dir.path() + QStringLiteral("/registry.db"));
    PlayerState s = BigList();
    SaveProgress(s, store);
    int round = 0;
    for (auto _ : st) {
        s.progress.records[round % kRecords].taken = QString::number(round);  // one change per save
        if (SaveProgress(s, store) != registry::Ok)
            st.SkipWithError("save failed");
        ++round;
    }
    st.counters["records"] = kRecords;
}
BENCHMARK(BM_SaveProgress)->Unit(benchmark::kMillisecond);

// The first save of a learner who already has 100 records in memory: every key is new.
void BM_SaveProgressIntoEmptyStore(benchmark::State &st)
{
    const PlayerState s = BigList();
    for (auto _ : st) {
        st.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        auto store = std::make_unique<registry::Store>(dir->path() + QStringLiteral("/registry.db"));
        st.ResumeTiming();
        if (SaveProgress(s, *store) != registry::Ok)
            st.SkipWithError("save failed");
        st.PauseTiming();
        store.reset();
        dir.reset();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_SaveProgressIntoEmptyStore)->Unit(benchmark::kMillisecond);

void BM_LoadProgress(benchmark::State &st)
{
    QTemporaryDir dir;
    registry::Store store(dir.path() + QStringLiteral("/registry.db"));
    const PlayerState saved = BigList();
    SaveProgress(saved, store);
    for (auto _ : st) {
        PlayerState s;
        s.courseFolderName = saved.courseFolderName;
        s.learnerKey = saved.learnerKey;
        if (LoadProgress(s, store, {}) != registry::Ok || s.progress.records.size() != kRecords)
            st.SkipWithError("load failed");
        benchmark::DoNotOptimize(s.progress.records.data());
    }
}
BENCHMARK(BM_LoadProgress)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
