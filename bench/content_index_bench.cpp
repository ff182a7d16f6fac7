// The content index of a large course: building it (with the page count) against the least
// any reader must do (one raw listing of the Content folder and one open and read of every
// MOD and TOP companion file), side by side in one process, and the lookups one page change
// makes.
//
// The generated course has 9,999 pages in 100 modules of 10 topics each.
#include "platform/files/Files.h"
#include "player/core/ContentIndex.h"
#include "player/core/CourseScan.h"
#include "player/core/PlayerState.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <string_view>

using namespace lumo;
using namespace lumo::core;

namespace {

constexpr int kPages = 9999;
constexpr int kPagesPerModule = 100;
constexpr int kPagesPerTopic = 10;

struct BigCourse {
    QTemporaryDir dir;
    PlayerState state;
    QString content;

    BigCourse()
    {
        SetProgramFolder(state, dir.path());  // as the player does: reads stay inside the package
        state.courseFolderName = QStringLiteral("\\Big_PCK");
        content = dir.path() + QStringLiteral("/Big_PCK/Content");
        QDir().mkpath(content);
        for (int p = 1; p <= kPages; ++p) {
            const int offset = (p - 1) % kPagesPerModule;
            const int module = (p - 1) / kPagesPerModule + 1;
            const char *kind = offset == 0 ? "MOD" : offset % kPagesPerTopic == 0 ? "TOP" : "PGE";
            const QString stem = PadPageNumber(p) + PadPageNumber(module) + PadPageNumber(offset) + QLatin1String(kind);
            write(stem + QStringLiteral(".rtf"), "{\\rtf1\\ansi Page text.\\par}");
            QByteArray companion;
            if (offset == 0)
                companion = "Module " + QByteArray::number(module) + "\r\nTopic 0\r\n";
            else if (offset % kPagesPerTopic == 0)
                companion = "Topic " + QByteArray::number(offset / kPagesPerTopic) + "\r\n";
            write(stem + QStringLiteral(".txt"), companion + "0\r\npicture.jpg\r\n100\r\n200\r\n");
        }
        // An old change time lets the files layer keep its listing, as for an installed course.
        std::filesystem::last_write_time(std::filesystem::path(content.toStdString()),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(content + u'/' + name);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
};

BigCourse &course()
{
    static BigCourse c;
    return c;
}

// Opening the course: one listing of the Content folder, the index and the page count.
void OpenCourse(BigCourse &c)
{
    files::ClearListingCache();
    core::ModuleInfo::ResetCourseTables(c.state);
    c.state.pageCount = CountPages(c.state.content);
    benchmark::DoNotOptimize(c.state.pageCount);
}

// The physical floor: one raw listing of the Content folder (opendir/readdir) and one
// open/read of every MOD and TOP companion file, nothing else. False without the folder.
bool Floor(const BigCourse &c)
{
    const QByteArray folder = QFile::encodeName(c.content);
    std::vector<std::string> companions;
    DIR *d = ::opendir(folder.constData());
    if (!d)
        return false;
    while (const dirent *e = ::readdir(d)) {
        const std::string_view n(e->d_name);
        if (n.size() > 4 && n.substr(n.size() - 4) == ".txt"
            && (n.find("MOD") != std::string_view::npos || n.find("TOP") != std::string_view::npos))
            companions.emplace_back(n);
    }
    ::closedir(d);
    std::size_t bytes = 0;
    char buffer[4096];
    for (const std::string &n : companions) {
        const std::string path = folder.toStdString() + '/' + n;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            bytes += std::size_t(got);
        ::close(fd);
    }
    benchmark::DoNotOptimize(bytes);
    return true;
}

void BM_BuildIndexAndCountPages(benchmark::State &st)
{
    BigCourse &c = course();
    for (auto _ : st)
        OpenCourse(c);
    if (c.state.pageCount != kPages || c.state.content.moduleUpper != kPages / kPagesPerModule)
        st.SkipWithError("wrong index");
}

void BM_ListFolderAndReadCompanions(benchmark::State &st)
{
    BigCourse &c = course();
    for (auto _ : st)
        if (!Floor(c))
            st.SkipWithError("no folder");
}

// The two side by side, in turn, so a machine whose speed drifts moves both alike: the median
// of the ratios of each pair.
double PairedRatio(int pairs)
{
    BigCourse &c = course();
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        OpenCourse(c);
        const auto t1 = std::chrono::steady_clock::now();
        Floor(c);
        const auto t2 = std::chrono::steady_clock::now();
        ratios.push_back(std::chrono::duration<double>(t1 - t0).count()
                         / std::chrono::duration<double>(t2 - t1).count());
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

// The lookups of one page change: page file, module of the page, header texts, topic index,
// the test-page kinds.
void BM_LookupsOfOnePageChange(benchmark::State &st)
{
    BigCourse &c = course();
    core::ModuleInfo::ResetCourseTables(c.state);
    const ContentIndex &ix = c.state.content;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> page(1, kPages);
    for (auto _ : st) {
        const int p = page(random);
        const QString file = core::ModuleInfo::PageFileName(ix, p);
        const int module = core::ModuleInfo::ModuleNumberOf(core::ModuleInfo::ModuleNameOfPageFile(file));
        const QString header = core::ModuleInfo::ModuleTitle(ix, module) + QStringLiteral(":  ")
                               + core::ModuleInfo::TopicTitleOfPage(ix, p);
        const int topic = core::ModuleInfo::TopicIndexOf(ix, module, core::ModuleInfo::TopicTitleOfPage(ix, p));
        bool test = false;
        for (const char *code : {"PRT", "SUR", "FIN", "SAT"})
            test = test || core::ModuleInfo::IsPageKind(ix, p, QLatin1String(code));
        benchmark::DoNotOptimize(header);
        benchmark::DoNotOptimize(topic);
        benchmark::DoNotOptimize(test);
    }
}

BENCHMARK(BM_BuildIndexAndCountPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFolderAndReadCompanions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupsOfOnePageChange)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's real time per iteration (in its own unit) for the ratios.
class Capture : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    course();  // generate the course before timing anything
    Capture reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    if (t.count("BM_BuildIndexAndCountPages") && t.count("BM_ListFolderAndReadCompanions")) {
        const double build = t.at("BM_BuildIndexAndCountPages");
        const double base = t.at("BM_ListFolderAndReadCompanions");
        std::printf("index + page count: %.2f ms; floor (raw readdir + open/read of MOD/TOP companions): %.2f ms; "
                    "ratio %.2f (goal <= 3)\n",
                    build, base, build / base);
    }
    std::printf("paired, in turn (median of 21 pairs): index + page count / floor = %.2f (goal <= 3)\n",
                PairedRatio(21));
    if (t.count("BM_LookupsOfOnePageChange"))
        std::printf("lookups of one page change: %.2f us (goal < 1000 us)\n", t.at("BM_LookupsOfOnePageChange"));
    benchmark::Shutdown();
    return 0;
}
