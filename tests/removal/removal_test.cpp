// LUMOREMOVE, LUMOUNIST and the setup tool run as real processes on a temporary installation
// made by "lumo-setup install", with a private settings store, temporary, runtime and home folder.
#include "platform/files/FileNames.h"
#include "player/reference/RepositoryFiles.h"
#include "removal/Installation.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <functional>
#include <sys/stat.h>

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
        const QString modules =
            kProduct + QLatin1Char('\\') + QLatin1String(course) + QStringLiteral("\\learner1\\modules\\module1");
        ASSERT_EQ(store.CreateKey(modules), registry::Ok);
        ASSERT_EQ(store.WriteText(modules, QStringLiteral("complete"), "T"), registry::Ok);
    }
}

// An uninstaller script that records that it ran and removes nothing.
QString RecordingUninstaller(const Installation &inst)
{
    const QString script = writeFile(inst.Path(QStringLiteral("record.sh")),
                                     "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/uninstaller-ran\"\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    return script;
}

}  // namespace

TEST(Removal, InstallWritesLogStoreAndCourseKeys)
{
    Installation inst;
    const QString dest = inst.Install(inst.MakeProgramFolder());
    for (const char *name : {"LUMO_pack", "LUMOREMOVE", "LUMOUNIST", "lumo-setup", "st6unst.log", "VB_Text.txt",
                             "Tea_PCK/Content/0001MOD.rtf"})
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
    const Ran again = inst.Run(QStringLiteral("lumo-setup"), {QStringLiteral("install"), dest, QStringLiteral("--from"),
                                                              inst.Path(QStringLiteral("source"))});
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
                                     QStringLiteral("#!/bin/sh\necho n | exec \"%1\" uninstall \"$@\"\n")
                                         .arg(Installation::Program(QStringLiteral("lumo-setup")))
                                         .toUtf8());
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
    EXPECT_NE(
        inst.Run(QStringLiteral("lumo-setup"), {QStringLiteral("uninstall"), QStringLiteral("/n"), log}, "no\n").code,
        0);
    EXPECT_NE(inst.Run(QStringLiteral("lumo-setup"), {QStringLiteral("uninstall"), log}).code, 0);  // no answer at all
    EXPECT_EQ(Installation::Listing(dest), before);
    EXPECT_EQ(
        inst.Run(QStringLiteral("lumo-setup"), {QStringLiteral("uninstall"), QStringLiteral("/n"), log}, "y\n").code,
        0);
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

    const struct {
        const char *label;
        QString path;
    } cases[] = {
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
    log.write((outside + QLatin1Char('\n') + dest + QStringLiteral("/../outside/keep.txt\n") + dest
               + QStringLiteral("/Linked/keep.txt\n") + inst.Path(QStringLiteral("outside")) + QLatin1Char('\n'))
                  .toUtf8());
    log.close();

    const Ran r =
        inst.Run(QStringLiteral("lumo-setup"),
                 {QStringLiteral("uninstall"), dest + QStringLiteral("/st6unst.log"), QStringLiteral("--yes")});
    // Skipped lines make the uninstall a failure, said as one.
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("4 line(s)")) && r.err.contains(QStringLiteral("not removed whole")))
        << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("Removed the installation")));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/LUMO_pack")));
    // The link was not in the log: it and its folder stay.
    EXPECT_EQ(Installation::Listing(dest),
              QStringList{dest + QStringLiteral("/Linked -> ") + inst.Path(QStringLiteral("outside"))});
}

// "path" names one installation: a second one elsewhere is refused unless forced, so that
// LUMOREMOVE of the first never removes the second unawares.
TEST(Removal, SecondInstallElsewhereRefusedUnlessForced)
{
    Installation inst;
    const QString first = inst.Install(inst.MakeProgramFolder());
    const QString second = inst.Path(QStringLiteral("second"));
    const QStringList install{QStringLiteral("install"), second, QStringLiteral("--from"),
                              inst.Path(QStringLiteral("source"))};
    auto path = [&] {
        registry::Value v;
        inst.Store().ReadValue(kProduct, QStringLiteral("path"), v);
        return QString::fromUtf8(v.text);
    };

    const Ran refused = inst.Run(QStringLiteral("lumo-setup"), install);
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("already installed in ") + first)
                && refused.err.contains(QStringLiteral("--force")))
        << refused.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(path(), first + QLatin1Char('/'));

    const Ran forced = inst.Run(QStringLiteral("lumo-setup"), QStringList(install) << QStringLiteral("--force"));
    EXPECT_EQ(forced.code, 0) << forced.err.toStdString();
    EXPECT_TRUE(forced.out.contains(first)) << forced.out.toStdString();
    EXPECT_EQ(path(), second + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo::exists(first + QStringLiteral("/LUMO_pack")));

    // A "path" whose installation is gone stands in no one's way.
    const QString third = inst.Path(QStringLiteral("third"));
    ASSERT_EQ(inst.Run(QStringLiteral("lumo-setup"),
                       {QStringLiteral("uninstall"), second + QStringLiteral("/st6unst.log"), QStringLiteral("--yes")})
                  .code,
              0);
    const Ran again =
        inst.Run(QStringLiteral("lumo-setup"),
                 {QStringLiteral("install"), third, QStringLiteral("--from"), inst.Path(QStringLiteral("source"))});
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
}

// The uninstaller run directly keeps LUMOUNIST's rules: a planted log outside an installation
// (the home folder, a folder above it, a folder without the player) removes nothing.
TEST(Removal, UninstallerRunDirectlyRefusesWhatIsNoInstallation)
{
    Installation inst;
    const QString home = inst.Path(QStringLiteral("home"));
    auto plant = [&](const QString &folder, bool withPlayer) {
        const QString victim = writeFile(folder + QStringLiteral("/.ssh/id_ed25519"), "key");
        if (withPlayer)
            writeFile(folder + QStringLiteral("/LUMO_pack"), "x");
        writeFile(folder + QStringLiteral("/st6unst.log"),
                  QFile::encodeName(victim) + '\n' + QFile::encodeName(folder + QStringLiteral("/LUMO_pack")) + '\n');
        return folder + QStringLiteral("/st6unst.log");
    };
    const struct {
        const char *label;
        QString log;
        const char *says;
    } cases[] = {
        {"home", plant(home, true), "home folder"},
        {"above home", plant(inst.Path(QStringLiteral("")), true), "home folder"},
        {"no player", plant(inst.Path(QStringLiteral("plain")), false), "holds no installation"},
    };
    // A log not named as an installation's, beside a player.
    writeFile(inst.Path(QStringLiteral("other/LUMO_pack")), "x");
    writeFile(inst.Path(QStringLiteral("other/st6unst.log")), "");
    const QString renamed = writeFile(inst.Path(QStringLiteral("other/notes.log")),
                                      QFile::encodeName(inst.Path(QStringLiteral("other/LUMO_pack"))) + '\n');
    const QStringList before = Installation::Listing(inst.Path(QString()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const Ran r =
            inst.Run(QStringLiteral("lumo-setup"), {QStringLiteral("uninstall"), c.log, QStringLiteral("--yes")});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("nothing was removed")) && r.err.contains(QLatin1String(c.says)))
            << r.err.toStdString();
    }
    const Ran r =
        inst.Run(QStringLiteral("lumo-setup"), {QStringLiteral("uninstall"), renamed, QStringLiteral("--yes")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("not an installation's log"))) << r.err.toStdString();
    EXPECT_EQ(Installation::Listing(inst.Path(QString())), before);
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
    EXPECT_EQ(
        inst.Run(setup, {QStringLiteral("remove-course"), QStringLiteral("tea"), QStringLiteral("--keep-progress")})
            .code,
        0);
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/Tea_PCK")));
    EXPECT_TRUE(KeyExists(inst, kProduct + QStringLiteral("\\Tea_PCK\\learner1\\modules")));
    EXPECT_EQ(inst.Run(setup, {QStringLiteral("remove-course"), QStringLiteral("Coffee_PCK")}).code, 0);
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/Coffee_PCK")));
    EXPECT_FALSE(KeyExists(inst, kProduct + QStringLiteral("\\Coffee_PCK")));
    for (const char *bad : {"../inst", "Nope", "*"})
        EXPECT_NE(inst.Run(setup, {QStringLiteral("remove-course"), QLatin1String(bad)}).code, 0) << bad;

    // The added course is in the install log: the uninstaller removes the whole folder.
    EXPECT_EQ(
        inst.Run(setup, {QStringLiteral("uninstall"), dest + QStringLiteral("/st6unst.log"), QStringLiteral("--yes")})
            .code,
        0);
    EXPECT_FALSE(QFileInfo::exists(dest));
}

namespace {

// Writes a file named by raw bytes (a name that may be no UTF-8), as a folder from Windows holds.
void WriteBytesNamed(const QByteArray &path, const QByteArray &content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, content.constData(), content.size()), content.size());
    ::close(fd);
}

// Every name below folder, as bytes relative to it (Qt's own listing would mangle some).
QList<QByteArray> ByteListing(const QByteArray &folder, const QByteArray &prefix = {})
{
    QList<QByteArray> all;
    std::vector<files::DirEntry> entries;
    files::ListEntries(folder, entries);
    for (const files::DirEntry &e : entries) {
        all << prefix + e.name;
        if (e.kind == files::NodeKind::Folder)
            all << ByteListing(folder + '/' + e.name, prefix + e.name + '/');
    }
    return all;
}

}  // namespace

// A program folder made on Windows: file and folder names in Windows-1252 bytes. Every file is
// copied and logged by its bytes, the repository shows it decoded, and the removal leaves none.
TEST(Removal, WindowsNamesInstalledListedAndRemoved)
{
    Installation inst;
    const QString src = inst.MakeProgramFolder();
    const QByteArray s = QFile::encodeName(src);
    QDir().mkpath(src + QStringLiteral("/Coffee_PCK/Repository"));
    WriteBytesNamed(s + "/Coffee_PCK/Repository/Caf\xe9.pdf", "cafe");
    WriteBytesNamed(s + "/Coffee_PCK/Repository/Men\xfc \x80.doc", "menu");
    ASSERT_EQ(::mkdir(s + "/Notes \xe0 lire", 0755), 0);
    WriteBytesNamed(s + "/Notes \xe0 lire/r\xe9sum\xe9.txt", "resume");
    const QString dest = inst.Install(src);
    const QByteArray d = QFile::encodeName(dest);

    // Byte for byte the same tree, the log and the copy of the setup tool added.
    QList<QByteArray> expected = ByteListing(s) << "lumo-setup"
                                                << "st6unst.log";
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ByteListing(d), expected);
    QFile log(dest + QStringLiteral("/st6unst.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    for (const QByteArray name :
         {"Coffee_PCK/Repository/Caf\xe9.pdf", "Notes \xe0 lire", "Notes \xe0 lire/r\xe9sum\xe9.txt"})
        EXPECT_TRUE(lines.contains(d + '/' + name)) << name.constData();

    QStringList shown;
    for (const reference::Document &doc : reference::ListDocumentFiles(dest + QStringLiteral("/Coffee_PCK/Repository")))
        shown << doc.name;
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Caf\u00e9.pdf"), QStringLiteral("Men\u00fc \u20ac.doc")}));

    // The uninstaller alone removes every file it logged: nothing is left, so the folder goes.
    const Ran r =
        inst.Run(QStringLiteral("lumo-setup"),
                 {QStringLiteral("uninstall"), dest + QStringLiteral("/st6unst.log"), QStringLiteral("--yes")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dest)) << ByteListing(d).join(' ').constData();
}

// What cannot be copied makes the install fail, names the file and leaves nothing behind.
TEST(Removal, InstallFailuresAreReportedAndUndone)
{
    const struct {
        const char *label;
        std::function<void(const QByteArray &)> spoil;
        const char *named;
    } cases[] = {
        {"pipe", [](const QByteArray &s) { ASSERT_EQ(::mkfifo(s + "/Coffee_PCK/pi\xe9pe", 0644), 0); }, "pi\u00e9pe"},
        {"dangling link", [](const QByteArray &s) { ASSERT_EQ(::symlink("/nowhere/at/all", s + "/Tea_PCK/gone"), 0); },
         "gone"},
        {"line break in a name", [](const QByteArray &s) { WriteBytesNamed(s + "/Tea_PCK/two\nlines.txt", "x"); },
         "line break"},
        {"unreadable file",
         [](const QByteArray &s) {
             WriteBytesNamed(s + "/Tea_PCK/secret\xe9.txt", "x");
             ::chmod(s + "/Tea_PCK/secret\xe9.txt", 0);
         },
         "secret\u00e9.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        if (QByteArray(c.label) == "unreadable file" && ::geteuid() == 0)
            continue;  // the superuser reads any file
        Installation inst;
        const QString src = inst.MakeProgramFolder();
        c.spoil(QFile::encodeName(src));
        const QString dest = inst.Path(QStringLiteral("inst"));
        const Ran r =
            inst.Run(QStringLiteral("lumo-setup"), {QStringLiteral("install"), dest, QStringLiteral("--from"), src});
        EXPECT_NE(r.code, 0);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.named))
                    && r.err.contains(QStringLiteral("nothing was installed")))
            << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("Installed")));
        EXPECT_FALSE(QFileInfo::exists(dest));
        EXPECT_FALSE(KeyExists(inst, kProduct));
    }
}

// An installation made through a linked path is removed whole, whether it recorded its real
// path (as installs do now) or the linked one (as earlier installs did).
TEST(Removal, InstallationThroughALinkedPathIsRemovedWhole)
{
    for (const bool recordedLinked : {false, true}) {
        SCOPED_TRACE(recordedLinked ? "log and path name the link" : "log and path name the real folder");
        Installation inst;
        QDir().mkpath(inst.Path(QStringLiteral("real")));
        ASSERT_TRUE(QFile::link(inst.Path(QStringLiteral("real")), inst.Path(QStringLiteral("linked"))));
        const QString linkedDest = inst.Path(QStringLiteral("linked/inst"));
        const QString realDest =
            QFileInfo(inst.Path(QStringLiteral("real"))).canonicalFilePath() + QStringLiteral("/inst");
        const Ran installed =
            inst.Run(QStringLiteral("lumo-setup"),
                     {QStringLiteral("install"), linkedDest, QStringLiteral("--from"), inst.MakeProgramFolder()});
        ASSERT_EQ(installed.code, 0) << installed.err.toStdString();
        registry::Value path;
        ASSERT_EQ(inst.Store().ReadValue(kProduct, QStringLiteral("path"), path), registry::Ok);
        EXPECT_EQ(path.text, QFile::encodeName(realDest + QLatin1Char('/')));
        if (recordedLinked) {
            QFile log(realDest + QStringLiteral("/st6unst.log"));
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            const QByteArray text = log.readAll().replace(QFile::encodeName(realDest), QFile::encodeName(linkedDest));
            log.close();
            ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
            log.write(text);
            log.close();
            ASSERT_EQ(inst.Store().WriteText(kProduct, QStringLiteral("path"),
                                             QFile::encodeName(linkedDest + QLatin1Char('/'))),
                      registry::Ok);
        }
        // The real uninstaller alone: every line is inside, nothing is skipped.
        inst.Env().insert(QStringLiteral("LUMO_UNINSTALLER"),
                          Installation::Program(QStringLiteral("lumo-setup")) + QStringLiteral(" uninstall --yes"));
        const Ran r = inst.Run(QStringLiteral("LUMOREMOVE"));
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        ASSERT_TRUE(inst.WaitForDeleter());
        EXPECT_FALSE(QFileInfo::exists(realDest));
        EXPECT_TRUE(QFileInfo(inst.Path(QStringLiteral("linked"))).isSymLink());
        EXPECT_FALSE(KeyExists(inst, kProduct));
    }
}

// The install folder replaced by a link to another folder while the uninstaller's question is
// open: nothing is deleted through the link, by LUMOUNIST nor by the uninstaller.
TEST(Removal, FolderReplacedByALinkDuringTheQuestionDeletesNothingOutside)
{
    Installation inst;
    const QString dest = inst.Install(inst.MakeProgramFolder());
    AddLearners(inst);
    // The folder the link will lead to, shaped like an installation whose player is gone.
    const QString victim = inst.Path(QStringLiteral("victim"));
    for (const char *name : {"st6unst.log", "data/keep.txt", "keep.txt"})
        writeFile(victim + QLatin1Char('/') + QLatin1String(name), "keep");
    const QStringList victimBefore = Installation::Listing(victim);
    const QString moved = inst.Path(QStringLiteral("moved"));

    // "Answering" the question: the real uninstaller runs, then the folder is swapped.
    const QString swap =
        writeFile(inst.Path(QStringLiteral("swap.sh")),
                  QStringLiteral("#!/bin/sh\n\"%1\" uninstall --yes \"$@\"\nmv \"%2\" \"%3\" && ln -s \"%4\" \"%2\"\n")
                      .arg(Installation::Program(QStringLiteral("lumo-setup")), dest, moved, victim)
                      .toUtf8());
    QFile::setPermissions(swap, QFile::permissions(swap) | QFile::ExeOwner);
    inst.Env().insert(QStringLiteral("LUMO_UNINSTALLER"), swap);
    writeFile(dest + QStringLiteral("/Notes/mine.txt"), "learner's own");  // left by the uninstaller

    const Ran r = inst.Run(Installation::Program(QStringLiteral("LUMOUNIST")));
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("moved or replaced"))) << r.err.toStdString();
    EXPECT_EQ(Installation::Listing(victim), victimBefore);
    EXPECT_TRUE(QFileInfo::exists(moved + QStringLiteral("/Notes/mine.txt")));
    EXPECT_TRUE(KeyExists(inst, kProduct + QStringLiteral("\\Tea_PCK\\learner1")));

    // The uninstaller itself, its question answered after the folder was swapped.
    Installation second;
    const QString dest2 = second.Install(second.MakeProgramFolder());
    const QString victim2 = writeFile(second.Path(QStringLiteral("victim/LUMO_pack")), "keep");
    QProcess p;
    p.setProcessEnvironment(second.Env());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(Installation::Program(QStringLiteral("lumo-setup")),
            {QStringLiteral("uninstall"), dest2 + QStringLiteral("/st6unst.log")});
    ASSERT_TRUE(p.waitForStarted());
    QByteArray err;
    while (!err.contains("[y/N]") && p.waitForReadyRead(30000))
        err += p.readAll();
    ASSERT_TRUE(err.contains("[y/N]")) << err.constData();
    ASSERT_TRUE(QDir().rename(dest2, second.Path(QStringLiteral("moved"))));
    ASSERT_TRUE(QFile::link(second.Path(QStringLiteral("victim")), dest2));
    p.write("y\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(victim2));
    EXPECT_TRUE(QFileInfo::exists(second.Path(QStringLiteral("moved/LUMO_pack"))));
}

// On a terminal LUMOREMOVE gives the shell back only after the answer, with the outcome as its
// exit code; the copy of LUMOUNIST goes with it.
TEST(Removal, OnATerminalTheLauncherWaitsForTheAnswer)
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "script (util-linux) is needed to give the programs a terminal";
    Installation inst;
    const QString dest = inst.Install(inst.MakeProgramFolder());
    inst.Env().insert(QStringLiteral("LUMO_UNINSTALLER"),
                      Installation::Program(QStringLiteral("lumo-setup")) + QStringLiteral(" uninstall"));
    const QString launcher = Installation::Program(QStringLiteral("LUMOREMOVE"));
    const QStringList terminal{QStringLiteral("-qec"), launcher, QStringLiteral("/dev/null")};
    const QStringList before = Installation::Listing(dest);

    const Ran no = inst.Run(QStringLiteral("/usr/bin/script"), terminal, "n\n");
    EXPECT_NE(no.code, 0) << no.out.toStdString();
    EXPECT_TRUE(no.out.contains(QStringLiteral("[y/N]"))) << no.out.toStdString();
    EXPECT_TRUE(inst.DeleterProcesses().isEmpty());
    EXPECT_EQ(Installation::Listing(dest), before);
    EXPECT_TRUE(inst.DeleterCopies().isEmpty());

    const Ran yes = inst.Run(QStringLiteral("/usr/bin/script"), terminal, "y\n");
    EXPECT_EQ(yes.code, 0) << yes.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dest));  // at once: no waiting for a process in the background
    EXPECT_FALSE(KeyExists(inst, kProduct));
    EXPECT_TRUE(inst.DeleterCopies().isEmpty());
}

// --help and --version answer and act on nothing, even with an installation registered.
TEST(Removal, HelpAndVersionActOnNothing)
{
    Installation inst;
    const QString dest = inst.Install(inst.MakeProgramFolder());
    const QStringList before = Installation::Listing(inst.Path(QString()));
    for (const char *program : {"LUMOREMOVE", "LUMOUNIST", "lumo-setup"}) {
        for (const char *arg : {"--help", "--version"}) {
            SCOPED_TRACE(std::string(program) + " " + arg);
            const Ran r = inst.Run(Installation::Program(QLatin1String(program)), {QLatin1String(arg)});
            EXPECT_EQ(r.code, 0) << r.err.toStdString();
            EXPECT_TRUE(
                QByteArray(arg) == "--help"
                    ? r.out.startsWith(QStringLiteral("usage: ") + QLatin1String(program))
                    : QRegularExpression(QStringLiteral("^%1 \\(LUMO\\) \\d+(\\.\\d+)+\n$").arg(QLatin1String(program)))
                          .match(r.out)
                          .hasMatch())
                << r.out.toStdString();
        }
    }
    // An argument the removal programs do not take is refused, also without acting.
    EXPECT_EQ(inst.Run(QStringLiteral("LUMOREMOVE"), {QStringLiteral("--now")}).code, 2);
    EXPECT_TRUE(inst.DeleterProcesses().isEmpty());
    EXPECT_TRUE(inst.DeleterCopies().isEmpty());
    EXPECT_EQ(Installation::Listing(inst.Path(QString())), before);
    EXPECT_TRUE(KeyExists(inst, kProduct));
}

// A logged file the uninstaller cannot remove is a failure, named as shown, not a success.
TEST(Removal, UninstallerReportsWhatItCouldNotRemove)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser removes files from read-only folders";
    Installation inst;
    const QString src = inst.MakeProgramFolder();
    WriteBytesNamed(QFile::encodeName(src) + "/Tea_PCK/Caf\xe9.txt", "x");
    const QString dest = inst.Install(src);
    ASSERT_EQ(::chmod(QFile::encodeName(dest + QStringLiteral("/Tea_PCK")).constData(), 0500), 0);
    const Ran r =
        inst.Run(QStringLiteral("lumo-setup"),
                 {QStringLiteral("uninstall"), dest + QStringLiteral("/st6unst.log"), QStringLiteral("--yes")});
    ::chmod(QFile::encodeName(dest + QStringLiteral("/Tea_PCK")).constData(), 0700);
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("could not remove")) && r.err.contains(QStringLiteral("Caf\u00e9.txt")))
        << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("Removed the installation")));
}
