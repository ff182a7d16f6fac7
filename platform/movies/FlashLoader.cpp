/*
 * Finds Ruffle and the player plugin and offers two ways to a Flash player. StartFlashPlayer only
 * checks that both files exist and returns a FlashProcess, so the plugin is not loaded into the
 * calling process. LoadFlashPlayer does load it and calls its factory function. Both give nullptr
 * after a message on stderr when something is missing.
 */
#include "platform/movies/FlashLoader.h"
#include "platform/movies/FlashProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <cstdio>

namespace lumo::movies {

QString RuffleFolder(const QString &programFolder)
{
    QStringList candidates;
    if (qEnvironmentVariableIsSet("LUMO_RUFFLE_DIR"))
        candidates << qEnvironmentVariable("LUMO_RUFFLE_DIR");
    candidates << programFolder + QStringLiteral("/ruffle")
               << QCoreApplication::applicationDirPath() + QStringLiteral("/../ruffle");
    // The first folder that holds ruffle.js wins, so a LUMO_RUFFLE_DIR without it falls through to
    // the others. The canonical path also removes the "..": with the program in /opt/app/bin, the
    // last candidate becomes /opt/app/ruffle.
    for (const QString &c : candidates)
        if (QFileInfo::exists(c + QStringLiteral("/ruffle.js")))
            return QFileInfo(c).canonicalFilePath();
    return {};
}

FlashControl *LoadFlashPlayer(const QString &programFolder, QWidget *parent, const QString &buildPluginDir)
{
    const QString ruffle = RuffleFolder(programFolder);
    if (ruffle.isEmpty()) {
        std::fprintf(stderr,
                     "LUMO_pack: the Flash emulator Ruffle is not installed; Flash pages show their movie's name\n");
        return nullptr;
    }
    QLibrary plugin(QCoreApplication::applicationDirPath() + QStringLiteral("/lumo_flash"));
    // QLibrary adds the platform's suffix itself when loading, so the name is kept without one and
    // ".so" is added only for this check.
    if (!buildPluginDir.isEmpty() && !QFileInfo::exists(plugin.fileName() + QStringLiteral(".so")))
        plugin.setFileName(buildPluginDir + QStringLiteral("/lumo_flash"));
    using Create = FlashControl *(*)(const QString &, QWidget *);
    // resolve loads the library on demand, so null means either that loading failed or that the
    // symbol is absent; errorString tells which.
    const auto create = reinterpret_cast<Create>(plugin.resolve("lumo_create_flash_player"));
    if (!create) {
        std::fprintf(stderr, "LUMO_pack: no Flash player: %s\n", qPrintable(plugin.errorString()));
        return nullptr;
    }
    return create(ruffle, parent);  // the plugin stays loaded for the rest of the run
}

}  // namespace lumo::movies

namespace lumo::movies {

FlashControl *StartFlashPlayer(const QString &programFolder, QWidget *parent, const QString &buildPluginDir)
{
    if (RuffleFolder(programFolder).isEmpty()) {
        std::fprintf(stderr,
                     "LUMO_pack: the Flash emulator Ruffle is not installed; Flash pages show their movie's name\n");
        return nullptr;
    }
    QString plugin = QCoreApplication::applicationDirPath() + QStringLiteral("/lumo_flash.so");
    if (!QFileInfo::exists(plugin) && !buildPluginDir.isEmpty())
        plugin = buildPluginDir + QStringLiteral("/lumo_flash.so");
    if (!QFileInfo::exists(plugin)) {
        std::fprintf(stderr, "LUMO_pack: no Flash player: %s is missing\n", qPrintable(plugin));
        return nullptr;
    }
    if (qEnvironmentVariableIsSet("LUMO_TRACE")) {
        std::fprintf(stderr, "lumo: flash-player\n");
        std::fflush(stderr);
    }
    // Receives the program folder rather than the Ruffle folder found above, as LoadFlashPlayer
    // does its own search from it.
    return new FlashProcess(QCoreApplication::applicationFilePath(), programFolder, buildPluginDir, parent);
}

}  // namespace lumo::movies
