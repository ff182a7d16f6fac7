#include "player/mainwindow/windows/DialogMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace lumo::ui {

namespace {
QWidget *Owner()
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}
} // namespace

void DialogMessages::Show(const QString &text, const QString &title, Icon icon)
{
    m_log << title + QLatin1Char('|') + text;
    if (!m_answers.empty()) {
        m_answers.pop_front();
        return;
    }
    QMessageBox box(Owner());
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(icon == Icon::Critical      ? QMessageBox::Critical
                : icon == Icon::Exclamation ? QMessageBox::Warning
                : icon == Icon::Question    ? QMessageBox::Question
                : icon == Icon::Information ? QMessageBox::Information
                                            : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool DialogMessages::Ask(const QString &text, const QString &title, bool yesNo)
{
    m_log << title + QLatin1Char('|') + text;
    if (!m_answers.empty()) {
        const bool ok = m_answers.front();
        m_answers.pop_front();
        return ok;
    }
    QMessageBox box(Owner());
    box.setWindowTitle(title);
    box.setText(text);
    // The player's questions (leaving the course or a sign-in window) show text and buttons only.
    box.setIcon(QMessageBox::NoIcon);
    const auto yes = yesNo ? QMessageBox::Yes : QMessageBox::Ok;
    box.setStandardButtons(yes | (yesNo ? QMessageBox::No : QMessageBox::Cancel));
    return box.exec() == yes;
}

bool DialogMessages::AskOkCancel(const QString &text, const QString &title) { return Ask(text, title, false); }

bool DialogMessages::AskYesNo(const QString &text, const QString &title) { return Ask(text, title, true); }

} // namespace lumo::ui
