// The player's first window and its memory against a minimal Qt dialog measured in the same
// run, and the memory a minute after the learner has left the Flash pages.
//
//   BM_FirstWindowAgainstMinimalDialog  LUMO_pack on a program folder without Flash movies and a
//       minimal Qt dialog (this program with --minimal-dialog), in turn: the seconds until the
//       first window is shown and the process tree's memory then. Counters: the medians and the
//       ratios player / dialog, round by round (goal: time_ratio and rss_ratio at most 1.5).
//   BM_ColdFirstCommand  the seconds from the page change onto a Flash page to its movie's first
//       command with nothing started before (goal: under 2.5 s).
//   BM_MemoryAfterLeavingFlashPages  LUMO_pack on a course with a Flash page: one learner shows
//       the Flash page until its movie speaks, then reads a text page far from it; another reads
//       that text page only. Counters: both process trees' memory a minute and five seconds
//       after leaving (the Flash player ends a minute after its last movie) and their ratio
//       (goal: at most 1.1).
//
// For the ratios of whole runs from outside, the dialog runs alone and ends at its first window
// with --minimal-dialog --exit. Run from the build tree: build/bench/startup_bench
#include "bench/TreeMemory.h"
#include "tests/support/SampleCourse.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

QString BinDir() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"); }

// A dialog with a line of text and an OK button; "lumo: first-window" once it is shown.
int MinimalDialog(int argc, char **argv, bool exitAtOnce)
{
    QApplication app(argc, argv);
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Pick a course and press OK.")));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    dialog.show();
    QTimer::singleShot(0, [exitAtOnce] {
        std::fprintf(stderr, "lumo: first-window\n");
        std::fflush(stderr);
        if (exitAtOnce)
            QCoreApplication::exit(0);
    });
    return app.exec();
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A process tree's memory in MiB.
struct Memory {
    double pss = 0, rss = 0;
};

Memory TreeMemory(qint64 root)
{
    const lumo::bench::Memory kb = lumo::bench::TreeMemory(root);
    return {double(kb.pss) / 1024, double(kb.rss) / 1024};
}

struct Sample {
    double seconds = -1;
    double startSeconds = -1;  // when the line startMarker came
    Memory memory;
    QByteArray err;
};

// Starts a program and waits for the trace line marker on its stderr (up to limitMs): the
// seconds until then and its process tree's memory at that moment; then it is killed.
Sample RunUntil(const QString &exe, const QStringList &args, const QProcessEnvironment &env, const QByteArray &marker,
                int limitMs = 30000, const QByteArray &startMarker = QByteArray())
{
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(exe, args);
    Sample s;
    while (p.state() != QProcess::NotRunning || p.bytesAvailable()) {
        p.waitForReadyRead(5);
        s.err += p.readAllStandardError();
        if (!startMarker.isEmpty() && s.startSeconds < 0 && s.err.contains(startMarker))
            s.startSeconds = double(t.nsecsElapsed()) / 1e9;
        if (s.err.contains(marker)) {
            s.seconds = double(t.nsecsElapsed()) / 1e9;
            s.memory = TreeMemory(p.processId());
            break;
        }
        if (t.elapsed() > limitMs)
            break;
    }
    p.kill();
    p.waitForFinished(5000);
    return s;
}

// A program folder with the scripted player and the sample course, its movie present or not,
// registered in a settings store of its own.
struct ProgramFolder {
    QTemporaryDir dir;
    QString program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    bool ok = false;

    explicit ProgramFolder(bool withMovie)
    {
        program = dir.path() + QStringLiteral("/program");
        lumo::test::WriteSampleCourse(program);
        ok = QFile::copy(BinDir() + QStringLiteral("/LUMO_pack_scripted"), program + QStringLiteral("/LUMO_pack"))
             && QFile::setPermissions(program + QStringLiteral("/LUMO_pack"), QFile::ReadOwner | QFile::ExeOwner);
        if (withMovie)
            ok = ok && QDir().mkpath(program + QStringLiteral("/Demo_PCK/Content/images"))
                 && QFile::copy(BinDir() + QStringLiteral("/lumo_flash.so"), program + QStringLiteral("/lumo_flash.so"))
                 && QProcess::execute(BinDir() + QStringLiteral("/lumo-swf"),
                                      {program + QStringLiteral("/Demo_PCK/Content/images/movie.swf"),
                                       QStringLiteral("320x240"), QStringLiteral("ModuleCode=module1")})
                        == 0;
        env.insert(QStringLiteral("LUMO_TRACE"), QStringLiteral("1"));
        env.insert(QStringLiteral("LUMO_RUFFLE_DIR"), BinDir() + QStringLiteral("/../ruffle"));
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ok = ok && NewStore();
    }

    // A settings store of its own for the next run, with the course registered and no learner.
    bool NewStore()
    {
        env.insert(QStringLiteral("LUMO_REGISTRY"), dir.path() + QStringLiteral("/registry%1.db").arg(++stores));
        QProcess reg;
        reg.setProcessEnvironment(env);
        reg.start(
            BinDir() + QStringLiteral("/lumo-reg"),
            {QStringLiteral("add"), QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK"), QStringLiteral("/f")});
        return reg.waitForFinished(30000) && reg.exitCode() == 0;
    }

    // The environment of a run of these steps in a new settings store.
    QProcessEnvironment WithScript(const QByteArray &steps)
    {
        NewStore();
        const QString script = dir.path() + QStringLiteral("/script%1.txt").arg(stores);
        lumo::test::WriteSampleFile(script, steps);
        QProcessEnvironment e = env;
        e.insert(QStringLiteral("LUMO_SCRIPT"), script);
        return e;
    }
    int stores = 0;
};

void BM_FirstWindowAgainstMinimalDialog(benchmark::State &state)
{
    ProgramFolder folder(false);
    if (!folder.ok) {
        state.SkipWithError("LUMO_pack_scripted or lumo-reg not built");
        return;
    }
    const QProcessEnvironment playerEnv = folder.WithScript("");
    std::vector<double> player, dialog, timeRatio, rssRatio, pssRatio, playerRss, dialogRss;
    for (auto _ : state) {
        const Sample p = RunUntil(folder.program + QStringLiteral("/LUMO_pack"), {}, playerEnv, "lumo: first-window");
        const Sample d = RunUntil(QCoreApplication::applicationFilePath(), {QStringLiteral("--minimal-dialog")},
                                  folder.env, "lumo: first-window");
        if (p.seconds < 0 || d.seconds < 0) {
            state.SkipWithError(("no first window: " + p.err.right(300) + d.err.right(300)).constData());
            return;
        }
        state.SetIterationTime(p.seconds);
        player.push_back(p.seconds);
        dialog.push_back(d.seconds);
        timeRatio.push_back(p.seconds / d.seconds);
        rssRatio.push_back(p.memory.rss / d.memory.rss);
        pssRatio.push_back(p.memory.pss / d.memory.pss);
        playerRss.push_back(p.memory.rss);
        dialogRss.push_back(d.memory.rss);
    }
    state.counters["player_ms"] = Median(player) * 1000;
    state.counters["dialog_ms"] = Median(dialog) * 1000;
    state.counters["player_rss_MB"] = Median(playerRss);
    state.counters["dialog_rss_MB"] = Median(dialogRss);
    state.counters["time_ratio"] = Median(timeRatio);
    state.counters["rss_ratio"] = Median(rssRatio);
    state.counters["pss_ratio"] = Median(pssRatio);
}
BENCHMARK(BM_FirstWindowAgainstMinimalDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

// The learner moves from page 1 straight to the Flash page (a jump: nothing warmed the player
// before): the seconds from the page change to the movie's first command, the player process,
// the web engine and Ruffle started cold (goal: under 2.5 s).
void BM_ColdFirstCommand(benchmark::State &state)
{
    ProgramFolder folder(true);
    if (!folder.ok) {
        state.SkipWithError("LUMO_pack_scripted, lumo_flash.so or lumo-swf not built");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const QProcessEnvironment env =
            folder.WithScript("click Here_Btn_5\ntype LoginBox Ann\ntype LastNameBox Lee\n"
                              "type EMailBox ann@example.org\nclick SignIn_Btn\nexpect-page 1\n"
                              "page 2\nmovie-command ModuleCode\nquit\n");
        const Sample r = RunUntil(folder.program + QStringLiteral("/LUMO_pack"), {}, env,
                                  "lumo: movie-command ModuleCode", 120000, "lumo: step page 2");
        if (r.seconds < 0 || r.startSeconds < 0) {
            state.SkipWithError(("no command: " + r.err.right(400)).constData());
            return;
        }
        times.push_back(r.seconds - r.startSeconds);
        state.SetIterationTime(times.back());
    }
    state.counters["median_ms"] = Median(times) * 1000;
}
BENCHMARK(BM_ColdFirstCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MemoryAfterLeavingFlashPages(benchmark::State &state)
{
    ProgramFolder folder(true);
    if (!folder.ok) {
        state.SkipWithError("LUMO_pack_scripted, lumo_flash.so or lumo-swf not built");
        return;
    }
    const QByteArray signIn = "click Here_Btn_5\ntype LoginBox Ann\ntype LastNameBox Lee\n"
                              "type EMailBox ann@example.org\nclick SignIn_Btn\nexpect-page 1\n";
    // Page 5 is two steps from the Flash page (2): nothing warms the player there. A scripted
    // rest is at most a few seconds: 65 s are thirteen of them.
    QByteArray leave = "page 5\n";
    for (int i = 0; i < 13; ++i)
        leave += "rest 5000\n";
    leave += "expect-page 5\nrest 9000\n";
    for (auto _ : state) {
        const Sample flash = RunUntil(folder.program + QStringLiteral("/LUMO_pack"), {},
                                      folder.WithScript(signIn + "page 2\nmovie-command ModuleCode\n" + leave),
                                      "lumo: step expect-page 5", 240000);
        const Sample text = RunUntil(folder.program + QStringLiteral("/LUMO_pack"), {},
                                     folder.WithScript(signIn + leave), "lumo: step expect-page 5", 240000);
        if (text.err.contains("lumo: flash-process started")) {
            state.SkipWithError("the learner who reads text only started the Flash player");
            return;
        }
        if (flash.seconds < 0 || text.seconds < 0 || !flash.err.contains("lumo: flash-process ended")) {
            state.SkipWithError(
                ("the runs did not come to the text page, or the Flash player stayed: " + flash.err.right(400))
                    .constData());
            return;
        }
        state.SetIterationTime(flash.seconds);
        state.counters["after_flash_rss_MB"] = flash.memory.rss;
        state.counters["after_flash_pss_MB"] = flash.memory.pss;
        state.counters["never_flash_rss_MB"] = text.memory.rss;
        state.counters["never_flash_pss_MB"] = text.memory.pss;
        state.counters["rss_ratio"] = flash.memory.rss / text.memory.rss;
        state.counters["pss_ratio"] = flash.memory.pss / text.memory.pss;
    }
}
BENCHMARK(BM_MemoryAfterLeavingFlashPages)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--minimal-dialog") == 0)
        return MinimalDialog(argc, argv, argc >= 3 && std::strcmp(argv[2], "--exit") == 0);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
