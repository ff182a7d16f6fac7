#include "support/TestSupport.h"
#include "tools/SwfReader.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs lumo-swf and returns the movie's bytes (empty on failure).
QByteArray MakeMovie(const QStringList &args, int *status = nullptr)
{
    QString program = qEnvironmentVariable("LUMO_BIN_DIR");
    if (program.isEmpty())
        program = lumo::test::binDir();
    program += QStringLiteral("/lumo-swf");
    if (!QFileInfo::exists(program)) {
        ADD_FAILURE() << "build lumo-swf first: " << program.toStdString();
        return {};
    }
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("demo.swf"));
    QProcess p;
    p.start(program, QStringList{out} + args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "lumo-swf did not finish";
        return {};
    }
    if (status)
        *status = p.exitCode();
    QFile f(out);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using lumo::test::ButtonCommands;
using lumo::test::FrameCommands;
using lumo::test::ReadSwf;
using lumo::test::Swf;

TEST(LumoSwf, FramesSendTheCommandsInOrderAndTheLastFrameStops)
{
    const Swf swf = ReadSwf(MakeMovie({"640x480", "ModuleCode=module2", "startTest=1", "quit"}));
    ASSERT_TRUE(swf.valid);
    EXPECT_FALSE(swf.compressed);
    EXPECT_EQ(swf.version, 6);
    EXPECT_EQ(swf.width, 640);
    EXPECT_EQ(swf.height, 480);
    // A movie that did not stop would loop and send its commands again and again.
    EXPECT_EQ(FrameCommands(swf), (QList<QStringList>{{"ModuleCode module2"}, {"startTest 1"}, {"quit ", "stop"}}));
    EXPECT_EQ(swf.frameCount, 3u);
    EXPECT_EQ(swf.Frames(), 3);
}

TEST(LumoSwf, TheDefaultMovieTellsItsSizeFirst)
{
    const Swf swf = ReadSwf(MakeMovie({"2000x1500"}));
    ASSERT_TRUE(swf.valid);
    EXPECT_EQ(FrameCommands(swf), (QList<QStringList>{{"size 2000x1500"}, {"ModuleCode module1", "stop"}}));
}

TEST(LumoSwf, APageMovieDrawsItsPartsAndItsButtonsSendTheirCommands)
{
    const Swf swf = ReadSwf(MakeMovie({"640x480", "--title", "Grinding", "--text", "Burrs crush, blades chop.",
                                       "--button", "Test|startTest|1", "--button", "Glossary|glossary", "size=640x480",
                                       "--pause", "5", "compleFlag="}));
    ASSERT_TRUE(swf.valid);
    EXPECT_EQ(ButtonCommands(swf), (QStringList{"startTest 1", "glossary "}));
    // The pause frames move the progress bar and send nothing; the last frame stops.
    const QList<QStringList> frames = FrameCommands(swf);
    ASSERT_EQ(frames.size(), 7);
    EXPECT_EQ(swf.frameCount, 7u);
    EXPECT_EQ(frames.first(), QStringList{"size 640x480"});
    for (int f = 1; f < 6; ++f)
        EXPECT_TRUE(frames[f].isEmpty()) << f;
    EXPECT_EQ(frames.last(), (QStringList{"compleFlag ", "stop"}));
    int moves = 0;
    for (const auto &t : swf.tags)
        moves += t.code == 26 && (quint8(t.body[0]) & 0x03) == 0x01;  // PlaceObject2 moving a placed object
    EXPECT_EQ(moves, 5);
    // Two fonts, the title and text and two labels, two buttons of three shapes each, the
    // title band, five discs and the two parts of the bar.
    EXPECT_EQ(swf.Count(48), 2);
    EXPECT_EQ(swf.Count(37), 4);
    EXPECT_EQ(swf.Count(34), 2);
    EXPECT_EQ(swf.Count(32), 6 + 1 + 5 + 2);
    EXPECT_TRUE(swf.data.contains("Burrs crush, blades chop."));
}

TEST(LumoSwf, RefusesWhatItCannotMake)
{
    for (const QStringList &args : {QStringList{"0x10"}, QStringList{"--button", "no commands"},
                                    QStringList{"--pause", "0"}, QStringList{"--title"}}) {
        int status = 0;
        MakeMovie(args, &status);
        EXPECT_EQ(status, 2) << args.join(u' ').toStdString();
    }
}

}  // namespace
