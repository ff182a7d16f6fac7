/*
 * Looks up the registered install folder and decides whether a folder may be deleted as an
 * installation. The deletion checks build on each other: the path rules run first and yield the
 * canonical path, which is then opened into the caller's handle and searched for the expected
 * names. A refusal comes back as text for the user, and an empty text means the folder passed.
 */
#include "platform/install/Installation.h"

#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace lumo::install {

ProductKey ReadInstallFolder(QString &folder)
{
    // Cleared first, so Missing and NoPath both leave the caller an empty folder.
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
    // A prefix match, because Qt allows options after the platform name, separated by a colon.
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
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
    // The added slash keeps /home/al from counting as a folder above /home/alice. The root is
    // handled above, since "/" with a slash added would match no path.
    return b.startsWith(a + QLatin1Char('/'));
}
}  // namespace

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

    // homePath follows the HOME variable, which may point elsewhere, so the home folder of the
    // user database is checked as well.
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

QString NotAnInstallationReason(const QString &folder, QString &canonical, files::FolderHandle &handle)
{
    if (QString unsafe = UnsafeFolderReason(folder, canonical); !unsafe.isEmpty())
        return unsafe;
    // Open refuses links on the way, so it needs the canonical path; a link put there since the
    // check makes it fail. The handle stays open when the names below are not found, so callers
    // must go by the returned text, not by IsOpen.
    if (!handle.Open(QFile::encodeName(canonical)))
        return QStringLiteral("the install folder %1 cannot be opened").arg(canonical);
    if (!handle.Has(kInstallLog, true) || !handle.Has(kPlayerProgram, true))
        return QStringLiteral("%1 holds no installation of the player (%2 and %3)")
            .arg(canonical, QLatin1String(kInstallLog), QLatin1String(kPlayerProgram));
    return {};
}

}  // namespace lumo::install
