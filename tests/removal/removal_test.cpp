// LUMOREMOVE, LUMOUNIST and the setup tool run as real processes on a temporary installation
// made by "lumo-setup install", with a private settings store, temporary, runtime and home folder.
#include "removal/Installation.h"

#include <QFile>

using namespace lumo;
using namespace lumo::test;

namespace {

const QString kProduct = QString::fromLatin1(registry::kProductKey);

bool KeyExists(const Installation &inst, const QString &key) { return inst.Store().OpenKey(key) == registry::Ok; }

// Gives each installed course a learner with progress, as the player would.
void AddLearners(const Installation &inst)
{
    registry::Store store = inst.Store();
    for (const char *course : {"Coffee_PCK", "Tea_PCK"}) {
        const QString modules = kProduct + QLatin1Char('\\') + QLatin1String(course) + QStringLiteral("\\learner1\\modules\\module1");
        ASSERT_EQ(store.CreateKey(modules), registry::Ok);
        ASSERT_EQ(store.WriteText(modules, QStringLiteral("complete"), "T"), registry::Ok);
    }
}

// An uninstaller script that records that it ran and removes nothing.
QString RecordingUninstaller(const Installation &inst)
{
    const QString script = writeFile(inst.Path(QStringLiteral("record.sh")), "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/uninstaller-ran\"\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    return script;
}

} // namespace

TEST(Removal, InstallWritesLogStoreAndCourseKeys)
{
    Installation inst;
    const QString dest = inst.Install(inst.MakeProgramFolder());
    for (const char *name : {"LUMO_pack", "LUMOREMOVE", "LUMOUNIST", "lumo-setup", "st6unst.log", "VB_Text.txt", "Tea_PCK/Content/0001MOD.rtf"})
        EXPECT_TRUE(QFileInfo::exists(dest + QLatin1Char('/') + QLatin1String(name))) << name;
    QFile log(dest + QStringLiteral("/st6unst.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    EXPECT_TRUE(lines.contains((dest + QStringLiteral("/Coffee_PCK/Content\n")).toUtf8()));
    EXPECT_TRUE(lines.contains((dest + QStringLiteral("/LUMO_pack\n")).toUtf8()));

    registry::Value path;
    ASSERT_EQ(inst.Store().ReadValue(kProduct, QStringLiteral("path"), path), registry::Ok);
    EXPECT_EQ(path.text, (dest + QLatin1Char('/')).toUtf8());
    EXPECT_TRUE(KeyExists(inst, kProduct + QStringLiteral("\\Coffee_PCK")));
    EXPECT_TRUE(KeyExists(inst, kProduct + QStringLiteral("\\Tea_PCK")));

    // A second install into the same, now full, folder is refused and changes nothing.
    const QStringList before = Installation::Listing(dest);
    const Ran again = inst.Run(QStringLiteral("lumo-setup"), {QStringLiteral("install"), dest, QStringLiteral("--from"), inst.Path(QStringLiteral("source"))});
    EXPECT_NE(again.code, 0);
    EXPECT_EQ(Installation::Listing(dest), before);
}

TEST(Removal, NormalRemovalDeletesFolderAndProductKeyOnly)
{
    Installation inst;
    const QString dest = inst.Install(inst.MakeProgramFolder());
    AddLearners(inst);
    // Things the installer never wrote: a learner's notes, read-only ones, and a link to a
    // folder outside; a sibling whose name starts like the install folder.
    writeFile(dest + QStringLiteral("/Notes/mine.txt"), "notes");
    QFile::setPermissions(dest + QStringLiteral("/Notes/mine.txt"), QFile::ReadOwner);
    QFile::setPermissions(dest + QStringLiteral("/Notes"), QFile::ReadOwner | QFile::ExeOwner);
    const QString outside = writeFile(inst.Path(QStringLiteral("outside/keep.txt")), "keep");
    ASSERT_TRUE(QFile::link(inst.Path(QStringLiteral("outside")), dest + QStringLiteral("/Tea_PCK/Shared")));
    const QString sibling = writeFile(inst.Path(QStringLiteral("inst2/keep.txt")), "keep");
    ASSERT_EQ(inst.Store().CreateKey(QStringLiteral("SOFTWARE\\LUMO\\Other")), registry::Ok);

    const Ran r = inst.Run(QStringLiteral("LUMOREMOVE"));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_TRUE(inst.WaitForDeleter());

    EXPECT_FALSE(QFileInfo::exists(dest));
    EXPECT_FALSE(KeyExists(inst, kProduct));
    EXPECT_FALSE(KeyExists(inst, kProduct + QStringLiteral("\\Tea_PCK\\learner1")));
    EXPECT_TRUE(KeyExists(inst, QStringLiteral("SOFTWARE\\LUMO\\Other")));
    // The copy of LUMOUNIST and its private folder are gone too.
    EXPECT_TRUE(inst.DeleterCopies().isEmpty()) << inst.DeleterCopies().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(sibling));
}

TEST(Removal, AnsweringNoLeavesEverything)
{
    Installation inst;
    const QString dest = inst.Install(inst.MakeProgramFolder());
    AddLearners(inst);
    // The real uninstaller, asking on its terminal; the answer is no.
    const QString script = writeFile(inst.Path(QStringLiteral("answer-no.sh")),
        QStringLiteral("#!/bin/sh\necho n | exec \"%1\" uninstall \"$@\"\n").arg(Installation::Program(QStringLiteral("lumo-setup"))).toUtf8());
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    inst.Env().insert(QStringLiteral("LUMO_UNINSTALLER"), script);
    const QStringList before = Installation::Listing(dest);

    const Ran r = inst.Run(QStringLiteral("LUMOREMOVE"));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_TRUE(inst.WaitForDeleter());

    EXPECT_EQ(Installation::Listing(dest), before);
    EXPECT_TRUE(KeyExists(inst, kProduct + QStringLiteral("\\Coffee_PCK\\learner1\\modules\\module1")));
    registry::Value path;
    EXPECT_EQ(inst.Store().ReadValue(kProduct, QStringLiteral("path"), path), registry::Ok);

    // The uninstaller on its own: no removes nothing and fails; yes removes what it installed.
    const QString log = dest + QStringLiteral("/st6unst.log");
    EXPECT_NE(inst.Run(QStringLiteral("lumo-setup"), {QStringLiteral("uninstall"), QStringLiteral("/n"), log}, "no\n").code, 0);
    EXPECT_NE(inst.Run(QStringLiteral("lumo-setup"), {QStringLiteral("uninstall"), log}).code, 0);  // no answer at all
    EXPECT_EQ(Installation::Listing(dest), before);
    EXPECT_EQ(inst.Run(QStringLiteral("lumo-setup"), {QStringLiteral("uninstall"), QStringLiteral("/n"), log}, "y\n").code, 0);
    EXPECT_FALSE(QFileInfo::exists(dest));
}

TEST(Removal, AnotherHolderOfTheLockKeepsTheDeleterWaiting)
{
    Installation inst;
    const QString dest = inst.Install(inst.MakeProgramFolder());
    LockHolder other(inst.Path(QStringLiteral("run")));
    ASSERT_TRUE(other.Held());

    const Ran r = inst.Run(QStringLiteral("LUMOREMOVE"));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_FALSE(inst.DeleterProcesses().isEmpty());
    // However long the other holder stays, nothing is removed meanwhile.
    QThread::sleep(3);
    EXPECT_FALSE(inst.DeleterProcesses().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/LUMO_pack")));
    EXPECT_TRUE(KeyExists(inst, kProduct));

    other.Release();
    ASSERT_TRUE(inst.WaitForDeleter());
    EXPECT_FALSE(QFileInfo::exists(dest));
    EXPECT_FALSE(KeyExists(inst, kProduct));
}

TEST(Removal, WithoutProductKeyNothingStarts)
{
    Installation inst;
    const Ran launcher = inst.Run(QStringLiteral("LUMOREMOVE"));
    EXPECT_NE(launcher.code, 0);
    EXPECT_TRUE(launcher.err.contains(QStringLiteral("Course not found.")));
    EXPECT_TRUE(inst.DeleterCopies().isEmpty());
    EXPECT_TRUE(inst.DeleterProcesses().isEmpty());

    const Ran deleter = inst.Run(Installation::Program(QStringLiteral("LUMOUNIST")));
    EXPECT_NE(deleter.code, 0);
    EXPECT_TRUE(deleter.err.contains(QStringLiteral("Course not located.")));

    // A product key without "path": the launcher says the same and starts nothing.
    ASSERT_EQ(inst.Store().CreateKey(kProduct), registry::Ok);
    const Ran noPath = inst.Run(QStringLiteral("LUMOREMOVE"));
    EXPECT_NE(noPath.code, 0);
    EXPECT_TRUE(noPath.err.contains(QStringLiteral("Course not found.")));
    EXPECT_TRUE(inst.DeleterCopies().isEmpty());
}

// A "path" that is no installation of the player: LUMOUNIST deletes nothing, runs no
// uninstaller, keeps the store and says why.
TEST(Removal, UnsafeInstallFoldersDeleteNothing)
{
    Installation inst;
    const QString home = inst.Path(QStringLiteral("home"));
    // The home folder looks like an installation, so only the home check stands in the way.
    for (const char *name : {"LUMO_pack", "st6unst.log", "Tea_PCK/Content/0001MOD.rtf"})
        writeFile(home + QLatin1Char('/') + QLatin1String(name), "x");
    writeFile(inst.Path(QStringLiteral("plain/data.txt")), "x");
    writeFile(inst.Path(QStringLiteral("halfway/LUMO_pack")), "x");
    ASSERT_TRUE(QFile::link(home, inst.Path(QStringLiteral("homelink"))));
    inst.Env().insert(QStringLiteral("LUMO_UNINSTALLER"), RecordingUninstaller(inst));
    AddLearners(inst);

    const struct { const char *label; QString path; } cases[] = {
        {"root", QStringLiteral("/")},
        {"home", home + QLatin1Char('/')},
        {"home without slash", home},
        {"home written with dots", home + QStringLiteral("/../home/")},
        {"link to home", inst.Path(QStringLiteral("homelink/"))},
        {"parent of home", inst.Path(QString())},
        {"relative", QStringLiteral("home/")},
        {"never an installation", inst.Path(QStringLiteral("plain/"))},
        {"player without install log", inst.Path(QStringLiteral("halfway/"))},
        {"missing", inst.Path(QStringLiteral("gone/"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(inst.Store().WriteText(kProduct, QStringLiteral("path"), c.path.toUtf8()), registry::Ok);
        const QStringList before = Installation::Listing(inst.Path(QString()));
        const Ran r = inst.Run(Installation::Program(QStringLiteral("LUMOUNIST")));
        EXPECT_NE(r.code, 0);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Nothing was removed"))) << r.err.toStdString();
        EXPECT_EQ(Installation::Listing(inst.Path(QString())), before);
        EXPECT_FALSE(QFileInfo::exists(inst.Path(QStringLiteral("uninstaller-ran"))));
        EXPECT_TRUE(KeyExists(inst, kProduct + QStringLiteral("\\Tea_PCK\\learner1")));
    }
}

TEST(Removal, PathWithoutFinalSlashIsTheSameFolder)
{
    Installation inst;
    const QString dest = inst.Install(inst.MakeProgramFolder());
    const QString sibling = writeFile(inst.Path(QStringLiteral("inst_old/keep.txt")), "keep");
    ASSERT_EQ(inst.Store().WriteText(kProduct, QStringLiteral("path"), dest.toUtf8()), registry::Ok);

    const Ran r = inst.Run(Installation::Program(QStringLiteral("LUMOUNIST")));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dest));
    EXPECT_TRUE(QFileInfo::exists(sibling));
    EXPECT_FALSE(KeyExists(inst, kProduct));
}

TEST(Removal, UninstallerTouchesNothingOutsideTheLogsFolder)
{
    Installation inst;
    const QString dest = inst.Install(inst.MakeProgramFolder());
    const QString outside = writeFile(inst.Path(QStringLiteral("outside/keep.txt")), "keep");
    ASSERT_TRUE(QFile::link(inst.Path(QStringLiteral("outside")), dest + QStringLiteral("/Linked")));
    QFile log(dest + QStringLiteral("/st6unst.log"));
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write((outside + QLatin1Char('\n') + dest + QStringLiteral("/../outside/keep.txt\n") + dest + QStringLiteral("/Linked/keep.txt\n")
               + inst.Path(QStringLiteral("outside")) + QLatin1Char('\n')).toUtf8());
    log.close();

    const Ran r = inst.Run(QStringLiteral("lumo-setup"), {QStringLiteral("uninstall"), dest + QStringLiteral("/st6unst.log"), QStringLiteral("--yes")});
    // Skipped lines make the uninstall a failure, said as one.
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("4 line(s)")) && r.err.contains(QStringLiteral("not removed whole"))) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("Removed the installation")));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/LUMO_pack")));
    // The link was not in the log: it and its folder stay.
    EXPECT_EQ(Installation::Listing(dest), QStringList{dest + QStringLiteral("/Linked -> ") + inst.Path(QStringLiteral("outside"))});
}

TEST(Removal, AddAndRemoveCourses)
{
    Installation inst;
    const QString dest = inst.Install(inst.MakeProgramFolder());
    AddLearners(inst);
    writeFile(inst.Path(QStringLiteral("new/Wine_PCK/Content/0001MOD.rtf")), "{\\rtf1 Wine}");
    const QString setup = QStringLiteral("lumo-setup");

    EXPECT_EQ(inst.Run(setup, {QStringLiteral("add-course"), inst.Path(QStringLiteral("new/Wine_PCK"))}).code, 0);
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/Wine_PCK/Content/0001MOD.rtf")));
    EXPECT_TRUE(KeyExists(inst, kProduct + QStringLiteral("\\Wine_PCK")));
    // Twice, or a folder that is no course package, is refused.
    EXPECT_NE(inst.Run(setup, {QStringLiteral("add-course"), inst.Path(QStringLiteral("new/Wine_PCK"))}).code, 0);
    EXPECT_NE(inst.Run(setup, {QStringLiteral("add-course"), inst.Path(QStringLiteral("new"))}).code, 0);

    // Kept progress stays in the store; otherwise learners and progress go with the course.
    EXPECT_EQ(inst.Run(setup, {QStringLiteral("remove-course"), QStringLiteral("tea"), QStringLiteral("--keep-progress")}).code, 0);
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/Tea_PCK")));
    EXPECT_TRUE(KeyExists(inst, kProduct + QStringLiteral("\\Tea_PCK\\learner1\\modules")));
    EXPECT_EQ(inst.Run(setup, {QStringLiteral("remove-course"), QStringLiteral("Coffee_PCK")}).code, 0);
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/Coffee_PCK")));
    EXPECT_FALSE(KeyExists(inst, kProduct + QStringLiteral("\\Coffee_PCK")));
    for (const char *bad : {"../inst", "Nope", "*"})
        EXPECT_NE(inst.Run(setup, {QStringLiteral("remove-course"), QLatin1String(bad)}).code, 0) << bad;

    // The added course is in the install log: the uninstaller removes the whole folder.
    EXPECT_EQ(inst.Run(setup, {QStringLiteral("uninstall"), dest + QStringLiteral("/st6unst.log"), QStringLiteral("--yes")}).code, 0);
    EXPECT_FALSE(QFileInfo::exists(dest));
}
