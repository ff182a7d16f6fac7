#pragma once
// What the removal programs (LUMOREMOVE, LUMOUNIST) and the setup tool share: the install
// folder read from the settings store, the "Uninstall" lock, messages that reach the user with
// or without a display, and deleting inside a folder without ever following a link out of it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <sys/types.h>

class QCoreApplication;

namespace lumo::removal {

// Name of the setup tool's install log in the install folder.
inline constexpr const char *kInstallLog = "st6unst.log";
// The player, whose absence after the uninstaller has run shows the uninstall went through.
inline constexpr const char *kPlayerProgram = "LUMO_pack";
inline constexpr const char *kDeleterProgram = "LUMOUNIST";

enum class ProductKey { Missing, NoPath, Found };

// Opens the product key and reads its "path" value (a text of at most 512 characters). With
// Found, folder holds the text as stored; NoPath means the key exists without a usable "path".
ProductKey ReadInstallFolder(QString &folder);

// True when a window can be shown: a display is named and Qt is not told to draw offscreen.
bool HasDisplay();

// The program's application object, named name: one that can show windows when it may
// (windows true and a display exists), a console one otherwise.
std::unique_ptr<QCoreApplication> MakeApplication(int &argc, char **argv, const QString &name, bool windows = true);

// A warning the user sees: a message box titled with the program's name where a display
// exists, and always a line on standard error. Needs a QApplication when a display exists.
void ShowWarning(const QString &text);

// The lock that stands for the launcher's window titled "Uninstall": a file named "Uninstall"
// in $XDG_RUNTIME_DIR (else the temporary folder).
QString UninstallLockPath();

// Takes the lock for the life of the process (the descriptor is not inherited by programs it
// starts). False when the lock file cannot be opened or locked.
bool HoldUninstallLock();

// Whether some process holds the lock now (a holder takes it shared: flock LOCK_SH).
bool IsUninstallLockHeld();

// Why folder may not be treated as an installation to delete, or the empty text when it may:
// it must be an absolute path of an existing folder that is neither a file-system root nor the
// user's home folder nor a parent of either. canonical receives the folder without links.
QString UnsafeFolderReason(const QString &folder, QString &canonical);

class FolderHandle;

// Why folder may not be removed as an installation of the player, or the empty text when it
// may: UnsafeFolderReason's rules, and the folder, opened into handle by its real path (through
// no link), must hold the install log and the player (letter case ignored). canonical
// receives the folder's real path. Both LUMOUNIST and the setup tool's uninstaller ask.
QString NotAnInstallationReason(const QString &folder, QString &canonical, FolderHandle &handle);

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

// The private folder LUMOREMOVE copies LUMOUNIST into: a new folder "LUMOUNIST.XXXXXX" made
// with mkdtemp in $XDG_RUNTIME_DIR (else the temporary folder). Empty when it cannot be made.
QString MakePrivateCopyFolder();

// Whether program lies in such a private folder (its folder's name starts with "LUMOUNIST." and
// sits in $XDG_RUNTIME_DIR or the temporary folder): then it is a copy to remove when done.
bool IsPrivateCopy(const QString &program);

} // namespace lumo::removal
