// The glossary window reading large glossary files.
//   BM_OpenWindow            making the window, as the main window's loading does, beside a 1.4 MB
//                            glossary (goal: no slower than beside none; the file is read when
//                            the glossary is first shown)
//   BM_LongTerms             reading and showing 3,120 terms with their definitions, 1.4 MB
//   BM_MillionShortEntries   reading and showing 1,000,000 short entries
// The reading runs report "rss_per_file_byte": resident memory gained per byte of the file
// (goal: a small constant, whatever the file's size) and "file_mb": the time per megabyte stays
// about the same from 1.4 MB to 13 MB when the reading is linear in the length of the text.
#include "bench/BenchSupport.h"
#include "player/core/PlayerState.h"
#include "player/reference/windows/Glossary.h"

#include <QFile>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace lumo;
using namespace lumo::core;

namespace {

// 3,120 terms under 26 letters, each with a definition of about 440 characters: 1.4 MB.
QByteArray LongTerms()
{
    QByteArray g;
    const QByteArray sentence = "The leaves are rolled, withered and dried before they are sorted by size. ";
    for (int letter = 0; letter < 26; ++letter) {
        g += '^';
        g += char('A' + letter);
        g += "\r\n";
        for (int t = 0; t < 120; ++t) {
            g += "%" + QByteArray(1, char('A' + letter)) + " term number " + QByteArray::number(t) + "~";
            for (int s = 0; s < 6; ++s)
                g += sentence;
            g += "\r\n";
        }
    }
    return g;
}

QByteArray MillionShortEntries()
{
    QByteArray g;
    g.reserve(24 * 1000000);
    for (int letter = 0; letter < 26; ++letter) {
        g += '^';
        g += char('A' + letter);
        for (int t = 0; t < 1000000 / 26 + (letter < 1000000 % 26); ++t)
            g += "%t" + QByteArray::number(t) + "~d" + QByteArray::number(t);
    }
    return g;
}

struct Folder {
    QTemporaryDir dir;
    PlayerState state;
    qint64 bytes = 0;
    explicit Folder(const QByteArray &glossary)
    {
        state.programFolder = dir.path();
        QFile f(dir.path() + QStringLiteral("/Glossary.txt"));
        if (f.open(QIODevice::WriteOnly))
            bytes = f.write(glossary);
    }
};

void ReadAndShow(benchmark::State &st, const QByteArray &glossary)
{
    Folder folder(glossary);
    long gained = 0;
    int rows = 0;
    for (auto _ : st) {
        const long before = lumo::bench::ResidentKb();
        auto w = std::make_unique<reference::Glossary>(folder.state, nullptr);
        w->EnsureLoaded();
        rows = w->MSFlexGrid1->model()->rowCount();
        gained = lumo::bench::ResidentKb() - before;
        st.PauseTiming();
        w.reset();
        st.ResumeTiming();
    }
    st.counters["rows"] = rows;
    st.counters["file_mb"] = double(folder.bytes) / (1024.0 * 1024.0);
    st.counters["rss_per_file_byte"] = double(gained) * 1024.0 / double(folder.bytes);
}

void BM_OpenWindow(benchmark::State &st)
{
    Folder folder(st.range(0) ? LongTerms() : QByteArray());
    for (auto _ : st) {
        reference::Glossary w(folder.state, nullptr);
        benchmark::DoNotOptimize(w.MSFlexGrid1);
    }
    st.SetLabel(st.range(0) ? "beside 1.4 MB" : "beside none");
}
BENCHMARK(BM_OpenWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LongTerms(benchmark::State &st) { ReadAndShow(st, LongTerms()); }
BENCHMARK(BM_LongTerms)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MillionShortEntries(benchmark::State &st) { ReadAndShow(st, MillionShortEntries()); }
BENCHMARK(BM_MillionShortEntries)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char **argv) { return lumo::bench::RunWidgetBenchmarks(argc, argv); }
