// lumo_sound: the machine's sound output as a plugin that the player loads for its first sound
// (see platform/desktop/SoundOutput.h). Each file is played by a QSoundEffect kept for it.
#include "platform/desktop/SoundOutput.h"

#include <QAudioDevice>
#include <QHash>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace lumo::desktop {
namespace {

class QtSoundOutput final : public SoundOutput {
public:
    ~QtSoundOutput() override { qDeleteAll(m_effects); }

    bool HasDevice() override { return !QMediaDevices::audioOutputs().isEmpty(); }

    void Play(const QString &path) override
    {
        QSoundEffect *&effect = m_effects[path];
        if (!effect) {
            effect = new QSoundEffect;
            effect->setSource(QUrl::fromLocalFile(path));
        }
        effect->stop();
        effect->play();
    }

private:
    QHash<QString, QSoundEffect *> m_effects;
};

}  // namespace
}  // namespace lumo::desktop

extern "C" Q_DECL_EXPORT lumo::desktop::SoundOutput *lumo_create_sound_output()
{
    return new lumo::desktop::QtSoundOutput;
}
