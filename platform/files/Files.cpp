#include "platform/files/Files.h"

#include <QDir>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <algorithm>

namespace lumo::files {
namespace {

struct Listing {
    QDateTime modified;
    qint64 size = -1;
    QStringList files;   // sorted case-insensitively
    QStringList folders; // sorted case-insensitively
};

QMutex cacheMutex;
QHash<QString, Listing> cache;

bool lessNoCase(const QString &a, const QString &b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// Lists a folder once, and again only when its modification time changes.
std::optional<Listing> listFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return std::nullopt;
    const QDateTime modified = info.lastModified();
    {
        QMutexLocker lock(&cacheMutex);
        auto it = cache.constFind(folder);
        // A listing made within the same second as the folder's last change may have missed
        // a later change in that second: reuse only listings older than that.
        if (it != cache.constEnd() && it->modified == modified
            && modified.secsTo(QDateTime::currentDateTime()) > 1)
            return *it;
    }
    Listing l;
    l.modified = modified;
    QDir dir(folder);
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                           QDir::NoSort);
    for (const QFileInfo &e : entries) {
        if (e.isDir())
            l.folders << e.fileName();
        else
            l.files << e.fileName();
    }
    std::sort(l.files.begin(), l.files.end(), lessNoCase);
    std::sort(l.folders.begin(), l.folders.end(), lessNoCase);
    QMutexLocker lock(&cacheMutex);
    cache.insert(folder, l);
    return l;
}

bool matchFrom(const QString &p, int pi, const QString &n, int ni)
{
    // Iterative matcher with backtracking on the last "*": linear in practice, never recursive.
    int starP = -1, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == u'?' || QString::compare(QString(p[pi]), QString(n[ni]), Qt::CaseInsensitive) == 0)) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == u'*') {
            starP = pi++;
            starN = ni;
        } else if (starP >= 0) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

} // namespace

QString ToNativePath(const QString &path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    return p;
}

QString Join(const QString &folder, const QString &name)
{
    QString f = ToNativePath(folder);
    QString n = ToNativePath(name);
    if (f.endsWith(u'/') && n.startsWith(u'/'))
        n.remove(0, 1);
    else if (!f.isEmpty() && !f.endsWith(u'/') && !n.startsWith(u'/') && !n.isEmpty())
        f += u'/';
    return f + n;
}

bool WildcardMatch(const QString &pattern, const QString &name)
{
    if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*"))
        return true;
    return matchFrom(pattern, 0, name, 0);
}

QString Resolve(const QString &path)
{
    const QString native = QDir::cleanPath(ToNativePath(path));
    if (native.isEmpty())
        return {};
    if (QFileInfo::exists(native))
        return native;
    const QStringList parts = native.split(u'/');
    QString current = native.startsWith(u'/') ? QStringLiteral("/") : QString();
    int start = 0;
    if (native.startsWith(u'/'))
        start = 1;
    else
        current = QStringLiteral(".");
    for (int i = start; i < parts.size(); ++i) {
        const QString &part = parts[i];
        if (part.isEmpty())
            continue;
        const QString exact = Join(current, part);
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        const auto listing = listFolder(current);
        if (!listing)
            return {};
        QString found;
        for (const QStringList *names : {&listing->folders, &listing->files}) {
            for (const QString &n : *names) {
                if (n.compare(part, Qt::CaseInsensitive) == 0) {
                    if (found.isEmpty() || lessNoCase(n, found))
                        found = n;
                    break;
                }
            }
        }
        if (found.isEmpty())
            return {};
        current = Join(current, found);
    }
    if (!native.startsWith(u'/') && current.startsWith(QLatin1String("./")))
        current.remove(0, 2);
    return current;
}

QStringList Find(const QString &folder, const QString &pattern, EntryKind kind)
{
    const QString real = Resolve(folder);
    if (real.isEmpty())
        return {};
    const auto listing = listFolder(real);
    if (!listing)
        return {};
    const bool all = pattern == QLatin1String("*.*") || pattern == QLatin1String("*");
    QStringList out;
    auto take = [&](const QStringList &names) {
        for (const QString &n : names)
            if (all || matchFrom(pattern, 0, n, 0))
                out << n;
    };
    if (kind != EntryKind::Folders)
        take(listing->files);
    if (kind != EntryKind::Files)
        take(listing->folders);
    if (kind == EntryKind::Both)
        std::sort(out.begin(), out.end(), lessNoCase);
    return out;
}

QString FindFirst(const QString &folder, const QString &pattern, EntryKind kind)
{
    const QString real = Resolve(folder);
    if (real.isEmpty())
        return {};
    const auto listing = listFolder(real);
    if (!listing)
        return {};
    QString best;
    auto scan = [&](const QStringList &names) {
        for (const QString &n : names)
            if (matchFrom(pattern, 0, n, 0)) {
                if (best.isEmpty() || lessNoCase(n, best))
                    best = n;
                return;
            }
    };
    if (kind != EntryKind::Folders)
        scan(listing->files);
    if (kind != EntryKind::Files)
        scan(listing->folders);
    return best;
}

bool FileExists(const QString &path)
{
    const QString real = Resolve(path);
    return !real.isEmpty() && QFileInfo(real).isFile();
}

bool FolderExists(const QString &path)
{
    const QString real = Resolve(path);
    return !real.isEmpty() && QFileInfo(real).isDir();
}

void ClearListingCache()
{
    QMutexLocker lock(&cacheMutex);
    cache.clear();
}

} // namespace lumo::files
