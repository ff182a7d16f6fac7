#include "removal/common/Removal.h"

#include "platform/registry/Registry.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumo::removal {

ProductKey ReadInstallFolder(QString &folder)
{
    folder.clear();
    registry::Store store;
    const QString key = QString::fromLatin1(registry::kProductKey);
    if (store.OpenKey(key) != registry::Ok)
        return ProductKey::Missing;
    registry::Value value;
    if (store.ReadValue(key, QStringLiteral("path"), value, 512) != registry::Ok
        || value.type != registry::ValueType::Text || value.text.isEmpty())
        return ProductKey::NoPath;
    folder = QString::fromUtf8(value.text);
    return ProductKey::Found;
}

bool HasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

std::unique_ptr<QCoreApplication> MakeApplication(int &argc, char **argv, const QString &name, bool windows)
{
    std::unique_ptr<QCoreApplication> app;
    if (windows && HasDisplay())
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(name);
    return app;
}

void ShowWarning(const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(text));
    if (HasDisplay() && qobject_cast<QApplication *>(QCoreApplication::instance()))
        QMessageBox::warning(nullptr, QCoreApplication::applicationName(), text);
}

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
} // namespace

bool HoldUninstallLock()
{
    const int fd = OpenLockFile();
    if (fd < 0)
        return false;
    // Shared, so that several holders may coexist as several windows of one title do. The
    // descriptor stays open (and the lock held) until the process ends.
    return ::flock(fd, LOCK_SH) == 0;
}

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
QString Canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(path) : c;
}

// Whether a is b or a folder above b.
bool IsSameOrParent(const QString &a, const QString &b)
{
    if (a == b || a == QLatin1String("/"))
        return true;
    return b.startsWith(a + QLatin1Char('/'));
}
} // namespace

QString UnsafeFolderReason(const QString &folder, QString &canonical)
{
    canonical.clear();
    const QString native = QDir::fromNativeSeparators(folder);
    if (native.isEmpty() || !QDir::isAbsolutePath(native))
        return QStringLiteral("the install folder \"%1\" is not an absolute path").arg(folder);
    const QFileInfo info(native);
    if (!info.isDir())
        return QStringLiteral("the install folder \"%1\" does not exist").arg(folder);
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || QDir(real).isRoot())
        return QStringLiteral("the install folder \"%1\" is the root of the file system").arg(folder);

    QStringList homes{QDir::homePath()};
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        homes << QFile::decodeName(pw->pw_dir);
    for (const QString &home : homes) {
        if (!home.isEmpty() && IsSameOrParent(real, Canonical(home)))
            return QStringLiteral("the install folder \"%1\" is the home folder or holds it").arg(folder);
    }
    canonical = real;
    return {};
}

bool IsInside(const QString &folder, const QString &path)
{
    const QString base = QDir::cleanPath(folder);
    const QString p = QDir::cleanPath(path);
    if (!QDir::isAbsolutePath(base) || !QDir::isAbsolutePath(p) || !p.startsWith(base + QLatin1Char('/')))
        return false;
    // Every folder between base and path must be a real folder, not a link.
    const QStringList parts = p.mid(base.size() + 1).split(QLatin1Char('/'));
    QString at = base;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        at += QLatin1Char('/') + parts[i];
        struct stat st;
        if (::lstat(QFile::encodeName(at).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
    }
    return true;
}

bool RemoveTree(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st;
    if (::lstat(p.constData(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(p.constData()) == 0;
    // A read-only folder must become writable before its entries can go.
    if ((st.st_mode & S_IRWXU) != S_IRWXU)
        ::chmod(p.constData(), st.st_mode | S_IRWXU);
    bool ok = true;
    const QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        ok = RemoveTree(path + QLatin1Char('/') + name) && ok;
    return ::rmdir(p.constData()) == 0 && ok;
}

} // namespace lumo::removal
