#pragma once
// The machine's sound output: the plugin lumo_sound (Qt Multimedia, and through it PulseAudio
// or PipeWire) beside the program, loaded for the first sound. A start that plays no sound so
// pays neither its load time nor the memory of the audio libraries.
#include <QString>
#include <memory>

namespace lumo::desktop {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Whether the machine has an audio output at all.
    virtual bool HasDevice() = 0;
    // Plays the WAV file at path from its start, stopping it first if it is playing.
    virtual void Play(const QString &path) = 0;
};

// The plugin beside the program, else the one in the build folder (a program folder made by
// copying the program alone); nullptr, said once on stderr, when neither can be loaded, and
// sounds are then not played.
std::unique_ptr<SoundOutput> LoadSoundOutput();

}  // namespace lumo::desktop
