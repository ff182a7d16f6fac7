// Printing through a private print server: its own cupsd on a Unix socket, with one raw queue
// whose backend keeps every job as a file, so a test can read what was printed.
#include "platform/desktop/SystemDesktop.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lumo;
using namespace lumo::desktop;

namespace {

// Each test gets a new server in a new folder, so its job numbers start at 1. The server is found
// through CUPS_SERVER and HOME, which belong to the whole process, so TearDown puts them back.
class PrivateCups : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The system folders are named because they are often not on the PATH. When folders are
        // given, findExecutable searches only those.
        const QString cupsd = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/usr/local/sbin"});
        if (cupsd.isEmpty() || geteuid() != 0)
            GTEST_SKIP() << "needs cupsd and root to run a private print server";
        ASSERT_TRUE(dir.isValid());
        // Set only after the skip above: TearDown takes an empty root to mean that the environment
        // was not touched.
        root = dir.path();
        // cupsd runs some of its helpers under an account without privileges, which must be able
        // to pass through this folder.
        QFile::setPermissions(root, QFile::permissions(root) | QFileDevice::ExeOther | QFileDevice::ReadOther);
        for (const char *d : {"spool", "tmp", "cache", "state", "out", "bin/backend"})
            QDir().mkpath(root + "/" + d);
        QFile::setPermissions(root + "/tmp", QFileDevice::Permissions(0x7777));
        // ServerBin points to root/bin, so the helpers that cupsd expects there are linked from
        // the system. The backend folder is the test's own and holds only capture.
        for (const char *d : {"filter", "daemon", "cgi-bin", "notifier", "monitor"})
            QFile::link(QString("/usr/lib/cups/") + d, root + "/bin/" + d);
        const QByteArray out = QFile::encodeName(root + "/out");
        // CUPS calls a backend without arguments to list its devices. For a job, "$1" is the job
        // number and "$6" the file, or the data comes on standard input. The copy gets its final
        // name by mv, so NextJob never sees half a job.
        const QString backend = test::writeFile(
            root + "/bin/backend/capture",
            "#!/bin/sh\n[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; }\n"
            "cat \"${6:-/dev/stdin}\" > '"
                + out + "/job-'\"$1\".tmp && mv '" + out + "/job-'\"$1\".tmp '" + out + "/job-'\"$1\"\n");
        // CUPS runs a backend as root when group and others have no rights to it, and the out
        // folder belongs to root.
        QFile::setPermissions(backend, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray r = QFile::encodeName(root);
        // Listening on a Unix socket alone keeps the server off the network, and with no
        // authentication asked for, lpadmin works without a password.
        test::writeFile(
            root + "/cupsd.conf",
            "Listen " + r
                + "/cups.sock\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n");
        test::writeFile(root + "/cups-files.conf", "ServerRoot " + r + "\nRequestRoot " + r + "/spool\nTempDir " + r
                                                       + "/tmp\nCacheDir " + r + "/cache\nStateDir " + r
                                                       + "/state\nErrorLog " + r + "/error_log\nAccessLog " + r
                                                       + "/access_log\nPageLog " + r + "/page_log\nServerBin " + r
                                                       + "/bin\nDataDir /usr/share/cups\n"
                                                         "Sandboxing Relaxed\n");

        savedServer = qgetenv("CUPS_SERVER");
        savedHome = qgetenv("HOME");
        qputenv("CUPS_SERVER", r + "/cups.sock");
        qputenv("HOME", r);  // no lpoptions of the real user
        // Makes libcups drop a server it remembers and look at CUPS_SERVER again, so it comes
        // after the variable is set.
        cupsSetServer(nullptr);

        server.setProgram(cupsd);
        // With -f the server stays in the foreground, so the QProcess is the server itself and
        // TearDown can end it.
        server.setArguments({"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"});
        server.setWorkingDirectory(root);
        server.start();
        ASSERT_TRUE(server.waitForStarted());
        QDeadlineTimer up(60000);
        // A started process does not listen yet; the socket file shows that lpadmin can reach it.
        while (!QFile::exists(root + "/cups.sock") && !up.hasExpired())
            QThread::msleep(20);
        ASSERT_TRUE(QFile::exists(root + "/cups.sock")) << ErrorLog().toStdString();
        // The scheme of capture:/ selects the backend script of that name, -E makes the queue
        // accept and process jobs, and raw sends the bytes through without filters, so tests can
        // compare them exactly.
        ASSERT_TRUE(Admin({"-p", "capture", "-E", "-v", "capture:/", "-m", "raw"})) << ErrorLog().toStdString();
        // The tests name no printer when they print, so they depend on this default.
        ASSERT_TRUE(Admin({"-d", "capture"}));
    }

    void TearDown() override
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(30000))
                server.kill();
            server.waitForFinished();
        }
        if (!root.isEmpty()) {
            qputenv("CUPS_SERVER", savedServer);
            qputenv("HOME", savedHome);
            cupsSetServer(nullptr);
        }
    }

    // lpadmin inherits this process's environment and finds the private server through
    // CUPS_SERVER, so call this only after SetUp has set it. A crash or a timeout counts as
    // failure.
    bool Admin(const QStringList &args)
    {
        QProcess p;
        p.start(QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/bin"}), args);
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // The bytes of the next completed job, waiting for the queue to finish it.
    QByteArray NextJob(int number)
    {
        // The number is the server's job number, counted from 1. If no job comes within two
        // minutes, the text "<no job>" makes the comparison fail visibly.
        const QString path = root + "/out/job-" + QString::number(number);
        QDeadlineTimer done(120000);
        while (!QFile::exists(path) && !done.hasExpired())
            QThread::msleep(50);
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no job>");
    }

    QString ErrorLog() const
    {
        QFile f(root + "/error_log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    QString root;
    QProcess server;
    QByteArray savedServer, savedHome;
};

}  // namespace

TEST_F(PrivateCups, PrintsDocumentsOnTheDefaultPrinter)
{
    QTemporaryDir docs;
    const QByteArray pdf = "%PDF-1.4\n1 0 obj << >> endobj\n%%EOF\n";
    test::writeFile(docs.filePath("Repository/Guide.pdf"), pdf);
    test::writeFile(docs.filePath("Repository/notes.txt"), "Notes\n");
    SystemDesktop desk{DesktopTools{}};

    // The request differs from the file on disk in case and separators, and the document must
    // still be found.
    EXPECT_EQ(desk.Print(docs.path() + "\\repository\\GUIDE.PDF"), kStarted);
    EXPECT_EQ(NextJob(1), pdf);
    // The "print" verb given to Open goes the same way as Print and becomes the second job.
    EXPECT_EQ(desk.Open("print", docs.filePath("Repository/notes.txt"), ShowMode::Minimized), kStarted);
    EXPECT_EQ(NextJob(2), "Notes\n");

    // Without a printer, nothing can be printed.
    ASSERT_TRUE(Admin({"-x", "capture"}));
    EXPECT_EQ(desk.Print(docs.filePath("Repository/Guide.pdf")), kFailed);
}

TEST_F(PrivateCups, OfficeDocumentsAreConvertedWithAPrivateProfileThenPrinted)
{
    // A stand-in for LibreOffice: records its arguments and writes "<name>.pdf" to --outdir.
    QTemporaryDir tools;
    const QString args = tools.filePath("args.txt");
    // The script walks through its arguments until one is left, taking the value after --outdir on
    // the way. The last one is the document: "Report 1.docx" becomes "Report 1.pdf" in that
    // folder.
    const QString soffice =
        test::writeFile(tools.filePath("soffice"),
                        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + QFile::encodeName(args)
                            + "'; done\n"
                              "while [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=$2; shift; done\n"
                              "base=$(basename \"$1\"); printf '%%PDF-converted' > \"$out/${base%.*}.pdf\"\n");
    QFile::setPermissions(soffice, QFile::permissions(soffice) | QFileDevice::ExeOwner);
    const QString doc = test::writeFile(tools.filePath("Report 1.docx"), "PK\x03\x04");

    DesktopTools t;
    t.soffice = soffice;
    SystemDesktop desk{t};
    EXPECT_EQ(desk.Print(doc), kStarted);
    // The queue received the converted bytes, not those of the .docx.
    EXPECT_EQ(NextJob(1), "%PDF-converted");

    QFile f(args);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList given = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // The seven are the profile, --headless, --convert-to, pdf, --outdir, its folder and the
    // document. The folder is not compared, but the job above could not have been printed without
    // it.
    ASSERT_EQ(given.size(), 7);
    EXPECT_TRUE(given[0].startsWith("-env:UserInstallation=file:///"));
    EXPECT_EQ(given.mid(1, 3), (QStringList{"--headless", "--convert-to", "pdf"}));
    // The name has a space, so this also shows that the path arrived as one argument.
    EXPECT_EQ(given[6], doc);
}
