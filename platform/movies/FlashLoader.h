#pragma once
// Finds the Flash player: the plugin lumo_flash (the web engine and Ruffle) beside the program,
// and the Ruffle folder it plays movies with. Started only when a Flash page is near, so a course
// read page by page as text never starts the web engine, and in a process of its own.
#include "platform/movies/FlashControl.h"

#include <QString>

class QWidget;

namespace lumo::movies {

// Ruffle's folder: LUMO_RUFFLE_DIR, else "ruffle" in the program folder, else the one the build
// fetched beside the program's folder. Empty when none holds ruffle.js.
QString RuffleFolder(const QString &programFolder);

// The Flash player from the plugin beside the program, else from buildPluginDir (a program
// folder made by copying the program alone, as the demo's); nullptr, said on stderr, when the
// plugin or Ruffle is missing (the frame then names its movie).
FlashControl *LoadFlashPlayer(const QString &programFolder, QWidget *parent, const QString &buildPluginDir = QString());

// The program's Flash player: a FlashProcess that runs LoadFlashPlayer's player in a process of
// its own, started from this program. nullptr, said on stderr, when the plugin or Ruffle is
// missing.
FlashControl *StartFlashPlayer(const QString &programFolder, QWidget *parent,
                               const QString &buildPluginDir = QString());

}  // namespace lumo::movies
