#pragma once
// Where the player's logic shows a message box: the window that owns the message implements
// it, tests record the messages.
#include <QString>

namespace lumo {

enum class MessageIcon { None, Information, Exclamation, Question, Critical };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows a message with an OK button and returns when the learner has closed it.
    virtual void ShowMessage(const QString &title, const QString &text, MessageIcon icon) = 0;
};

} // namespace lumo
