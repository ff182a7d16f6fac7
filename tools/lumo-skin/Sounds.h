#pragma once
// The player's three button sounds, synthesised: short, quiet, and each followed by 250 ms of
// silence (the sound player drops the last ~130 ms of a sound).
#include <QByteArray>
#include <QString>

namespace lumo::skintool {

enum class SoundKind { ClickFast, Click, Menu };

// A complete 16-bit mono PCM WAV file.
QByteArray SynthesiseWav(SoundKind kind);
// Writes clickfast.wav, click.wav and menu.wav into the folder; false on a write failure.
bool WriteSounds(const QString &folder, QString *error);

inline constexpr int kSampleRate = 22050;
inline constexpr int kTrailingSilenceMs = 250;

}  // namespace lumo::skintool
