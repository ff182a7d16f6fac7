// The settings store used by several processes at once, and by a process killed in the middle
// of its writes: every transaction lands whole or not at all, and nothing is lost or damaged.
#include "platform/registry/Registry.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace lumo::registry;

namespace {

constexpr int kValues = 40;

// One transaction that writes the same round number into kValues values of key.
int WriteRound(Store &s, const QString &key, quint32 round)
{
    return s.Transaction([&](Store &t) {
        if (int r = t.CreateKey(key))
            return r;
        for (int i = 0; i < kValues; ++i)
            if (int r = t.WriteNumber(key, QStringLiteral("v%1").arg(i), round))
                return r;
        // A sub-key per round replaced each time, as a progress save replaces topics.
        t.DeleteTree(key + QStringLiteral("\\topics"));
        return t.CreateKey(key + QStringLiteral("\\topics\\") + QString::number(round));
    });
}

// The round the key holds; -1 when its values disagree (a torn write).
qint64 ReadRound(const Store &s, const QString &key)
{
    Value first;
    if (s.ReadValue(key, QStringLiteral("v0"), first) != Ok)
        return 0;
    for (int i = 1; i < kValues; ++i) {
        Value v;
        if (s.ReadValue(key, QStringLiteral("v%1").arg(i), v) != Ok || v.number != first.number)
            return -1;
    }
    QString sub;
    if (s.EnumKey(key + QStringLiteral("\\topics"), 0, sub) != Ok || sub != QString::number(first.number)
        || s.EnumKey(key + QStringLiteral("\\topics"), 1, sub) != NoMoreItems)
        return -1;
    return first.number;
}

}  // namespace

TEST(StoreProcesses, TwoWritersAtOnceLoseNothing)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/registry.db");
    {
        Store init(path);
        ASSERT_TRUE(init.IsOpen());
    }
    constexpr int kRounds = 60;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            Store s(path);
            int failures = 0;
            for (int r = 1; r <= kRounds; ++r)
                failures += WriteRound(s, QStringLiteral("writer%1").arg(c), quint32(r)) != Ok;
            _exit(failures == 0 && s.IsOpen() ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Store s(path);
    EXPECT_EQ(ReadRound(s, QStringLiteral("writer0")), kRounds);
    EXPECT_EQ(ReadRound(s, QStringLiteral("writer1")), kRounds);
    EXPECT_EQ(s.RecoveryMessage(), QString());
}

TEST(StoreProcesses, KilledWriterLeavesTheLastWholeTransaction)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/registry.db");
    const QString key = QStringLiteral("SOFTWARE\\LUMO\\round");
    {
        Store init(path);
        ASSERT_EQ(WriteRound(init, key, 1), Ok);
    }

    std::mt19937 random(20261215);
    qint64 last = 1;
    for (int attempt = 0; attempt < 60; ++attempt) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            Store s(path);
            const char go = 'g';
            if (write(ready[1], &go, 1) != 1)
                _exit(1);
            for (quint32 r = quint32(last) + 1;; ++r)
                WriteRound(s, key, r);
        }
        close(ready[1]);
        char go = 0;
        ASSERT_EQ(read(ready[0], &go, 1), 1);  // the child has opened the store
        close(ready[0]);
        usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(random));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        Store s(path);
        ASSERT_TRUE(s.IsOpen());
        EXPECT_EQ(s.RecoveryMessage(), QString());
        const qint64 round = ReadRound(s, key);
        ASSERT_GE(round, last) << "attempt " << attempt;  // whole, and nothing committed was lost
        last = round;
    }
}
