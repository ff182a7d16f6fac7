#pragma once
// Desktop services: carry out a verb ("open", "print") on a document or address with the
// application the user prefers for it, play a short sound without waiting, and tell whether
// the computer is online.
//
// Open and Print answer with the player's result codes: above 32 the application was started
// (kStarted); 2 file not found, 3 folder not found, 5 access denied, 31 no application for the
// document (or a document the player refuses to run, such as a program).
#include <QString>
#include <functional>
#include <memory>

namespace lumo::desktop {

enum class ShowMode { Hidden = 0, Normal = 1, Minimized = 2, Maximized = 3, Shown = 5 };

enum Result : int {
    kFailed = 1,  // failed for another reason (no printer, job refused)
    kFileNotFound = 2,
    kPathNotFound = 3,
    kAccessDenied = 5,
    kNoAssociation = 31,
    kStarted = 42,  // any value above 32 means started
};

// Whether a result code means the application was started (read as an unsigned number).
inline bool Succeeded(int result) { return static_cast<unsigned>(result) > 32; }

// Told, on the thread that asked, when an open request that was answered "started" turns out
// to have failed after all (the opener could not open the target): the result code, 32 or less.
using LateFailure = std::function<void(int result)>;

class Desktop {
public:
    virtual ~Desktop() = default;

    // Carries out verb on target (a file path, "\" or "/" separated, or a web address). The
    // call returns at once; it never waits for the application, nor for the opener that starts
    // it. What can be known at once (a missing file, a program) is the result; what only the
    // opener learns later reaches lateFailure, when given, through the caller's event loop.
    virtual int Open(const QString &verb, const QString &target, ShowMode mode, const QString &parameters,
                     const QString &folder, LateFailure lateFailure) = 0;
    int Open(const QString &verb, const QString &target, ShowMode mode, const QString &parameters,
             const QString &folder)
    {
        return Open(verb, target, mode, parameters, folder, LateFailure());
    }
    int Open(const QString &verb, const QString &target, ShowMode mode)
    {
        return Open(verb, target, mode, QString(), QString(), LateFailure());
    }
    // Prints a document on the user's default printer.
    virtual int Print(const QString &path) = 0;
    // Starts playing a ".wav" file and returns at once; silent when it cannot be played.
    virtual void PlaySound(const QString &path) = 0;
    // True when the computer has a network route to the outside.
    virtual bool IsOnline() = 0;
};

// Whether a link target is an address for the desktop (a web or mail address, "www." or any
// "scheme://") rather than the path of a document.
bool IsAddress(const QString &target);

// The desktop of the machine the player runs on.
std::unique_ptr<Desktop> CreateSystemDesktop();

}  // namespace lumo::desktop
