#include "removal/common/Removal.h"

#include "platform/install/Installation.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace lumo::removal {

void ShowWarning(const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(text));
    if (install::HasDisplay() && qobject_cast<QApplication *>(QCoreApplication::instance()))
        QMessageBox::warning(nullptr, QCoreApplication::applicationName(), text);
}

// Holder and asker must arrive at the same path, so both need the same environment. With
// XDG_RUNTIME_DIR set to an existing /run/user/1000 it is /run/user/1000/Uninstall; otherwise the
// file is in the temporary folder.
QString UninstallLockPath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("Uninstall"));
}

namespace {
int OpenLockFile()
{
    return ::open(QFile::encodeName(UninstallLockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}
}  // namespace

bool HoldUninstallLock()
{
    const int fd = OpenLockFile();
    if (fd < 0)
        return false;
    // Shared, so that several holders may coexist as several windows of one title do. The
    // descriptor stays open (and the lock held) until the process ends.
    return ::flock(fd, LOCK_SH) == 0;
}

// Opens the file anew, so a lock held by this very process is reported too. A file that cannot be
// opened, or a lock error other than EWOULDBLOCK, counts as not held.
bool IsUninstallLockHeld()
{
    const int fd = OpenLockFile();
    if (fd < 0)
        return false;
    // The exclusive lock is refused while anyone holds the lock; taken, it is let go at once.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

namespace {
QString CopyBase()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath();
    return QDir::cleanPath(folder);
}
}  // namespace

QString MakePrivateCopyFolder()
{
    QByteArray templ =
        QFile::encodeName(CopyBase() + QLatin1Char('/') + QLatin1String(kDeleterProgram) + QStringLiteral(".XXXXXX"));
    if (!::mkdtemp(templ.data()))
        return {};
    return QFile::decodeName(templ);
}

bool IsPrivateCopy(const QString &program)
{
    const QFileInfo info(program);
    const QString folder = info.absolutePath();
    return info.fileName() == QLatin1String(kDeleterProgram)
           && QFileInfo(folder).fileName().startsWith(QLatin1String(kDeleterProgram) + QLatin1Char('.'))
           && QFileInfo(QFileInfo(folder).absolutePath()).canonicalFilePath()
                  == QFileInfo(CopyBase()).canonicalFilePath();
}

}  // namespace lumo::removal
