// A training room's saves: MACHINES simulated machines (threads, each its own learner with its
// own database role, connection and local copy) save a 100-record x 20-topic progress list
// SAVES times each against one private PostgreSQL server started for the run; then the same
// save on this machine's SQLite file. Prints the median and 99th-percentile save time, the
// server's saves per second, and whether every learner's last save is stored whole.
//
// Usage: store_bench [MACHINES=200] [SAVES=3]   (needs the PostgreSQL server programs)
#include "platform/registry/Registry.h"
#include "player/core/PlayerState.h"
#include "player/core/ProgressStore.h"

#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace lumo;
using namespace lumo::ModuleInfo;

namespace {

constexpr int kRecords = 100;
constexpr int kTopics = 20;

PlayerState BigList(const QString &learner)
{
    PlayerState s;
    s.courseFolderName = QStringLiteral("\\Bench_PCK");
    s.learnerKey = learner;
    s.currentPage = 321;
    for (int m = kRecords; m >= 1; --m) {
        const QString name = QStringLiteral("module%1").arg(m);
        MakeModuleCurrent(s.progress, name);
        for (int t = 1; t <= kTopics; ++t)
            MarkTopicVisited(s.progress, name, std::int16_t(t));
        s.progress.records[0].currentTest = QStringLiteral("1101101110");
    }
    return s;
}

// Every record of the save carries the save's number, so a mix of two saves shows.
void Stamp(PlayerState &s, int save)
{
    for (ProgressRecord &r : s.progress.records)
        r.taken = QString::number(save);
    s.currentPage = std::int16_t(100 + save);
}

// Whether the store holds exactly save number `save` of this learner.
bool HoldsWhole(registry::Store &store, const PlayerState &expected)
{
    PlayerState loaded;
    loaded.courseFolderName = expected.courseFolderName;
    loaded.learnerKey = expected.learnerKey;
    if (LoadProgress(loaded, store, {}) != registry::Ok)
        return false;
    if (loaded.currentPage != expected.currentPage || loaded.progress.records.size() != expected.progress.records.size())
        return false;
    for (qsizetype i = 0; i < loaded.progress.records.size(); ++i) {
        QStringList a = loaded.progress.records[i].topics, b = expected.progress.records[i].topics;
        a.sort();
        b.sort();
        const ProgressRecord &x = loaded.progress.records[i], &y = expected.progress.records[i];
        if (x.name != y.name || x.taken != y.taken || x.currentTest != y.currentTest || a != b)
            return false;
    }
    return true;
}

struct Figures {
    double median = 0, p99 = 0;
};

Figures Summarize(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    if (ms.empty())
        return {};
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))]};
}

std::string Shell(const std::string &cmd)
{
    std::string out;
    if (FILE *p = popen(cmd.c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    const int machines = argc > 1 ? std::atoi(argv[1]) : 200;
    const int saves = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString() + "/pg";
    const std::string script = std::string(LUMO_SOURCE_DIR) + "/scripts/pg-test-server.sh";
    ::chmod(tmp.path().toLocal8Bit().constData(), 0755);
    // The machines' local copies go to the run's own folder, never to the user's configuration.
    qputenv("XDG_CONFIG_HOME", (tmp.path() + QStringLiteral("/config")).toUtf8());
    if (std::system(("sh '" + script + "' start '" + dir + "' >/dev/null").c_str()) != 0) {
        std::fprintf(stderr, "store_bench: the private PostgreSQL server did not start (postgresql-15 installed?)\n");
        return 1;
    }
    const QString socket = QString::fromStdString(dir + "/run");
    auto address = [&](const QString &role) { return QStringLiteral("host=%1 dbname=lumo user=%2").arg(socket, role); };
    Shell("psql -X -q -h '" + dir + "/run' -U lumo_admin -d postgres -c 'CREATE DATABASE lumo' 2>&1");
    QString message;
    int rc = 1;
    if (registry::PrepareServer(address(QStringLiteral("lumo_admin")), message) != registry::Ok) {
        std::fprintf(stderr, "store_bench: %s\n", message.toLocal8Bit().constData());
    } else {
        std::string sql;
        for (int m = 0; m < machines; ++m)
            sql += "CREATE ROLE machine" + std::to_string(m) + " LOGIN IN ROLE lumo_learner;\n";
        Shell("psql -X -q -h '" + dir + "/run' -U lumo_admin -d lumo 2>&1 <<'SQL'\n" + sql + "SQL\n");

        std::vector<std::vector<double>> times{size_t(machines)};
        std::vector<int> whole(size_t(machines), 0);
        std::vector<int> online(size_t(machines), 0);
        QElapsedTimer wall;
        wall.start();
        std::vector<std::thread> threads;
        for (int m = 0; m < machines; ++m) {
            threads.emplace_back([&, m] {
                const QString role = QStringLiteral("machine%1").arg(m);
                // Each machine's local copy is named after its address, so each has its own.
                registry::Store store(address(role));
                online[size_t(m)] = store.IsOnline();
                PlayerState s = BigList(QStringLiteral("Learner %1").arg(m));
                for (int n = 1; n <= saves; ++n) {
                    Stamp(s, n);
                    QElapsedTimer t;
                    t.start();
                    if (SaveProgress(s, store) != registry::Ok)
                        return;
                    times[size_t(m)].push_back(double(t.nsecsElapsed()) / 1e6);
                }
                whole[size_t(m)] = HoldsWhole(store, s);
            });
        }
        for (std::thread &t : threads)
            t.join();
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        std::vector<double> all;
        int done = 0, good = 0, reached = 0;
        for (int m = 0; m < machines; ++m) {
            all.insert(all.end(), times[size_t(m)].begin(), times[size_t(m)].end());
            done += int(times[size_t(m)].size());
            good += whole[size_t(m)];
            reached += online[size_t(m)];
        }
        const Figures server = Summarize(all);
        std::printf("server: %d machines reached the server of %d, %d saves of %d records x %d topics\n", reached,
                    machines, done, kRecords, kTopics);
        std::printf("server: save median %.1f ms, p99 %.1f ms, %.1f saves/s over %.1f s\n", server.median, server.p99,
                    done / seconds, seconds);
        std::printf("server: %d of %d learners hold their last save whole (%s)\n", good, machines,
                    good == machines && done == machines * saves ? "none lost or mixed" : "SAVES LOST OR MIXED");

        // The same save on one machine's SQLite file.
        registry::Store file(tmp.path() + QStringLiteral("/registry.db"));
        PlayerState s = BigList(QStringLiteral("Learner"));
        std::vector<double> local;
        for (int n = 1; n <= std::max(saves, 20); ++n) {
            Stamp(s, n);
            QElapsedTimer t;
            t.start();
            SaveProgress(s, file);
            local.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        const Figures sqlite = Summarize(local);
        std::printf("sqlite: save median %.1f ms, p99 %.1f ms (one machine, %zu saves), last save whole: %s\n",
                    sqlite.median, sqlite.p99, local.size(), HoldsWhole(file, s) ? "yes" : "NO");
        rc = good == machines && done == machines * saves ? 0 : 1;
    }
    std::system(("sh '" + script + "' stop '" + dir + "'").c_str());
    return rc;
}
