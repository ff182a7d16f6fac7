#pragma once
// What the setup tool and the removal programs (LUMOREMOVE, LUMOUNIST) share about an
// installation of the player: the names in its folder, the folder registered under the product
// key, the checks before a folder is deleted as one, and their application object.
#include "platform/files/NoFollow.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

namespace lumo::install {

// Name of the setup tool's install log in the install folder.
inline constexpr const char *kInstallLog = "st6unst.log";
// The player, whose absence after the uninstaller has run shows the uninstall went through.
inline constexpr const char *kPlayerProgram = "LUMO_pack";

enum class ProductKey { Missing, NoPath, Found };

// Opens the product key and reads its "path" value (a text of at most 512 characters). With
// Found, folder holds the text as stored; NoPath means the key exists without a usable "path".
ProductKey ReadInstallFolder(QString &folder);

// True when a window can be shown: a display is named and Qt is not told to draw offscreen.
bool HasDisplay();

// The program's application object, named name: a WindowsApplication (the program's
// QApplication, which this layer does not link) when windows are wanted and a display exists,
// a console one otherwise.
template <class WindowsApplication>
std::unique_ptr<QCoreApplication> MakeApplication(int &argc, char **argv, const QString &name, bool windows = true)
{
    std::unique_ptr<QCoreApplication> app;
    if (windows && HasDisplay())
        app = std::make_unique<WindowsApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(name);
    return app;
}

// Why folder may not be treated as an installation to delete, or the empty text when it may:
// it must be an absolute path of an existing folder that is neither a file-system root nor the
// user's home folder nor a parent of either. canonical receives the folder without links.
QString UnsafeFolderReason(const QString &folder, QString &canonical);

// Why folder may not be removed as an installation of the player, or the empty text when it
// may: UnsafeFolderReason's rules, and the folder, opened into handle by its real path (through
// no link), must hold the install log and the player (letter case ignored). canonical
// receives the folder's real path. Both LUMOUNIST and the setup tool's uninstaller ask.
QString NotAnInstallationReason(const QString &folder, QString &canonical, files::FolderHandle &handle);

}  // namespace lumo::install
