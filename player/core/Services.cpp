/*
 * Forwards sounds, messages and questions to whichever interfaces were handed in; with none set,
 * sounds and messages are dropped and both bool calls return false.
 */
#include "player/core/Services.h"

#include "player/core/PlayerState.h"

namespace lumo::core {

void Services::PlaySound(const QString &name) const
{
    if (desktop)
        desktop->PlaySound(name);
}

bool Services::IsOnline() const { return desktop && desktop->IsOnline(); }

void Services::Message(const QString &text, const QString &title, MessageBoxes::Icon icon) const
{
    if (messages)
        messages->Show(text, title, icon);
}

bool Services::AskOkCancel(const QString &text, const QString &title) const
{
    return messages && messages->AskOkCancel(text, title);
}

// Without texts, the state record's own table answers.
QString Services::Text(const QString &key) const { return texts ? texts->Kept(key) : state.text.Get(key); }

}  // namespace lumo::core
