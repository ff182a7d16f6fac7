#pragma once
// Message boxes of the player, owned by the window on top. A scripted run (LUMO_SCRIPT) queues
// its answers here instead of pressing buttons.
#include "player/core/Services.h"

#include <QStringList>
#include <QWidget>
#include <deque>

namespace lumo::mainwindow {

class DialogMessages : public core::MessageBoxes {
public:
    void Show(const QString &text, const QString &title, Icon icon) override;
    bool AskOkCancel(const QString &text, const QString &title) override;
    bool AskYesNo(const QString &text, const QString &title) override;
    bool AskRetry(const QString &text, const QString &title, const QString &retry, const QString &giveUp) override;

    // Answers for the next questions (true for OK, Yes or the retry), used before any box is shown.
    void QueueAnswer(bool ok) { m_answers.push_back(ok); }
    // Every text shown or asked, in order ("title|text").
    const QStringList &Log() const { return m_log; }

private:
    bool Ask(const QString &text, const QString &title, bool yesNo);
    // Logs the question; true with the answer when one was queued for it.
    bool QueuedAnswer(const QString &text, const QString &title, bool &ok);

    std::deque<bool> m_answers;
    QStringList m_log;
};

}  // namespace lumo::mainwindow
