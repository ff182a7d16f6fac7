#include "tools/lumo-setup/Setup.h"

#include "platform/files/Files.h"
#include "platform/registry/Registry.h"
#include "platform/registry/SystemDefaults.h"
#include "removal/common/Removal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace lumo::setup {

namespace {

const QString kProduct = QString::fromLatin1(registry::kProductKey);

void Say(const QString &text) { std::fprintf(stdout, "%s\n", qPrintable(text)); std::fflush(stdout); }
int Fail(const QString &text)
{
    std::fprintf(stderr, "lumo-setup: %s\n", qPrintable(text));
    return 1;
}

bool IsCoursePackage(const QString &name) { return name.contains(QLatin1String("_PCK"), Qt::CaseInsensitive); }

QString LogPath(const QString &folder) { return QDir(folder).filePath(QString::fromLatin1(removal::kInstallLog)); }

QStringList ReadLog(const QString &log)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.isEmpty())
            lines << QFile::decodeName(line);
    return lines;
}

// The log is replaced whole, so an interrupted write leaves the old one.
bool WriteLog(const QString &log, const QStringList &lines)
{
    QSaveFile f(log);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const QString &line : lines)
        f.write(QFile::encodeName(line) + '\n');
    return f.commit();
}

// Removes what a failed copy created, newest first.
void Undo(const QStringList &created)
{
    for (auto it = created.crbegin(); it != created.crend(); ++it) {
        if (QFileInfo(*it).isDir() && !QFileInfo(*it).isSymLink())
            QDir().rmdir(*it);
        else
            QFile::remove(*it);
    }
}

// Copies the entries of from into to (which exists), adding every file and folder it creates
// to created. Links to folders are not followed; links to files are copied as files.
bool CopyInto(const QString &from, const QString &to, QStringList &created, QString &error, const QStringList &skip = {})
{
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (skip.contains(entry.fileName(), Qt::CaseInsensitive))
            continue;
        if (entry.fileName().contains(QLatin1Char('\n'))) {
            error = QStringLiteral("%1 has a line break in its name").arg(entry.filePath());
            return false;
        }
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            if (entry.isSymLink())
                continue;
            if (!QDir().mkdir(target)) {
                error = QStringLiteral("cannot create the folder %1").arg(target);
                return false;
            }
            created << target;
            if (!CopyInto(entry.filePath(), target, created, error))
                return false;
        } else if (entry.isFile()) {
            if (!QFile::copy(entry.filePath(), target)) {
                error = QStringLiteral("cannot copy %1 to %2").arg(entry.filePath(), target);
                return false;
            }
            created << target;
        }
    }
    return true;
}

// The install folder of the installed player, or an empty text after saying why not.
QString InstalledFolder()
{
    QString folder;
    if (removal::ReadInstallFolder(folder) != removal::ProductKey::Found) {
        Fail(QStringLiteral("no installed player is registered; install one with: lumo-setup install DEST"));
        return {};
    }
    folder = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    if (!QFileInfo(LogPath(folder)).isFile()) {
        Fail(QStringLiteral("the registered install folder %1 holds no install log").arg(folder));
        return {};
    }
    return folder;
}

bool AskYesNo(const QString &question)
{
    if (removal::HasDisplay() && qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QMessageBox::question(nullptr, QStringLiteral("Uninstall"), question) == QMessageBox::Yes;
    std::fprintf(stderr, "%s [y/N] ", qPrintable(question));
    std::fflush(stderr);
    char answer[64] = {};
    if (!std::fgets(answer, sizeof answer, stdin))
        return false;
    return answer[0] == 'y' || answer[0] == 'Y';
}

bool IsRealFolder(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

int Install(const QString &destArg, const Options &options)
{
    const QString from = QDir::cleanPath(QFileInfo(options.from).absoluteFilePath());
    const QString dest = QDir::cleanPath(QFileInfo(destArg).absoluteFilePath());
    if (!QFileInfo(from).isDir())
        return Fail(QStringLiteral("%1 is not a folder").arg(from));
    if (!files::FileExists(files::Join(from, QString::fromLatin1(removal::kPlayerProgram))))
        return Fail(QStringLiteral("%1 holds no %2: it is not a program folder (build it, or name one with --from)")
                        .arg(from, QLatin1String(removal::kPlayerProgram)));
    if (dest == from || dest.startsWith(from + QLatin1Char('/')) || from.startsWith(dest + QLatin1Char('/')))
        return Fail(QStringLiteral("cannot install %1 into %2").arg(from, dest));
    const QFileInfo destInfo(dest);
    if (destInfo.exists() && (!destInfo.isDir() || !QDir(dest).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)))
        return Fail(QStringLiteral("%1 exists and is not an empty folder; nothing was installed").arg(dest));
    QString unsafe, unused;
    if (destInfo.exists() && !(unsafe = removal::UnsafeFolderReason(dest, unused)).isEmpty())
        return Fail(QStringLiteral("cannot install here: %1").arg(unsafe));

    QStringList created;
    if (!destInfo.exists()) {
        if (!QDir().mkpath(dest))
            return Fail(QStringLiteral("cannot create the folder %1").arg(dest));
        created << dest;
    }
    QString error;
    // register.sh registers a program folder in place; an installation is registered here.
    bool ok = CopyInto(from, dest, created, error, {QStringLiteral("register.sh"), QString::fromLatin1(removal::kInstallLog)});
    // The uninstaller goes with the installation, so that LUMOUNIST finds it there.
    const QString self = QCoreApplication::applicationFilePath();
    const QString selfCopy = QDir(dest).filePath(QStringLiteral("lumo-setup"));
    if (ok && !QFileInfo::exists(selfCopy)) {
        ok = QFile::copy(self, selfCopy);
        if (ok)
            created << selfCopy;
        else
            error = QStringLiteral("cannot copy %1 to %2").arg(self, selfCopy);
    }
    const QString log = LogPath(dest);
    if (ok && !WriteLog(log, QStringList(created) << log)) {
        ok = false;
        error = QStringLiteral("cannot write %1").arg(log);
    }
    if (!ok) {
        Undo(created);
        return Fail(error + QStringLiteral("; nothing was installed"));
    }

    QStringList courses;
    for (const QString &name : QDir(dest).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        if (IsCoursePackage(name))
            courses << name;
    registry::Store store;
    const int result = store.Transaction([&](registry::Store &s) {
        int r = s.CreateKey(kProduct);
        if (r == registry::Ok)
            r = s.WriteText(kProduct, QStringLiteral("path"), QFile::encodeName(dest + QLatin1Char('/')));
        for (const QString &course : courses)
            if (r == registry::Ok)
                r = s.CreateKey(kProduct + QLatin1Char('\\') + course);
        return r;
    });
    if (result != registry::Ok) {
        QFile::remove(log);
        Undo(created);
        return Fail(QStringLiteral("cannot write the settings store %1 (result %2); nothing was installed").arg(registry::Store::DefaultPath()).arg(result));
    }
    Say(QStringLiteral("Installed the player in %1 with %2 course(s): %3").arg(dest).arg(courses.size()).arg(courses.join(QStringLiteral(", "))));
    return 0;
}

namespace {

// The course package named on the command line as an absolute folder; empty after saying why not.
QString CoursePackageArg(const QString &folderArg)
{
    const QString from = QDir::cleanPath(QFileInfo(folderArg).absoluteFilePath());
    if (!QFileInfo(from).isDir()) {
        Fail(QStringLiteral("%1 is not a folder").arg(from));
        return {};
    }
    if (!IsCoursePackage(QFileInfo(from).fileName())) {
        Fail(QStringLiteral("%1 is not a course package: its name must contain _PCK").arg(QFileInfo(from).fileName()));
        return {};
    }
    return from;
}

// Copies the course package into a new folder of its name in install. What it created is in
// created (for the caller to undo) and, on failure, error says why.
bool CopyCoursePackage(const QString &from, const QString &install, QStringList &created, QString &error)
{
    const QString name = QFileInfo(from).fileName();
    if (!files::Resolve(files::Join(install, name)).isEmpty()) {
        error = QStringLiteral("%1 already holds a course package named %2").arg(install, name);
        return false;
    }
    const QString target = QDir(install).filePath(name);
    if (!QDir().mkdir(target)) {
        error = QStringLiteral("cannot create the folder %1").arg(target);
        return false;
    }
    created << target;
    return CopyInto(from, target, created, error);
}

} // namespace

int AddCourse(const QString &folderArg)
{
    const QString from = CoursePackageArg(folderArg);
    if (from.isEmpty())
        return 1;
    const QString name = QFileInfo(from).fileName();
    const QString install = InstalledFolder();
    if (install.isEmpty())
        return 1;

    QStringList created;
    QString error;
    bool ok = CopyCoursePackage(from, install, created, error);
    const QString log = LogPath(install);
    if (ok && !WriteLog(log, ReadLog(log) + created)) {
        ok = false;
        error = QStringLiteral("cannot write %1").arg(log);
    }
    registry::Store store;
    if (ok && store.CreateKey(kProduct + QLatin1Char('\\') + name) != registry::Ok) {
        ok = false;
        error = QStringLiteral("cannot write the settings store %1").arg(registry::Store::DefaultPath());
    }
    if (!ok) {
        Undo(created);
        return Fail(error + QStringLiteral("; the course was not added"));
    }
    Say(QStringLiteral("Added the course %1 to %2").arg(name, install));
    return 0;
}

int AddSystemCourse(const QString &folderArg)
{
    const QString from = CoursePackageArg(folderArg);
    if (from.isEmpty())
        return 1;
    const QString name = QFileInfo(from).fileName();
    const QString install = registry::SystemDefaults::Load().ProgramFolderOrDefault();
    if (!QFileInfo(install).isDir())
        return Fail(QStringLiteral("the system installation's folder %1 does not exist").arg(install));

    // A package already in the program folder (as the Debian package installs its courses) is
    // only listed; any other folder is copied in first.
    QStringList created;
    QString error;
    bool ok = registry::SystemDefaults::SameFolder(QFileInfo(from).absolutePath(), install)
              || CopyCoursePackage(from, install, created, error);
    ok = ok && registry::SystemDefaults::AddCourse(name, install, error);
    if (!ok) {
        Undo(created);
        return Fail(error + QStringLiteral("; the course was not added"));
    }
    Say(QStringLiteral("Added the course %1 to %2 for every account").arg(name, install));
    return 0;
}

int RemoveCourse(const QString &nameArg, const Options &options)
{
    QString name = nameArg;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')))
        return Fail(QStringLiteral("\"%1\" is not a course name").arg(nameArg));
    if (!IsCoursePackage(name))
        name += QLatin1String("_PCK");
    const QString install = InstalledFolder();
    if (install.isEmpty())
        return 1;

    registry::Store store;
    const QString found = files::FindFirst(install, name, files::EntryKind::Folders);
    const QString key = kProduct + QLatin1Char('\\') + (found.isEmpty() ? name : found);
    if (found.isEmpty() && store.OpenKey(key) != registry::Ok)
        return Fail(QStringLiteral("no course %1 is installed in %2").arg(name, install));

    if (!found.isEmpty()) {
        const QString folder = QDir(install).filePath(found);
        if (!removal::RemoveTree(folder))
            return Fail(QStringLiteral("could not delete all of %1").arg(folder));
        const QString log = LogPath(install);
        QStringList lines = ReadLog(log);
        lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const QString &line) {
                        const QString p = QDir::cleanPath(line);
                        return p == folder || p.startsWith(folder + QLatin1Char('/'));
                    }),
                    lines.end());
        WriteLog(log, lines);
    }
    if (!options.keepProgress && store.DeleteTree(key) != registry::Ok && store.OpenKey(key) == registry::Ok)
        return Fail(QStringLiteral("could not delete the settings of %1").arg(name));
    Say(options.keepProgress ? QStringLiteral("Removed the course %1; its learners and progress are kept").arg(found.isEmpty() ? name : found)
                             : QStringLiteral("Removed the course %1 with its learners and progress").arg(found.isEmpty() ? name : found));
    return 0;
}

int Uninstall(const QString &logArg, const Options &options)
{
    const QString log = QDir::cleanPath(QFileInfo(logArg).absoluteFilePath());
    if (!QFileInfo(log).isFile())
        return Fail(QStringLiteral("the install log %1 does not exist").arg(log));
    const QString base = QFileInfo(log).absolutePath();
    const QStringList lines = ReadLog(log);

    if (!options.yes && !AskYesNo(QStringLiteral("Remove the player and all of its components from %1?").arg(base))) {
        Fail(QStringLiteral("nothing was removed"));
        return 1;
    }

    // Only what lies inside the installation is touched; lines naming anything else are skipped.
    QStringList folders;
    int skipped = 0;
    for (const QString &line : lines) {
        const QString path = QDir::cleanPath(line);
        if (path == base) {
            folders << path;
            continue;
        }
        if (!removal::IsInside(base, path)) {
            ++skipped;
            continue;
        }
        if (IsRealFolder(path))
            folders << path;
        else
            QFile::remove(path);
    }
    // Deepest first; a folder that still holds something stays.
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &folder : folders)
        ::rmdir(QFile::encodeName(folder).constData());
    if (skipped)
        std::fprintf(stderr, "lumo-setup: %d line(s) of the log named something outside %s and were skipped\n", skipped, qPrintable(base));
    Say(QStringLiteral("Removed the installation in %1").arg(base));
    return 0;
}

} // namespace lumo::setup
