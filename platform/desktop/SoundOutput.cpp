/*
 * Loads the sound plugin at run time and gives the caller ownership of the object its factory
 * makes, or null when the factory cannot be resolved.
 */
#include "platform/desktop/SoundOutput.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <cstdio>

namespace lumo::desktop {

std::unique_ptr<SoundOutput> LoadSoundOutput()
{
    QString plugin = QCoreApplication::applicationDirPath() + QStringLiteral("/lumo_sound.so");
#ifdef LUMO_PLUGIN_BUILD_DIR
    if (!QFileInfo::exists(plugin))
        plugin = QStringLiteral(LUMO_PLUGIN_BUILD_DIR "/lumo_sound.so");
#endif
    // Going out of scope does not unload a QLibrary, so the returned object's code outlives this
    // local.
    QLibrary library(plugin);
    using Create = SoundOutput *(*)();
    // resolve() loads the library first, so a missing file also ends as null here.
    const auto create = reinterpret_cast<Create>(library.resolve("lumo_create_sound_output"));
    if (!create) {
        std::fprintf(stderr, "lumo: no sound output: %s\n", qPrintable(library.errorString()));
        return nullptr;
    }
    return std::unique_ptr<SoundOutput>(create());  // the plugin stays loaded for the rest of the run
}

}  // namespace lumo::desktop
