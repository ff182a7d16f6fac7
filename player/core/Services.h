#pragma once
// Services: what the application hands to the windows and the page logic besides the state
// record: the settings store, the desktop (sounds, connection check), message boxes and the
// interface texts. Each is a small interface so tests can record or script it.
#include "player/core/MessageSink.h"

#include <QString>

namespace lumo::registry {
class Store;
}

namespace lumo::core {

struct PlayerState;

class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    // Plays a WAV file of the program folder ("\clickfast.wav") without waiting; silent when it
    // is missing or there is no sound device.
    virtual void PlaySound(const QString &name) = 0;
    // Whether the computer has a network connection.
    virtual bool IsOnline() = 0;
};

class InterfaceTexts {
public:
    virtual ~InterfaceTexts() = default;
    // A kept text of the interface text file by its key ("ConnectionWrn"); empty when missing.
    virtual QString Kept(const QString &key) const = 0;
};

struct Services {
    PlayerState &state;
    registry::Store *store = nullptr;
    DesktopServices *desktop = nullptr;
    MessageBoxes *messages = nullptr;
    InterfaceTexts *texts = nullptr;  // none: the kept texts of the state record
    // Where the store lives (its file, or a server's address), for telling why a save failed.
    QString storeAddress = {};

    void PlaySound(const QString &name) const;
    bool IsOnline() const;
    void Message(const QString &text, const QString &title, MessageBoxes::Icon icon) const;
    bool AskOkCancel(const QString &text, const QString &title) const;
    QString Text(const QString &key) const;
};

}  // namespace lumo::core
