#pragma once
// The player's one message-box interface. The logic shows its messages and asks its questions
// here; the windows' implementation shows them over the window on top, tests record them.
#include <QString>

namespace lumo::core {

// The title of a message that has no title of its own: the program's.
inline constexpr char kProgramTitle[] = "LUMO";

// None: a plain box without an icon.
enum class MessageIcon { None, Information, Exclamation, Question, Critical };

class MessageSink {
public:
    using Icon = MessageIcon;
    virtual ~MessageSink() = default;
    // A message with an OK button; returns when the learner has closed it.
    virtual void Show(const QString &text, const QString &title, Icon icon) = 0;
    // OK and Cancel; true for OK.
    virtual bool AskOkCancel(const QString &text, const QString &title) = 0;
    // Yes and No; true for Yes.
    virtual bool AskYesNo(const QString &text, const QString &title) = 0;
    // A warning with two buttons of their own words: retry ("Try again") and giveUp ("End
    // without saving"); true for retry. Neither Escape nor the window's close button picks
    // one. A sink without such a box asks with OK (retry) and Cancel.
    virtual bool AskRetry(const QString &text, const QString &title, const QString &retry, const QString &giveUp)
    {
        return AskOkCancel(text, title);
    }

    // Show with the title first, as the link and document messages are written.
    void ShowMessage(const QString &title, const QString &text, MessageIcon icon) { Show(text, title, icon); }
};

// The name the windows and the session know the message boxes by.
using MessageBoxes = MessageSink;

}  // namespace lumo::core
