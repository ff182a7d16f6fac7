// A training room's saves and loads against one private PostgreSQL server started for the run,
// each set against its floor measured in the same run, then the same on one SQLite file.
//
//  1. Round trips of a first save, a re-save and a load of one learner's 100-record x
//     20-topic progress, counted by a proxy in front of the server's socket: every time the
//     client speaks again after the server has answered is one.
//  2. MACHINES simulated machines (threads, each its own learner with its own database role,
//     connection and local copy) doing first saves, re-saves and loads at once, phase by
//     phase; the floor after each phase on the same rows with the same row-level security,
//     written under a learner role of the floor's own (so never behind the store's back):
//     the learner's rows as one INSERT ... SELECT FROM unnest ... ON CONFLICT DO UPDATE, and
//     one SELECT of them. p50/p99 of each, saves per second (connecting and the final check
//     left out), client CPU per operation and the server's (its processes' CPU time).
//  3. One machine through the proxy delaying every packet by DELAY ms each way.
//  4. SQLite: first save and re-save against one transaction of the same rows (WAL,
//     synchronous=FULL); the load on a new handle, as a player starting up has, against one
//     transaction reading them on a new connection (both opened and checked untimed), and
//     the load on the handle that just saved.
//
// Usage: store_bench [MACHINES=200] [ROUNDS=3] [DELAY=5]   (needs the PostgreSQL server programs)
#include "platform/registry/PgConnection_p.h"
#include "platform/registry/Registry.h"
#include "player/core/PlayerState.h"
#include "player/core/ProgressStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace lumo;
using namespace lumo::core;
using namespace lumo::core::ModuleInfo;
using Clock = std::chrono::steady_clock;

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

// Whether the store holds exactly this learner's list.
bool HoldsWhole(registry::Store &store, const PlayerState &expected)
{
    PlayerState loaded;
    loaded.courseFolderName = expected.courseFolderName;
    loaded.learnerKey = expected.learnerKey;
    if (LoadProgress(loaded, store, {}) != registry::Ok)
        return false;
    if (loaded.currentPage != expected.currentPage
        || loaded.progress.records.size() != expected.progress.records.size())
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
    double p50 = 0, p99 = 0;
};

Figures Summarize(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    if (ms.empty())
        return {};
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))]};
}

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

double ThreadCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3)
           + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// CPU time of one process, from /proc (the server's processes run as another account).
double ProcessCpuMs(int pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(f, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < line.size()) {
        const size_t end = line.find(' ', at);
        fields.push_back(line.substr(at, end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    // utime and stime are fields 14 and 15 of the line (11 and 12 after the name).
    if (fields.size() < 13)
        return 0;
    return double(std::stoll(fields[11]) + std::stoll(fields[12])) * 1000.0 / double(sysconf(_SC_CLK_TCK));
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

// A proxy in front of the server's Unix socket: every chunk either side sends is handed on
// delayMs later, and the client's turns are counted (a client chunk after the server spoke).
class Proxy {
public:
    Proxy(const std::string &listenDir, const std::string &target, int delayMs) : m_target(target), m_delay(delayMs)
    {
        m_listen = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const std::string path = listenDir + "/.s.PGSQL.5432";
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
        ::unlink(path.c_str());
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listen, 16) != 0)
            std::perror("store_bench: proxy");
        m_acceptor = std::thread([this] { Accept(); });
    }
    ~Proxy()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_acceptor.join();
        std::lock_guard lock(m_mutex);
        for (auto &link : m_links) {
            ::shutdown(link->client, SHUT_RDWR);
            ::shutdown(link->server, SHUT_RDWR);
        }
        for (auto &link : m_links)
            for (std::thread &t : link->threads)
                t.join();
    }
    void Reset() { m_turns = 0; }
    long Turns() const { return m_turns; }

private:
    struct Pipe {
        std::mutex m;
        std::condition_variable cv;
        std::deque<std::pair<Clock::time_point, std::string>> chunks;
        bool closed = false;
    };
    struct Link {
        int client = -1, server = -1;
        std::atomic<bool> serverSpoke{true};
        Pipe up, down;
        std::vector<std::thread> threads;
    };
    void Accept()
    {
        for (;;) {
            const int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0 || m_stop)
                return;
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::snprintf(a.sun_path, sizeof a.sun_path, "%s", m_target.c_str());
            if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
                ::close(c);
                ::close(s);
                continue;
            }
            auto link = std::make_unique<Link>();
            link->client = c;
            link->server = s;
            Link *l = link.get();
            l->threads.emplace_back([this, l] { Read(l->client, l->up, l, true); });
            l->threads.emplace_back([this, l] { Write(l->server, l->up); });
            l->threads.emplace_back([this, l] { Read(l->server, l->down, l, false); });
            l->threads.emplace_back([this, l] { Write(l->client, l->down); });
            std::lock_guard lock(m_mutex);
            m_links.push_back(std::move(link));
        }
    }
    void Read(int from, Pipe &pipe, Link *l, bool fromClient)
    {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(from, buf, sizeof buf);
            if (n <= 0)
                break;
            if (fromClient) {
                if (l->serverSpoke.exchange(false))
                    ++m_turns;
            } else {
                l->serverSpoke = true;
            }
            std::lock_guard lock(pipe.m);
            pipe.chunks.emplace_back(Clock::now() + std::chrono::milliseconds(m_delay), std::string(buf, size_t(n)));
            pipe.cv.notify_one();
        }
        std::lock_guard lock(pipe.m);
        pipe.closed = true;
        pipe.cv.notify_one();
    }
    void Write(int to, Pipe &pipe)
    {
        for (;;) {
            std::unique_lock lock(pipe.m);
            pipe.cv.wait(lock, [&] { return pipe.closed || !pipe.chunks.empty(); });
            if (pipe.chunks.empty()) {
                ::shutdown(to, SHUT_WR);
                return;
            }
            auto [due, data] = std::move(pipe.chunks.front());
            pipe.chunks.pop_front();
            lock.unlock();
            std::this_thread::sleep_until(due);
            for (size_t sent = 0; sent < data.size();) {
                const ssize_t n = ::write(to, data.data() + sent, data.size() - sent);
                if (n <= 0)
                    return;
                sent += size_t(n);
            }
        }
    }

    std::string m_target;
    int m_delay;
    int m_listen = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_turns{0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Link>> m_links;
};

// The learner's rows as the server holds them, for the floor.
struct Rows {
    QStringList paths, parents, names;
    QList<qint64> seqs;
    QList<QByteArray> vals;
};

const char *const kFloorSelect = "SELECT path, parent, name, seq, vals FROM lumo.nodes WHERE owner = current_user";
const char *const kFloorUpsert =
    "INSERT INTO lumo.nodes(owner, path, parent, name, seq, vals)"
    " SELECT current_user, * FROM unnest($1::text[], $2::text[], $3::text[], $4::bigint[], $5::bytea[])"
    " ON CONFLICT (owner, path) DO UPDATE SET parent = excluded.parent, name = excluded.name,"
    " seq = excluded.seq, vals = excluded.vals";

// The floor's own connection: plain libpq, no bounds on waiting, a learner role.
class FloorConnection {
public:
    explicit FloorConnection(const QString &address) : m_conn(PQconnectdb(address.toUtf8().constData())) {}
    ~FloorConnection() { Close(); }
    void Close()
    {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    bool Connected() const { return PQstatus(m_conn) == CONNECTION_OK; }
    PGresult *Exec(const char *sql, const std::vector<registry::PgParam> &params = {})
    {
        std::vector<const char *> values;
        std::vector<int> lengths, formats;
        for (const registry::PgParam &p : params) {
            values.push_back(p.bytes.constData());
            lengths.push_back(int(p.bytes.size()));
            formats.push_back(p.binary ? 1 : 0);
        }
        return PQexecParams(m_conn, sql, int(params.size()), nullptr, values.data(), lengths.data(), formats.data(), 0);
    }
    bool Run(const char *sql, const std::vector<registry::PgParam> &params = {})
    {
        PGresult *r = Exec(sql, params);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok;
    }

private:
    PGconn *m_conn;
};

Rows ReadRows(FloorConnection &c)
{
    Rows r;
    registry::PgResult q(c.Exec(kFloorSelect));
    for (int i = 0; i < q.Rows(); ++i) {
        r.paths << q.Text(i, 0);
        r.parents << q.Text(i, 1);
        r.names << q.Text(i, 2);
        r.seqs << q.Int(i, 3);
        r.vals << q.Bytes(i, 4);
    }
    return r;
}

bool FloorUpsert(FloorConnection &c, const Rows &r)
{
    using registry::PgParam;
    return c.Run(kFloorUpsert, {PgParam::TextArray(r.paths), PgParam::TextArray(r.parents), PgParam::TextArray(r.names),
                                PgParam::BigintArray(r.seqs), PgParam::ByteaArray(r.vals)});
}

// One kind of operation measured on every machine: times, and CPU of the clients and the server.
struct Phase {
    std::mutex m;
    std::vector<double> ms;
    double clientCpu = 0, serverCpu = 0, wall = 0;
    int count = 0, failed = 0;
    void Add(double t, double cpu, bool ok)
    {
        std::lock_guard lock(m);
        ms.push_back(t);
        clientCpu += cpu;
        ++count;
        failed += !ok;
    }
};

void PrintPhase(const char *what, Phase &p, const Phase *floor)
{
    const Figures f = Summarize(p.ms);
    std::printf("  %-22s p50 %7.1f ms  p99 %7.1f ms", what, f.p50, f.p99);
    if (floor) {
        const Figures g = Summarize(floor->ms);
        std::printf("  (floor p50 %6.1f p99 %6.1f; p99 ratio %.2f)", g.p50, g.p99, g.p99 > 0 ? f.p99 / g.p99 : 0);
    }
    std::printf("  %6.0f/s  client CPU %.2f ms, server CPU %.2f ms each", p.wall > 0 ? p.count / p.wall : 0,
                p.count ? p.clientCpu / p.count : 0, p.count ? p.serverCpu / p.count : 0);
    // A save the server did not take (a bounded wait ran out) is kept on the machine: quick,
    // but not what is measured here.
    if (p.failed)
        std::printf("  %d OF %d NOT DONE ON THE SERVER", p.failed, p.count);
    std::printf("\n");
}

// The CPU time of the server's processes of the given application name, by process id.
std::map<int, double> ServerCpu(registry::PgConnection &admin, const char *application)
{
    std::map<int, double> cpu;
    registry::PgResult q = admin.Exec("SELECT pid FROM pg_stat_activity WHERE application_name = $1", {application});
    for (int i = 0; i < q.Rows(); ++i)
        cpu[int(q.Int(i, 0))] = ProcessCpuMs(int(q.Int(i, 0)));
    return cpu;
}

double CpuSince(const std::map<int, double> &before)
{
    double total = 0;
    for (const auto &[pid, ms] : before)
        total += ProcessCpuMs(pid) - ms;
    return total;
}

// ---- SQLite ----

struct SqliteFloor {
    sqlite3 *db = nullptr;
    std::vector<std::tuple<qint64, qint64, std::string, std::string>> keys;
    std::vector<std::tuple<qint64, std::string, std::string, qint64, std::string>> vals;

    explicit SqliteFloor(const std::string &path)
    {
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_stmt *k = nullptr, *v = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, parent, name, folded FROM keys", -1, &k, nullptr);
        while (sqlite3_step(k) == SQLITE_ROW)
            keys.emplace_back(sqlite3_column_int64(k, 0), sqlite3_column_int64(k, 1),
                              reinterpret_cast<const char *>(sqlite3_column_text(k, 2)),
                              reinterpret_cast<const char *>(sqlite3_column_text(k, 3)));
        sqlite3_finalize(k);
        sqlite3_prepare_v2(db, "SELECT key, name, folded, type, data FROM vals", -1, &v, nullptr);
        while (sqlite3_step(v) == SQLITE_ROW)
            vals.emplace_back(
                sqlite3_column_int64(v, 0), reinterpret_cast<const char *>(sqlite3_column_text(v, 1)),
                reinterpret_cast<const char *>(sqlite3_column_text(v, 2)), sqlite3_column_int64(v, 3),
                std::string(static_cast<const char *>(sqlite3_column_blob(v, 4)), size_t(sqlite3_column_bytes(v, 4))));
        sqlite3_finalize(v);
    }
    ~SqliteFloor() { sqlite3_close(db); }
    void Clear() { sqlite3_exec(db, "DELETE FROM keys; DELETE FROM vals", nullptr, nullptr, nullptr); }
    // The same rows written in one transaction.
    double Write()
    {
        Clear();
        const auto t = Clock::now();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt *k = nullptr, *v = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO keys(id, parent, name, folded) VALUES(?,?,?,?)", -1, &k, nullptr);
        for (const auto &[id, parent, name, folded] : keys) {
            sqlite3_bind_int64(k, 1, id);
            sqlite3_bind_int64(k, 2, parent);
            sqlite3_bind_text(k, 3, name.c_str(), int(name.size()), SQLITE_STATIC);
            sqlite3_bind_text(k, 4, folded.c_str(), int(folded.size()), SQLITE_STATIC);
            sqlite3_step(k);
            sqlite3_reset(k);
        }
        sqlite3_prepare_v2(db, "INSERT INTO vals(key, name, folded, type, data) VALUES(?,?,?,?,?)", -1, &v, nullptr);
        for (const auto &[key, name, folded, type, data] : vals) {
            sqlite3_bind_int64(v, 1, key);
            sqlite3_bind_text(v, 2, name.c_str(), int(name.size()), SQLITE_STATIC);
            sqlite3_bind_text(v, 3, folded.c_str(), int(folded.size()), SQLITE_STATIC);
            sqlite3_bind_int64(v, 4, type);
            sqlite3_bind_blob(v, 5, data.data(), int(data.size()), SQLITE_STATIC);
            sqlite3_step(v);
            sqlite3_reset(v);
        }
        sqlite3_finalize(k);
        sqlite3_finalize(v);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return Ms(t);
    }
    // The same rows read in one transaction, on a new connection as a player starting up has:
    // opened and checked as the store opens its file (not timed), then the rows read.
    double Read(const std::string &path)
    {
        sqlite3 *fresh = nullptr;
        sqlite3_open(path.c_str(), &fresh);
        sqlite3_exec(fresh, "PRAGMA quick_check", nullptr, nullptr, nullptr);
        const double ms = Read(fresh);
        sqlite3_close(fresh);
        return ms;
    }
    double Read(sqlite3 *db)
    {
        const auto t = Clock::now();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        size_t bytes = 0;
        for (const char *sql :
             {"SELECT id, parent, name, folded FROM keys", "SELECT key, name, folded, type, data FROM vals"}) {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    bytes += size_t(sqlite3_column_bytes(st, c));
            sqlite3_finalize(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return bytes ? Ms(t) : 0;
    }
};

void Sqlite(const QString &folder, int rounds)
{
    const QString path = folder + QStringLiteral("/registry.db");
    const QString modules = QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package\\Bench_PCK\\Learner\\modules");
    std::vector<double> first, again, load, loadFresh;
    PlayerState s = BigList(QStringLiteral("Learner"));
    const auto timedLoad = [&](registry::Store &store, std::vector<double> &into) {
        PlayerState loaded;
        loaded.courseFolderName = s.courseFolderName;
        loaded.learnerKey = s.learnerKey;
        const auto t = Clock::now();
        LoadProgress(loaded, store, {});
        into.push_back(Ms(t));
    };
    {
        registry::Store file(path);
        for (int n = 1; n <= rounds; ++n) {
            file.DeleteTree(modules);
            Stamp(s, n);
            auto t = Clock::now();
            SaveProgress(s, file);
            first.push_back(Ms(t));
            Stamp(s, n + 1);
            t = Clock::now();
            SaveProgress(s, file);
            again.push_back(Ms(t));
            timedLoad(file, load);
            // As a player starting up: a new handle on the file (opening it is not timed).
            registry::Store fresh(path);
            timedLoad(fresh, loadFresh);
        }
        std::printf("sqlite: last save whole: %s\n", HoldsWhole(file, s) ? "yes" : "NO");
    }
    const std::string floorPath = (folder + QStringLiteral("/floor.db")).toStdString();
    std::system(("cp '" + path.toStdString() + "' '" + floorPath + "'").c_str());
    SqliteFloor floor(floorPath);
    std::vector<double> floorWrite, floorRead;
    for (int n = 0; n < rounds; ++n) {
        floorWrite.push_back(floor.Write());
        floorRead.push_back(floor.Read(floorPath));
    }
    const Figures f = Summarize(first), a = Summarize(again), l = Summarize(load), lf = Summarize(loadFresh),
                  fw = Summarize(floorWrite), fr = Summarize(floorRead);
    std::printf("sqlite (%zu keys, %zu values; %d rounds, medians):\n", floor.keys.size(), floor.vals.size(), rounds);
    std::printf("  first save %6.2f ms   floor (one transaction of the rows) %6.2f ms   ratio %.2f\n", f.p50, fw.p50,
                fw.p50 > 0 ? f.p50 / fw.p50 : 0);
    std::printf("  re-save    %6.2f ms\n", a.p50);
    std::printf("  load, new handle (as at start) %6.2f ms   floor (new connection, one transaction reading them) "
                "%6.2f ms   ratio %.2f\n",
                lf.p50, fr.p50, fr.p50 > 0 ? lf.p50 / fr.p50 : 0);
    std::printf("  load, the handle that saved    %6.2f ms\n", l.p50);
}

}  // namespace

int main(int argc, char **argv)
{
    const int machines = argc > 1 ? std::atoi(argv[1]) : 200;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const int delay = argc > 3 ? std::atoi(argv[3]) : 5;
    std::signal(SIGPIPE, SIG_IGN);  // the proxy writes to sockets the other side may have closed
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString() + "/pg";
    const std::string script = std::string(LUMO_SOURCE_DIR) + "/scripts/pg-test-server.sh";
    ::chmod(tmp.path().toLocal8Bit().constData(), 0755);
    // The machines' local copies go to a folder of the run, never to the user's configuration;
    // in memory (/dev/shm) where there is one, as each machine of a room writes its copy to a
    // disk of its own, not to the server's.
    QTemporaryDir copies(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/lumo-bench-XXXXXX")
                                                                   : tmp.path() + QStringLiteral("/copies-XXXXXX"));
    qputenv("XDG_CONFIG_HOME", copies.path().toUtf8());
    if (std::system(("sh '" + script + "' start '" + dir + "' >/dev/null").c_str()) != 0) {
        std::fprintf(stderr, "store_bench: the private PostgreSQL server did not start (postgresql-15 installed?)\n");
        return 1;
    }
    const QString socket = QString::fromStdString(dir + "/run");
    const QString proxied = tmp.path() + QStringLiteral("/proxy");
    ::mkdir(proxied.toLocal8Bit().constData(), 0755);
    auto address = [&](const QString &role, const QString &host) {
        return QStringLiteral("host=%1 dbname=lumo user=%2").arg(host, role);
    };
    Shell("psql -X -q -h '" + dir + "/run' -U lumo_admin -d postgres -c 'CREATE DATABASE lumo' 2>&1");
    QString message;
    int rc = 1;
    if (registry::PrepareServer(address(QStringLiteral("lumo_admin"), socket), message) != registry::Ok) {
        std::fprintf(stderr, "store_bench: %s\n", message.toLocal8Bit().constData());
        std::system(("sh '" + script + "' stop '" + dir + "'").c_str());
        return 1;
    }
    std::string sql;
    for (int m = 0; m <= machines; ++m)
        sql += "CREATE ROLE machine" + std::to_string(m)
               + " LOGIN IN ROLE lumo_learner;\n"
                 "CREATE ROLE floor"
               + std::to_string(m) + " LOGIN IN ROLE lumo_learner;\n";
    Shell("psql -X -q -h '" + dir + "/run' -U lumo_admin -d lumo 2>&1 <<'SQL'\n" + sql + "SQL\n");
    bool whole = true;

    // 1 and 3: one machine through the proxy, counting round trips and then with the delay.
    for (const int d : {0, delay}) {
        Proxy proxy(proxied.toStdString(), dir + "/run/.s.PGSQL.5432", d);
        const QString role = QStringLiteral("machine%1").arg(machines);
        qputenv("LUMO_LOCAL_STORE", (copies.path() + QStringLiteral("/proxied-%1.db").arg(d)).toUtf8());
        registry::Store store(address(role, proxied));
        PlayerState s = BigList(QStringLiteral("Proxied %1").arg(d));
        std::vector<double> first, again, load;
        long firstTurns = 0, againTurns = 0, loadTurns = 0;
        quint64 firstFlights = 0, againFlights = 0, loadFlights = 0;
        quint64 before = 0;
        for (int n = 1; n <= std::max(rounds, 5); ++n) {
            store.DeleteTree(QStringLiteral("SOFTWARE"));
            Stamp(s, n);
            proxy.Reset();
            before = registry::PgConnection::Flights();
            auto t = Clock::now();
            whole &= SaveProgress(s, store) == registry::Ok;
            first.push_back(Ms(t));
            firstTurns = std::max(firstTurns, proxy.Turns());
            firstFlights = std::max(firstFlights, registry::PgConnection::Flights() - before);
            Stamp(s, n + 1);
            proxy.Reset();
            before = registry::PgConnection::Flights();
            t = Clock::now();
            whole &= SaveProgress(s, store) == registry::Ok;
            again.push_back(Ms(t));
            againTurns = std::max(againTurns, proxy.Turns());
            againFlights = std::max(againFlights, registry::PgConnection::Flights() - before);
            PlayerState loaded;
            loaded.courseFolderName = s.courseFolderName;
            loaded.learnerKey = s.learnerKey;
            proxy.Reset();
            before = registry::PgConnection::Flights();
            t = Clock::now();
            whole &= LoadProgress(loaded, store, {}) == registry::Ok && loaded.progress.records.size() == kRecords;
            load.push_back(Ms(t));
            loadTurns = std::max(loadTurns, proxy.Turns());
            loadFlights = std::max(loadFlights, registry::PgConnection::Flights() - before);
        }
        whole &= store.IsOnline();
        if (d == 0) {
            std::printf(
                "round trips (most in %zu runs of each):\n"
                "  sent by the client (batches, each answered at once): first save %llu, re-save %llu, load %llu\n"
                "  turns the proxy saw (the client speaking after the server):  first save %ld, re-save %ld, load "
                "%ld\n",
                first.size(), (unsigned long long)firstFlights, (unsigned long long)againFlights,
                (unsigned long long)loadFlights, firstTurns, againTurns, loadTurns);
        } else {
            std::printf("through the proxy, every packet delayed %d ms each way (medians of %zu):\n"
                        "  first save %.1f ms, re-save %.1f ms, load %.1f ms\n",
                        d, first.size(), Summarize(first).p50, Summarize(again).p50, Summarize(load).p50);
            // The floor through the same proxy: the learner's rows in one statement, and read
            // in one SELECT, under a learner role of the floor's own.
            Rows rows;
            {
                FloorConnection own(address(role, socket));
                rows = ReadRows(own);
            }
            FloorConnection floor(address(QStringLiteral("floor%1").arg(machines), proxied));
            std::vector<double> floorWrite, floorRead;
            for (size_t n = 0; n < first.size(); ++n) {
                floor.Run("DELETE FROM lumo.nodes WHERE owner = current_user");
                auto t = Clock::now();
                whole &= FloorUpsert(floor, rows);
                floorWrite.push_back(Ms(t));
                t = Clock::now();
                whole &= ReadRows(floor).paths.size() == rows.paths.size();
                floorRead.push_back(Ms(t));
            }
            std::printf("  floor: the rows in one statement %.1f ms, read in one SELECT %.1f ms\n",
                        Summarize(floorWrite).p50, Summarize(floorRead).p50);
        }
    }
    qunsetenv("LUMO_LOCAL_STORE");

    // 2: every machine at once.
    registry::PgConnection admin(address(QStringLiteral("lumo_admin"), socket));
    Phase first, firstFloor, again, againFloor, load, loadFloor;
    std::vector<int> reached(size_t(machines), 0), held(size_t(machines), 0);
    std::atomic<qsizetype> rowCount{0};
    Phase *current = nullptr;
    std::map<int, double> cpuBefore;
    Clock::time_point phaseStart;
    int completions = 0;
    auto onPhase = [&]() noexcept {
        // Runs each time every machine waits: before a phase starts (closing the last one's
        // figures) and once it has been started.
        // A kind of operation runs once per round: its wall time and server CPU add up.
        if (completions++ % 2 == 0 && current) {
            current->wall += Ms(phaseStart) / 1000.0;
            current->serverCpu += CpuSince(cpuBefore);
        }
    };
    std::barrier sync(machines, onPhase);
    const auto startPhase = [&](Phase &p, const char *application) {
        // Called by machine 0 alone, between two waits.
        current = &p;
        cpuBefore = ServerCpu(admin, application);
        phaseStart = Clock::now();
    };
    std::vector<std::thread> threads;
    for (int m = 0; m < machines; ++m) {
        threads.emplace_back([&, m] {
            const QString role = QStringLiteral("machine%1").arg(m);
            registry::Store store(address(role, socket));
            // The floor writes the same rows under a learner role of its own (the same rules),
            // so that it never changes the store's rows behind its back.
            FloorConnection floor(address(QStringLiteral("floor%1").arg(m), socket)
                                  + QStringLiteral(" application_name=floor"));
            reached[size_t(m)] = store.IsOnline() && floor.Connected();
            PlayerState s = BigList(QStringLiteral("Learner %1").arg(m));
            Rows rows;
            const auto timed = [&](Phase &p, const char *application, const std::function<bool()> &op) {
                sync.arrive_and_wait();
                if (m == 0)
                    startPhase(p, application);
                sync.arrive_and_wait();
                const double cpu = ThreadCpuMs();
                const auto t = Clock::now();
                const bool ok = op();
                p.Add(Ms(t), ThreadCpuMs() - cpu, ok);
            };
            for (int n = 1; n <= rounds; ++n) {
                store.DeleteTree(QStringLiteral("SOFTWARE"));
                Stamp(s, n);
                timed(first, "LUMO", [&] { return SaveProgress(s, store) == registry::Ok && store.IsOnline(); });
                if (rows.paths.isEmpty()) {
                    FloorConnection own(address(role, socket));
                    rows = ReadRows(own);
                    rowCount = rows.paths.size();
                }
                floor.Run("DELETE FROM lumo.nodes WHERE owner = current_user");
                timed(firstFloor, "floor", [&] { return FloorUpsert(floor, rows); });
            }
            for (int n = 1; n <= rounds; ++n) {
                Stamp(s, rounds + n);
                timed(again, "LUMO", [&] { return SaveProgress(s, store) == registry::Ok && store.IsOnline(); });
                timed(againFloor, "floor", [&] { return FloorUpsert(floor, rows); });
            }
            for (int n = 1; n <= rounds; ++n) {
                PlayerState loaded;
                loaded.courseFolderName = s.courseFolderName;
                loaded.learnerKey = s.learnerKey;
                timed(load, "LUMO",
                      [&] { return LoadProgress(loaded, store, {}) == registry::Ok && store.IsOnline(); });
                timed(loadFloor, "floor", [&] { return ReadRows(floor).paths.size() == rows.paths.size(); });
            }
            sync.arrive_and_wait();  // closes the last phase
            // One more save, read back through a store of its own that has seen nothing yet
            // (and so reads what the server holds).
            Stamp(s, 99);
            held[size_t(m)] = SaveProgress(s, store) == registry::Ok && store.IsOnline();
            floor.Close();  // the server takes so many connections at once
            registry::Store fresh(address(role, socket));
            held[size_t(m)] &= HoldsWhole(fresh, s) && fresh.IsOnline();
        });
    }
    for (std::thread &t : threads)
        t.join();
    int online = 0, good = 0;
    for (int m = 0; m < machines; ++m) {
        online += reached[size_t(m)];
        good += held[size_t(m)];
    }
    std::printf("%d machines at once (%d reached the server), %d rounds, %d records x %d topics (%lld rows):\n",
                machines, online, rounds, kRecords, kTopics, qint64(rowCount));
    PrintPhase("first save", first, &firstFloor);
    PrintPhase("  floor (unnest)", firstFloor, nullptr);
    PrintPhase("re-save", again, &againFloor);
    PrintPhase("  floor (unnest)", againFloor, nullptr);
    PrintPhase("load", load, &loadFloor);
    PrintPhase("  floor (SELECT)", loadFloor, nullptr);
    std::printf("  %d of %d learners hold their last save whole (%s)\n", good, machines,
                good == machines ? "none lost or mixed" : "SAVES LOST OR MIXED");
    whole &= good == machines;

    // 4: SQLite.
    Sqlite(tmp.path(), std::max(rounds, 20));
    rc = whole ? 0 : 1;
    std::system(("sh '" + script + "' stop '" + dir + "'").c_str());
    return rc;
}
