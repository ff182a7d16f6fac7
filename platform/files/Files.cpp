#include "platform/files/Files.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>

namespace lumo::files {
namespace {

qint64 nowNs()
{
    timespec t {};
    clock_gettime(CLOCK_REALTIME, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The folder's last change in nanoseconds; -1 when it is not a folder.
qint64 folderStamp(const QByteArray &native)
{
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// A kept listing, with the folder's change time when it was taken and the time it was taken.
struct Kept {
    std::shared_ptr<const FolderListing> listing;
    qint64 stamp = -1;
    qint64 listedAt = 0;
    // File-system times are coarse: a listing taken within a second of the folder's last change
    // may have missed a later change in that second, so it is trusted only after a check.
    bool Current(qint64 nowStamp) const { return nowStamp == stamp && listedAt - stamp > 1000000000; }
};

QMutex cacheMutex;
QHash<QString, Kept> cache;

std::uint32_t foldedHash(const QString &s)
{
    std::uint32_t h = 2166136261u;
    for (QChar c : s)
        h = (h ^ QChar::toCaseFolded(c.unicode())) * 16777619u;
    return h;
}

std::uint32_t exactHash(const QString &s)
{
    std::uint32_t h = 2166136261u;
    for (QChar c : s)
        h = (h ^ c.unicode()) * 16777619u;
    return h;
}

std::size_t tableSize(std::size_t n)
{
    std::size_t size = 16;
    while (size < 2 * n)
        size *= 2;
    return size;
}

// Reads the folder with opendir/readdir: the entry kinds come with the names, so only links
// and file systems that give no kind cost a stat.
std::optional<std::vector<FolderEntry>> readFolder(const QByteArray &native)
{
    DIR *d = ::opendir(native.constData());
    if (!d)
        return std::nullopt;
    std::vector<FolderEntry> out;
    const int fd = ::dirfd(d);
    while (const dirent *e = ::readdir(d)) {
        const char *n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        bool folder = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st {};
            folder = ::fstatat(fd, n, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        out.push_back(FolderEntry{QFile::decodeName(n), folder});
    }
    ::closedir(d);
    return out;
}

// The kept listing after checking it against the folder's change time (one stat).
std::shared_ptr<const FolderListing> checkedListing(const QString &folder)
{
    const qint64 stamp = folderStamp(QFile::encodeName(folder));
    if (stamp < 0)
        return nullptr;
    {
        QMutexLocker lock(&cacheMutex);
        auto it = cache.constFind(folder);
        if (it != cache.constEnd() && it->Current(stamp))
            return it->listing;
    }
    return ListFolder(folder, true);
}

bool exists(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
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

bool LessWithoutCase(const QString &a, const QString &b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

void FolderListing::BuildTables()
{
    const std::size_t size = tableSize(entries.size());
    m_exact.assign(size, -1);
    m_folded.assign(size, -1);
    const std::size_t mask = size - 1;
    for (int i = 0; i < int(entries.size()); ++i) {
        const QString &name = entries[std::size_t(i)].name;
        for (std::size_t at = exactHash(name) & mask;; at = (at + 1) & mask) {
            if (m_exact[at] < 0) {
                m_exact[at] = i;
                break;
            }
        }
        for (std::size_t at = foldedHash(name) & mask;; at = (at + 1) & mask) {
            int &slot = m_folded[at];
            if (slot < 0) {
                slot = i;
                break;
            }
            const QString &kept = entries[std::size_t(slot)].name;
            if (kept.compare(name, Qt::CaseInsensitive) == 0) {
                // Names that differ only in case: the first in case-insensitive order wins.
                if (LessWithoutCase(name, kept))
                    slot = i;
                break;
            }
        }
    }
}

int FolderListing::Lookup(const QString &name) const
{
    if (m_exact.empty())
        return -1;
    const std::size_t mask = m_exact.size() - 1;
    for (std::size_t at = exactHash(name) & mask; m_exact[at] >= 0; at = (at + 1) & mask)
        if (entries[std::size_t(m_exact[at])].name == name)
            return m_exact[at];
    for (std::size_t at = foldedHash(name) & mask; m_folded[at] >= 0; at = (at + 1) & mask)
        if (entries[std::size_t(m_folded[at])].name.compare(name, Qt::CaseInsensitive) == 0)
            return m_folded[at];
    return -1;
}

std::shared_ptr<const FolderListing> ListFolder(const QString &realFolder, bool fresh)
{
    if (!fresh) {
        QMutexLocker lock(&cacheMutex);
        auto it = cache.constFind(realFolder);
        if (it != cache.constEnd())
            return it->listing;
    }
    const QByteArray native = QFile::encodeName(realFolder);
    Kept kept;
    kept.listedAt = nowNs();
    kept.stamp = folderStamp(native);
    if (kept.stamp < 0)
        return nullptr;
    auto entries = readFolder(native);
    if (!entries)
        return nullptr;
    auto made = std::make_shared<FolderListing>();
    made->entries = std::move(*entries);
    made->BuildTables();
    kept.listing = made;
    QMutexLocker lock(&cacheMutex);
    cache.insert(realFolder, kept);
    return made;
}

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
    // The common case costs one stat: the path exists as written.
    if (exists(native))
        return native;
    const bool absolute = native.startsWith(u'/');
    const QStringList parts = native.split(u'/', Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QStringLiteral(".");
    for (const QString &part : parts) {
        // A folder already listed answers from its name table. Otherwise the name as written
        // costs one stat, and only a name that is not there lists the folder (the folders
        // above a package, /tmp or /home, are never listed for names that match exactly).
        std::shared_ptr<const FolderListing> l;
        {
            QMutexLocker lock(&cacheMutex);
            auto it = cache.constFind(current);
            if (it != cache.constEnd())
                l = it->listing;
        }
        if (!l) {
            const QString exact = Join(current, part);
            if (exists(exact)) {
                current = exact;
                continue;
            }
            l = ListFolder(current);
        }
        int at = l ? l->Lookup(part) : -1;
        if (at < 0) {
            l = checkedListing(current);
            at = l ? l->Lookup(part) : -1;
        }
        if (at >= 0) {
            current = Join(current, l->entries[std::size_t(at)].name);
            continue;
        }
        // A folder that can be passed through but not listed still opens by the exact name.
        const QString exact = Join(current, part);
        if (!exists(exact))
            return {};
        current = exact;
    }
    if (!absolute && current.startsWith(QLatin1String("./")))
        current.remove(0, 2);
    return current;
}

QStringList Find(const QString &folder, const QString &pattern, EntryKind kind)
{
    const QString real = Resolve(folder);
    if (real.isEmpty())
        return {};
    const auto l = checkedListing(real);
    if (!l)
        return {};
    const bool all = pattern == QLatin1String("*.*") || pattern == QLatin1String("*");
    QStringList out;
    for (const FolderEntry &e : l->entries) {
        if ((e.folder && kind == EntryKind::Files) || (!e.folder && kind == EntryKind::Folders))
            continue;
        if (all || matchFrom(pattern, 0, e.name, 0))
            out << e.name;
    }
    std::sort(out.begin(), out.end(), LessWithoutCase);
    return out;
}

QString FindFirst(const QString &folder, const QString &pattern, EntryKind kind)
{
    const QString real = Resolve(folder);
    if (real.isEmpty())
        return {};
    const auto l = checkedListing(real);
    if (!l)
        return {};
    QString best;
    for (const FolderEntry &e : l->entries) {
        if ((e.folder && kind == EntryKind::Files) || (!e.folder && kind == EntryKind::Folders))
            continue;
        if ((best.isEmpty() || LessWithoutCase(e.name, best)) && matchFrom(pattern, 0, e.name, 0))
            best = e.name;
    }
    return best;
}

bool FileExists(const QString &path)
{
    const QString real = Resolve(path);
    struct stat st {};
    return !real.isEmpty() && ::stat(QFile::encodeName(real).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const QString &path)
{
    const QString real = Resolve(path);
    return !real.isEmpty() && folderStamp(QFile::encodeName(real)) >= 0;
}

std::optional<QByteArray> ReadResolvedFile(const QString &realPath, qint64 maxBytes)
{
    if (realPath.isEmpty())
        return std::nullopt;
    // Non-blocking, so a pipe or device in a package never stalls the player; only regular
    // files are read.
    const int fd = ::open(QFile::encodeName(realPath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    const qint64 want = std::min<qint64>(st.st_size, std::max<qint64>(maxBytes, 0));
    QByteArray out;
    out.resize(want);
    qint64 got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd, out.data() + got, std::size_t(want - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    out.truncate(got);
    return out;
}

std::optional<QByteArray> ReadFile(const QString &path, qint64 maxBytes)
{
    const QString native = ToNativePath(path);
    if (native.isEmpty())
        return std::nullopt;
    if (auto bytes = ReadResolvedFile(native, maxBytes))
        return bytes;
    const QString real = Resolve(native);
    if (real.isEmpty() || real == QDir::cleanPath(native))
        return std::nullopt;
    return ReadResolvedFile(real, maxBytes);
}

void ClearListingCache()
{
    QMutexLocker lock(&cacheMutex);
    cache.clear();
}

} // namespace lumo::files
