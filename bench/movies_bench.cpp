// Flash pages: how long from a movie's start to its first command (cold, after the player was
// warmed, and for a second movie in the same page), how much memory the player and its web
// engine processes take while a movie is shown and after it, and the scripted LUMO_pack's time
// and memory (its process tree's) for a course without Flash movies and for text pages of a
// course with one, where the web engine must never start.
//
// Needs Ruffle (cmake --build build --target ruffle) and lumo-swf; run from the build tree:
//   build/bench/movies_bench
#include "bench/TreeMemory.h"
#include "platform/movies/flash/FlashPlayer.h"
#include "tests/support/SampleCourse.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <fcntl.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using lumo::movies::FlashPlayer;

namespace {

const QString kBin = QStringLiteral(LUMO_BINARY_DIR "/bin");
const QString kRuffle = QStringLiteral(LUMO_BINARY_DIR "/ruffle");

bool WaitFor(const std::function<bool()> &done, int ms = 120000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

void Settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A folder of movies that send a command from their first frame.
struct Movies {
    QTemporaryDir dir;
    bool ok = false;
    Movies()
    {
        ok = QFileInfo::exists(kRuffle + "/ruffle.js") && QFileInfo::exists(kBin + "/lumo-swf")
             && QProcess::execute(kBin + "/lumo-swf", {dir.filePath("a.swf"), "320x240", "ModuleCode=module1"}) == 0
             && QProcess::execute(kBin + "/lumo-swf", {dir.filePath("b.swf"), "320x240", "ModuleCode=module2"}) == 0;
    }
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// The movies of the run; nullptr, with the benchmark skipped, when they cannot be made.
Movies *SharedMovies(benchmark::State &state)
{
    static Movies movies;
    if (!movies.ok)
        state.SkipWithError("Ruffle or lumo-swf missing");
    return movies.ok ? &movies : nullptr;
}

// Records seconds as the iteration's time; false, with the benchmark skipped, for a movie
// that sent nothing.
bool Record(benchmark::State &state, double seconds)
{
    if (seconds < 0) {
        state.SkipWithError("no command within 120 s");
        return false;
    }
    state.SetIterationTime(seconds);
    return true;
}

// The median of a run's figures: the machine may be shared, and one slow round moves a mean.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A shown page with a Flash player counting its commands.
struct Page {
    QWidget window;
    FlashPlayer *player;
    int commands = 0;
    explicit Page(const QString &content)
    {
        window.resize(400, 300);
        player = new FlashPlayer(kRuffle, &window);
        player->SetContentFolder(content);
        player->SetSize(320, 240);
        QObject::connect(player, &lumo::movies::FlashControl::Command, [this] { ++commands; });
        window.show();
        player->show();
    }
    // Plays the movie; the seconds until its first command, or a negative value.
    double Play(const QString &movie)
    {
        const int before = commands;
        QElapsedTimer t;
        t.start();
        player->SetMovieFile(movie);
        player->show();
        if (!WaitFor([&] { return commands > before; }))
            return -1;
        return double(t.nsecsElapsed()) / 1e9;
    }
};

// Loads the page ahead of a movie, as a page near a Flash page does; false, with the benchmark
// skipped, when it did not load.
bool WarmUp(benchmark::State &state, Page &page)
{
    page.player->Warm();
    if (WaitFor([&] { return page.player->IsWarm(); }))
        return true;
    state.SkipWithError("the page did not load within 120 s");
    return false;
}

using lumo::bench::Memory;
using lumo::bench::TreeMemory;

void Report(benchmark::State &state, const char *name, const Memory &m)
{
    state.counters[std::string(name) + "_pss_MB"] = double(m.pss) / 1024.0;
    state.counters[std::string(name) + "_rss_MB"] = double(m.rss) / 1024.0;
}

// The first benchmark of the run: the web engine starts here.
void BM_FlashFirstCommandCold(benchmark::State &state)
{
    Movies *movies = SharedMovies(state);
    if (!movies)
        return;
    for (auto _ : state) {
        Page page(movies->dir.path());
        if (!Record(state, page.Play(movies->Path("a.swf"))))
            return;
    }
}
BENCHMARK(BM_FlashFirstCommandCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A new player whose page was loaded ahead (as a course with Flash movies does after opening).
void BM_FlashFirstCommandAfterWarmUp(benchmark::State &state)
{
    Movies *movies = SharedMovies(state);
    if (!movies)
        return;
    std::vector<double> times;
    for (auto _ : state) {
        Page page(movies->dir.path());
        if (!WarmUp(state, page))
            return;
        times.push_back(page.Play(movies->Path("a.swf")));
        if (!Record(state, times.back()))
            return;
    }
    state.counters["median_ms"] = Median(times) * 1000;
}
BENCHMARK(BM_FlashFirstCommandAfterWarmUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Moving to the next Flash page: the page clears its movie and the next is swapped in.
void BM_FlashSecondMovie(benchmark::State &state)
{
    Movies *movies = SharedMovies(state);
    if (!movies)
        return;
    Page page(movies->dir.path());
    // The page's first movie starts the web engine: its time is not a second movie's.
    if (page.Play(movies->Path("a.swf")) < 0) {
        state.SkipWithError("no command within 120 s");
        return;
    }
    bool second = true;
    std::vector<double> times;
    for (auto _ : state) {
        page.player->Clear();
        times.push_back(page.Play(movies->Path(second ? "b.swf" : "a.swf")));
        if (!Record(state, times.back()))
            return;
        second = !second;
    }
    state.counters["median_ms"] = Median(times) * 1000;
}
BENCHMARK(BM_FlashSecondMovie)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A second movie against a fresh one, paired: each round plays a movie in a new player warmed
// ahead (fresh), then, after the movie has been on show for range(0) ms, moves to the next Flash
// page (second). The counters are the rounds' medians; the ratio is second / fresh, round by
// round, so that a machine slowing down between rounds does not tilt it.
void BM_FlashSecondMovieAgainstFresh(benchmark::State &state)
{
    Movies *movies = SharedMovies(state);
    if (!movies)
        return;
    std::vector<double> fresh, second, ratio;
    for (auto _ : state) {
        Page page(movies->dir.path());
        if (!WarmUp(state, page))
            return;
        const double first = page.Play(movies->Path("a.swf"));
        Settle(int(state.range(0)));
        page.player->Clear();
        const double next = page.Play(movies->Path("b.swf"));
        if (!Record(state, first < 0 ? -1 : next))
            return;
        fresh.push_back(first);
        second.push_back(next);
        ratio.push_back(next / first);
    }
    state.counters["fresh_ms"] = Median(fresh) * 1000;
    state.counters["second_ms"] = Median(second) * 1000;
    state.counters["second_vs_fresh"] = Median(ratio);
}
BENCHMARK(BM_FlashSecondMovieAgainstFresh)
    ->Arg(0)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

// This process and its web engine processes with a movie on show, after the movie is cleared,
// after the page is let go, with a movie on show again and after the player is deleted. The
// time is that of the movie after the page was let go to its first command.
void BM_FlashMemory(benchmark::State &state)
{
    Movies *movies = SharedMovies(state);
    if (!movies)
        return;
    for (auto _ : state) {
        Report(state, "before", TreeMemory(::getpid()));
        auto page = std::make_unique<Page>(movies->dir.path());
        if (!Record(state, page->Play(movies->Path("a.swf"))))
            return;
        Settle(2000);
        Report(state, "shown", TreeMemory(::getpid()));
        page->player->Clear();
        Settle(3000);
        Report(state, "cleared", TreeMemory(::getpid()));
        // The page let go, as after a minute on pages without a movie, then loaded again.
        page->player->SetIdleRelease(100);
        Settle(3000);
        Report(state, "released", TreeMemory(::getpid()));
        if (!Record(state, page->Play(movies->Path("a.swf"))))
            return;
        Settle(2000);
        Report(state, "shown_again", TreeMemory(::getpid()));
        page.reset();
        Settle(3000);
        Report(state, "deleted", TreeMemory(::getpid()));
    }
}
BENCHMARK(BM_FlashMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// ru_maxrss of a spawned child counts the spawning process's memory before the exec: run these
// with --benchmark_filter=Player alone, before any web engine starts in this process.
//
// LUMO_pack as a process on the sample course: a learner registers, sees a page and the
// program ends. With no movie in the course the web engine never starts; with one, page 2
// plays it until its first command.
struct PlayerRun {
    double seconds = -1;
    long maxRssKb = 0;
    Memory peak;  // the largest sum over the player and its web engine processes while it ran
    QByteArray err;
};

PlayerRun RunPlayer(const QString &program, const QString &registry, const QByteArray &steps)
{
    const QString script = program + "/script.txt";
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly) || f.write(steps) != steps.size())
        return {};
    f.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LUMO_REGISTRY", registry);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LUMO_SCRIPT", script);
    env.insert("LUMO_RUFFLE_DIR", kRuffle);
    env.insert("LUMO_TRACE", "1");
    QByteArrayList envStrings;
    for (const QString &e : env.toStringList())
        envStrings << e.toLocal8Bit();
    std::vector<char *> envp;
    for (QByteArray &e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    QByteArray exe = (program + "/LUMO_pack").toLocal8Bit();
    QByteArray errFile = (program + "/stderr.txt").toLocal8Bit();
    char *argv[] = {exe.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    PlayerRun run;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.constData(), &actions, nullptr, argv, envp.data()) != 0)
        return run;
    int status = 0;
    rusage usage{};
    // The process tree's memory, sampled until the player ends.
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
        const Memory m = TreeMemory(pid);
        run.peak.pss = std::max(run.peak.pss, m.pss);
        run.peak.rss = std::max(run.peak.rss, m.rss);
        ::usleep(200000);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        run.seconds = double(t.nsecsElapsed()) / 1e9;
    run.maxRssKb = usage.ru_maxrss;
    QFile err(QString::fromLocal8Bit(errFile));
    if (err.open(QIODevice::ReadOnly))
        run.err = err.readAll();
    return run;
}

// What the learner does after registering on page 1.
enum class Reading { TextOnly, FlashPage, TextOfCourseWithFlash };

void PlayerSession(benchmark::State &state, Reading reading)
{
    const bool withMovie = reading != Reading::TextOnly;
    QTemporaryDir dir;
    const QString program = dir.path() + "/program";
    lumo::test::WriteSampleCourse(program);
    // The scripted build of the player, copied in as LUMO_pack. LUMO_BENCH_PLAYER: another
    // (scripted) build to compare with.
    const QString exe = qEnvironmentVariable("LUMO_BENCH_PLAYER", kBin + "/LUMO_pack_scripted");
    // LUMO_BENCH_FLASH: the Flash plugin of that other build.
    const QString plugin = qEnvironmentVariable("LUMO_BENCH_FLASH", kBin + "/lumo_flash.so");
    if (!QFile::copy(exe, program + "/LUMO_pack") || (withMovie && !QFile::copy(plugin, program + "/lumo_flash.so"))) {
        state.SkipWithError("LUMO_pack or lumo_flash.so not built");
        return;
    }
    QFile::setPermissions(program + "/LUMO_pack", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (withMovie
        && (!QDir().mkpath(program + "/Demo_PCK/Content/images")
            || QProcess::execute(kBin + "/lumo-swf",
                                 {program + "/Demo_PCK/Content/images/movie.swf", "320x240", "ModuleCode=module1"})
                   != 0)) {
        state.SkipWithError("lumo-swf failed");
        return;
    }
    const QByteArray registerSteps = "click Here_Btn_5\ntype LoginBox Ann\ntype LastNameBox Lee\n"
                                     "type EMailBox ann@example.org\nclick SignIn_Btn\nexpect-page 1\n";
    if (reading == Reading::TextOfCourseWithFlash) {
        // The movie moves to the last page (10): pages 1 to 8 are far from it.
        lumo::test::WriteSampleFile(program + "/Demo_PCK/Content/000200010000PGE.txt", "");
        lumo::test::WriteSampleFile(program + "/Demo_PCK/Content/001000020000PGE.txt", "movie.swf\r\n\r\n300\r\n");
    }
    const QByteArray steps =
        registerSteps
        + (reading == Reading::FlashPage  ? "page 2\nmovie-command ModuleCode\nquit\n"
           : reading == Reading::TextOnly ? "page 3\nquit\n"
                                          : "next\nrest 1500\nnext\nrest 1500\nnext\nrest 1500\nquit\n");
    int run = 0;
    for (auto _ : state) {
        const QString registry = dir.path() + QStringLiteral("/registry%1.db").arg(run++);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LUMO_REGISTRY", registry);
        QProcess reg;
        reg.setProcessEnvironment(env);
        reg.start(kBin + "/lumo-reg", {"add", "SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK", "/f"});
        reg.waitForFinished();
        const PlayerRun r = RunPlayer(program, registry, steps);
        if (r.seconds < 0) {
            state.SkipWithError(("LUMO_pack failed: " + r.err.right(400)).constData());
            return;
        }
        state.SetIterationTime(r.seconds);
        state.counters["max_rss_MB"] = double(r.maxRssKb) / 1024.0;
        state.counters["tree_pss_MB"] = double(r.peak.pss) / 1024.0;
        state.counters["tree_rss_MB"] = double(r.peak.rss) / 1024.0;
        state.counters["web_engine_started"] = r.err.contains("lumo: flash-player") ? 1 : 0;
    }
}

void BM_PlayerCourseWithoutFlash(benchmark::State &state) { PlayerSession(state, Reading::TextOnly); }
BENCHMARK(BM_PlayerCourseWithoutFlash)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlayerFlashPageToFirstCommand(benchmark::State &state) { PlayerSession(state, Reading::FlashPage); }
BENCHMARK(BM_PlayerFlashPageToFirstCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A learner reading text pages of a course whose movie is on a page far away (pages 1 to 4,
// 1.5 s each): the web engine must not start (web_engine_started 0, tree memory as without Flash).
void BM_PlayerTextPagesOfCourseWithFlash(benchmark::State &state)
{
    PlayerSession(state, Reading::TextOfCourseWithFlash);
}
BENCHMARK(BM_PlayerTextPagesOfCourseWithFlash)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    FlashPlayer::PrepareEnvironment();
    FlashPlayer::RegisterScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
