#include "tools/lumo-setup/Setup.h"

#include "platform/files/FileNames.h"
#include "platform/files/Files.h"
#include "platform/install/Installation.h"
#include "platform/registry/Registry.h"
#include "platform/registry/SystemDefaults.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumo::setup {

namespace {

const QString kProduct = QString::fromLatin1(registry::kProductKey);

void Say(const QString &text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}
int Fail(const QString &text)
{
    std::fprintf(stderr, "lumo-setup: %s\n", qPrintable(text));
    return 1;
}

bool IsCoursePackage(const QString &name) { return name.contains(QLatin1String("_PCK"), Qt::CaseInsensitive); }

QString LogPath(const QString &folder) { return QDir(folder).filePath(QString::fromLatin1(install::kInstallLog)); }

// The path with every link resolved; for a path that does not exist yet, its nearest existing
// folder resolved and the rest added as written.
QString RealPath(const QString &path)
{
    QString existing = path;
    QString rest;
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/") && !existing.isEmpty()) {
        rest = QFileInfo(existing).fileName() + (rest.isEmpty() ? QString() : QLatin1Char('/') + rest);
        existing = QFileInfo(existing).absolutePath();
    }
    const QString real = QFileInfo(existing).canonicalFilePath();
    if (real.isEmpty())
        return path;
    if (rest.isEmpty())
        return real;
    return real == QLatin1String("/") ? real + rest : real + QLatin1Char('/') + rest;
}

// The install log: one path a line, as the file system's bytes (so a name in any encoding
// survives), the newline being the one byte no logged name may hold.
QList<QByteArray> ReadLog(const QString &log)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.isEmpty())
            lines << line;
    return lines;
}

// The log is replaced whole, so an interrupted write leaves the old one.
bool WriteLog(const QString &log, const QList<QByteArray> &lines)
{
    QSaveFile f(log);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const QByteArray &line : lines) {
        if (line.contains('\n'))
            return false;
        f.write(line + '\n');
    }
    return f.commit();
}

QString Shown(const QByteArray &path) { return files::DisplayName(path); }

// Removes what a failed copy created, newest first.
void Undo(const QList<QByteArray> &created)
{
    for (auto it = created.crbegin(); it != created.crend(); ++it) {
        if (files::KindOf(*it) == files::NodeKind::Folder)
            ::rmdir(it->constData());
        else
            ::unlink(it->constData());
    }
}

// A link inside a course package, copied as a link to the same place inside the copy: its
// target is that place relative to the link's folder (inside is the link's folder below the
// package). False with error set when the link leads out of the package or to nothing.
bool CopyLinkInPackage(int packageFd, const QByteArray &inside, const QByteArray &name, const QByteArray &source,
                       const QByteArray &target, QString &error)
{
    QByteArray beneath;
    const QByteArray at = inside.isEmpty() ? name : inside + '/' + name;
    const int fd = files::OpenBeneath(packageFd, at, O_PATH, &beneath);
    if (fd < 0) {
        error = errno == EXDEV || errno == ELOOP
                    ? QStringLiteral("%1 is a link that leads out of its course package").arg(Shown(source))
                    : QStringLiteral("%1 is a link to nothing").arg(Shown(source));
        return false;
    }
    ::close(fd);
    QByteArray relative;
    for (const QByteArray &part : inside.split('/'))
        if (!part.isEmpty())
            relative += "../";
    relative += beneath.isEmpty() ? QByteArray(".") : beneath;
    if (::symlink(relative.constData(), target.constData()) != 0) {
        error = QStringLiteral("cannot create the link %1: %2")
                    .arg(Shown(target), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

// Copies the entries of from into to (which exists), name by name as bytes, adding every file
// and folder it creates to created. Each folder of the program folder is a package (at the top,
// packageFd is -1; the program folder's own entries may be links, whose files and folders are
// copied); inside a package (open as packageFd, from being inside below it), a link that stays
// in the package is copied as a link to the same place, and a link that leads out of it stops
// the copy: the package would otherwise bring in files from outside. Anything else that cannot
// be copied (an unreadable file, a dangling link, a device or pipe, a name holding a line break)
// stops the copy with error saying which.
bool CopyInto(const QByteArray &from, const QByteArray &to, QList<QByteArray> &created, QString &error,
              const QStringList &skip = {}, int packageFd = -1, const QByteArray &inside = {})
{
    std::vector<files::DirEntry> entries;
    if (!files::ListEntries(from, entries)) {
        error = QStringLiteral("cannot read the folder %1: %2")
                    .arg(Shown(from), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    for (const files::DirEntry &entry : entries) {
        if (skip.contains(files::DisplayName(entry.name), Qt::CaseInsensitive))
            continue;
        const QByteArray source = files::JoinBytes(from, entry.name);
        const QByteArray target = files::JoinBytes(to, entry.name);
        if (entry.name.contains('\n')) {
            error = QStringLiteral("%1 has a line break in its name").arg(Shown(source));
            return false;
        }
        files::NodeKind kind = entry.kind;
        if (kind == files::NodeKind::Link && packageFd >= 0) {
            if (!CopyLinkInPackage(packageFd, inside, entry.name, source, target, error))
                return false;
            created << target;
            continue;
        }
        if (kind == files::NodeKind::Link) {
            struct stat st;
            if (::stat(source.constData(), &st) != 0) {
                error = QStringLiteral("%1 is a link to nothing").arg(Shown(source));
                return false;
            }
            kind = S_ISDIR(st.st_mode)   ? files::NodeKind::Folder
                   : S_ISREG(st.st_mode) ? files::NodeKind::File
                                         : files::NodeKind::Other;
        }
        if (kind == files::NodeKind::Folder) {
            if (::mkdir(target.constData(), 0755) != 0) {
                error = QStringLiteral("cannot create the folder %1: %2")
                            .arg(Shown(target), QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
            created << target;
            bool copied = false;
            if (packageFd >= 0) {
                copied = CopyInto(source, target, created, error, {}, packageFd,
                                  inside.isEmpty() ? entry.name : inside + '/' + entry.name);
            } else {
                const int package = ::open(source.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (package < 0) {
                    error = QStringLiteral("cannot read the folder %1: %2")
                                .arg(Shown(source), QString::fromLocal8Bit(std::strerror(errno)));
                    return false;
                }
                copied = CopyInto(source, target, created, error, {}, package, {});
                ::close(package);
            }
            if (!copied)
                return false;
        } else if (kind == files::NodeKind::File) {
            if (!files::CopyFileBytes(source, target, error))
                return false;
            created << target;
        } else {
            error = QStringLiteral("%1 is not a file or folder that can be copied").arg(Shown(source));
            return false;
        }
    }
    return true;
}

// The install folder of the installed player, or an empty text after saying why not.
QString InstalledFolder()
{
    QString folder;
    if (install::ReadInstallFolder(folder) != install::ProductKey::Found) {
        Fail(QStringLiteral("no installed player is registered; install one with: lumo-setup install DEST"));
        return {};
    }
    folder = RealPath(QDir::cleanPath(QDir::fromNativeSeparators(folder)));
    if (!QFileInfo(LogPath(folder)).isFile()) {
        Fail(QStringLiteral("the registered install folder %1 holds no install log").arg(folder));
        return {};
    }
    return folder;
}

bool AskYesNo(const QString &question)
{
    if (install::HasDisplay() && qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QMessageBox::question(nullptr, QStringLiteral("Uninstall"), question) == QMessageBox::Yes;
    std::fprintf(stderr, "%s [y/N] ", qPrintable(question));
    std::fflush(stderr);
    char answer[64] = {};
    if (!std::fgets(answer, sizeof answer, stdin))
        return false;
    return answer[0] == 'y' || answer[0] == 'Y';
}

}  // namespace

int Install(const QString &destArg, const Options &options)
{
    const QString from = QFileInfo(options.from).canonicalFilePath();
    if (from.isEmpty() || !QFileInfo(from).isDir())
        return Fail(QStringLiteral("%1 is not a folder").arg(options.from));
    if (!files::FileExists(files::Join(from, QString::fromLatin1(install::kPlayerProgram))))
        return Fail(QStringLiteral("%1 holds no %2: it is not a program folder (build it, or name one with --from)")
                        .arg(from, QLatin1String(install::kPlayerProgram)));
    // The installation is recorded by its real path (no link in it), in the log and in "path",
    // so that the uninstaller and LUMOUNIST, which resolve links, find the same folder.
    const QString dest = RealPath(QDir::cleanPath(QFileInfo(destArg).absoluteFilePath()));
    if (dest.contains(QLatin1Char('\n')))
        return Fail(QStringLiteral("the install folder's path holds a line break"));
    if (dest == from || dest.startsWith(from + QLatin1Char('/')) || from.startsWith(dest + QLatin1Char('/')))
        return Fail(QStringLiteral("cannot install %1 into %2").arg(from, dest));
    const QFileInfo destInfo(dest);
    if (destInfo.exists()
        && (!destInfo.isDir()
            || !QDir(dest).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)))
        return Fail(QStringLiteral("%1 exists and is not an empty folder; nothing was installed").arg(dest));
    QString unsafe, unused;
    if (destInfo.exists() && !(unsafe = install::UnsafeFolderReason(dest, unused)).isEmpty())
        return Fail(QStringLiteral("cannot install here: %1").arg(unsafe));

    // "path" names one installation: LUMOREMOVE started from an earlier one would remove this
    // one instead. An earlier installation that is still there is kept unless asked.
    QString earlier;
    if (install::ReadInstallFolder(earlier) == install::ProductKey::Found) {
        earlier = RealPath(QDir::cleanPath(QDir::fromNativeSeparators(earlier)));
        const bool installed = QFileInfo(LogPath(earlier)).isFile()
                               && files::FileExists(files::Join(earlier, QString::fromLatin1(install::kPlayerProgram)));
        if (!installed || earlier == dest)
            earlier.clear();
    } else {
        earlier.clear();
    }
    if (!earlier.isEmpty() && !options.force)
        return Fail(QStringLiteral("the player is already installed in %1; nothing was installed. Remove it first "
                                   "with %1/LUMOREMOVE, or give --force to install in %2 as well: the settings store "
                                   "then names %2, and LUMOREMOVE in %1 would remove %2")
                        .arg(earlier, dest));

    const QByteArray destBytes = QFile::encodeName(dest);
    QList<QByteArray> created;
    if (!destInfo.exists()) {
        if (!QDir().mkpath(dest))
            return Fail(QStringLiteral("cannot create the folder %1").arg(dest));
        created << destBytes;
    }
    QString error;
    // register.sh registers a program folder in place; an installation is registered here.
    bool ok = CopyInto(QFile::encodeName(from), destBytes, created, error,
                       {QStringLiteral("register.sh"), QString::fromLatin1(install::kInstallLog)});
    // The uninstaller goes with the installation, so that LUMOUNIST finds it there.
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray selfCopy = files::JoinBytes(destBytes, "lumo-setup");
    if (ok && files::KindOf(selfCopy) == files::NodeKind::Missing) {
        ok = files::CopyFileBytes(self, selfCopy, error);
        if (ok)
            created << selfCopy;
    }
    const QString log = LogPath(dest);
    if (ok && !WriteLog(log, QList<QByteArray>(created) << QFile::encodeName(log))) {
        ok = false;
        error = QStringLiteral("cannot write %1").arg(log);
    }
    if (!ok) {
        Undo(created);
        return Fail(error + QStringLiteral("; nothing was installed"));
    }

    // Each course is registered under its folder's name as the player's scan reads it: decoded
    // (UTF-8 when valid, else Windows-1252), so a folder named in Windows-1252 bytes counts too.
    QStringList courses;
    std::vector<files::DirEntry> installed;
    files::ListEntries(destBytes, installed);
    for (const files::DirEntry &entry : installed)
        if (entry.kind == files::NodeKind::Folder && IsCoursePackage(files::DisplayName(entry.name)))
            courses << files::DisplayName(entry.name);
    std::sort(courses.begin(), courses.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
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
        return Fail(QStringLiteral("cannot write the settings store %1 (result %2); nothing was installed")
                        .arg(registry::Store::ShownAddress(registry::Store::DefaultPath()))
                        .arg(result));
    }
    Say(QStringLiteral("Installed the player in %1 with %2 course(s): %3")
            .arg(dest)
            .arg(courses.size())
            .arg(courses.join(QStringLiteral(", "))));
    if (!earlier.isEmpty())
        Say(QStringLiteral("The settings store now names this installation; the one in %1 stays, and its LUMOREMOVE "
                           "would remove this one")
                .arg(earlier));
    return 0;
}

namespace {

// The course package named on the command line as an absolute folder (a path text that keeps
// the name's bytes: a folder made on Windows may be named in Windows-1252); empty after saying
// why not.
QString CoursePackageArg(const QString &folderArg)
{
    QByteArray bytes = files::PathBytes(folderArg);
    if (!bytes.startsWith('/'))
        bytes = QFile::encodeName(QDir::currentPath()) + '/' + bytes;
    const QString from = QDir::cleanPath(files::PathText(bytes));
    struct stat st;
    if (::stat(files::PathBytes(from).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        Fail(QStringLiteral("%1 is not a folder").arg(files::ShownName(from)));
        return {};
    }
    const QString name = files::ShownName(from.section(QLatin1Char('/'), -1));
    if (!IsCoursePackage(name)) {
        Fail(QStringLiteral("%1 is not a course package: its name must contain _PCK").arg(name));
        return {};
    }
    return from;
}

// The name of the course folder as the player's scan reads it and registers it: decoded.
QString CourseName(const QString &from) { return files::ShownName(from.section(QLatin1Char('/'), -1)); }

// Copies the course package into a new folder of its name (its bytes) in install. What it
// created is in created (for the caller to undo) and, on failure, error says why.
bool CopyCoursePackage(const QString &from, const QString &install, QList<QByteArray> &created, QString &error)
{
    const QString name = CourseName(from);
    if (!files::Resolve(files::Join(install, name)).isEmpty()) {
        error = QStringLiteral("%1 already holds a course package named %2").arg(install, name);
        return false;
    }
    const QByteArray source = files::PathBytes(from);
    const QByteArray target = files::JoinBytes(QFile::encodeName(install), source.mid(source.lastIndexOf('/') + 1));
    if (::mkdir(target.constData(), 0755) != 0) {
        error = QStringLiteral("cannot create the folder %1").arg(Shown(target));
        return false;
    }
    created << target;
    const int package = ::open(source.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (package < 0) {
        error = QStringLiteral("cannot read the folder %1").arg(Shown(source));
        return false;
    }
    const bool copied = CopyInto(source, target, created, error, {}, package);
    ::close(package);
    return copied;
}

}  // namespace

int AddCourse(const QString &folderArg)
{
    const QString from = CoursePackageArg(folderArg);
    if (from.isEmpty())
        return 1;
    const QString name = CourseName(from);
    const QString install = InstalledFolder();
    if (install.isEmpty())
        return 1;

    QList<QByteArray> created;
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
        error = QStringLiteral("cannot write the settings store %1")
                    .arg(registry::Store::ShownAddress(registry::Store::DefaultPath()));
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
    const QString name = CourseName(from);
    const QString install = registry::SystemDefaults::Load().ProgramFolderOrDefault();
    if (!QFileInfo(install).isDir())
        return Fail(QStringLiteral("the system installation's folder %1 does not exist").arg(install));

    // A package already in the program folder (as the Debian package installs its courses) is
    // only listed; any other folder is copied in first.
    QList<QByteArray> created;
    QString error;
    bool ok = registry::SystemDefaults::SameFolder(from.section(QLatin1Char('/'), 0, -2), install)
              || CopyCoursePackage(from, install, created, error);
    ok = ok && registry::SystemDefaults::AddCourse(name, install, error);
    if (!ok) {
        Undo(created);
        return Fail(error + QStringLiteral("; the course was not added"));
    }
    Say(QStringLiteral("Added the course %1 to %2 for every account").arg(name, install));
    return 0;
}

namespace {

// The course package folder name of a course named on the command line ("Wine" or "Wine_PCK");
// empty after saying why it is not a name.
QString CourseNameArg(const QString &nameArg)
{
    QString name = nameArg;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
        Fail(QStringLiteral("\"%1\" is not a course name").arg(nameArg));
        return {};
    }
    if (!IsCoursePackage(name))
        name += QLatin1String("_PCK");
    return name;
}

// The Debian package that installed path, or empty when none did (or there is no dpkg).
QString OwningPackage(const QString &path)
{
    QProcess query;
    query.start(QStringLiteral("dpkg-query"), {QStringLiteral("-S"), path});
    if (!query.waitForFinished(30000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    // "lumo-demo-courses: /opt/lumo/Coffee_Brewing_PCK"
    return QString::fromLocal8Bit(query.readAllStandardOutput()).section(QLatin1Char(':'), 0, 0).trimmed();
}

int RemoveSystemCourse(const QString &nameArg)
{
    const QString name = CourseNameArg(nameArg);
    if (name.isEmpty())
        return 1;
    const registry::SystemDefaults defaults = registry::SystemDefaults::Load();
    const QString install = defaults.ProgramFolderOrDefault();
    QString listed;
    for (const QString &c : defaults.courses)
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            listed = c;
    const QString found =
        QFileInfo(install).isDir() ? files::FindFirst(install, name, files::EntryKind::Folders) : QString();
    if (listed.isEmpty() && found.isEmpty())
        return Fail(QStringLiteral("no course %1 is installed for every account in %2").arg(name, install));
    const QString folder = found.isEmpty() ? QString() : QDir(install).filePath(found);
    // A course that a Debian package installed goes with its package, never behind dpkg's back.
    if (!folder.isEmpty())
        if (const QString package = OwningPackage(folder); !package.isEmpty())
            return Fail(
                QStringLiteral("%1 belongs to the package %2: remove the package instead").arg(folder, package));

    QString error;
    if (!listed.isEmpty() && !registry::SystemDefaults::RemoveCourse(listed, error))
        return Fail(error + QStringLiteral("; the course was not removed"));
    if (!folder.isEmpty() && !files::RemoveTree(folder)) {
        if (!listed.isEmpty())
            registry::SystemDefaults::AddCourse(listed, install, error);  // listed again: the folder is still there
        return Fail(QStringLiteral("could not delete all of %1").arg(folder));
    }
    Say(QStringLiteral("Removed the course %1 from %2 for every account; each account's learners and progress of it "
                       "stay in its own settings store")
            .arg(found.isEmpty() ? listed : found, install));
    return 0;
}

}  // namespace

int RemoveCourse(const QString &nameArg, const Options &options)
{
    if (options.system)
        return RemoveSystemCourse(nameArg);
    const QString name = CourseNameArg(nameArg);
    if (name.isEmpty())
        return 1;
    const QString install = InstalledFolder();
    if (install.isEmpty()) {
        if (registry::SystemDefaults::Load().HasCourse(name))
            std::fprintf(stderr,
                         "lumo-setup: %s is installed for every account: remove it with "
                         "lumo-setup remove-course --system %s (as root)\n",
                         qPrintable(name), qPrintable(nameArg));
        return 1;
    }

    registry::Store store;
    const QString found = files::FindFirst(install, name, files::EntryKind::Folders);
    const QString key = kProduct + QLatin1Char('\\') + (found.isEmpty() ? name : found);
    if (found.isEmpty() && store.OpenKey(key) != registry::Ok)
        return Fail(QStringLiteral("no course %1 is installed in %2").arg(name, install));

    if (!found.isEmpty()) {
        const QString folder = QDir(install).filePath(found);
        if (!files::RemoveTree(folder))
            return Fail(QStringLiteral("could not delete all of %1").arg(folder));
        const QString log = LogPath(install);
        const QByteArray course = QFile::encodeName(folder);
        QList<QByteArray> lines = ReadLog(log);
        lines.erase(
            std::remove_if(lines.begin(), lines.end(),
                           [&](const QByteArray &line) { return line == course || line.startsWith(course + '/'); }),
            lines.end());
        if (!WriteLog(log, lines))
            return Fail(QStringLiteral("removed the course folder %1, but could not update %2").arg(folder, log));
    }
    if (!options.keepProgress && store.DeleteTree(key) != registry::Ok && store.OpenKey(key) == registry::Ok)
        return Fail(QStringLiteral("could not delete the settings of %1").arg(name));
    Say(options.keepProgress ? QStringLiteral("Removed the course %1; its learners and progress are kept")
                                   .arg(found.isEmpty() ? name : found)
                             : QStringLiteral("Removed the course %1 with its learners and progress")
                                   .arg(found.isEmpty() ? name : found));
    return 0;
}

int Uninstall(const QString &logArg, const Options &options)
{
    const QString log = QDir::cleanPath(QFileInfo(logArg).absoluteFilePath());
    if (!QFileInfo(log).isFile())
        return Fail(QStringLiteral("the install log %1 does not exist").arg(log));
    // The installation is the log's folder, by its real path. The log may name it by another
    // path that leads there through a link (an installation made through a linked folder): the
    // log names itself, and the folder of that line is then another name of the installation.
    const QString base = QFileInfo(QFileInfo(log).absolutePath()).canonicalFilePath();
    const QByteArray baseBytes = QFile::encodeName(base);
    const QList<QByteArray> lines = ReadLog(log);
    QList<QByteArray> prefixes{baseBytes};
    for (const QByteArray &line : lines) {
        const int slash = line.lastIndexOf('/');
        if (slash > 0 && line.mid(slash + 1) == install::kInstallLog) {
            const QByteArray folder = line.left(slash);
            if (!prefixes.contains(folder) && QFileInfo(QFile::decodeName(folder)).canonicalFilePath() == base)
                prefixes << folder;
        }
    }
    // The rules LUMOUNIST keeps: never the root, the home folder or a folder above them, and
    // only a folder that holds an installation of the player, opened through no link and held
    // from before the question, so that whatever becomes of the path while the user answers,
    // only this folder is touched.
    files::FolderHandle handle;
    QString checked;
    if (base.isEmpty())
        return Fail(QStringLiteral("cannot open the installation's folder %1").arg(QFileInfo(log).absolutePath()));
    if (const QString why = install::NotAnInstallationReason(base, checked, handle); !why.isEmpty())
        return Fail(QStringLiteral("nothing was removed: %1").arg(why));
    if (QFileInfo(log).fileName().compare(QLatin1String(install::kInstallLog), Qt::CaseInsensitive) != 0)
        return Fail(QStringLiteral("nothing was removed: %1 is not an installation's log (%2)")
                        .arg(log, QLatin1String(install::kInstallLog)));

    if (!options.yes && !AskYesNo(QStringLiteral("Remove the player and all of its components from %1?").arg(base))) {
        Fail(QStringLiteral("nothing was removed"));
        return 1;
    }
    if (!handle.StillAtPath())
        return Fail(
            QStringLiteral("the folder %1 was moved or replaced while waiting for the answer; nothing was removed")
                .arg(base));

    // Only what lies inside the installation is touched, reached through no link; lines naming
    // anything else are skipped.
    QList<QByteArray> folders;
    QList<QByteArray> failed;
    int skipped = 0;
    bool listsItself = false;
    for (const QByteArray &line : lines) {
        QByteArray rel;
        bool inside = false;
        for (const QByteArray &prefix : prefixes) {
            if (line == prefix) {
                inside = listsItself = true;  // the folder itself: removed last, when empty
                break;
            }
            if (line.startsWith(prefix + '/')) {
                rel = line.mid(prefix.size() + 1);
                inside = true;
                break;
            }
        }
        if (!inside) {
            ++skipped;
            continue;
        }
        if (rel.isEmpty())
            continue;
        if (handle.IsFolder(rel)) {
            folders << rel;
            continue;
        }
        switch (handle.RemoveRelative(rel)) {
        case files::FolderHandle::Removed::Done:
        case files::FolderHandle::Removed::Missing: break;
        case files::FolderHandle::Removed::Outside: ++skipped; break;
        default: failed << line;
        }
    }
    // Deepest first; a folder that still holds something stays.
    std::sort(folders.begin(), folders.end(),
              [](const QByteArray &a, const QByteArray &b) { return a.count('/') > b.count('/'); });
    for (const QByteArray &folder : folders) {
        const auto r = handle.RemoveRelative(folder);
        if (r == files::FolderHandle::Removed::Failed)
            failed << files::JoinBytes(baseBytes, folder);
    }
    // An install folder that still holds something (a learner's own files) stays; LUMOUNIST
    // deletes what is left.
    if (listsItself)
        handle.RemoveSelf();
    for (const QByteArray &path : failed)
        std::fprintf(stderr, "lumo-setup: could not remove %s\n", qPrintable(files::DisplayName(path)));
    if (skipped)
        std::fprintf(stderr, "lumo-setup: %d line(s) of the log named something outside %s and were skipped\n", skipped,
                     qPrintable(base));
    if (!failed.isEmpty() || skipped)
        return Fail(QStringLiteral("the installation in %1 was not removed whole").arg(base));
    Say(QStringLiteral("Removed the installation in %1").arg(base));
    return 0;
}

}  // namespace lumo::setup
