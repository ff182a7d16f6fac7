/*
 * Runs lumo-scramble as a child process and checks its files, streams and exit codes. Expected
 * bytes come from text::ScrambleText called in the test itself, so tool and function must agree
 * byte for byte. Scrambling is its own inverse, so a second run has to restore the input.
 */
#include "platform/text/Text.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;

namespace {

struct ToolRun {
    int exitCode = -1;
    QByteArray out, err;
};

// An exitCode of -1 means the program did not start or crashed, so it matches none of the codes
// the tests expect.
ToolRun Scramble(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(test::binDir() + "/lumo-scramble", args);
    ToolRun r;
    if (!p.waitForStarted())
        return r;
    p.write(input);
    // Closing standard input gives the tool its end of file; a filter reading to the end would
    // otherwise keep waiting.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QByteArray ReadBack(const QString &path)
{
    QFile f(path);
    // The marker keeps an unreadable file distinct from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(LumoScramble, FilesRoundTripAndMatchThePlayersScrambler)
{
    QTemporaryDir dir;
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString plain = test::writeFile(dir.path() + "/q.txt", all);
    const QString scrambled = dir.path() + "/q.scr";

    ASSERT_EQ(Scramble({plain, scrambled}).exitCode, 0);
    EXPECT_EQ(ReadBack(scrambled), text::ScrambleText(all));
    // Catches a scrambler that changes nothing, which would still pass the round trip.
    EXPECT_NE(ReadBack(scrambled), all);

    // In place: the second run gives the original back.
    ASSERT_EQ(Scramble({scrambled, scrambled}).exitCode, 0);
    EXPECT_EQ(ReadBack(scrambled), all);
}

TEST(LumoScramble, WorksAsAFilter)
{
    // The lone byte E9 is not valid UTF-8, and CRLF would show any newline translation.
    const QByteArray input("~<Title>=Caf\xe9\r\n");
    ToolRun r = Scramble({"-"}, input);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, text::ScrambleText(input));
    r = Scramble({"-", "-"}, r.out);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, input);
    EXPECT_EQ(Scramble({"-"}, {}).out, QByteArray());
}

TEST(LumoScramble, BadArgumentsAndMissingFiles)
{
    QTemporaryDir dir;
    // No argument, three arguments and an unknown option are usage errors with status 2; an
    // unreadable input below gives 1.
    for (const QStringList &args : {QStringList{}, QStringList{"a", "b", "c"}, QStringList{"--bogus", "a"}}) {
        const ToolRun r = Scramble(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("usage")) << r.err.toStdString();
    }
    const ToolRun missing = Scramble({dir.path() + "/none.txt", dir.path() + "/out.txt"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("none.txt"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/out.txt"));
    EXPECT_EQ(Scramble({"--help"}).exitCode, 0);
}
