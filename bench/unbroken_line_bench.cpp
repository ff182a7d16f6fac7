// A page that is one unbroken line (no space, no other break chance), as broken or hostile
// packages hold: the time from loading the rich text to the page laid out in the page area,
// for 64 KB, 256 KB, 1 MB and 8 MB of text. Goal: time growing no faster than the text (not
// with the square of the line), the first screen at once, and the counter "peak_rss_mb" (the
// memory the run reached) growing no faster than the text either.
#include "bench/BenchSupport.h"
#include "platform/widgets/RichTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace lumo;

namespace {

QByteArray UnbrokenPage(qsizetype bytes)
{
    QByteArray line(bytes, 'x');
    for (qsizetype i = 0; i < bytes; i += 7)
        line[i] = char('a' + i % 26);
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + line + "\\par}";
}

void BM_UnbrokenLine(benchmark::State &state)
{
    const QByteArray rtf = UnbrokenPage(state.range(0));
    widgets::RichTextBox box;
    box.resize(14940 / 15, 9660 / 15);  // the main window's page area
    for (auto _ : state) {
        box.LoadRtf(rtf);
        benchmark::DoNotOptimize(box.document()->documentLayout()->documentSize());
        box.ClearText();
    }
    struct rusage use {};
    ::getrusage(RUSAGE_SELF, &use);
    state.counters["peak_rss_mb"] = double(use.ru_maxrss) / 1024.0;
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// The same page loaded into the page area on show, until its first screen is painted: what the
// learner waits for (the rest is laid out while the window goes on).
void BM_UnbrokenLineFirstScreen(benchmark::State &state)
{
    const QByteArray rtf = UnbrokenPage(state.range(0));
    widgets::RichTextBox box;
    box.resize(14940 / 15, 9660 / 15);
    box.show();
    for (auto _ : state) {
        box.LoadRtf(rtf);
        benchmark::DoNotOptimize(box.grab());
        state.PauseTiming();
        box.ClearText();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UnbrokenLineFirstScreen)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Arg(8 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_UnbrokenLine)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Arg(8 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char **argv) { return lumo::bench::RunWidgetBenchmarks(argc, argv); }
