// Page display speed and memory, and the player's start-up times.
//   BM_StartToFirstWindow  LUMO_pack as a process until its first window is shown (goal < 0.5 s)
//   BM_StartToFirstPage    ... until the first page after a learner registers (scripted sign-in)
//   BM_PageChange          NextPage/PreviousPage to the page painted on 100 KB pages (goal < 50 ms)
//   BM_PageChangeMemory    resident memory after 100 and after 1,000 page changes (goal: growth
//                          no more than 10%, counter "growth_pct")
// The start-up runs use a small generated course, registered in a settings store of their own.
#include "bench/BenchSupport.h"
#include "player/core/FolderCourse.h"
#include "player/core/PageDisplay.h"
#include "player/core/PlayerState.h"
#include "player/mainwindow/windows/DialogMessages.h"
#include "player/mainwindow/windows/Form1.h"
#include "tests/support/SampleCourse.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

using namespace lumo;
using namespace lumo::core;

namespace {

// The scripted build of the player (the sign-in is scripted), copied in as LUMO_pack.
QString PlayerBinary() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/LUMO_pack_scripted"); }

// A program folder with the player and a course in it.
QString PrepareProgramFolder(QTemporaryDir &dir)
{
    test::WriteSampleCourse(dir.path());
    QFile::copy(PlayerBinary(), dir.path() + QStringLiteral("/LUMO_pack"));
    // A copied file may lack the owner's execute bit, and the player could not start without it.
    // Neither the copy nor this call is checked here, so a missing binary shows up later as a run
    // that never writes its marker.
    QFile::setPermissions(dir.path() + QStringLiteral("/LUMO_pack"), QFile::ReadOwner | QFile::ExeOwner);
    return dir.path();
}

// Starts the player and returns the seconds until it writes the trace line `marker`.
double TimeUntil(const QString &folder, const QString &script, const QByteArray &marker)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMO_TRACE"), QStringLiteral("1"));
    env.insert(QStringLiteral("LUMO_SCRIPT"), script);
    // A platform chosen by the caller is kept; otherwise the run needs no display.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The store lives in a temporary folder made anew on each call, so a learner registered in one
    // iteration is unknown in the next and every run goes through the same first start.
    QTemporaryDir reg;
    env.insert(QStringLiteral("LUMO_REGISTRY"), reg.path() + QStringLiteral("/registry.db"));
    // Each course folder is registered under its own name before the clock starts, so the cost of
    // these helper processes stays out of the result.
    for (const QString &course : QDir(folder).entryList({QStringLiteral("*_PCK")}, QDir::Dirs)) {
        QProcess add;
        add.setProcessEnvironment(env);
        add.start(
            QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/lumo-reg"),
            {QStringLiteral("add"), QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package\\") + course, QStringLiteral("/f")});
        add.waitForFinished(30000);
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    QElapsedTimer t;
    t.start();
    p.start(folder + QStringLiteral("/LUMO_pack"), {});
    QByteArray err;
    // Stays -1 if the marker never comes; the callers test for a negative value.
    double seconds = -1;
    while (p.state() != QProcess::NotRunning || p.bytesAvailable() || p.waitForStarted(0)) {
        p.waitForReadyRead(50);
        // Output is gathered over all reads, so a marker split between two of them is still found.
        err += p.readAllStandardError();
        if (err.contains(marker)) {
            seconds = t.nsecsElapsed() / 1e9;
            break;
        }
        // Checked after the marker, so a run that hangs gives up after 30 seconds and returns -1.
        if (t.elapsed() > 30000)
            break;
    }
    // The player is ended as soon as the answer is known, whatever is left of its script. Waiting
    // for its end matters because the settings folder is deleted when this function returns.
    p.kill();
    p.waitForFinished(5000);
    return seconds;
}

// The file has a fixed name, so a second call with the same folder replaces the first script. The
// path is valid only as long as the folder object lives.
QString WriteScript(QTemporaryDir &dir, const QByteArray &steps)
{
    const QString path = dir.path() + QStringLiteral("/script.txt");
    test::WriteSampleFile(path, steps);
    return path;
}

void BM_StartToFirstWindow(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = PrepareProgramFolder(dir);
    const QString script = WriteScript(dir, "quit\n");
    for (auto _ : state) {
        const double s = TimeUntil(folder, script, "lumo: first-window");
        if (s < 0) {
            state.SkipWithError("the player showed no window");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        state.SetIterationTime(s);
    }
}
// Manual time reports just the seconds passed to SetIterationTime; registering the course and
// ending the process would otherwise count too.
BENCHMARK(BM_StartToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartToFirstPage(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = PrepareProgramFolder(dir);
    const QString script = WriteScript(dir, "click Here_Btn_5\ntype LoginBox Bench\ntype EMailBox bench@example.org\n"
                                            "click SignIn_Btn\nquit\n");
    for (auto _ : state) {
        const double s = TimeUntil(folder, script, "lumo: first-page");
        if (s < 0) {
            state.SkipWithError("the player showed no page");
            break;
        }
        state.SetIterationTime(s);
    }
}
BENCHMARK(BM_StartToFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Two pages of about 100 KB of rich text each.
struct BigCourse {
    // Members are destroyed in reverse order: the display goes before the form it was built on,
    // both go before the state, and the folder is removed last.
    QTemporaryDir dir;
    PlayerState state;
    mainwindow::DialogMessages messages;
    Services services{state, nullptr, nullptr, &messages, nullptr};
    FolderCourse course{state};
    std::unique_ptr<mainwindow::Form1> form;
    std::unique_ptr<PageDisplay> pages;

    BigCourse()
    {
        const QString content = dir.path() + QStringLiteral("/Big_PCK/Content/");
        QByteArray text;
        // The line is 80 bytes long, so the loop ends after 1,280 of them, at exactly 102,400
        // bytes.
        while (text.size() < 100 * 1024)
            text += "A line of course text with \\b bold\\b0  words and a middle\\'b7dot to remove.\\par ";
        test::WriteSampleFile(content + "000100010000MOD.rtf", test::RtfPage(text));
        test::WriteSampleFile(content + "000100010000MOD.txt", "Module\r\nTopic\r\n");
        test::WriteSampleFile(content + "000200010000PGE.rtf", test::RtfPage(text));
        test::WriteSampleFile(content + "000200010000PGE.txt", "");
        // The state must name the folder and the course before the tables are reset and the pages
        // counted below.
        state.programFolder = dir.path();
        state.courseFolderName = QStringLiteral("\\Big_PCK");
        form = std::make_unique<mainwindow::Form1>(services);
        pages = std::make_unique<PageDisplay>(services, course, *form);
        course.ResetCourseTables();
        state.pageCount = std::int16_t(course.CountPages());
        form->show();
        pages->ShowPage(1);
    }

    void Change()
    {
        // Alternates between pages 1 and 2, so any number of changes stays inside the two-page
        // course.
        if (state.currentPage == 1)
            pages->NextPage();
        else
            pages->PreviousPage();
        // Paints at once instead of queuing the work for an event loop, which keeps the painting
        // inside the measured time.
        form->repaint();
    }
};

void BM_PageChange(benchmark::State &state)
{
    // Built outside the loop, so writing the files and showing the first page are not timed.
    BigCourse c;
    for (auto _ : state)
        c.Change();
}
BENCHMARK(BM_PageChange)->Unit(benchmark::kMillisecond);

void BM_PageChangeMemory(benchmark::State &state)
{
    for (auto _ : state) {
        BigCourse c;
        for (int i = 0; i < 100; ++i)
            c.Change();
        const long after100 = lumo::bench::ResidentKb();
        // Continues from 100, so 900 more changes make 1,000 in total. Both counts are even, so
        // both readings are taken with page 1 showing again.
        for (int i = 100; i < 1000; ++i)
            c.Change();
        const long after1000 = lumo::bench::ResidentKb();
        state.counters["rss_100_kb"] = double(after100);
        state.counters["rss_1000_kb"] = double(after1000);
        // Growth from 50,000 to 54,000 KB gives 8. A first reading of zero gives 0 instead of a
        // division by zero.
        state.counters["growth_pct"] = after100 > 0 ? 100.0 * double(after1000 - after100) / double(after100) : 0;
    }
}
// One iteration, because a second would overwrite the counters and begin in a process that has
// already grown.
BENCHMARK(BM_PageChangeMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char **argv) { return lumo::bench::RunWidgetBenchmarks(argc, argv); }
