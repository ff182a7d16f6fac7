/*
 * Checks the desktop services against prepared input: route tables held in strings, files written
 * into temporary folders, and environment variables that ScopedEnv puts back. Functions in detail
 * are called directly where a single decision is tested; SystemDesktop, built with an empty
 * DesktopTools, shows the answers and codes a caller gets. The last test is for RecordingDesktop,
 * which answers with preset results and keeps a list of the calls made to it.
 */
#include "platform/desktop/SoundOutput.h"
#include "platform/desktop/SystemDesktop.h"
#include "platform/files/Files.h"
#include "support/PackageBytes.h"
#include "support/RecordingDesktop.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumo;
using namespace lumo::desktop;

namespace {

// Restores an environment variable when the test ends.
class ScopedEnv {
public:
    // The name is kept as a pointer, so it must outlive the object, as a string literal does.
    // Whether the variable was set is noted apart from its value, because a variable can be set
    // and still be empty.
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        // A null array removes the variable; an array that is empty but not null sets it to
        // nothing.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv() { m_had ? qputenv(m_name, m_old) : qunsetenv(m_name); }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// The IPv4 rows below follow this column order: destination second, flags fourth, mask eighth.
const QByteArray kRouteHeader = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

}  // namespace

TEST(DesktopOnline, DefaultRouteDecidesWithoutNetworkManager)
{
    // 32 hex digits spell a whole 128-bit IPv6 address; with prefix length 00 the zero address is
    // the default destination.
    const QByteArray v6Zero(32, '0');
    struct Case {
        const char *name;
        QByteArray v4, v6;
        bool online;
    };
    // The row for the route that is down differs from the first true row only in its flags, 0002
    // for 0003, so the lowest bit has to be set. A zero destination on lo does not count, nor does
    // a route that reaches one network only.
    const Case cases[] = {
        {"nothing", "", "", false},
        {"ipv4 default route", kRouteHeader + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", "",
         true},
        {"ipv4 local net only", kRouteHeader + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", "",
         false},
        {"ipv4 default on loopback", kRouteHeader + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", "",
         false},
        {"ipv4 default route down", kRouteHeader + "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", "",
         false},
        {"ipv6 default route", "",
         v6Zero + " 00 " + v6Zero
             + " 00 fe800000000000000000000000000001 00000400 00000001 00000000 00000003     eth0\n",
         true},
        {"ipv6 reject route on lo", "",
         v6Zero + " 00 " + v6Zero + " 00 " + v6Zero + " ffffffff 00000001 00000000 00200200       lo\n", false},
        {"ipv6 link-local only", "",
         "fe800000000000000000000000000000 40 " + v6Zero + " 00 " + v6Zero
             + " 00000100 00000001 00000000 00000001     eth0\n",
         false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(detail::HasDefaultRoute(c.v4, c.v6), c.online) << c.name;
}

TEST(DesktopOnline, EnvironmentOverrides)
{
    // Built before the variable is set and asked under all three settings, so the variable has to
    // be read at each call of IsOnline and not once at construction.
    SystemDesktop desk{DesktopTools{}};
    {
        ScopedEnv env("LUMO_ONLINE", "0");
        EXPECT_FALSE(desk.IsOnline());
    }
    {
        ScopedEnv env("LUMO_ONLINE", "1");
        EXPECT_TRUE(desk.IsOnline());
    }
    // Without an application object NetworkManager is not asked: the route tables decide.
    ScopedEnv env("LUMO_ONLINE", QByteArray());
    // A table that cannot be opened, such as the IPv6 one on a machine without IPv6, reads as
    // empty and so counts as having no route.
    auto read = [](const char *name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(desk.IsOnline(), detail::HasDefaultRoute(read("/proc/net/route"), read("/proc/net/ipv6_route")));
}

TEST(DesktopPrint, DocumentTypesDecideHowToPrint)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QByteArray bytes;
        detail::PrintKind kind;
    };
    // The first bytes alone do not decide: a.docx, a.odt and a.zip all begin with PK\x03\x04, yet
    // only the first two are Office documents, so the name counts too. A literal turned into a
    // QByteArray ends at its first zero byte; a.bin begins with one and therefore passes its
    // length of 8.
    const Case cases[] = {
        {"a.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n", detail::PrintKind::Cups},
        {"a.txt", "plain words\n", detail::PrintKind::Cups},
        {"a.jpg", "\xff\xd8\xff\xe0\0\x10JFIF", detail::PrintKind::Cups},
        {"a.png", "\x89PNG\r\n\x1a\n", detail::PrintKind::Cups},
        {"a.rtf", "{\\rtf1\\ansi hello}", detail::PrintKind::Office},
        {"a.doc", "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", detail::PrintKind::Office},
        {"a.docx", "PK\x03\x04", detail::PrintKind::Office},
        {"a.odt", "PK\x03\x04", detail::PrintKind::Office},
        {"a.xls", "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", detail::PrintKind::Office},
        {"a.bin", QByteArray("\x00\x01\x02\x03\xfe\xff\x00\x10", 8), detail::PrintKind::Unsupported},
        {"a.zip", "PK\x03\x04\x14\0\0\0", detail::PrintKind::Unsupported},
    };
    for (const Case &c : cases)
        EXPECT_EQ(detail::PrintKindOf(test::writeFile(dir.filePath(c.name), c.bytes)), c.kind) << c.name;
}

TEST(DesktopPrint, RefusalsAndFailuresHaveCodes)
{
    QTemporaryDir dir;
    // No print server: a CUPS document cannot be printed.
    ScopedEnv server("CUPS_SERVER", QFile::encodeName(dir.filePath("no-cupsd.sock")));
    SystemDesktop desk{DesktopTools{}};
    EXPECT_EQ(desk.Print(dir.filePath("missing.pdf")), kFileNotFound);
    // Here the folder itself is missing, which has a code of its own, apart from a missing file in
    // a folder that exists.
    EXPECT_EQ(desk.Print(dir.filePath("no/missing.pdf")), kPathNotFound);
    EXPECT_EQ(desk.Print(test::writeFile(dir.filePath("a.bin"), QByteArray("\0\1\2\3", 4))), kNoAssociation);
    // The same bytes count as PrintKind::Office in the test above, but with an empty DesktopTools
    // the request ends as kNoAssociation.
    EXPECT_EQ(desk.Print(test::writeFile(dir.filePath("a.doc"), "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1")), kNoAssociation);
    EXPECT_EQ(desk.Print("https://example.com/a.pdf"), kNoAssociation);
    // A folder exists, so it is refused as something that cannot be printed and not reported as
    // missing.
    EXPECT_EQ(desk.Print(dir.path()), kNoAssociation);
    // The Open call below asks for guide.PDF. Getting kFailed there, and not kFileNotFound, shows
    // that the name was matched without regard to case before printing was tried.
    const QString pdf = test::writeFile(dir.filePath("Guide.pdf"), "%PDF-1.4\n");
    EXPECT_EQ(desk.Print(pdf), kFailed);
    // The "print" verb of Open is the same request.
    EXPECT_EQ(desk.Open("print", dir.filePath("guide.PDF"), ShowMode::Minimized), kFailed);
}

TEST(DesktopSound, PlayingNeverBlocksOrFails)
{
    // QCoreApplication keeps references to argc and argv, so they are locals that outlive app, and
    // the name is a writable array.
    int argc = 1;
    char name[] = "desktop_services_test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // A short silent WAV: 8 kHz, 8 bit, mono, 0.1 s.
    QByteArray wav = "RIFF";
    const quint32 samples = 800;
    auto le32 = [](quint32 v) { return QByteArray::fromRawData(reinterpret_cast<const char *>(&v), 4); };
    wav += le32(36 + samples) + "WAVEfmt " + le32(16);
    wav += QByteArray("\x01\x00\x01\x00", 4) + le32(8000) + le32(8000) + QByteArray("\x01\x00\x08\x00", 4);
    // Samples of 8 bits are unsigned in a WAV, so silence is the middle value 0x80 and not zero.
    wav += "data" + le32(samples) + QByteArray(samples, char(0x80));
    test::writeFile(dir.filePath("click.wav"), wav);

    // The sound output plugin is found (here in the build folder); it is asked whether the
    // machine has an audio device before anything plays, as SystemDesktop does.
    const std::unique_ptr<SoundOutput> output = LoadSoundOutput();
    ASSERT_NE(output, nullptr);
    if (output->HasDevice())
        output->Play(dir.filePath("click.wav"));

    SystemDesktop desk{DesktopTools{}};
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 20; ++i) {
        // The file on disk is click.wav; the backslash and the capitals are left for PlaySound to
        // resolve. The second call names a file that does not exist and must return just as
        // quietly.
        desk.PlaySound(dir.path() + "\\CLICK.wav");
        desk.PlaySound(dir.path() + "\\missing.wav");
    }
    app.processEvents();
    SUCCEED() << "20 plays returned after " << t.elapsed() << " ms";
}

// The sound player is handed a copy of a sound read as every program folder file is: a name in
// Windows-1252 bytes plays; a pipe (which would hold the player for good) and a link out of
// the program folder never play, and asking returns at once.
TEST(DesktopSound, SoundsAreReadTheOneSafeWay)
{
    QTemporaryDir dir;
    // Paths are built as bytes because the name with 0xe9 is not valid UTF-8 and encoding a
    // QString would write other bytes.
    const QByteArray program = QFile::encodeName(dir.path()) + "/program";
    const QByteArray wav = "RIFF....WAVEfmt sound";
    ASSERT_TRUE(test::WriteBytesFile(program + "/click.wav", wav));
    ASSERT_TRUE(test::WriteBytesFile(program + "/caf\xe9.wav", wav));
    // Writing this file makes the Sounds folder, which must exist before the link is put into it.
    ASSERT_TRUE(test::WriteBytesFile(program + "/Sounds/keep", ""));
    ASSERT_TRUE(test::WriteBytesFile(QFile::encodeName(dir.path()) + "/secret.wav", "RIFF secret"));
    ASSERT_EQ(::mkfifo((program + "/pipe.wav").constData(), 0600), 0);
    // A relative target starts at the link's own folder: up from Sounds, up from program, then
    // secret.wav beside program.
    ASSERT_EQ(::symlink("../../secret.wav", (program + "/Sounds/out.wav").constData()), 0);
    // Has to come before the first Resolve: links are held inside only for a program folder that
    // has been made known.
    files::ConfinePackages(dir.path() + "/program");
    QTemporaryDir copies;

    const struct {
        const char *name;
        QString path;  // as the player writes it
        bool plays;
    } cases[] = {
        {"plain", dir.path() + "\\program\\CLICK.wav", true},
        {"Windows-1252", dir.path() + QString::fromUtf8("\\program\\Caf\xc3\xa9.WAV"), true},
        {"pipe", dir.path() + "\\program\\pipe.wav", false},
        {"link out", dir.path() + "\\program\\Sounds\\out.wav", false},
    };
    for (const auto &c : cases) {
        const QString real = files::Resolve(c.path);
        // Either step may refuse: Resolve with an empty path or SoundCopy with an empty copy. Both
        // count as not playing.
        const QString copy = real.isEmpty() ? QString() : detail::SoundCopy(real, copies.path());
        EXPECT_EQ(!copy.isEmpty(), c.plays) << c.name;
        if (c.plays) {
            QFile f(copy);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.readAll() == wav) << c.name;
        }
    }
    // Removed by bytes first, since the folder's own clean-up works with decoded names and could
    // miss the one with 0xe9.
    test::RemoveInsideByBytes(QFile::encodeName(dir.path()));
}

TEST(RecordingDesktop, RecordsEveryCallInOrder)
{
    RecordingDesktop desk;
    desk.openResult = kFileNotFound;
    desk.printResult = kFailed;
    desk.online = false;
    EXPECT_EQ(desk.Open("open", "a.pdf", ShowMode::Maximized), kFileNotFound);
    EXPECT_EQ(desk.Print("b.pdf"), kFailed);
    desk.PlaySound("\\click.wav");
    EXPECT_FALSE(desk.IsOnline());
    // Four, because the IsOnline question is recorded like the three requests. The assertion stops
    // the test before an index could run past the end.
    ASSERT_EQ(desk.calls.size(), 4u);
    EXPECT_EQ(desk.calls[0].mode, ShowMode::Maximized);
    EXPECT_EQ(desk.CallsOf("Print").at(0).target, "b.pdf");
    EXPECT_EQ(desk.Sounds(), QStringList{"\\click.wav"});
    desk.Clear();
    EXPECT_TRUE(desk.calls.empty());
}
