// Every program answers --help and --version and does nothing else: exit 0, the answer on
// standard output, no window (no display is offered), no settings store and no file created.
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString ProgramPath(const QString &name)
{
    QString dir = qEnvironmentVariable("LUMO_BIN_DIR");
    if (dir.isEmpty())
        dir = lumo::test::binDir();
    return dir + QLatin1Char('/') + name;
}

// Every file and folder below root, relative to it.
QStringList Entries(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

struct Answer {
    int status = -1;
    QByteArray out, err;
};

// Runs the program in an empty folder with a home, a configuration folder and a store path of
// its own, and no display: a program that built its windows would end with an error.
Answer RunProgram(const QString &program, const QString &option, const QString &root)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/home/.config"));
    env.insert(QStringLiteral("LUMO_REGISTRY"), root + QStringLiteral("/home/registry.db"));
    env.insert(QStringLiteral("LUMO_SYSTEM_DIR"), root + QStringLiteral("/home/system"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(root + QStringLiteral("/cwd"));
    p.start(program, {option});
    Answer a;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return a;
    }
    a.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    a.out = p.readAllStandardOutput();
    a.err = p.readAllStandardError();
    return a;
}

TEST(ProgramOptions, EveryProgramAnswersHelpAndVersionWithoutActing)
{
    const QStringList programs = {QStringLiteral("LUMO_pack"),     QStringLiteral("LUMOREMOVE"),
                                  QStringLiteral("LUMOUNIST"),     QStringLiteral("lumo-setup"),
                                  QStringLiteral("lumo-report"),   QStringLiteral("lumo-store"),
                                  QStringLiteral("lumo-reg"),      QStringLiteral("lumo-check"),
                                  QStringLiteral("lumo-rtf"),      QStringLiteral("lumo-rtf-render"),
                                  QStringLiteral("lumo-scramble"), QStringLiteral("lumo-skin"),
                                  QStringLiteral("lumo-swf"),      QStringLiteral("lumo-export")};
    const QRegularExpression version(QStringLiteral("^(\\S+) \\(LUMO\\) (\\d+\\.\\d+(\\.\\d+)*)\n$"));
    for (const QString &name : programs) {
        SCOPED_TRACE(name.toStdString());
        const QString program = ProgramPath(name);
        if (!QFileInfo(program).isExecutable()) {
            ADD_FAILURE() << "build " << name.toStdString() << " first: " << program.toStdString();
            continue;
        }
        for (const QString &option : {QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("--version")}) {
            SCOPED_TRACE(option.toStdString());
            QTemporaryDir root;
            ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/home")));
            ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/cwd")));
            const QStringList before = Entries(root.path());

            const Answer a = RunProgram(program, option, root.path());
            EXPECT_EQ(a.status, 0) << a.err.toStdString();
            EXPECT_TRUE(a.err.isEmpty()) << a.err.toStdString();
            if (option == QLatin1String("--version")) {
                const auto m = version.match(QString::fromUtf8(a.out));
                ASSERT_TRUE(m.hasMatch()) << a.out.toStdString();
                EXPECT_EQ(m.captured(1), name);
            } else {
                EXPECT_TRUE(a.out.startsWith("usage: " + name.toUtf8() + ' ') || a.out.startsWith("usage: " + name.toUtf8() + '\n'))
                    << a.out.toStdString();
                EXPECT_TRUE(a.out.endsWith("  --help       show this help and exit\n"
                                           "  --version    show the version and exit\n"))
                    << a.out.toStdString();
            }
            EXPECT_EQ(Entries(root.path()), before) << "the program created files";
        }
    }
}

TEST(ProgramOptions, HelpLaterOnTheLineIsData)
{
    // Only the first argument asks for help: "--help" as a value is left to the program, which
    // here refuses it as a file it cannot read, with its own error and status.
    const QString program = ProgramPath(QStringLiteral("lumo-scramble"));
    if (!QFileInfo(program).isExecutable())
        GTEST_FAIL() << "build lumo-scramble first";
    QTemporaryDir root;
    QDir().mkpath(root.path() + QStringLiteral("/cwd"));
    QProcess p;
    p.setWorkingDirectory(root.path() + QStringLiteral("/cwd"));
    p.start(program, {QStringLiteral("missing.txt"), QStringLiteral("--version")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_FALSE(p.readAllStandardOutput().contains("(LUMO)"));
}

} // namespace

// The tools on the PATH are installed by one rule, each with its own manual page (not a page
// that only points at --help).
TEST(ProgramOptions, InstalledToolsHaveTheirOwnManualPages)
{
    const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    if (cmake.isEmpty())
        GTEST_SKIP() << "cmake is not on the PATH";
    QTemporaryDir root;
    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DESTDIR"), root.path());
    install.setProcessEnvironment(env);
    install.start(cmake, {QStringLiteral("--install"), lumo::test::binaryDir(), QStringLiteral("--component"),
                          QStringLiteral("lumo"), QStringLiteral("--prefix"), QStringLiteral("/usr")});
    ASSERT_TRUE(install.waitForFinished(300000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QStringList tools = QDir(root.path() + QStringLiteral("/usr/bin")).entryList(QDir::Files);
    for (const char *tool : {"lumo-store", "lumo-report", "lumo-reg", "lumo-setup", "lumo-check"})
        EXPECT_TRUE(tools.contains(QLatin1String(tool))) << tool << " is not installed";
    for (const QString &tool : tools) {
        if (tool == QLatin1String("lumo-rtf-render"))
            continue;  // run by lumo-rtf, whose page it shares
        SCOPED_TRACE(tool.toStdString());
        QProcess gunzip;
        gunzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), root.path() + QStringLiteral("/usr/share/man/man1/") + tool + QStringLiteral(".1.gz")});
        ASSERT_TRUE(gunzip.waitForFinished(30000));
        const QByteArray page = gunzip.readAllStandardOutput();
        EXPECT_EQ(gunzip.exitCode(), 0) << "no manual page";
        EXPECT_TRUE(page.contains(".SH OPTIONS") || page.contains(".SH DESCRIPTION\n.TP")) << page.left(400).toStdString();
        EXPECT_FALSE(page.contains("for its commands")) << "a page that only points at --help";
    }
}
