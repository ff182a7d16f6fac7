#include "player/mainwindow/windows/DialogMessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace lumo::mainwindow {

namespace {
QWidget *Owner()
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

// The box's title, text and icon, before its buttons.
void Label(QMessageBox &box, const QString &text, const QString &title, QMessageBox::Icon icon)
{
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(icon);
}
}  // namespace

void DialogMessages::Show(const QString &text, const QString &title, Icon icon)
{
    if (bool ok = false; QueuedAnswer(text, title, ok))
        return;
    QMessageBox box(Owner());
    Label(box, text, title,
          icon == Icon::Critical      ? QMessageBox::Critical
          : icon == Icon::Exclamation ? QMessageBox::Warning
          : icon == Icon::Question    ? QMessageBox::Question
          : icon == Icon::Information ? QMessageBox::Information
                                      : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool DialogMessages::QueuedAnswer(const QString &text, const QString &title, bool &ok)
{
    m_log << title + QLatin1Char('|') + text;
    if (m_answers.empty())
        return false;
    ok = m_answers.front();
    m_answers.pop_front();
    return true;
}

bool DialogMessages::Ask(const QString &text, const QString &title, bool yesNo)
{
    if (bool ok = false; QueuedAnswer(text, title, ok))
        return ok;
    QMessageBox box(Owner());
    // The player's questions (leaving the course or a sign-in window) show text and buttons only.
    Label(box, text, title, QMessageBox::NoIcon);
    const auto yes = yesNo ? QMessageBox::Yes : QMessageBox::Ok;
    box.setStandardButtons(yes | (yesNo ? QMessageBox::No : QMessageBox::Cancel));
    return box.exec() == yes;
}

bool DialogMessages::AskOkCancel(const QString &text, const QString &title) { return Ask(text, title, false); }

bool DialogMessages::AskYesNo(const QString &text, const QString &title) { return Ask(text, title, true); }

bool DialogMessages::AskRetry(const QString &text, const QString &title, const QString &retry, const QString &giveUp)
{
    if (bool ok = false; QueuedAnswer(text, title, ok))
        return ok;
    QMessageBox box(Owner());
    Label(box, text, title, QMessageBox::Warning);
    QPushButton *again = box.addButton(retry, QMessageBox::AcceptRole);
    // Giving up loses the learner's progress: no key or close button chooses it by accident
    // (with no escape button, Escape and the window's close do nothing).
    box.addButton(giveUp, QMessageBox::DestructiveRole);
    box.setDefaultButton(again);
    box.exec();
    return box.clickedButton() == again;
}

}  // namespace lumo::mainwindow
