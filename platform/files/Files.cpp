#include "platform/files/Files.h"

#include "platform/text/Text.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStringDecoder>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>

namespace lumo::files {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // a byte b that is no part of valid UTF-8: U+DC00 + b

bool isEscape(QChar c) { return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF; }

// The length of the valid UTF-8 sequence at i, or 0 when the byte there starts none.
int utf8Sequence(const QByteArray &b, qsizetype i)
{
    const auto at = [&](qsizetype k) { return k < b.size() ? static_cast<unsigned char>(b[k]) : 0u; };
    const unsigned c = at(i);
    const auto cont = [&](qsizetype k) { return (at(k) & 0xC0) == 0x80; };
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned c1 = at(i + 1);
        if (!cont(i + 1) || !cont(i + 2) || (c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0))
            return 0;  // overlong, or a surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned c1 = at(i + 1);
        if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3) || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

QByteArray nativeOf(const QString &path) { return PathBytes(path); }

// The program folders made known, as bytes without a trailing "/".
QMutex rootsMutex;
QList<QByteArray> roots;

// The program folder the path lies in (the longest made known), with the rest of the path. A
// relative path is taken from the current folder.
bool packageOf(const QByteArray &given, QByteArray &root, QByteArray &rest)
{
    QByteArray path = given;
    if (!path.startsWith('/')) {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return false;
        path = PathBytes(QDir::cleanPath(PathText(QByteArray(cwd) + '/' + given)));
    }
    QMutexLocker lock(&rootsMutex);
    int best = -1;
    for (int i = 0; i < roots.size(); ++i) {
        const QByteArray &r = roots[i];
        if ((path == r || (path.startsWith(r) && path.size() > r.size() && path[r.size()] == '/'))
            && (best < 0 || r.size() > roots[best].size()))
            best = i;
    }
    if (best < 0)
        return false;
    root = roots[best];
    rest = path.mid(root.size() + 1);
    return true;
}

void closeAll(std::vector<int> &fds)
{
    const int saved = errno;
    for (int fd : fds)
        ::close(fd);
    fds.clear();
    errno = saved;
}

qint64 nowNs()
{
    timespec t{};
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
// The folder is opened as every package path is (see OpenPath), so a folder behind a link out
// of its package lists nothing, and a link inside it that leads out is left out as missing.
std::optional<std::vector<FolderEntry>> readFolder(const QByteArray &native)
{
    const int dirFd = OpenPath(native, O_RDONLY | O_DIRECTORY);
    if (dirFd < 0)
        return std::nullopt;
    DIR *d = ::fdopendir(dirFd);
    if (!d) {
        ::close(dirFd);
        return std::nullopt;
    }
    std::vector<FolderEntry> out;
    const int fd = ::dirfd(d);
    QByteArray root, rest;
    const bool confined = packageOf(native, root, rest);
    while (const dirent *e = ::readdir(d)) {
        const char *n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        bool folder = e->d_type == DT_DIR;
        if (e->d_type == DT_LNK && confined) {
            const int target = OpenPath(native + '/' + n, O_PATH);
            if (target < 0 && (errno == EXDEV || errno == ELOOP))
                continue;  // leads out of the package: missing
            struct stat st {};
            folder = target >= 0 && ::fstat(target, &st) == 0 && S_ISDIR(st.st_mode);
            if (target >= 0)
                ::close(target);
        } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st {};
            folder = ::fstatat(fd, n, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        const QByteArray bytes(n);
        out.push_back(FolderEntry{text::DecodeText(bytes), PathText(bytes), folder});
    }
    ::closedir(d);
    return out;
}

// The kept listing after checking it against the folder's change time (one stat).
std::shared_ptr<const FolderListing> checkedListing(const QString &folder)
{
    const qint64 stamp = folderStamp(nativeOf(folder));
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
    return ::stat(nativeOf(path).constData(), &st) == 0;
}

bool matchFrom(const QString &p, int pi, const QString &n, int ni)
{
    // Iterative matcher with backtracking on the last "*": linear in practice, never recursive.
    int starP = -1, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size()
            && (p[pi] == u'?' || QString::compare(QString(p[pi]), QString(n[ni]), Qt::CaseInsensitive) == 0)) {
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

}  // namespace

QString PathText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString whole = utf8(bytes);
    if (!utf8.hasError())
        return whole;
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const int n = utf8Sequence(bytes, i);
        if (n == 0) {
            out += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[i])));
            ++i;
        } else {
            out += QString::fromUtf8(bytes.constData() + i, n);
            i += n;
        }
    }
    return out;
}

QByteArray PathBytes(const QString &path)
{
    if (std::none_of(path.begin(), path.end(), isEscape))
        return path.toUtf8();
    QByteArray out;
    qsizetype run = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isEscape(path[i]))
            continue;
        out += QStringView(path).mid(run, i - run).toUtf8();
        if (i < path.size())
            out += char(path[i].unicode() - kEscapeBase);
        run = i + 1;
    }
    return out;
}

QString ShownName(const QString &pathText)
{
    if (std::none_of(pathText.begin(), pathText.end(), isEscape))
        return pathText;
    // Each name of a path decoded on its own: one name in Windows-1252 leaves the others UTF-8.
    QStringList parts = pathText.split(u'/');
    for (QString &part : parts)
        if (std::any_of(part.begin(), part.end(), isEscape))
            part = text::DecodeText(PathBytes(part));
    return parts.join(u'/');
}

void ConfinePackages(const QString &programFolder)
{
    QByteArray root = nativeOf(QDir::cleanPath(QDir(ToNativePath(programFolder)).absolutePath()));
    if (root.isEmpty() || root == "/")
        return;  // a root program folder: every folder of the machine would be a package
    QMutexLocker lock(&rootsMutex);
    if (!roots.contains(root))
        roots << root;
}

int OpenBeneath(int folderFd, const QByteArray &relative, int flags, QByteArray *beneath)
{
    // The kernel walks it in one call where it can (openat2 with RESOLVE_BENEATH); what it
    // refuses (an absolute link that stays inside, or a kernel or sandbox without openat2) is
    // walked here, name by name.
    if (!beneath) {
        open_how how{};
        how.flags = std::uint64_t(flags | O_CLOEXEC | O_NOCTTY);
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        const QByteArray path = relative.isEmpty() ? QByteArray(".") : relative;
        const int fd = int(::syscall(SYS_openat2, folderFd, path.constData(), &how, sizeof how));
        if (fd >= 0 || (errno != EXDEV && errno != ENOSYS && errno != EPERM && errno != EINVAL && errno != E2BIG))
            return fd;
    }
    // The folders passed so far, innermost last; the first is the caller's and never closed.
    std::vector<int> owned;
    QList<QByteArray> passed;  // their names inside the folder
    const auto current = [&] { return owned.empty() ? folderFd : owned.back(); };
    QList<QByteArray> todo = relative.split('/');
    const auto onlyEmptyLeft = [&] {
        return std::all_of(todo.begin(), todo.end(), [](const QByteArray &c) { return c.isEmpty() || c == "."; });
    };
    int links = 0;
    while (!onlyEmptyLeft()) {
        const QByteArray name = todo.takeFirst();
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            if (owned.empty()) {
                closeAll(owned);
                errno = EXDEV;
                return -1;
            }
            ::close(owned.back());
            owned.pop_back();
            passed.removeLast();
            continue;
        }
        struct stat st {};
        if (::fstatat(current(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            closeAll(owned);
            return -1;
        }
        if (S_ISLNK(st.st_mode)) {
            char target[PATH_MAX];
            const ssize_t n = ++links > 40 ? -1 : ::readlinkat(current(), name.constData(), target, sizeof target);
            if (n <= 0 || n >= ssize_t(sizeof target)) {
                closeAll(owned);
                errno = ELOOP;
                return -1;
            }
            QByteArray to(target, int(n));
            if (to.startsWith('/')) {
                // An absolute link stays inside only when it names a place below the folder's
                // real path; it is then walked from the folder itself.
                char real[PATH_MAX];
                const QByteArray self = "/proc/self/fd/" + QByteArray::number(folderFd);
                const ssize_t r = ::readlink(self.constData(), real, sizeof real);
                const QByteArray base = r > 0 && r < ssize_t(sizeof real) ? QByteArray(real, int(r)) : QByteArray();
                if (base.isEmpty() || !(to.startsWith(base + '/') || to == base)) {
                    closeAll(owned);
                    errno = EXDEV;
                    return -1;
                }
                closeAll(owned);
                passed.clear();
                to = to.mid(base.size());
            }
            todo = to.split('/') + todo;
            continue;
        }
        if (onlyEmptyLeft()) {
            const int fd = ::openat(current(), name.constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
            closeAll(owned);
            if (fd >= 0 && beneath)
                *beneath = (passed + QList<QByteArray>{name}).join('/');
            return fd;
        }
        if (!S_ISDIR(st.st_mode)) {
            closeAll(owned);
            errno = ENOTDIR;
            return -1;
        }
        const int next = ::openat(current(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            closeAll(owned);
            return -1;
        }
        owned.push_back(next);
        passed << name;
    }
    // Nothing below the folder was named: the folder itself (or where its links led).
    const int fd = ::openat(current(), ".", flags | O_CLOEXEC | O_NOCTTY);
    closeAll(owned);
    if (fd >= 0 && beneath)
        *beneath = passed.join('/');
    return fd;
}

int OpenPath(const QByteArray &path, int flags)
{
    QByteArray root, rest;
    if (!packageOf(path, root, rest))
        return ::open(path.constData(), flags | O_CLOEXEC | O_NOCTTY);
    // The program folder and its own entries are opened as named (the installation may place
    // them through links); below an entry, nothing leaves it.
    const int rootFd = ::open(root.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        return -1;
    const int slash = rest.indexOf('/');
    int fd = -1;
    if (rest.isEmpty()) {
        fd = ::openat(rootFd, ".", flags | O_CLOEXEC | O_NOCTTY);
    } else if (slash < 0) {
        fd = ::openat(rootFd, rest.constData(), flags | O_CLOEXEC | O_NOCTTY);
    } else {
        const int package = ::openat(rootFd, rest.left(slash).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (package >= 0) {
            fd = OpenBeneath(package, rest.mid(slash + 1), flags);
            const int saved = errno;
            ::close(package);
            errno = saved;
        }
    }
    const int saved = errno;
    ::close(rootFd);
    errno = saved;
    return fd;
}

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

int FolderListing::Lookup(const QString &asked) const
{
    if (m_exact.empty())
        return -1;
    const QString name = ShownName(asked);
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
    const QByteArray native = nativeOf(realFolder);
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
            current = Join(current, l->entries[std::size_t(at)].real);
            continue;
        }
        // A folder that can be passed through but not listed still opens by the exact name; in
        // one that may not be entered either, the name is kept as written, so that opening it
        // tells that access was refused rather than that nothing is there.
        const QString exact = Join(current, part);
        if (!exists(exact) && !(errno == EACCES && !l))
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

namespace {
// What the resolved path is when opened as package paths are; -1 when it cannot be reached.
int modeOf(const QString &real)
{
    if (real.isEmpty())
        return -1;
    const int fd = OpenPath(nativeOf(real), O_PATH);
    if (fd < 0)
        return -1;
    struct stat st {};
    const int mode = ::fstat(fd, &st) == 0 ? int(st.st_mode) : -1;
    ::close(fd);
    return mode;
}
}  // namespace

bool FileExists(const QString &path)
{
    const int mode = modeOf(Resolve(path));
    return mode >= 0 && S_ISREG(mode);
}

bool FolderExists(const QString &path)
{
    const int mode = modeOf(Resolve(path));
    return mode >= 0 && S_ISDIR(mode);
}

std::optional<QByteArray> ReadResolvedFile(const QString &realPath, qint64 maxBytes)
{
    if (realPath.isEmpty())
        return std::nullopt;
    // Non-blocking, so a pipe or device in a package never stalls the player; only regular
    // files are read.
    const int fd = OpenPath(nativeOf(realPath), O_RDONLY | O_NONBLOCK);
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

}  // namespace lumo::files
