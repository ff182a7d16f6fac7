/*
 * Runs SystemDesktop::Open against small shell scripts posing as gio or xdg-open, and
 * LaunchDetached against /bin/sh and a path that does not exist. A test builds a script with
 * MakeTool, puts its path into DesktopTools, makes a desktop from that and calls Open. The script
 * appends what it received to a record, which Calls reads back, so a test can check both the
 * result code and the exact arguments. An empty record shows that no helper ran.
 */
#include "platform/desktop/Launch.h"
#include "platform/desktop/SystemDesktop.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lumo;
using namespace lumo::desktop;

namespace {

// A stand-in for gio or xdg-open: writes its working folder and each argument on a line of
// calls.txt, prints FAKE_ERR to its error output and exits with FAKE_EXIT.
class FakeTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        record = dir.filePath("calls.txt");
        docs = dir.filePath("docs");
        QDir().mkpath(docs);
    }

    // The record is written before the error text, the sleep and the exit, so a call counts even
    // when the tool fails or blocks. The err text goes between single quotes in the script and so
    // must hold none itself.
    QString MakeTool(const QString &name, int exitCode, const QByteArray &err = {}, bool block = false)
    {
        const QString path = dir.filePath(name);
        QByteArray script = "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '" +
                            QFile::encodeName(record) + "'\n";
        if (!err.isEmpty())
            script += "echo '" + err + "' >&2\n";
        if (block)
            script += "exec sleep 5\n";
        script += "exit " + QByteArray::number(exitCode) + "\n";
        test::writeFile(path, script);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }

    // The list is empty when no tool has run, as the record does not exist yet. Dropping empty
    // parts removes the piece after the last newline, and would also hide an empty argument.
    QStringList Calls() const
    {
        QFile f(record);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    SystemDesktop WithGio(int exitCode, const QByteArray &err = {})
    {
        DesktopTools t;
        t.gio = MakeTool("gio", exitCode, err);
        return SystemDesktop(t);
    }

    QTemporaryDir dir;
    QString record, docs;
};

} // namespace

TEST_F(FakeTools, OpensDocumentsAndAddressesAsOneArgumentEach)
{
    SystemDesktop desk = WithGio(0);
    // If a shell ever read this name, $(touch pwned) would make a file in the current folder,
    // which the last check looks for.
    const QString odd = test::writeFile(docs + "/Guide $(touch pwned); 'x'.pdf", "%PDF");
    test::writeFile(docs + "/Notes.TXT", "notes");

    EXPECT_EQ(desk.Open("open", docs + "\\guide $(touch pwned); 'x'.PDF", ShowMode::Maximized), kStarted);
    EXPECT_EQ(desk.Open("Open", docs + "/notes.txt", ShowMode::Normal, "", docs), kStarted);
    EXPECT_EQ(desk.Open("open", "https://example.com/a?b=1&c=2", ShowMode::Normal), kStarted);
    EXPECT_EQ(desk.Open("Open", "www.example.com", ShowMode::Normal), kStarted);
    EXPECT_EQ(desk.Open("open", "MAILTO:someone@example.com", ShowMode::Normal), kStarted);

    const QStringList expected = {
        QDir::currentPath(), "open", odd,
        docs, "open", docs + "/Notes.TXT",
        QDir::currentPath(), "open", "https://example.com/a?b=1&c=2",
        QDir::currentPath(), "open", "http://www.example.com",
        QDir::currentPath(), "open", "MAILTO:someone@example.com",
    };
    EXPECT_EQ(Calls(), expected);
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("pwned")));
}

TEST_F(FakeTools, ChecksComeFirstAndProgramsAreNeverOpened)
{
    SystemDesktop desk = WithGio(0);
    struct Case {
        QString target;
        int expected;
    };
    const QString exe = test::writeFile(docs + "/tool.bin", "\x7f" "ELF");
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOther);
    const Case cases[] = {
        {docs + "/missing.pdf", kFileNotFound},
        {dir.filePath("nofolder/missing.pdf"), kPathNotFound},
        {test::writeFile(docs + "/setup.EXE", "MZ"), kNoAssociation},
        {test::writeFile(docs + "/run.Sh", "echo"), kNoAssociation},
        {test::writeFile(docs + "/app.desktop", "[Desktop Entry]"), kNoAssociation},
        {test::writeFile(docs + "/x.bat", "echo"), kNoAssociation},
        {test::writeFile(docs + "/x.COM", "echo"), kNoAssociation},
        {exe, kNoAssociation},
        {docs + "/linked.pdf", kNoAssociation},
    };
    // The cases hold only path strings, so the link can be made after them, as long as it is there
    // before the loop. It shows that the file behind a link decides, not the .pdf in the link's
    // name.
    QFile::link(docs + "/app.desktop", docs + "/linked.pdf");
    for (const Case &c : cases)
        EXPECT_EQ(desk.Open("open", c.target, ShowMode::Normal), c.expected) << c.target.toStdString();
    EXPECT_EQ(desk.Open("explore", docs, ShowMode::Normal), kNoAssociation);
    EXPECT_TRUE(Calls().isEmpty());

    if (geteuid() != 0) {  // root reads everything
        const QString locked = test::writeFile(docs + "/locked.pdf", "%PDF");
        QFile::setPermissions(locked, QFileDevice::WriteOwner);
        EXPECT_EQ(desk.Open("open", locked, ShowMode::Normal), kAccessDenied);
    }
}

TEST_F(FakeTools, GioOutcomeBecomesAResultCode)
{
    const QString doc = test::writeFile(docs + "/a.pdf", "%PDF");
    struct Case {
        int exitCode;
        QByteArray err;
        int expected;
    };
    // The three failures share exit code 1, so only the error text can tell them apart:
    // "Permission denied" becomes kAccessDenied, "No application is registered" becomes
    // kNoAssociation.
    const Case cases[] = {
        {0, "", kStarted},
        {1, "gio: file:///a.pdf: Error when getting information for file: No such file or directory", kFileNotFound},
        {1, "gio: file:///a.pdf: Permission denied", kAccessDenied},
        {1, "gio: file:///a.pdf: No application is registered as handling this file", kNoAssociation},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WithGio(c.exitCode, c.err).Open("open", doc, ShowMode::Normal), c.expected) << c.err.constData();
}

TEST_F(FakeTools, XdgOpenIsTheFallbackAndNeitherToolMeansNoAssociation)
{
    const QString doc = test::writeFile(docs + "/a.pdf", "%PDF");
    DesktopTools none;
    EXPECT_EQ(SystemDesktop(none).Open("open", doc, ShowMode::Normal), kNoAssociation);

    const std::pair<int, int> cases[] = {{0, kStarted}, {2, kFileNotFound}, {3, kNoAssociation}, {4, kNoAssociation}};
    for (const auto &[exitCode, expected] : cases) {
        DesktopTools t;
        t.xdgOpen = MakeTool("xdg-open", exitCode);
        EXPECT_EQ(SystemDesktop(t).Open("open", doc, ShowMode::Normal), expected) << exitCode;
    }
    EXPECT_EQ(Calls().filter("a.pdf").size(), 4);
}

TEST_F(FakeTools, AHelperThatKeepsRunningCountsAsStarted)
{
    // Some desktops' xdg-open stays until the viewer closes: the player does not wait for it.
    const QString doc = test::writeFile(docs + "/a.pdf", "%PDF");
    DesktopTools t;
    t.xdgOpen = MakeTool("xdg-open", 9, "late", /*block=*/true);
    // Open stops waiting after 200 ms, long before the 5 seconds of sleep end. Exit code 9 is
    // never delivered, and the text "late", printed before the sleep, must not turn the start into
    // a failure.
    t.reportTimeoutMs = 200;
    EXPECT_EQ(SystemDesktop(t).Open("open", doc, ShowMode::Normal), kStarted);
}

TEST(Launch, ReportsExitCodeAndErrorOutputOrAMissingProgram)
{
    LaunchReport r = LaunchDetached("/bin/sh", {"-c", "echo oops >&2; exit 7"}, "", 60000);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_EQ(r.errorOutput, "oops\n");

    r = LaunchDetached("/nonexistent/program", {}, "", 60000);
    // A program that cannot start still counts as finished, so finished alone does not mean that
    // it ran: read started first.
    EXPECT_FALSE(r.started);
    EXPECT_TRUE(r.finished);
}
