// "lumo-setup install" of the build's demo program folder into a fresh folder, then the
// installed player started from there: it lists the installed courses, and a course added
// with "lumo-setup add-course" joins the list.
#include "removal/Installation.h"

using namespace lumo;
using namespace lumo::test;

namespace {

// Starts the installed player with a script that picks the course from the start-up list and
// opens it. The pick only succeeds when the course is listed; otherwise the script gives up
// (exit code 3).
Ran OpenCourseFromList(Installation &inst, const QString &dest, const QString &course)
{
    const QString script =
        writeFile(inst.Path(QStringLiteral("pick.txt")),
                  QStringLiteral("type CourseList %1\nclick BeginCourse\nquit\n").arg(course).toUtf8());
    inst.Env().insert(QStringLiteral("LUMO_SCRIPT"), script);
    return inst.Run(dest + QStringLiteral("/LUMO_pack"));
}

}  // namespace

TEST(InstallEndToEnd, InstalledPlayerListsItsCoursesAndAnAddedOne)
{
    const QString demo = binaryDir() + QStringLiteral("/demo");
    if (!QFileInfo::exists(demo + QStringLiteral("/LUMO_pack")))
        GTEST_SKIP() << "build the demo program folder first: cmake --build build --target lumo_demo";
    Installation inst;
    const QString dest = inst.Install(demo);
    ASSERT_TRUE(QFileInfo(dest + QStringLiteral("/LUMO_pack")).isExecutable());
    // The installed program carries no script steps: the scripted build of the same player takes
    // its place and name.
    ASSERT_TRUE(QFile::remove(dest + QStringLiteral("/LUMO_pack")));
    ASSERT_TRUE(QFile::copy(binDir() + QStringLiteral("/LUMO_pack_scripted"), dest + QStringLiteral("/LUMO_pack")));

    const QStringList courses = QDir(dest).entryList({QStringLiteral("*_PCK")}, QDir::Dirs);
    ASSERT_EQ(courses.size(), 2);
    for (const QString &folder : courses) {
        const Ran r = OpenCourseFromList(inst, dest, folder.chopped(4));
        EXPECT_EQ(r.code, 0) << folder.toStdString() << r.err.toStdString();
    }
    // A course that is not installed cannot be picked.
    EXPECT_EQ(OpenCourseFromList(inst, dest, QStringLiteral("Wine_Tasting")).code, 3);

    // A third course, copied from one of the demo's, added beside the installed player.
    const QString extra = inst.Path(QStringLiteral("new/Wine_Tasting_PCK"));
    QDir().mkpath(extra);
    ASSERT_EQ(inst.Run(QStringLiteral("/bin/cp"),
                       {QStringLiteral("-R"), dest + QLatin1Char('/') + courses.first() + QStringLiteral("/."), extra})
                  .code,
              0);
    const Ran added = inst.Run(QStringLiteral("lumo-setup"), {QStringLiteral("add-course"), extra});
    ASSERT_EQ(added.code, 0) << added.err.toStdString();
    const Ran r = OpenCourseFromList(inst, dest, QStringLiteral("Wine_Tasting"));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();

    // The sound output and the Flash player of the demo folder (plugins and Ruffle) were
    // installed with it, and the uninstaller removes them with the rest.
    for (const char *part : {"lumo_sound.so", "lumo_flash.so", "ruffle/ruffle.js"})
        EXPECT_EQ(QFileInfo::exists(dest + QLatin1Char('/') + QLatin1String(part)),
                  QFileInfo::exists(demo + QLatin1Char('/') + QLatin1String(part)))
            << part;
    const Ran removed =
        inst.Run(QStringLiteral("lumo-setup"),
                 {QStringLiteral("uninstall"), dest + QStringLiteral("/st6unst.log"), QStringLiteral("--yes")});
    EXPECT_EQ(removed.code, 0) << removed.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/ruffle")));
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/lumo_flash.so")));
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/lumo_sound.so")));
}
