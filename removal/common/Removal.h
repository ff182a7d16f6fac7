#pragma once
// What the removal programs (LUMOREMOVE, LUMOUNIST) share: messages that reach the user with or
// without a display, the "Uninstall" lock and the private copy of LUMOUNIST. What they share
// with the setup tool (the installation's names and checks, their application object, deleting
// without following a link) is platform/install/Installation.h and platform/files/NoFollow.h.
#include <QString>

namespace lumo::removal {

// The deleter LUMOREMOVE copies out of the install folder and starts.
inline constexpr const char *kDeleterProgram = "LUMOUNIST";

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

// The private folder LUMOREMOVE copies LUMOUNIST into: a new folder "LUMOUNIST.XXXXXX" made
// with mkdtemp in $XDG_RUNTIME_DIR (else the temporary folder). Empty when it cannot be made.
QString MakePrivateCopyFolder();

// Whether program lies in such a private folder (its folder's name starts with "LUMOUNIST." and
// sits in $XDG_RUNTIME_DIR or the temporary folder): then it is a copy to remove when done.
bool IsPrivateCopy(const QString &program);

}  // namespace lumo::removal
