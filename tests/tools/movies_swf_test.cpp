#include "support/TestSupport.h"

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

unsigned U16(const QByteArray &b, int at) { return quint8(b[at]) | (quint8(b[at + 1]) << 8); }
quint32 U32(const QByteArray &b, int at) { return U16(b, at) | (quint32(U16(b, at + 2)) << 16); }

// The fscommands of the movie's DoAction tags, in order, as "command argument".
QStringList FsCommands(const QByteArray &swf, unsigned *frames)
{
    const int nbits = quint8(swf[8]) >> 3;
    int at = 8 + (5 + 4 * nbits + 7) / 8;
    *frames = U16(swf, at + 2);
    at += 4;
    QStringList found;
    while (at + 2 <= swf.size()) {
        const unsigned head = U16(swf, at);
        at += 2;
        quint32 len = head & 0x3f;
        if (len == 0x3f) {
            len = U32(swf, at);
            at += 4;
        }
        if ((head >> 6) == 0)
            break;
        if ((head >> 6) == 12 && quint8(swf[at]) == 0x83) {
            const QByteArray payload = swf.mid(at + 3, int(U16(swf, at + 1)));
            const QList<QByteArray> parts = payload.split('\0');
            found << QString::fromLatin1(parts.value(0)) + u' ' + QString::fromLatin1(parts.value(1));
        }
        at += int(len);
    }
    return found;
}

TEST(LumoSwf, FramesSendTheCommandsInOrder)
{
    const QByteArray swf = MakeMovie({"640x480", "ModuleCode=module2", "startTest=1", "quit"});
    ASSERT_GE(swf.size(), 20);
    EXPECT_EQ(swf.left(3), QByteArray("FWS"));
    EXPECT_EQ(U32(swf, 4), quint32(swf.size()));
    unsigned frames = 0;
    EXPECT_EQ(FsCommands(swf, &frames),
              (QStringList{"FSCommand:ModuleCode module2", "FSCommand:startTest 1", "FSCommand:quit "}));
    EXPECT_EQ(frames, 3u);
}

TEST(LumoSwf, TheDefaultMovieTellsItsSizeFirst)
{
    const QByteArray swf = MakeMovie({"2000x1500"});
    ASSERT_GE(swf.size(), 20);
    unsigned frames = 0;
    EXPECT_EQ(FsCommands(swf, &frames),
              (QStringList{"FSCommand:size 2000x1500", "FSCommand:ModuleCode module1"}));
    int status = 0;
    MakeMovie({"0x10"}, &status);
    EXPECT_EQ(status, 2);
}

} // namespace
