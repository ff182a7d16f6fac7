/*
 * Checks how SystemDesktop turns a request to open or print into a call of a helper program, and
 * the helper's fate into a result code. The fixture writes small shell scripts into a temporary
 * folder and passes their paths in DesktopTools; a test then compares the code that comes back
 * with what the script recorded or copied. A record that stays empty proves that a request was
 * turned down before a helper ran. One test makes a QCoreApplication, since there failures arrive
 * through the event loop after Open has returned.
 */
#include "platform/desktop/Launch.h"
#include "platform/desktop/SystemDesktop.h"
#include "platform/files/Files.h"
#include "support/PackageBytes.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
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
        // The record is only named here. The first tool that runs creates it, so a test in which
        // nothing ran has no such file.
        record = dir.filePath("calls.txt");
        docs = dir.filePath("docs");
        QDir().mkpath(docs);
    }

    // The script appends to the record, so the calls of several tools made in one test add up. err
    // is placed between single quotes in the script and must not contain one itself.
    QString MakeTool(const QString &name, int exitCode, const QByteArray &err = {}, bool block = false)
    {
        const QString path = dir.filePath(name);
        // The quoted "$@" keeps an argument with spaces or shell characters in one piece, and
        // printf '%s\n' writes its backslashes unchanged.
        QByteArray script = "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '"
                            + QFile::encodeName(record) + "'\n";
        if (!err.isEmpty())
            script += "echo '" + err + "' >&2\n";
        // exec puts sleep in the place of the shell, so the exit line below is not reached and
        // exitCode has no effect on a blocking tool.
        if (block)
            script += "exec sleep 5\n";
        script += "exit " + QByteArray::number(exitCode) + "\n";
        test::writeFile(path, script);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }

    // Gives the recorded lines, or an empty list if no tool ran. One call of Open leaves three
    // lines: the working folder, "open" and the target. Empty parts are skipped because the text
    // ends in a newline; an empty argument would vanish too.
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

}  // namespace

TEST_F(FakeTools, OpensDocumentsAndAddressesAsOneArgumentEach)
{
    SystemDesktop desk = WithGio(0);
    // The name holds a space, a command substitution, a semicolon and quotes. Passed through a
    // shell it would be split or run; the expected list wants it back as one line, in the spelling
    // on disk although the request differs in case and uses "\".
    const QString odd = test::writeFile(docs + "/Guide $(touch pwned); 'x'.pdf", "%PDF");
    test::writeFile(docs + "/Notes.TXT", "notes");

    EXPECT_EQ(desk.Open("open", docs + "\\guide $(touch pwned); 'x'.PDF", ShowMode::Maximized), kStarted);
    // The fifth argument is the working folder: this call records docs as its first line, while
    // the others record the test's current folder.
    EXPECT_EQ(desk.Open("Open", docs + "/notes.txt", ShowMode::Normal, "", docs), kStarted);
    EXPECT_EQ(desk.Open("open", "https://example.com/a?b=1&c=2", ShowMode::Normal), kStarted);
    EXPECT_EQ(desk.Open("Open", "www.example.com", ShowMode::Normal), kStarted);
    EXPECT_EQ(desk.Open("open", "MAILTO:someone@example.com", ShowMode::Normal), kStarted);

    const QStringList expected = {
        QDir::currentPath(),
        "open",
        odd,
        docs,
        "open",
        docs + "/Notes.TXT",
        QDir::currentPath(),
        "open",
        "https://example.com/a?b=1&c=2",
        QDir::currentPath(),
        "open",
        "http://www.example.com",
        QDir::currentPath(),
        "open",
        "MAILTO:someone@example.com",
    };
    EXPECT_EQ(Calls(), expected);
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("pwned")));
}

TEST_F(FakeTools, ChecksComeFirstAndProgramsAreNeverOpened)
{
    // The tool would report success, so any other code in the table comes from the checks made
    // before it is called.
    SystemDesktop desk = WithGio(0);
    struct Case {
        QString target;
        int expected;
    };
    // The literal is in two parts because a hex escape takes in every hex digit after it:
    // "\x7fELF" would read the E as part of the number.
    const QString exe = test::writeFile(docs + "/tool.bin", "\x7f"
                                                            "ELF");
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOther);
    // The first two rows differ only in the folder: docs exists, so the file is what is missing,
    // while nofolder does not exist and gives the path code. The link, the pipe and the package
    // link are just names here and are created below, before the loop.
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
        // An application would wait on a pipe for good.
        {docs + "/pipe.pdf", kNoAssociation},
        // Inside a program folder, a link out of its package is no file.
        {dir.filePath("program/Demo_PCK/Repository/out.pdf"), kFileNotFound},
    };
    // The link's own name ends in .pdf, so it is refused only if the check looks at the file it
    // leads to.
    QFile::link(docs + "/app.desktop", docs + "/linked.pdf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(docs + "/pipe.pdf").constData(), 0600), 0);
    QDir().mkpath(dir.filePath("program/Demo_PCK/Repository"));
    QFile::link(test::writeFile(docs + "/outside.pdf", "%PDF"), dir.filePath("program/Demo_PCK/Repository/out.pdf"));
    // The desktop is not passed in, so the confinement is kept outside it. It has to be set before
    // the loop asks for out.pdf, which leads to a readable PDF in docs.
    files::ConfinePackages(dir.filePath("program"));
    for (const Case &c : cases)
        EXPECT_EQ(desk.Open("open", c.target, ShowMode::Normal), c.expected) << c.target.toStdString();
    EXPECT_EQ(desk.Open("explore", docs, ShowMode::Normal), kNoAssociation);
    EXPECT_TRUE(Calls().isEmpty());
}

TEST_F(FakeTools, UnreadableDocumentIsAccessDenied)
{
    // Permission bits do not stop root from reading, so the check below would fail for it. The
    // child started here has another user id, skips this branch and runs the real check, so the
    // test does not start itself again and again.
    if (geteuid() == 0) {
        // Root reads everything: this test runs again as an account without privileges
        // (nobody), as a learner's player would.
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            GTEST_SKIP() << "running as root without setpriv to run as nobody";
        // A copy of this test that the account can reach wherever the build lies (/root is
        // closed to it).
        QTemporaryDir reachable(QStringLiteral("/tmp/lumo-desktop-open-XXXXXX"));
        ASSERT_TRUE(reachable.isValid());
        const QString self = reachable.filePath("desktop_open_test");
        ASSERT_TRUE(QFile::copy(QFileInfo("/proc/self/exe").canonicalFilePath(), self));
        // QTemporaryDir makes its folder for the owner alone. The same bits serve both: on the
        // copy they allow running it, on the folder they allow entering it.
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                          | QFileDevice::ExeOther;
        ASSERT_TRUE(QFile::setPermissions(self, open) && QFile::setPermissions(reachable.path(), open));
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", "/nonexistent");
        // The child's fixture makes its own temporary folder, so it needs a place where this
        // account may write, whatever TMPDIR the parent had.
        env.insert("TMPDIR", "/tmp");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory("/");
        p.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", self,
                          QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray out = p.readAllStandardOutput() + p.readAllStandardError();
        EXPECT_EQ(p.exitCode(), 0) << out.constData();
        // Exit code 0 is not enough: a child that skipped the test or matched no test also ends
        // with 0. This line appears only if the one test passed.
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
        return;
    }
    SystemDesktop desk = WithGio(0);
    const QString locked = test::writeFile(docs + "/locked.pdf", "%PDF");
    // Write permission alone leaves the file in place but unreadable, which keeps this case apart
    // from a missing file.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    EXPECT_EQ(desk.Open("open", locked, ShowMode::Normal), kAccessDenied);
    EXPECT_EQ(desk.Print(locked), kAccessDenied);
    EXPECT_TRUE(Calls().isEmpty());
}

TEST_F(FakeTools, GioOutcomeBecomesAResultCode)
{
    const QString doc = test::writeFile(docs + "/a.pdf", "%PDF");
    struct Case {
        int exitCode;
        QByteArray err;
        int expected;
    };
    // The three failures share exit code 1, so only the words in the error output can tell them
    // apart.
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

    // For xdg-open the exit code decides: 2 gives kFileNotFound although a.pdf exists, so the
    // answer is the tool's and not that of an earlier check.
    const std::pair<int, int> cases[] = {{0, kStarted}, {2, kFileNotFound}, {3, kNoAssociation}, {4, kNoAssociation}};
    for (const auto &[exitCode, expected] : cases) {
        DesktopTools t;
        t.xdgOpen = MakeTool("xdg-open", exitCode);
        EXPECT_EQ(SystemDesktop(t).Open("open", doc, ShowMode::Normal), expected) << exitCode;
    }
    // Each of the four runs records the document once; the desktop without tools adds nothing.
    EXPECT_EQ(Calls().filter("a.pdf").size(), 4);
}

TEST_F(FakeTools, AHelperThatKeepsRunningCountsAsStarted)
{
    // Some desktops' xdg-open stays until the viewer closes: the player does not wait for it.
    const QString doc = test::writeFile(docs + "/a.pdf", "%PDF");
    DesktopTools t;
    // The tool writes "late" at once and then sleeps for 5 s, while the wait for its report ends
    // after 200 ms. Error output alone does not make it a failure.
    t.xdgOpen = MakeTool("xdg-open", 9, "late", /*block=*/true);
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

    // finished is true although nothing started: it says that the outcome is settled, so check
    // started before using the exit code.
    r = LaunchDetached("/nonexistent/program", {}, "", 60000);
    EXPECT_FALSE(r.started);
    EXPECT_TRUE(r.finished);
}

// With an event loop (the player's window thread), Open never waits for the opener: it
// returns while the opener still runs, and the opener's failure is told later, through the
// loop, to the caller's report.
TEST_F(FakeTools, OpenReturnsAtOnceAndAFailureComesLater)
{
    // QCoreApplication keeps references to argc and argv, so both are declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "desktop_open_test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    const QString doc = test::writeFile(docs + "/a.pdf", "%PDF");
    const QString ended = dir.filePath("ended");
    // The marker file is touched after the one-second sleep, so if it is missing when Open
    // returns, Open did not wait. The report timeout of 20 s is far longer than the sleep, so the
    // failure is still heard.
    auto slowTool = [&](const QByteArray &err, int exitCode) {
        const QString path = dir.filePath("gio");
        test::writeFile(path, "#!/bin/sh\nsleep 1\necho '" + err + "' >&2\ntouch '" + QFile::encodeName(ended)
                                  + "'\nexit " + QByteArray::number(exitCode) + "\n");
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        DesktopTools t;
        t.gio = path;
        t.reportTimeoutMs = 20000;
        return t;
    };
    // Runs the event loop in slices of up to 50 ms, which is what lets a report arrive. It gives
    // up silently after 20 s; the checks after it show the failure.
    auto waitFor = [&](const std::function<bool()> &done) {
        QDeadlineTimer deadline(20000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };

    struct Case {
        QByteArray err;
        int exitCode;
        int late;  // 0: no late failure
    } cases[] = {
        {"gio: No application is registered as handling this file", 4, kNoAssociation},
        {"gio: file:///a.pdf: Permission denied", 1, kAccessDenied},
        {"", 0, 0},
    };
    for (const Case &c : cases) {
        // A marker left by the case before would make the check after Open fail.
        QFile::remove(ended);
        SystemDesktop desk(slowTool(c.err, c.exitCode));
        std::vector<int> told;
        EXPECT_EQ(desk.Open("open", doc, ShowMode::Normal, "", "", [&](int r) { told.push_back(r); }), kStarted);
        EXPECT_FALSE(QFile::exists(ended)) << "Open waited for the opener";
        // The script touches the marker before it exits, so a failing case must also wait for the
        // report itself.
        waitFor([&] { return QFile::exists(ended) && (c.late == 0 || !told.empty()); });
        if (c.late == 0) {
            // Success is never told; give a wrong report the time to come.
            QDeadlineTimer settle(300);
            while (!settle.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            EXPECT_TRUE(told.empty());
        } else {
            // Comparing the whole list also proves that the failure was told exactly once.
            EXPECT_EQ(told, std::vector<int>{c.late}) << c.err.constData();
        }
    }

    // A desktop that goes before the opener reports drops the report.
    QFile::remove(ended);
    // Declared outside the block because the callback holds a reference to it and could run after
    // the desktop is gone.
    bool toldAfterGone = false;
    {
        SystemDesktop desk(slowTool("gio: No application", 4));
        EXPECT_EQ(desk.Open("open", doc, ShowMode::Normal, "", "", [&](int) { toldAfterGone = true; }), kStarted);
    }
    waitFor([&] { return QFile::exists(ended); });
    QCoreApplication::processEvents();
    EXPECT_FALSE(toldAfterGone);
}

// A name listed from a folder is the file's own, "\" included (a document made on Linux): it
// is opened as it stands, not as a path into a folder "notes".
TEST_F(FakeTools, AListedNameWithABackslashIsThatFile)
{
    SystemDesktop desk = WithGio(0);
    const QString listed = test::writeFile(docs + "/notes\\part.txt", "listed");
    // The decoy that would be opened if "\" were taken for a folder separator.
    test::writeFile(docs + "/notes/part.txt", "other");
    EXPECT_EQ(desk.Open("open", listed, ShowMode::Normal), kStarted);
    EXPECT_EQ(Calls().mid(1), QStringList({"open", listed}));
}

// A document whose name is in Windows-1252 bytes ("Caf\xe9.pdf"), in a folder named so too, as
// the resolver finds it (its path text) and as a link writes it (decoded, any case, "\"): the
// opener is handed a path that opens that very file, and it prints.
TEST_F(FakeTools, ADocumentNamedInWindows1252OpensAndPrints)
{
    const QString copied = dir.filePath("opened.txt");
    DesktopTools t;
    // This tool copies the content of the file it is given ("$1" is "open", "$2" the path), so the
    // test proves that the path works, whatever its spelling.
    t.gio = test::writeFile(dir.filePath("gio"), "#!/bin/sh\ncat \"$2\" >> '" + QFile::encodeName(copied) + "'\n");
    QFile::setPermissions(t.gio, QFile::permissions(t.gio) | QFileDevice::ExeOwner);
    SystemDesktop desk(t);
    // The single byte \xe9 is not valid UTF-8, so the folder is made with mkdir from raw bytes
    // instead of through a QString.
    const QByteArray folder = QFile::encodeName(docs) + "/Th\xe9";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    // Clears docs by raw bytes when the test ends, also when an ASSERT returns early, and before
    // the fixture's QTemporaryDir is destroyed.
    struct RemoveByBytes {
        QByteArray folder;
        ~RemoveByBytes() { test::RemoveInsideByBytes(folder); }
    } removing{QFile::encodeName(docs)};
    ASSERT_TRUE(test::WriteBytesFile(folder + "/Caf\xe9.pdf", "%PDF-1.4 caf\xe9\n"));

    const QString targets[] = {
        files::PathText(folder + "/Caf\xe9.pdf"),
        docs + QString::fromUtf8("\\TH\xc3\x89\\caf\xc3\xa9.PDF"),
    };
    for (const QString &target : targets) {
        // The tool appends, so the copy from the first target would spoil the comparison for the
        // second.
        QFile::remove(copied);
        EXPECT_EQ(desk.Open("open", target, ShowMode::Normal), kStarted) << target.toStdString();
        QFile f(copied);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.readAll() == "%PDF-1.4 caf\xe9\n") << target.toStdString();
    }
    // No print server here: the document is found and readable, and only sending it fails.
    const QByteArray server = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QFile::encodeName(dir.filePath("no-cupsd.sock")));
    for (const QString &target : targets)
        EXPECT_EQ(desk.Print(target), kFailed) << target.toStdString();
    // A null value means that the variable was not set before, which differs from set but empty,
    // so it is removed again.
    server.isNull() ? qunsetenv("CUPS_SERVER") : qputenv("CUPS_SERVER", server);
}
