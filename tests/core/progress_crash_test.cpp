// A process killed at any moment of SaveProgress leaves the old list or the new one, whole.
// Each round forks a child that saves a new list and kills it after a random delay; the parent
// then loads and compares with both lists.
#include "player/core/ProgressStore.h"

#include "platform/registry/Registry.h"
#include "player/core/PlayerState.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace lumo;
using namespace lumo::core;
using namespace lumo::core::ModuleInfo;

namespace {

// The list of round n: its size, names, values and topics all depend on n.
PlayerState ListOfRound(int n)
{
    PlayerState s;
    s.courseFolderName = QStringLiteral("\\Demo_PCK");
    s.learnerKey = QStringLiteral("Ann Lee");
    s.currentPage = std::int16_t(1 + n % 500);
    const int modules = 3 + n % 9;
    for (int m = 0; m < modules; ++m) {
        const QString name = QStringLiteral("module%1").arg((m * 7 + n) % modules + 1);
        MakeModuleCurrent(s.progress, name);
        for (int t = 0; t < (n + m) % 15; ++t)
            MarkTopicVisited(s.progress, name, std::int16_t(t * 3 + n % 4));
        s.progress.records[0].taken = QString::number(n);
        s.progress.records[0].currentTest = QString::number(n * 31 + m, 2);
    }
    return s;
}

// The list as stored: progressUpper, records (topics sorted), and the last page.
QString Describe(const PlayerState &s)
{
    QStringList out{QString::number(s.currentPage), QString::number(s.progress.progressUpper)};
    for (const ProgressRecord &r : s.progress.records) {
        QStringList topics = r.topics;
        topics.sort();
        out << QStringList{r.name, r.complete, r.currentTest, r.highestTest, r.taken, topics.join(QLatin1Char(','))}
                   .join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
}

QString Load(const QString &db)
{
    registry::Store store(db);
    PlayerState s = ListOfRound(0);
    s.progress = ProgressState{};
    s.currentPage = 0;
    if (LoadProgress(s, store, {}) != registry::Ok)
        return QStringLiteral("load failed");
    return Describe(s);
}

}  // namespace

TEST(ProgressCrash, KilledSaveLeavesTheOldListOrTheNewOne)
{
    QTemporaryDir tmp;
    const QString db = tmp.path() + QStringLiteral("/registry.db");
    {
        registry::Store store(db);
        ASSERT_EQ(SaveProgress(ListOfRound(0), store), registry::Ok);
    }
    // How long a save takes here, to spread the kills over it.
    qint64 saveMicros = 0;
    {
        registry::Store store(db);
        QElapsedTimer timer;
        timer.start();
        SaveProgress(ListOfRound(1), store);
        saveMicros = qMax<qint64>(timer.nsecsElapsed() / 1000, 1000);
    }

    std::mt19937 random(20261215);
    QString current = Load(db);
    ASSERT_EQ(current, Describe(ListOfRound(1)));
    int oldSeen = 0, newSeen = 0;
    // The kills are spread over [0, window]. A save's time varies a lot with the machine's load
    // (the commit's fsync), so the window follows the outcomes: it widens after an old list and
    // narrows after a new one, which keeps many kills close to the commit itself.
    qint64 window = saveMicros;
    for (int round = 2; round < 202; ++round) {
        const PlayerState next = ListOfRound(round);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            registry::Store store(db);
            // Tells the parent that the save starts now, so the kill lands inside it.
            if (write(ready[1], "s", 1) != 1)
                _exit(1);
            SaveProgress(next, store);
            _exit(0);
        }
        close(ready[1]);  // so that a child dying early ends the read
        char signal = 0;
        const bool started = read(ready[0], &signal, 1) == 1;
        close(ready[0]);
        usleep(useconds_t(std::uniform_int_distribution<qint64>(0, window)(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(started) << "round " << round;

        const QString loaded = Load(db);
        const QString fresh = Describe(next);
        if (loaded == current) {
            ++oldSeen;
            window = window * 23 / 20;
        } else {
            window = qMax<qint64>(window * 17 / 20, 200);
            ASSERT_EQ(loaded, fresh) << "round " << round;
            ++newSeen;
            current = fresh;
        }
    }
    // Both outcomes happened, so the kills did land inside the save.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
    std::printf("old list kept %d times, new list written %d times\n", oldSeen, newSeen);
}
