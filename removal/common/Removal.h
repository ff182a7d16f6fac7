#pragma once
// What the removal programs (LUMOREMOVE, LUMOUNIST) and the setup tool share: the install
// folder read from the settings store, the "Uninstall" lock, messages that reach the user with
// or without a display, and deleting inside a folder without ever following a link out of it.
#include <QString>
#include <QStringList>
#include <memory>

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

// Whether path lies strictly inside folder (both absolute, compared after cleaning) and no
// folder between them is a symbolic link, so acting on path never leaves folder.
bool IsInside(const QString &folder, const QString &path);

// Deletes path with everything below it, read-only items included. A symbolic link is removed
// as a link; its target is never touched. Returns false when something stayed behind.
bool RemoveTree(const QString &path);

} // namespace lumo::removal
