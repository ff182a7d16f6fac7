/*
 * Opens, inspects and deletes folders through descriptors, stepping one name at a time so that a
 * symbolic link on the way is refused instead of followed. Deletion recurses: RemoveTreeAt empties
 * a folder through RemoveInside, which calls RemoveTreeAt again for what it lists. A FolderHandle
 * holds descriptors of one folder and its parent, plus the device and inode numbers seen at Open,
 * and its later calls work from these. Removing a held folder completely takes RemoveContents
 * first and RemoveSelf after it, because RemoveSelf takes away only an empty folder.
 */
#include "platform/files/NoFollow.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumo::files {

// Walks an absolute path from "/" and returns an O_PATH descriptor, or -1 with errno set. When
// parent is given, the caller also owns the descriptor stored there; it stays -1 on failure and
// for "/" itself, which has nothing above it.
int OpenFolderNoFollow(const QByteArray &path, int *parent)
{
    if (parent)
        *parent = -1;
    if (!path.startsWith('/')) {
        errno = EINVAL;
        return -1;
    }
    // O_PATH: a folder on the way needs only the right to pass through, not to be read.
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    int above = -1;
    for (const QByteArray &part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        // Going up is refused, not resolved, so the walk only ever descends and above is really
        // the folder that holds fd.
        if (part == "..") {
            if (fd >= 0)
                ::close(fd);
            if (above >= 0)
                ::close(above);
            errno = EINVAL;
            return -1;
        }
        if (fd < 0)
            break;
        // O_NOFOLLOW guards only the last name of a path, which is why each name gets its own
        // openat.
        const int next = ::openat(fd, part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (above >= 0)
            ::close(above);
        // The pair moves down one level: for "/a/b" it ends with above on "a" and fd on "b".
        above = fd;
        fd = next;
        if (fd < 0)
            break;
    }
    if (fd < 0) {
        const int saved = errno;
        if (above >= 0)
            ::close(above);
        errno = saved;
        return -1;
    }
    if (parent)
        *parent = above;
    else if (above >= 0)
        ::close(above);
    return fd;
}

namespace {

// Gives the owner full rights on the folder held by fd (a read-only folder's entries cannot be
// removed otherwise). Through /proc/self/fd the change reaches that very folder.
void MakeWritable(int fd, const struct stat &st)
{
    if ((st.st_mode & S_IRWXU) == S_IRWXU)
        return;
    // fchmod fails with EBADF on an O_PATH descriptor, the kind RemoveTreeAt passes, so the /proc
    // path does the work there.
    if (::fchmod(fd, st.st_mode | S_IRWXU) != 0) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        ::chmod(self.constData(), st.st_mode | S_IRWXU);
    }
}

// Names in the folder held by fd (never "." or "..").
bool Names(int fd, QList<QByteArray> &names)
{
    names.clear();
    // Opening "." gives a readable descriptor even when fd is O_PATH, and closedir can close it
    // while fd stays with the caller.
    const int copy = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return false;
    DIR *dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    while (const dirent *e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names << QByteArray(e->d_name);
    }
    ::closedir(dir);
    return true;
}

// The names are collected before anything is deleted, so the listing is not read while it changes.
bool RemoveInside(int fd)
{
    QList<QByteArray> names;
    if (!Names(fd, names))
        return false;
    bool ok = true;
    // The call stands before "&& ok" so that one failure does not stop the remaining entries from
    // being removed.
    for (const QByteArray &name : names)
        ok = RemoveTreeAt(fd, name) && ok;
    return ok;
}

}  // namespace

// Removes a file, link or whole folder tree called name in dirfd. A name that is already gone
// counts as success, and a link is unlinked itself, leaving its target alone.
bool RemoveTreeAt(int dirfd, const QByteArray &name)
{
    struct stat st;
    if (::fstatat(dirfd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(dirfd, name.constData(), 0) == 0 || errno == ENOENT;
    // O_PATH opens even a folder without read rights; then it is made writable and opened again.
    const int pathFd = ::openat(dirfd, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (pathFd < 0)
        return false;
    struct stat held;
    bool ok = ::fstat(pathFd, &held) == 0;
    if (ok)
        MakeWritable(pathFd, held);
    // Reopened through pathFd, not by name, so the folder emptied is the one whose rights were
    // just changed.
    const int fd = ok ? ::openat(pathFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    ::close(pathFd);
    if (fd < 0)
        return false;
    ok = RemoveInside(fd);
    ::close(fd);
    return ::unlinkat(dirfd, name.constData(), AT_REMOVEDIR) == 0 && ok;
}

bool RemoveTree(const QString &path)
{
    // cleanPath drops a trailing slash, so "/a/b/" splits into parent "/a" and name "b"; "/" has
    // no name left and is refused below.
    QByteArray p = QFile::encodeName(QDir::cleanPath(path));
    const int slash = p.lastIndexOf('/');
    if (!p.startsWith('/') || slash < 0 || slash == p.size() - 1)
        return false;
    const QByteArray parentPath = slash == 0 ? QByteArray("/") : p.left(slash);
    const int parent = OpenFolderNoFollow(parentPath);
    // With no parent folder there is nothing to remove, which counts as success.
    if (parent < 0)
        return errno == ENOENT;
    const bool ok = RemoveTreeAt(parent, p.mid(slash + 1));
    ::close(parent);
    return ok;
}

FolderHandle::~FolderHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_parent >= 0)
        ::close(m_parent);
}

bool FolderHandle::Open(const QByteArray &path)
{
    int parent = -1;
    const int fd = OpenFolderNoFollow(path, &parent);
    if (fd < 0)
        return false;
    struct stat st;
    // "/" yields no parent descriptor, so it cannot be held and ends here with EINVAL.
    if (parent < 0 || ::fstat(fd, &st) != 0) {
        ::close(fd);
        if (parent >= 0)
            ::close(parent);
        errno = EINVAL;
        return false;
    }
    m_fd = fd;
    m_parent = parent;
    m_dev = st.st_dev;
    m_ino = st.st_ino;
    m_path = path;
    QByteArray trimmed = path;
    while (trimmed.endsWith('/'))
        trimmed.chop(1);
    m_name = trimmed.mid(trimmed.lastIndexOf('/') + 1);
    return true;
}

// Walks the stored path afresh and compares device and inode. The held descriptor keeps the inode
// in use, so a folder created later in its place cannot carry the same number.
bool FolderHandle::StillAtPath() const
{
    if (m_fd < 0)
        return false;
    const int fd = OpenFolderNoFollow(m_path);
    if (fd < 0)
        return false;
    struct stat st;
    const bool same = ::fstat(fd, &st) == 0 && st.st_dev == m_dev && st.st_ino == m_ino;
    ::close(fd);
    return same;
}

// A removed folder still answers fstat while its descriptor is open; a link count of zero tells
// that it is gone.
bool FolderHandle::IsDeleted() const
{
    struct stat st;
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 && st.st_nlink == 0;
}

// False also when the folder cannot be listed, so it does not prove that the name is absent.
bool FolderHandle::Has(const QByteArray &name, bool ignoreCase) const
{
    QList<QByteArray> names;
    if (m_fd < 0 || !Names(m_fd, names))
        return false;
    for (const QByteArray &n : names)
        if (n == name || (ignoreCase && n.compare(name, Qt::CaseInsensitive) == 0))
            return true;
    return false;
}

namespace {

// Opens the folder that holds the last part of rel, through no link; last receives that part.
int OpenHolder(int base, const QByteArray &rel, QByteArray &last, bool &outside)
{
    outside = false;
    QList<QByteArray> parts;
    for (const QByteArray &part : rel.split('/'))
        if (!part.isEmpty())
            parts << part;
    // All parts are checked before any is opened; an empty path or a "." or ".." part is reported
    // as outside.
    for (const QByteArray &part : parts) {
        if (part == "." || part == "..") {
            outside = true;
            return -1;
        }
    }
    if (parts.isEmpty()) {
        outside = true;
        return -1;
    }
    last = parts.takeLast();
    // A fresh descriptor even when rel has a single part, so the caller can close the result
    // without closing base.
    int fd = ::openat(base, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const QByteArray &part : parts) {
        if (fd < 0)
            return -1;
        const int next = ::openat(fd, part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int saved = errno;
        ::close(fd);
        fd = next;
        if (fd < 0) {
            // A link on the way gives one of these errors, but so does a plain file: "a/b" with
            // "a" a file is outside too, while a missing "a" keeps ENOENT.
            outside = saved == ELOOP || saved == ENOTDIR;
            errno = saved;
            return -1;
        }
    }
    return fd;
}

}  // namespace

// Removes one entry below the held folder, without recursion: a folder goes only when empty, and a
// link as last part is removed itself.
FolderHandle::Removed FolderHandle::RemoveRelative(const QByteArray &rel) const
{
    QByteArray last;
    bool outside = false;
    const int holder = OpenHolder(m_fd, rel, last, outside);
    if (holder < 0)
        return outside ? Removed::Outside : errno == ENOENT ? Removed::Missing : Removed::Failed;
    struct stat st;
    Removed result;
    if (::fstatat(holder, last.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        result = errno == ENOENT ? Removed::Missing : Removed::Failed;
    else if (S_ISDIR(st.st_mode))
        result = ::unlinkat(holder, last.constData(), AT_REMOVEDIR) == 0 ? Removed::Done
                 : errno == ENOTEMPTY || errno == EEXIST                 ? Removed::NotEmpty
                 : errno == ENOENT                                       ? Removed::Missing
                                                                         : Removed::Failed;
    else
        result = ::unlinkat(holder, last.constData(), 0) == 0 ? Removed::Done
                 : errno == ENOENT                            ? Removed::Missing
                                                              : Removed::Failed;
    ::close(holder);
    return result;
}

// A link to a folder gives false, since the last part is not followed either.
bool FolderHandle::IsFolder(const QByteArray &rel) const
{
    QByteArray last;
    bool outside = false;
    const int holder = OpenHolder(m_fd, rel, last, outside);
    if (holder < 0)
        return false;
    struct stat st;
    const bool folder = ::fstatat(holder, last.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    ::close(holder);
    return folder;
}

bool FolderHandle::RemoveContents() const
{
    if (m_fd < 0)
        return false;
    struct stat st;
    if (::fstat(m_fd, &st) == 0)
        MakeWritable(m_fd, st);
    return RemoveInside(m_fd);
}

// Removes the folder from its held parent only while the name there still has the device and inode
// recorded by Open; a different folder put under that name is left alone. The descriptors stay
// open, so IsDeleted can be asked afterwards.
bool FolderHandle::RemoveSelf()
{
    if (m_parent < 0)
        return false;
    struct stat st;
    if (::fstatat(m_parent, m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)
        || st.st_dev != m_dev || st.st_ino != m_ino)
        return false;
    return ::unlinkat(m_parent, m_name.constData(), AT_REMOVEDIR) == 0;
}

}  // namespace lumo::files
