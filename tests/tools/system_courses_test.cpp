// Courses installed for every account: "lumo-setup add-course --system" lists them in the system
// defaults, and a second account, whose own settings store has never heard of them, finds them
// in the course scan the player and lumo-check use, while its store stays its own.
#include "platform/registry/Registry.h"
#include "platform/registry/SystemDefaults.h"
#include "player/core/CourseScan.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::core;
using registry::SystemDefaults;

namespace {

class SystemCourses : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString programFolder, systemDir, outside;
    QByteArray oldSystemDir;

    void SetUp() override
    {
        programFolder = tmp.path() + QStringLiteral("/opt/lumo");
        systemDir = tmp.path() + QStringLiteral("/var/lib/lumo");
        outside = tmp.path() + QStringLiteral("/media");
        // Coffee_PCK stands in the installation before any command runs, Extra_PCK has to be
        // brought in, and Notes has no Content page, so it is refused as a course.
        test::writeFile(programFolder + QStringLiteral("/Coffee_PCK/Content/0001.rtf"), "{\\rtf1 page}");
        test::writeFile(outside + QStringLiteral("/Extra_PCK/Content/0001.rtf"), "{\\rtf1 extra}");
        test::writeFile(outside + QStringLiteral("/Notes/readme.txt"), "not a course");
        // The administrator's system installation lives in programFolder.
        test::writeFile(SystemDefaults::FilePath(systemDir), "path=" + QFile::encodeName(programFolder) + "/\n");
        oldSystemDir = qgetenv("LUMO_SYSTEM_DIR");
        qputenv("LUMO_SYSTEM_DIR", QFile::encodeName(systemDir));
    }
    void TearDown() override { qputenv("LUMO_SYSTEM_DIR", oldSystemDir); }

    QString account(const QString &name) const
    {
        return tmp.path() + QStringLiteral("/home/") + name + QStringLiteral("/registry.db");
    }

    QString pathPrefix;  // folders put before the PATH of lumo-setup

    // lumo-setup as the administrator: its own account's store is store.
    int setup(const QStringList &args, const QString &store, QByteArray *err = nullptr) const
    {
        const QString program = test::binDir() + QStringLiteral("/lumo-setup");
        if (!QFileInfo(program).isExecutable()) {
            ADD_FAILURE() << "build lumo-setup first: " << program.toStdString();
            return -1;
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMO_SYSTEM_DIR"), systemDir);
        env.insert(QStringLiteral("LUMO_REGISTRY"), store);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!pathPrefix.isEmpty())
            env.insert(QStringLiteral("PATH"), pathPrefix + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(30000))
            return -1;
        if (err)
            *err = p.readAllStandardError();
        return p.exitCode();
    }

    // Scans as an account whose settings are in store. The names keep the order of the scan, so
    // comparing with a list checks order and duplicates as well as membership.
    QStringList listed(const QString &folder, const QString &store) const
    {
        registry::Store s(store);
        QStringList names;
        for (const CourseEntry &c : ScanCourses(folder, s))
            names << c.folderName;
        return names;
    }
};

TEST_F(SystemCourses, ASecondAccountSeesTheCoursesWithItsOwnStore)
{
    const QString admin = account(QStringLiteral("admin"));
    // A course already in the program folder (as the package installs it) is only listed; one
    // from elsewhere is copied in.
    EXPECT_EQ(
        setup({QStringLiteral("add-course"), QStringLiteral("--system"), programFolder + QStringLiteral("/Coffee_PCK")},
              admin),
        0);
    EXPECT_EQ(setup({QStringLiteral("add-course"), QStringLiteral("--system"), outside + QStringLiteral("/Extra_PCK")},
                    admin),
              0);
    EXPECT_TRUE(QFileInfo::exists(programFolder + QStringLiteral("/Extra_PCK/Content/0001.rtf")));
    EXPECT_FALSE(QFileInfo::exists(admin)) << "a system course is not written in the installer's own store";
    EXPECT_TRUE(QFile::permissions(SystemDefaults::FilePath(systemDir)) & QFileDevice::ReadOther);

    const QStringList expected = {QStringLiteral("Coffee_PCK"), QStringLiteral("Extra_PCK")};
    EXPECT_EQ(listed(programFolder, account(QStringLiteral("second"))), expected);
    EXPECT_EQ(listed(programFolder + QLatin1Char('/'), account(QStringLiteral("third"))), expected);

    // The second account's learners go to its own store; the first account's stays empty.
    {
        registry::Store second(account(QStringLiteral("second")));
        ASSERT_EQ(second.CreateKey(QString::fromLatin1(registry::kProductKey) + QStringLiteral("\\Coffee_PCK\\Ann")),
                  registry::Ok);
    }
    registry::Store first(account(QStringLiteral("first")));
    EXPECT_NE(first.OpenKey(QString::fromLatin1(registry::kProductKey) + QStringLiteral("\\Coffee_PCK\\Ann")),
              registry::Ok);
    EXPECT_EQ(listed(programFolder, account(QStringLiteral("first"))), expected);

    // Adding a course again changes nothing; the list keeps each course once.
    EXPECT_EQ(
        setup({QStringLiteral("add-course"), QStringLiteral("--system"), programFolder + QStringLiteral("/Coffee_PCK")},
              admin),
        0);
    EXPECT_EQ(SystemDefaults::Load().courses, expected);
}

// lumo-check, run by an account that has never started the player (no settings store of its
// own), sees the courses installed for every account as the player does, and creates no store.
TEST_F(SystemCourses, LumoCheckOfAFreshAccountSeesTheSystemCourses)
{
    ASSERT_EQ(
        setup({QStringLiteral("add-course"), QStringLiteral("--system"), programFolder + QStringLiteral("/Coffee_PCK")},
              account(QStringLiteral("admin"))),
        0);
    const QString fresh = account(QStringLiteral("fresh"));
    QProcess check;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMO_SYSTEM_DIR"), systemDir);
    env.insert(QStringLiteral("LUMO_REGISTRY"), fresh);
    check.setProcessEnvironment(env);
    check.start(test::binDir() + QStringLiteral("/lumo-check"), {programFolder});
    ASSERT_TRUE(check.waitForFinished(30000));
    const QByteArray out = check.readAllStandardOutput(), err = check.readAllStandardError();
    EXPECT_TRUE(out.startsWith("Course Coffee (Coffee_PCK)\n")) << out.toStdString() << err.toStdString();
    EXPECT_FALSE(err.contains("no registered course package")) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_EQ(listed(programFolder, fresh), QStringList{QStringLiteral("Coffee_PCK")});
}

TEST_F(SystemCourses, SystemCoursesCountOnlyInTheSystemProgramFolder)
{
    ASSERT_EQ(
        setup({QStringLiteral("add-course"), QStringLiteral("--system"), programFolder + QStringLiteral("/Coffee_PCK")},
              account(QStringLiteral("admin"))),
        0);
    // A user's own installation with a package of the same name does not inherit the listing.
    const QString own = tmp.path() + QStringLiteral("/home/user/lumo");
    test::writeFile(own + QStringLiteral("/Coffee_PCK/Content/0001.rtf"), "{\\rtf1 page}");
    EXPECT_TRUE(listed(own, account(QStringLiteral("user"))).isEmpty());
    // Without the system defaults nothing is listed for a fresh account.
    qputenv("LUMO_SYSTEM_DIR", QFile::encodeName(tmp.path() + QStringLiteral("/nowhere")));
    EXPECT_TRUE(listed(programFolder, account(QStringLiteral("second"))).isEmpty());
}

TEST_F(SystemCourses, RefusalsLeaveNothingBehind)
{
    const QString admin = account(QStringLiteral("admin"));
    struct Case {
        const char *what;
        QString folder;
    };
    const Case cases[] = {
        {"not a course package", outside + QStringLiteral("/Notes")},
        {"no such folder", outside + QStringLiteral("/Missing_PCK")},
        {"a course of that name is there already", tmp.path() + QStringLiteral("/Coffee_PCK")},
    };
    test::writeFile(tmp.path() + QStringLiteral("/Coffee_PCK/other.txt"), "another course of the same name");
    QFile list(SystemDefaults::FilePath(systemDir));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QByteArray listBefore = list.readAll();
    list.close();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray err;
        EXPECT_EQ(setup({QStringLiteral("add-course"), QStringLiteral("--system"), c.folder}, admin, &err), 1);
        EXPECT_TRUE(err.startsWith("lumo-setup: ")) << err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(programFolder + QStringLiteral("/Coffee_PCK/other.txt")));
        ASSERT_TRUE(list.open(QIODevice::ReadOnly));
        EXPECT_EQ(list.readAll(), listBefore);
        list.close();
    }
    // Without a system installation there is nowhere to add a course.
    QFile::remove(SystemDefaults::FilePath(systemDir));
    if (!QFileInfo::exists(QString::fromLatin1(registry::kSystemProgramFolder))) {
        QByteArray err;
        EXPECT_EQ(
            setup({QStringLiteral("add-course"), QStringLiteral("--system"), outside + QStringLiteral("/Extra_PCK")},
                  admin, &err),
            1);
        EXPECT_TRUE(err.contains("does not exist")) << err.toStdString();
    }
}

// A course added for every account is removed the same way: its folder from the system program
// folder and its line from the list; a course a Debian package installed is left to dpkg.
TEST_F(SystemCourses, RemoveCourseSystemUndoesAddCourseSystem)
{
    const QString admin = account(QStringLiteral("admin"));
    ASSERT_EQ(
        setup({QStringLiteral("add-course"), QStringLiteral("--system"), programFolder + QStringLiteral("/Coffee_PCK")},
              admin),
        0);
    ASSERT_EQ(setup({QStringLiteral("add-course"), QStringLiteral("--system"), outside + QStringLiteral("/Extra_PCK")},
                    admin),
              0);

    // Without a user installation of its own, the plain command points at --system.
    QByteArray err;
    EXPECT_EQ(setup({QStringLiteral("remove-course"), QStringLiteral("Extra")}, admin, &err), 1);
    EXPECT_TRUE(err.contains("remove-course --system Extra")) << err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(programFolder + QStringLiteral("/Extra_PCK")));

    EXPECT_EQ(
        setup({QStringLiteral("remove-course"), QStringLiteral("--system"), QStringLiteral("extra")}, admin, &err), 0)
        << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(programFolder + QStringLiteral("/Extra_PCK")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/Extra_PCK/Content/0001.rtf"))) << "the source stays";
    EXPECT_EQ(SystemDefaults::Load().courses, QStringList{QStringLiteral("Coffee_PCK")});
    EXPECT_EQ(listed(programFolder, account(QStringLiteral("second"))), QStringList{QStringLiteral("Coffee_PCK")});
    EXPECT_TRUE(QFile::permissions(SystemDefaults::FilePath(systemDir)) & QFileDevice::ReadOther);

    // Nothing of that name is installed any more.
    EXPECT_EQ(
        setup({QStringLiteral("remove-course"), QStringLiteral("--system"), QStringLiteral("Extra")}, admin, &err), 1);
    EXPECT_TRUE(err.contains("no course Extra_PCK")) << err.toStdString();
    for (const char *bad : {"..", "a/b", "*"}) {
        EXPECT_EQ(setup({QStringLiteral("remove-course"), QStringLiteral("--system"), QLatin1String(bad)}, admin), 1)
            << bad;
    }

    // A course whose folder belongs to a Debian package (dpkg-query says so) is refused whole.
    const QString bin = tmp.path() + QStringLiteral("/bin");
    test::writeFile(bin + QStringLiteral("/dpkg-query"),
                    "#!/bin/sh\ncase \"$2\" in */Coffee_PCK) echo \"lumo-demo-courses: $2\"; exit 0;; esac\nexit 1\n");
    QFile::setPermissions(bin + QStringLiteral("/dpkg-query"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    pathPrefix = bin;
    EXPECT_EQ(
        setup({QStringLiteral("remove-course"), QStringLiteral("--system"), QStringLiteral("Coffee")}, admin, &err), 1);
    EXPECT_TRUE(err.contains("belongs to the package lumo-demo-courses")) << err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(programFolder + QStringLiteral("/Coffee_PCK/Content/0001.rtf")));
    EXPECT_EQ(SystemDefaults::Load().courses, QStringList{QStringLiteral("Coffee_PCK")});
}

TEST(SystemDefaultsFile, ReadsCoursesAndSkipsWhatItDoesNotKnow)
{
    QTemporaryDir tmp;
    test::writeFile(SystemDefaults::FilePath(tmp.path()), "# written by hand\r\n"
                                                          "path=/srv/lumo//\r\n"
                                                          "course=Coffee_PCK\n"
                                                          "course=../Escape_PCK\n"
                                                          "course=\n"
                                                          "colour=blue\n"
                                                          "course=Caf\xc3\xa9_PCK\n");
    const SystemDefaults d = SystemDefaults::Load(tmp.path());
    EXPECT_EQ(d.programFolder, QStringLiteral("/srv/lumo"));
    EXPECT_EQ(d.courses, (QStringList{QStringLiteral("Coffee_PCK"), QString::fromUtf8("Caf\xc3\xa9_PCK")}));
    EXPECT_TRUE(d.HasCourse(QStringLiteral("COFFEE_pck")));
    EXPECT_FALSE(d.HasCourse(QStringLiteral("Escape_PCK")));
    EXPECT_FALSE(d.HasCourse(QString()));
    EXPECT_EQ(SystemDefaults::Load(tmp.path() + QStringLiteral("/none")).ProgramFolderOrDefault(),
              QStringLiteral("/opt/lumo"));
}

}  // namespace
