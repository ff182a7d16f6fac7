// Speed of the RTF reader over the whole shared corpus: plain text and building the document
// (MB/s and the median time per file), against pandoc and unrtf run on the same files, and the
// time to load a 100 KB page with a picture into the RichTextBox.
//   build/bench/rtf_bench [--no-external]
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/core/RtfTextSink.h"
#include "platform/widgets/RichTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

struct CorpusFile {
    QString path;
    QByteArray data;
};

// The corpus folder: LUMO_CORPUS_DIR from the environment, else the one the build was set up with.
QString CorpusRoot()
{
    const QString env = qEnvironmentVariable("LUMO_CORPUS_DIR");
    return env.isEmpty() ? QStringLiteral(LUMO_CORPUS_DIR) : env;
}

std::vector<CorpusFile> &Corpus()
{
    static std::vector<CorpusFile> files = [] {
        std::vector<CorpusFile> out;
        const QDir dir(CorpusRoot() + "/rtf");
        for (const QString &name : dir.entryList({"*.rtf"}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                out.push_back({f.fileName(), f.readAll()});
        }
        return out;
    }();
    return files;
}

std::int64_t CorpusBytes()
{
    std::int64_t n = 0;
    for (const auto &f : Corpus())
        n += f.data.size();
    return n;
}

// A course page of about 100 KB: formatted paragraphs and one 400 x 300 photo-like PNG.
QByteArray HundredKilobytePage()
{
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter p(&image);
    for (int y = 0; y < 300; y += 10)
        for (int x = 0; x < 400; x += 10)
            p.fillRect(x, y, 10, 10, QColor((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
        "{\\colortbl;\\red0\\green0\\blue255;\\red128\\green0\\blue0;}\\pard\\qc\\b\\fs32 Module title\\par"
        "\\pard\\ql\\b0\\fs20{\\pict\\pngblip\\picw400\\pich300\\picwgoal6000\\pichgoal4500 ";
    rtf += png.toHex();
    rtf += "}\\par ";
    int i = 0;
    while (rtf.size() < 100 * 1024) {
        rtf += "\\pard\\li360\\sa120 Paragraph " + QByteArray::number(++i)
               + " of the page: {\\b bold words}, {\\i an italic phrase}, {\\cf1\\ul a linked term} and plain "
                 "text that wraps over the width of the page area in the main window.\\par ";
    }
    return rtf + "}";
}

void BM_PlainText(benchmark::State &state)
{
    for (auto _ : state)
        for (const auto &f : Corpus())
            benchmark::DoNotOptimize(lumo::rtf::RtfToPlainText(f.data));
    state.SetBytesProcessed(state.iterations() * CorpusBytes());
}
BENCHMARK(BM_PlainText)->Unit(benchmark::kMillisecond);

void BM_BuildDocument(benchmark::State &state)
{
    for (auto _ : state)
        for (const auto &f : Corpus()) {
            QTextDocument doc;
            lumo::rtf::ReadRtf(f.data, doc);
            benchmark::DoNotOptimize(doc.characterCount());
        }
    state.SetBytesProcessed(state.iterations() * CorpusBytes());
}
BENCHMARK(BM_BuildDocument)->Unit(benchmark::kMillisecond);

void BM_LoadPageIntoWidget(benchmark::State &state)
{
    const QByteArray page = HundredKilobytePage();
    lumo::widgets::RichTextBox box;
    box.resize(996, 644);  // the main window's page area
    box.show();
    for (auto _ : state) {
        box.LoadRtf(page);
        // Drawn once, as the learner first sees it (the rest is laid out as it scrolls into view).
        benchmark::DoNotOptimize(box.grab());
    }
    state.SetBytesProcessed(state.iterations() * page.size());
    state.counters["page_KB"] = page.size() / 1024.0;
}
BENCHMARK(BM_LoadPageIntoWidget)->Unit(benchmark::kMillisecond);

void BM_LoadPageAndLayOutAll(benchmark::State &state)
{
    const QByteArray page = HundredKilobytePage();
    lumo::widgets::RichTextBox box;
    box.resize(996, 644);
    box.show();
    for (auto _ : state) {
        box.LoadRtf(page);
        benchmark::DoNotOptimize(box.document()->documentLayout()->documentSize());
    }
}
BENCHMARK(BM_LoadPageAndLayOutAll)->Unit(benchmark::kMillisecond);

// CPU time of this process in seconds: the machine is shared, so wall time says little.
double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Median wall time (seconds) per file of a program run on every corpus file, one process per
// file; files that fail or take longer than the limit are left out (and counted).
double ExternalMedian(const QString &program, const QStringList &args, int *failed)
{
    std::vector<double> times;
    *failed = 0;
    QTemporaryDir work;  // unrtf writes the pictures it finds into its working folder
    for (const auto &f : Corpus()) {
        QProcess proc;
        proc.setWorkingDirectory(work.path());
        proc.setStandardOutputFile(QProcess::nullDevice());
        proc.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        proc.start(program, args + QStringList{f.path});
        const bool done = proc.waitForFinished(20000);
        const double s = t.nsecsElapsed() / 1e9;
        if (!done) {
            proc.kill();
            proc.waitForFinished(2000);
        }
        if (!done || proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0) {
            ++*failed;
            continue;
        }
        times.push_back(s);
    }
    return Median(times);
}

void CompareWithOtherTools(bool external)
{
    std::vector<double> text, sinkText, build, buildWall;
    double totalBuild = 0, totalText = 0, totalSink = 0;
    for (const auto &f : Corpus()) {
        const std::string_view bytes(f.data.constData(), static_cast<std::size_t>(f.data.size()));
        double c = CpuSeconds();
        for (int i = 0; i < 3; ++i)
            benchmark::DoNotOptimize(lumo::rtf::RtfToText(bytes));
        sinkText.push_back((CpuSeconds() - c) / 3);
        totalSink += sinkText.back();
        c = CpuSeconds();
        for (int i = 0; i < 3; ++i)
            benchmark::DoNotOptimize(lumo::rtf::RtfToPlainText(f.data));
        text.push_back((CpuSeconds() - c) / 3);
        totalText += text.back();
        QElapsedTimer t;
        t.start();
        c = CpuSeconds();
        for (int i = 0; i < 3; ++i) {
            QTextDocument doc;
            lumo::rtf::ReadRtf(f.data, doc);
        }
        build.push_back((CpuSeconds() - c) / 3);
        buildWall.push_back(t.nsecsElapsed() / 3e9);
        totalBuild += build.back();
    }
    const double mb = CorpusBytes() / 1e6;
    std::printf("\nRTF corpus: %zu files, %.2f MB (CPU time; wall time on a loaded machine in brackets)\n",
                Corpus().size(), mb);
    std::printf("  reader, plain text:     median %.3f ms per file, %.1f MB/s\n", Median(text) * 1e3, mb / totalText);
    std::printf("  reader, text sink (lumo-rtf text, no document): median %.3f ms per file, %.1f MB/s\n",
                Median(sinkText) * 1e3, mb / totalSink);
    std::printf("  reader, build document: median %.3f ms per file [%.3f ms], %.1f MB/s over the corpus (goal >= 20)\n",
                Median(build) * 1e3, Median(buildWall) * 1e3, mb / totalBuild);
    if (!external)
        return;
    // lumo-rtf text as a whole process, one per file, beside the other tools.
    // (LUMO_RTF names it; else the build's bin folder beside this bench's folder).
    QString tool = qEnvironmentVariable("LUMO_RTF");
    if (tool.isEmpty())
        tool = QCoreApplication::applicationDirPath() + "/../bin/lumo-rtf";
    int toolFailed = 0;
    const double own = QFileInfo::exists(tool) ? ExternalMedian(tool, {"text"}, &toolFailed) : 0;
    if (own > 0)
        std::printf("  lumo-rtf text: median %.3f ms per file, wall time of one process per file (%d failed)\n",
                    own * 1e3, toolFailed);
    for (const auto &[name, args] : {std::pair<QString, QStringList>{"pandoc", {"-f", "rtf", "-t", "plain"}},
                                     std::pair<QString, QStringList>{"unrtf", {"--text"}}}) {
        if (QStandardPaths::findExecutable(name).isEmpty()) {
            std::printf("  %s: not installed\n", qPrintable(name));
            continue;
        }
        int failed = 0;
        const double m = ExternalMedian(name, args, &failed);
        std::printf("  %-7s median %.3f ms per file, wall time of one process per file (%d files failed or timed "
                    "out); the reader building the document is %.0fx faster per file [%.0fx by wall time]%s\n",
                    qPrintable(name), m * 1e3, failed, m / Median(build), m / Median(buildWall),
                    name == "pandoc" ? " (goal >= 10x)" : "");
        if (own > 0)
            std::printf("  %-7s takes %.1fx the time of lumo-rtf text per file, whole process%s\n", qPrintable(name),
                        m / own, name == "pandoc" ? " (goal >= 10x)" : " (goal > 1x)");
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.gui.imageio*=false");
    QApplication app(argc, argv);
    bool external = true;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--no-external")
            external = false;
        else
            args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (Corpus().empty()) {
        // Nothing to measure: a skip, unless the caller requires the corpus.
        const bool required = qEnvironmentVariable("LUMO_REQUIRE_CORPUS") == QLatin1String("1");
        std::fprintf(stderr, "rtf_bench: no RTF corpus in %s/rtf%s\n", qPrintable(CorpusRoot()),
                     required ? "" : " (skipped; set LUMO_CORPUS_DIR to its folder)");
        return required ? 1 : 0;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CompareWithOtherTools(external);
    return 0;
}
