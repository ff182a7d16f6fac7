/*
 * Handles paths as raw bytes from the system calls up, and makes text of them only for messages
 * and for the names of links. Listing returns its failure in errno, copying returns it as a
 * sentence. A path that Qt can carry is passed on unchanged; for another, a symbolic link is made
 * in one folder shared by the whole process, guarded by a mutex and removed at normal exit.
 */
#include "platform/files/FileNames.h"

#include "platform/text/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace lumo::files {

QString DisplayName(const QByteArray &name) { return text::DecodeText(name); }

bool IsQtNameable(const QByteArray &path)
{
    // A system call reads a path only up to its first NUL, so it would see a shorter path.
    if (path.contains('\0'))
        return false;
    // Stateless makes a sequence cut off at the end an error: in "Caf\xe9" the last byte announces
    // two more that never come.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(path);
    // The comparison also catches text that decodes without error but encodes differently, such as
    // a leading byte order mark that the decoder drops.
    return !utf8.hasError() && QFile::encodeName(decoded) == path;
}

NodeKind KindOf(const QByteArray &path)
{
    struct stat st;
    // ENOTDIR means that a parent is no folder, so nothing can lie there. Other errors, such as a
    // refused access, do not prove absence and give Other.
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? NodeKind::Missing : NodeKind::Other;
    if (S_ISREG(st.st_mode))
        return NodeKind::File;
    if (S_ISDIR(st.st_mode))
        return NodeKind::Folder;
    if (S_ISLNK(st.st_mode))
        return NodeKind::Link;
    return NodeKind::Other;
}

QByteArray JoinBytes(const QByteArray &folder, const QByteArray &name)
{
    // "/" and "etc" give "/etc", not "//etc". An empty folder also gives an absolute path.
    if (folder.endsWith('/'))
        return folder + name;
    return folder + '/' + name;
}

bool ListEntries(const QByteArray &folder, std::vector<DirEntry> &entries)
{
    entries.clear();
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // From here the stream owns fd and closedir closes it; only the failure branch closes it
    // directly.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return false;
    }
    // readdir returns null both at the end and on an error. Only errno, cleared before each call,
    // tells them apart.
    errno = 0;
    while (const dirent *e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        DirEntry entry;
        entry.name = QByteArray(e->d_name);
        struct stat st;
        // An entry whose stat fails, say because it was just deleted, stays in the list as Other.
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.kind = S_ISREG(st.st_mode)   ? NodeKind::File
                         : S_ISDIR(st.st_mode) ? NodeKind::Folder
                         : S_ISLNK(st.st_mode) ? NodeKind::Link
                                               : NodeKind::Other;
        }
        entries.push_back(std::move(entry));
        errno = 0;
    }
    // Kept because closedir may change errno. After a read error, entries holds what was read so
    // far.
    const int readError = errno;
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const DirEntry &a, const DirEntry &b) { return a.name < b.name; });
    errno = readError;
    return readError == 0;
}

namespace {

QString Describe(const QByteArray &path) { return DisplayName(path); }

// write may take only part: if 40000 of 65536 bytes go out, the next round sends the remaining
// 25536.
bool WriteAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

bool CopyFileBytes(const QByteArray &from, const QByteArray &to, QString &error)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = QStringLiteral("cannot read %1: %2").arg(Describe(from), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = QStringLiteral("%1 is not a plain file").arg(Describe(from));
        ::close(in);
        return false;
    }
    // O_EXCL guarantees that the file is new, so the unlink on failure never removes an earlier
    // one. A 0444 original is created as 0644 less the umask; fchmod sets the exact bits after the
    // last write.
    const int out =
        ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, (st.st_mode & 07777) | S_IRUSR | S_IWUSR);
    if (out < 0) {
        error = QStringLiteral("cannot create %1: %2").arg(Describe(to), QString::fromLocal8Bit(std::strerror(errno)));
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error =
                QStringLiteral("cannot read %1: %2").arg(Describe(from), QString::fromLocal8Bit(std::strerror(errno)));
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!WriteAll(out, buffer, n)) {
            error =
                QStringLiteral("cannot write %1: %2").arg(Describe(to), QString::fromLocal8Bit(std::strerror(errno)));
            ok = false;
            break;
        }
    }
    // The copy keeps the original's permission bits (the owner may always write it until now).
    if (ok && ::fchmod(out, st.st_mode & 07777) != 0) {
        error = QStringLiteral("cannot set the permissions of %1").arg(Describe(to));
        ok = false;
    }
    // close can report a delayed write error. It comes first in the condition so that it runs even
    // after a failure, whose message is then kept.
    if (::close(out) != 0 && ok) {
        error = QStringLiteral("cannot write %1: %2").arg(Describe(to), QString::fromLocal8Bit(std::strerror(errno)));
        ok = false;
    }
    ::close(in);
    if (!ok)
        ::unlink(to.constData());
    return ok;
}

namespace {

// The private folder of links to files whose names Qt cannot carry; removed with the process.
class LinkFolder {
public:
    // The list mixes links and sub-folders: unlink fails on a folder, and rmdir then removes it.
    ~LinkFolder()
    {
        if (m_folder.isEmpty())
            return;
        for (const QByteArray &entry : m_links)
            if (::unlink(entry.constData()) != 0)
                ::rmdir(entry.constData());
        ::rmdir(m_folder.constData());
    }

    QString LinkTo(const QByteArray &path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_folder.isEmpty() && !Make())
            return {};
        // One sub-folder per link, so that two files of one display name do not meet.
        QByteArray sub = JoinBytes(m_folder, QByteArray::number(m_links.size()));
        // Each link adds two list entries, so the sub-folders are "0", "2", "4". A failed symlink
        // adds none, and its number is used again.
        if (::mkdir(sub.constData(), 0700) != 0)
            return {};
        QString shown = DisplayName(path.mid(path.lastIndexOf('/') + 1));
        shown.replace(QLatin1Char('/'), QLatin1Char('_'));
        if (shown.isEmpty() || shown == QLatin1String(".") || shown == QLatin1String(".."))
            shown = QStringLiteral("document");
        const QByteArray link = JoinBytes(sub, QFile::encodeName(shown));
        // A relative link target would be looked up from the link's own folder, not from the
        // current one.
        const QByteArray target = path.startsWith('/') ? path : QFile::encodeName(QDir::currentPath()) + '/' + path;
        if (::symlink(target.constData(), link.constData()) != 0) {
            ::rmdir(sub.constData());
            return {};
        }
        m_links << link << sub;  // the link first, then its folder, when cleaning up
        return QFile::decodeName(link);
    }

private:
    // Called with m_mutex held. m_folder is set only on success, so a later call tries again.
    bool Make()
    {
        QByteArray base = qgetenv("XDG_RUNTIME_DIR");
        struct stat st;
        if (base.isEmpty() || ::stat(base.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || !IsQtNameable(base))
            base = QFile::encodeName(QDir::tempPath());
        QByteArray templ = JoinBytes(base, "lumo-names-XXXXXX");
        if (!::mkdtemp(templ.data()))
            return false;
        m_folder = templ;
        return true;
    }

    std::mutex m_mutex;
    QByteArray m_folder;
    QList<QByteArray> m_links;
};

LinkFolder &Links()
{
    static LinkFolder folder;
    return folder;
}

}  // namespace

QString OpenablePath(const QByteArray &path)
{
    if (IsQtNameable(path))
        return QFile::decodeName(path);
    return Links().LinkTo(path);
}

}  // namespace lumo::files
