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
    const QStringList programs = {
        QStringLiteral("LUMO_pack"),       QStringLiteral("LUMOREMOVE"),    QStringLiteral("LUMOUNIST"),
        QStringLiteral("lumo-setup"),      QStringLiteral("lumo-report"),   QStringLiteral("lumo-store"),
        QStringLiteral("lumo-reg"),        QStringLiteral("lumo-check"),    QStringLiteral("lumo-rtf"),
        QStringLiteral("lumo-rtf-render"), QStringLiteral("lumo-scramble"), QStringLiteral("lumo-skin"),
        QStringLiteral("lumo-swf"),        QStringLiteral("lumo-export")};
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
                EXPECT_TRUE(a.out.startsWith("usage: " + name.toUtf8() + ' ')
                            || a.out.startsWith("usage: " + name.toUtf8() + '\n'))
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

// The player takes no options of its own: anything but Qt's own options is refused with the
// usage and exit status 2, before any window or display is looked at.
TEST(ProgramOptions, ThePlayerRefusesWhatItDoesNotTake)
{
    const QString program = ProgramPath(QStringLiteral("LUMO_pack"));
    if (!QFileInfo(program).isExecutable())
        GTEST_FAIL() << "build LUMO_pack first";
    const struct Case {
        QStringList arguments;
        const char *first;  // the first line on standard error
    } cases[] = {
        {{QStringLiteral("--bogus")}, "LUMO_pack: unknown option --bogus"},
        {{QStringLiteral("course.txt")}, "LUMO_pack: unknown argument course.txt"},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--bogus")},
         "LUMO_pack: unknown option --bogus"},
        {{QStringLiteral("-platform")}, "LUMO_pack: the option -platform needs a value"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QTemporaryDir root;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMO_REGISTRY"), root.path() + QStringLiteral("/registry.db"));
        p.setProcessEnvironment(env);
        p.start(program, c.arguments);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 2);
        const QByteArray err = p.readAllStandardError();
        EXPECT_TRUE(err.startsWith(QByteArray(c.first) + "\nusage: LUMO_pack\n")) << err.toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/registry.db")));
    }
}

// Without a display to show its windows on, the player says so in one sentence and ends with
// exit status 1 (Qt alone aborts, status 134, with lines of its own).
TEST(ProgramOptions, ThePlayerWithoutADisplaySaysSo)
{
    const QString program = ProgramPath(QStringLiteral("LUMO_pack"));
    if (!QFileInfo(program).isExecutable())
        GTEST_FAIL() << "build LUMO_pack first";
    // A display number with no server behind it.
    int unused = 900;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)))
        ++unused;
    const struct Case {
        const char *what;
        QString display;  // empty: not set
        const char *sentence;
    } cases[] = {
        {"no DISPLAY", QString(), "LUMO_pack: there is no display to show the player on (DISPLAY is not set).\n"},
        {"a display nobody serves", QStringLiteral(":%1").arg(unused), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!c.display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), c.display);
        env.insert(QStringLiteral("LUMO_REGISTRY"), root.path() + QStringLiteral("/registry.db"));
        p.setProcessEnvironment(env);
        p.start(program, {});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "the player crashed or aborted";
        EXPECT_EQ(p.exitCode(), 1);
        const QByteArray err = p.readAllStandardError();
        if (c.sentence)
            EXPECT_EQ(err, QByteArray(c.sentence));
        else
            EXPECT_EQ(err, "LUMO_pack: the player cannot open its window on the display " + c.display.toUtf8() + ".\n");
        EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/registry.db")));
    }
}

// The system's starter "lumo" runs the player under its own name: its help and version name
// "lumo". The starter is the one the build configures for the package, pointed at this build.
TEST(ProgramOptions, TheStarterAnswersByItsOwnName)
{
    QFile starter(lumo::test::binaryDir() + QStringLiteral("/packaging/lumo"));
    if (!starter.open(QIODevice::ReadOnly))
        GTEST_FAIL() << "the configured starter is missing: " << starter.fileName().toStdString();
    QString script = QString::fromUtf8(starter.readAll());
    static const QRegularExpression player(QStringLiteral("\"[^\"]*/LUMO_pack\""));
    ASSERT_TRUE(script.contains(player)) << script.toStdString();
    script.replace(player, QLatin1Char('"') + ProgramPath(QStringLiteral("LUMO_pack")) + QLatin1Char('"'));
    QTemporaryDir root;
    const QString copy = root.path() + QStringLiteral("/lumo");
    lumo::test::writeFile(copy, script.toUtf8());
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/home")));
    ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/cwd")));

    const Answer help = RunProgram(copy, QStringLiteral("--help"), root.path());
    EXPECT_EQ(help.status, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith("usage: lumo\n")) << help.out.toStdString();
    const Answer version = RunProgram(copy, QStringLiteral("--version"), root.path());
    EXPECT_EQ(version.status, 0) << version.err.toStdString();
    EXPECT_TRUE(version.out.startsWith("lumo (LUMO) ")) << version.out.toStdString();
    const Answer bogus = RunProgram(copy, QStringLiteral("--bogus"), root.path());
    EXPECT_EQ(bogus.status, 2);
    EXPECT_TRUE(bogus.err.startsWith("lumo: unknown option --bogus\nusage: lumo\n")) << bogus.err.toStdString();
}

}  // namespace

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
        gunzip.start(QStringLiteral("gzip"),
                     {QStringLiteral("-dc"),
                      root.path() + QStringLiteral("/usr/share/man/man1/") + tool + QStringLiteral(".1.gz")});
        ASSERT_TRUE(gunzip.waitForFinished(30000));
        const QByteArray page = gunzip.readAllStandardOutput();
        EXPECT_EQ(gunzip.exitCode(), 0) << "no manual page";
        EXPECT_TRUE(page.contains(".SH OPTIONS") || page.contains(".SH DESCRIPTION\n.TP"))
            << page.left(400).toStdString();
        EXPECT_FALSE(page.contains("for its commands")) << "a page that only points at --help";
    }
}
