#pragma once
// Deleting inside a folder without ever following a link out of it. A folder is opened by a walk
// from the root that follows no link, and every name below it is reached with openat/unlinkat
// and O_NOFOLLOW, so a link put in place of a folder, before or during the work, leads nowhere.
// The setup tool and the removal programs delete installations and courses through it.
#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace lumo::files {

// Deletes path with everything below it, read-only items included. A symbolic link is removed
// as a link; its target is never touched. Returns false when something stayed behind.
bool RemoveTree(const QString &path);

// A folder opened once, by a walk from the root that follows no link, so that whatever happens
// to its path afterwards (the folder moved away, a link put in its place), everything done
// through the handle stays inside the very folder that was checked. Every name below it is
// reached with openat/unlinkat and O_NOFOLLOW.
class FolderHandle {
public:
    FolderHandle() = default;
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;
    ~FolderHandle();

    // Opens the folder at the absolute path. False (with errno) when a part of the path is a
    // link, is missing or is no folder, or the path is the root.
    bool Open(const QByteArray &path);
    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    const QByteArray &Path() const { return m_path; }

    // Whether the path still leads, through no link, to the folder this handle holds.
    bool StillAtPath() const;
    // Whether the folder held has been deleted (it is in no folder any more).
    bool IsDeleted() const;

    // Whether the folder holds an entry of that name (letter case ignored when asked).
    bool Has(const QByteArray &name, bool ignoreCase = false) const;

    enum class Removed { Done, Missing, Outside, Failed, NotEmpty };
    // Removes the entry at rel (a path relative to the folder, "/"-separated), walking every
    // folder between without following a link: Outside when a part of the way is a link, ".."
    // or ".", or no folder. A folder is removed only when empty (NotEmpty otherwise).
    Removed RemoveRelative(const QByteArray &rel) const;
    // Whether rel names a folder (not a link to one) reached through no link.
    bool IsFolder(const QByteArray &rel) const;

    // Deletes everything inside the folder, read-only items included; links are removed as
    // links. False when something stayed behind.
    bool RemoveContents() const;
    // Deletes the folder itself from its parent, when the entry there is still this folder.
    bool RemoveSelf();

private:
    int m_parent = -1;
    int m_fd = -1;
    QByteArray m_name;
    QByteArray m_path;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
};

// Opens the folder at the absolute path by a walk from the root that follows no link. Gives a
// descriptor (O_PATH | O_DIRECTORY, close-on-exec) or -1; parent, when given, receives a descriptor of
// the folder above (or -1 for the root).
int OpenFolderNoFollow(const QByteArray &path, int *parent = nullptr);

// Deletes the entry name of the folder dirfd with everything below it, following no link.
bool RemoveTreeAt(int dirfd, const QByteArray &name);

}  // namespace lumo::files
