// "lumo-setup" on packages as they come: a course folder named in Windows-1252 bytes is installed
// and registered under the name the player's scan looks for, and a package with a link that leads
// out of it is refused instead of bringing the linked file in.
#include "removal/Installation.h"

#include "platform/registry/Registry.h"
#include "player/core/CourseScan.h"
#include "support/PackageBytes.h"

#include <cstdio>
#include <functional>

using namespace lumo;
using namespace lumo::core;
using namespace lumo::test;

namespace {

// Runs lumo-setup on packages and checks the outcome in the installed files, the registry store
// and the program's messages. A course name takes two forms on the way: the disk keeps the raw
// byte 0xE9, while the registry key holds the character é, so such paths stay in QByteArray and
// keys are built as QString. The tests that add a course install the program folder first, because
// add-course copies into that installation.
const QString kProduct = QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package");

// symlink stores the target text unchanged, so a relative target is resolved from the folder that
// holds the link. A failed ASSERT returns from this helper alone, and the calling test goes on.
void Link(const QString &target, const QString &at)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0)
        << at.toStdString();
}

}  // namespace

TEST(SetupPackages, ACourseFolderNamedInWindows1252IsInstalledAndRegistered)
{
    Installation inst;
    const QString src = inst.MakeProgramFolder();
    // 0xE9 is é in Windows-1252, but followed by an underscore it is not valid UTF-8, so the
    // folder is made with mkdir on raw bytes and not through a QString path.
    const QByteArray course = QFile::encodeName(src) + "/Caf\xe9_PCK";
    ASSERT_EQ(::mkdir(course.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((course + "/Content").constData(), 0755), 0);
    writeFile(QFile::decodeName(QFile::encodeName(src) + "/Tea_PCK/Content/0002PGE.rtf"), "{\\rtf1 two}");
    ASSERT_TRUE(test::WriteBytesFile(course + "/Content/0001MOD.rtf", "{\\rtf1 Caf\\'e9}"));
    const QString dest = inst.Install(src);
    EXPECT_EQ(files::KindOf(QFile::encodeName(dest) + "/Caf\xe9_PCK/Content/0001MOD.rtf"), files::NodeKind::File);
    registry::Store store = inst.Store();
    EXPECT_EQ(store.OpenKey(kProduct + QString::fromUtf8("\\Café_PCK")), registry::Ok);
    // The player's scan of the installation lists it under the same name.
    const auto courses =
        ScanCourses(dest, [&](const QString &name) { return store.OpenKey(kProduct + u'\\' + name) == registry::Ok; });
    QStringList listed;
    for (const CourseEntry &c : courses)
        listed << c.name;
    // The scan's names lack the _PCK ending that folders and keys carry, so Café_PCK is listed as
    // Café.
    EXPECT_EQ(listed, (QStringList{QString::fromUtf8("Café"), "Coffee", "Tea"}));
}

TEST(SetupPackages, AddCourseRefusesALinkOutOfThePackageAndKeepsLinksInside)
{
    Installation inst;
    const QString dest = inst.Install(inst.MakeProgramFolder());
    const QString secret = inst.Path("home/secret.txt");
    writeFile(secret, "private");
    QDir().mkpath(inst.Path("home/photos"));

    struct Case {
        const char *name;
        std::function<void(const QString &)> add;  // adds a link to the package folder given
        bool refused;
    };
    // For the relative link, the three steps up from new/Add2_PCK/Content reach Add2_PCK, new and
    // then the folder that holds home, so it ends at the same secret.txt as the absolute one. The
    // lambdas capture by reference and must run within this test.
    const Case cases[] = {
        {"a page linked to a file outside", [&](const QString &p) { Link(secret, p + "/Content/0002PGE.rtf"); }, true},
        {"a relative link climbing out",
         [&](const QString &p) { Link("../../../home/secret.txt", p + "/Content/0002PGE.rtf"); }, true},
        {"a folder linked outside", [&](const QString &p) { Link(inst.Path("home/photos"), p + "/Content/images"); },
         true},
        {"links that stay inside",
         [&](const QString &p) {
             Link("0001MOD.rtf", p + "/Content/0002PGE.rtf");
             Link("../Content", p + "/Repository/pages");
         },
         false},
    };
    int n = 0;
    for (const Case &c : cases) {
        // All cases share one installation, so the counter gives each its own name, Add1_PCK to
        // Add4_PCK, and none meets files or keys of another.
        const QString name = QStringLiteral("Add%1_PCK").arg(++n);
        const QString package = inst.Path("new/" + name);
        writeFile(package + "/Content/0001MOD.rtf", "{\\rtf1 One}");
        // symlink makes no parent folders, so Repository has to exist before the last case links
        // pages into it.
        QDir().mkpath(package + "/Repository");
        c.add(package);
        const Ran r = inst.Run("lumo-setup", {"add-course", package});
        const QString installed = dest + u'/' + name;
        if (c.refused) {
            EXPECT_NE(r.code, 0) << c.name;
            EXPECT_TRUE(r.err.contains("leads out of its course package")) << c.name << ": " << r.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(installed)) << c.name;
            EXPECT_NE(inst.Store().OpenKey(kProduct + u'\\' + name), registry::Ok) << c.name;
        } else {
            ASSERT_EQ(r.code, 0) << c.name << ": " << r.err.toStdString();
            // Copied as links into the copy itself, so nothing points back at the source.
            EXPECT_EQ(QFileInfo(installed + "/Content/0002PGE.rtf").symLinkTarget(),
                      installed + "/Content/0001MOD.rtf");
            EXPECT_EQ(QFileInfo(installed + "/Repository/pages").symLinkTarget(), installed + "/Content");
            // This path crosses both links, pages to Content and 0002PGE.rtf to 0001MOD.rtf, so
            // reading One shows that the chain resolves in the copy.
            QFile page(installed + "/Repository/pages/0002PGE.rtf");
            ASSERT_TRUE(page.open(QIODevice::ReadOnly));
            EXPECT_EQ(page.readAll(), QByteArray("{\\rtf1 One}"));
        }
    }
}

TEST(SetupPackages, AddCourseTakesAFolderNamedInWindows1252)
{
    Installation inst;
    const QString dest = inst.Install(inst.MakeProgramFolder());
    const QByteArray package = QFile::encodeName(inst.Path("new")) + "/Caf\xe9_PCK";
    ASSERT_TRUE(test::WriteBytesFile(package + "/Content/0001MOD caf\xe9.rtf", "{\\rtf1 Caf\\'e9}"));
    // The name goes to lumo-setup as the bytes the file system holds, as a shell passes it.
    const QString script = inst.Path("add.sh");
    // exec replaces the shell with lumo-setup, so the exit code checked below is the tool's own.
    // The single quotes pass the package path as one argument.
    ASSERT_TRUE(test::WriteBytesFile(QFile::encodeName(script),
                                     "exec \"" + QFile::encodeName(Installation::Program("lumo-setup"))
                                         + "\" add-course '" + package + "'\n"));
    const Ran r = inst.Run("/bin/sh", {script});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(files::KindOf(QFile::encodeName(dest) + "/Caf\xe9_PCK/Content/0001MOD caf\xe9.rtf"),
              files::NodeKind::File);
    EXPECT_EQ(inst.Store().OpenKey(kProduct + QString::fromUtf8("\\Café_PCK")), registry::Ok);
    EXPECT_TRUE(r.out.contains(QString::fromUtf8("Added the course Café_PCK"))) << r.out.toStdString();
}
