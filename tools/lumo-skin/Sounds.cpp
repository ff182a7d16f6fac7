/*
 * Builds short sound effects from sine tones and stores them as WAV files. A sound kind selects a
 * list of tones, which are mixed as floating-point samples, converted to 16-bit PCM and placed
 * behind a hand-written RIFF header. The file writer runs this for each named sound and stops at
 * the first failure.
 */
#include "tools/lumo-skin/Sounds.h"

#include <QDir>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <vector>

namespace lumo::skintool {
namespace {

struct Tone {
    double freqStart, freqEnd;  // Hz, glides linearly
    double startMs, lengthMs;
    double amplitude;  // 0..1 of full scale
    double decay;      // exponential decay rate per second
};

// A kind outside the switch yields no tones, so the resulting WAV holds just the trailing silence.
std::vector<Tone> TonesOf(SoundKind kind)
{
    switch (kind) {
    case SoundKind::ClickFast:  // a crisp, very short tick
        return {{2400, 1800, 0, 18, 0.22, 260}};
    case SoundKind::Click:  // a soft, rounder tick for menu highlights
        return {{1250, 1000, 0, 35, 0.16, 120}};
    case SoundKind::Menu:  // a gentle two-note chime before the exit question
        // The second note enters at 90 ms while the first lasts until 140 ms, so they overlap for
        // 50 ms and the chime ends at 290 ms.
        return {{660, 660, 0, 140, 0.18, 18}, {880, 880, 90, 200, 0.16, 14}};
    }
    return {};
}

void PutLe16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void PutLe32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

}  // namespace

QByteArray SynthesiseWav(SoundKind kind)
{
    const std::vector<Tone> tones = TonesOf(kind);
    double endMs = 0;
    for (const Tone &t : tones)
        endMs = std::max(endMs, t.startMs + t.lengthMs);
    // For Click, 35 ms gives 771 samples after truncation, and the 250 ms tail adds 5512, making
    // 6283.
    const int soundSamples = int(endMs * kSampleRate / 1000.0);
    const int total = soundSamples + kTrailingSilenceMs * kSampleRate / 1000;
    std::vector<double> mix(size_t(total), 0.0);
    for (const Tone &t : tones) {
        int first = int(t.startMs * kSampleRate / 1000.0);
        int n = int(t.lengthMs * kSampleRate / 1000.0);
        double phase = 0;
        for (int i = 0; i < n && first + i < soundSamples; ++i) {
            double sec = double(i) / kSampleRate;
            double f = t.freqStart + (t.freqEnd - t.freqStart) * double(i) / n;
            // Phase is accumulated step by step because the frequency changes during a glide;
            // computing it as f times elapsed time would bend the pitch wrongly.
            phase += 2 * M_PI * f / kSampleRate;
            double attack = std::min(1.0, i / (0.002 * kSampleRate));         // 2 ms fade in
            double release = std::min(1.0, (n - i) / (0.004 * kSampleRate));  // 4 ms fade out
            mix[size_t(first + i)] += t.amplitude * std::exp(-t.decay * sec) * attack * release * std::sin(phase);
        }
    }
    QByteArray pcm;
    pcm.reserve(total * 2);
    for (double v : mix) {
        // Overlapping tones add up, so the sum is limited before scaling to keep it within qint16.
        double clamped = std::max(-1.0, std::min(1.0, v));
        PutLe16(pcm, quint16(qint16(std::lround(clamped * 32767))));
    }
    QByteArray wav;
    wav.append("RIFF");
    // The RIFF size excludes its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
    // data header make 36.
    PutLe32(wav, quint32(36 + pcm.size()));
    wav.append("WAVEfmt ");
    PutLe32(wav, 16);
    PutLe16(wav, 1);  // PCM
    PutLe16(wav, 1);  // mono
    PutLe32(wav, kSampleRate);
    PutLe32(wav, kSampleRate * 2);  // bytes per second
    PutLe16(wav, 2);                // block align
    PutLe16(wav, 16);               // bits per sample
    wav.append("data");
    PutLe32(wav, quint32(pcm.size()));
    wav.append(pcm);
    return wav;
}

bool WriteSounds(const QString &folder, QString *error)
{
    const struct {
        const char *name;
        SoundKind kind;
    } sounds[] = {
        {"clickfast.wav", SoundKind::ClickFast}, {"click.wav", SoundKind::Click}, {"menu.wav", SoundKind::Menu}};
    QDir().mkpath(folder);
    for (const auto &s : sounds) {
        QSaveFile f(QDir(folder).filePath(QString::fromLatin1(s.name)));
        // QSaveFile replaces the target only on commit, so a failure leaves an existing file
        // intact, though sounds committed earlier in the loop stay.
        if (!f.open(QIODevice::WriteOnly) || f.write(SynthesiseWav(s.kind)) < 0 || !f.commit()) {
            if (error)
                *error = QStringLiteral("cannot write %1").arg(f.fileName());
            return false;
        }
    }
    return true;
}

}  // namespace lumo::skintool
