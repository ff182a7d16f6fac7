#include "player/app/Script.h"

#include "platform/widgets/PictureButton.h"
#include "player/app/Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QAbstractScrollArea>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QCursor>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QProcess>
#include <QWindow>
#include <QTextEdit>
#include <QScreen>
#include <cstdio>
#include <algorithm>
#include <optional>

namespace lumo::app {

namespace {
constexpr int kStepMs = 20;
constexpr int kWaitLimitMs = 10000;
constexpr int kMovieWaitLimitMs = 120000;

// The named control in the modal window on top, else in any visible window.
QWidget *FindControl(const QString &name)
{
    QList<QWidget *> roots;
    if (QWidget *modal = QApplication::activeModalWidget())
        roots << modal;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !roots.contains(w))
            roots << w;
    for (QWidget *root : roots) {
        if (root->objectName() == name)
            return root;
        if (auto *w = root->findChild<QWidget *>(name); w && w->isVisible() && w->isEnabled())
            return w;
    }
    return nullptr;
}

// Without a modal window: a visible window other than Form1 and its stage (the course list), if any.
QWidget *ShownNonModalWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip
            && w->objectName() != QLatin1String("Form1") && w->objectName() != QLatin1String("MainStage"))
            return w;
    return nullptr;
}

// The mouse moves onto the control: the pointer goes there too, so the window's mouse-leave
// watch sees it on the control.
void HoverOnto(QWidget *c)
{
    const QPoint centre = c->rect().center();
    QCursor::setPos(c->mapToGlobal(centre));
    if (auto *b = qobject_cast<widgets::PictureButton *>(c)) {
        emit b->mouseMoved();
    } else {
        QMouseEvent move(QEvent::MouseMove, QPointF(centre), QPointF(c->mapToGlobal(centre)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(c, &move);
    }
}

// The mouse moves onto the first whole-word occurrence of text in the page and clicks it, as
// the mouse does: a move, a press and a release on the page's viewport. False while the page
// does not show the text.
bool ClickPageText(QTextEdit *page, const QString &text)
{
    if (!page || !page->isVisible())
        return false;
    const QTextCursor found = page->document()->find(text, 0, QTextDocument::FindWholeWords | QTextDocument::FindCaseSensitively);
    if (found.isNull())
        return false;
    QTextCursor inside(page->document());
    inside.setPosition(found.selectionStart() + 1);
    const QRect r = page->cursorRect(inside);
    const QPointF at(r.center());
    QWidget *viewport = page->viewport();
    const QPointF global(viewport->mapToGlobal(at.toPoint()));
    QCursor::setPos(global.toPoint());
    QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    return true;
}

// A message box already on show (one left up for a picture) takes the answer at once.
bool AnswerShownMessage(bool ok)
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box)
        return false;
    for (QAbstractButton *b : box->buttons()) {
        const QMessageBox::ButtonRole role = box->buttonRole(b);
        if (ok ? role == QMessageBox::AcceptRole || role == QMessageBox::YesRole
               : role == QMessageBox::RejectRole || role == QMessageBox::NoRole || role == QMessageBox::DestructiveRole) {
            b->click();
            return true;
        }
    }
    return false;
}

// Steps for the question window and the other modal windows. An answer control's caption is
// shown wrapped (line breaks) with "&" doubled; it is compared with the step's words as one line.
QString CaptionAsLine(QString caption)
{
    return caption.replace(QLatin1String("&&"), QLatin1String("&")).simplified();
}

// The visible, enabled option button or check box of the question in the window on top:
// "#N" the answer control number N, else the one whose caption is the text.
QAbstractButton *FindAnswerControl(const QString &which)
{
    QWidget *window = QApplication::activeModalWidget();
    if (!window)
        return nullptr;
    bool isNumber = false;
    const int number = which.startsWith(QLatin1Char('#')) ? which.mid(1).toInt(&isNumber) : 0;
    for (const char *prefix : {"Option", "Check"}) {
        for (int i = 1; i <= 8; ++i) {
            auto *b = window->findChild<QAbstractButton *>(QLatin1String(prefix) + QString::number(i));
            if (!b || !b->isVisible() || !b->isEnabled())
                continue;
            if (isNumber ? i == number : CaptionAsLine(b->text()) == which.simplified())
                return b;
        }
    }
    return nullptr;
}

// choose TEXT | choose #N: clicks that answer control (a check box toggles).
// type NAME TEXT on a multi-line text box (the free-text answer).
// grab-window FILE: a picture of the modal window on top. point NAME X Y: the mouse moves to
// X,Y over that control (the rows of a list or grid).
// Empty when the step is none of these; false while its control is not up yet.
std::optional<bool> RunWindowStep(const QStringList &w)
{
    const QString cmd = w.value(0);
    if (cmd == QLatin1String("choose")) {
        QAbstractButton *b = FindAnswerControl(w.mid(1).join(QLatin1Char(' ')));
        if (!b)
            return false;
        b->click();
        return true;
    }
    if (cmd == QLatin1String("type")) {
        if (auto *box = qobject_cast<QPlainTextEdit *>(FindControl(w.value(1)))) {
            box->setPlainText(w.mid(2).join(QLatin1Char(' ')));
            return true;
        }
    }
    if (cmd == QLatin1String("grab-window")) {
        QWidget *window = QApplication::activeModalWidget();
        if (!window)
            window = ShownNonModalWindow();
        if (!window)
            return false;
        if (!window->grab().save(w.value(1), "PNG")) {
            std::fprintf(stderr, "lumo: cannot save %s\n", qPrintable(w.value(1)));
            QCoreApplication::exit(3);
        }
        return true;
    }
    if (cmd == QLatin1String("grab-screen")) {
        // The whole screen: where the windows stand against each other.
        QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen || !screen->grabWindow(0).save(w.value(1), "PNG")) {
            std::fprintf(stderr, "lumo: cannot save %s\n", qPrintable(w.value(1)));
            QCoreApplication::exit(3);
        }
        return true;
    }
    if (cmd == QLatin1String("signal")) {
        QFile f(w.value(1));
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "lumo: cannot make %s\n", qPrintable(w.value(1)));
            QCoreApplication::exit(3);
        }
        return true;
    }
    if (cmd == QLatin1String("wait-file"))
        return QFileInfo::exists(w.value(1));
    if (cmd == QLatin1String("expect-text")) {
        // Waits (up to the step limit) until the label (or the text box) of that name shows the text.
        QWidget *c = FindControl(w.value(1));
        const QString text = w.mid(2).join(QLatin1Char(' '));
        if (auto *box = qobject_cast<QTextEdit *>(c))
            return box->toPlainText().trimmed() == text;
        auto *label = qobject_cast<QLabel *>(c);
        return label && label->text() == text;
    }
    if (cmd == QLatin1String("expect-disabled")) {
        // A shown control of that name in any window, disabled.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *c = top->findChild<QWidget *>(w.value(1)); top->isVisible() && c && c->isVisible())
                return !c->isEnabled();
        return false;
    }
    if (cmd == QLatin1String("point")) {
        QWidget *c = FindControl(w.value(1));
        if (!c)
            return false;
        if (auto *area = qobject_cast<QAbstractScrollArea *>(c))
            c = area->viewport();
        const QPointF at(w.value(2).toInt(), w.value(3).toInt());
        QMouseEvent move(QEvent::MouseMove, at, c->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(c, &move);
        return true;
    }
    return std::nullopt;
}

// Where a key goes: the focused control of the window on top (a modal window, else the active
// one, else the course list or Form1 on show), else that window itself. That window is made
// the active one first if it is not, as a window manager makes a window active when it opens
// (the offscreen platform does not activate a window shown a second time: its window stays
// the focus window it was when hidden).
QWidget *KeyTarget()
{
    QWidget *window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
    if (!window)
        window = ShownNonModalWindow();
    if (!window) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QLatin1String("Form1"))
                window = w;
    }
    if (!window)
        return nullptr;
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
    QWidget *focus = QApplication::focusWidget();
    return focus && focus->window() == window ? focus : window;
}

// Presses and releases one key as the keyboard does: the shortcut check first (the player has
// no shortcuts, so the press follows whatever its answer), then the press (which goes on to
// the parents while no control takes it), then the release.
void SendKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QWidget *target = KeyTarget();
    if (!target)
        return;
    if (qEnvironmentVariableIsSet("LUMO_TRACE"))
        std::fprintf(stderr, "lumo: key %d to %s (%s) active %s modal %s\n", key, qPrintable(target->objectName()),
                     qPrintable(target->window()->objectName()),
                     QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->objectName()) : "-",
                     QApplication::activeModalWidget() ? qPrintable(QApplication::activeModalWidget()->objectName()) : "-");
    QPointer<QWidget> to(target);
    QKeyEvent shortcut(QEvent::ShortcutOverride, key, modifiers, text);
    QApplication::sendEvent(to, &shortcut);
    if (!to)
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(to, &press);
    // The press may have moved the focus or closed the window: the release goes where the
    // keyboard now is.
    QWidget *now = KeyTarget();
    if (!now)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(now, &release);
}

// key NAME | keys TEXT | tab-to NAME | expect-focus NAME | expect-enabled NAME. Empty when the
// step is none of these.
std::optional<bool> RunKeyStep(const QStringList &w)
{
    const QString cmd = w.value(0);
    if (cmd == QLatin1String("key")) {
        const QKeySequence sequence = QKeySequence::fromString(w.value(1), QKeySequence::PortableText);
        if (sequence.isEmpty()) {
            std::fprintf(stderr, "lumo: unknown key: %s\n", qPrintable(w.value(1)));
            QCoreApplication::exit(3);
            return true;
        }
        const QKeyCombination c = sequence[0];
        int key = c.key();
        Qt::KeyboardModifiers modifiers = c.keyboardModifiers();
        if (key == Qt::Key_Tab && modifiers & Qt::ShiftModifier)
            key = Qt::Key_Backtab;  // as the keyboard reports Shift+Tab
        QString text;
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            text = QStringLiteral("\r");
        else if (key == Qt::Key_Space)
            text = QStringLiteral(" ");
        else if (key == Qt::Key_Tab)
            text = QStringLiteral("\t");
        SendKey(key, modifiers, text);
        return true;
    }
    if (cmd == QLatin1String("keys")) {
        for (const QChar ch : w.mid(1).join(QLatin1Char(' '))) {
            const QChar upper = ch.toUpper();
            const int key = upper.unicode() < 0x80 ? int(upper.unicode()) : int(Qt::Key_unknown);
            SendKey(key, ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(ch));
        }
        return true;
    }
    if (cmd == QLatin1String("tab-to")) {
        // NAME* takes any control whose name begins so (the answers of a question: Tab enters
        // a group of option buttons on one of them, the arrows go on from there).
        const QWidget *focus = QApplication::focusWidget();
        const QString name = w.value(1);
        if (focus && (name.endsWith(QLatin1Char('*')) ? focus->objectName().startsWith(name.chopped(1))
                                                       : focus->objectName() == name))
            return true;
        SendKey(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        return false;
    }
    if (cmd == QLatin1String("x-click") || cmd == QLatin1String("x-key")) {
        // Real input through the X server (xdotool's XTEST events): it goes where the window
        // manager and the server have put the pointer's window and the keyboard focus.
        QStringList args;
        if (cmd == QLatin1String("x-key")) {
            if (qEnvironmentVariableIsSet("LUMO_TRACE")) {
                // Who has the keyboard, as Qt sees it.
                const QWidget *active = QApplication::activeWindow();
                const QWidget *focus = QApplication::focusWidget();
                std::fprintf(stderr, "lumo: x-key %s: active %s, focus %s\n", qPrintable(w.value(1)),
                             active ? qPrintable(active->objectName()) : "-", focus ? qPrintable(focus->objectName()) : "-");
            }
            args << QStringLiteral("key") << w.value(1);
        } else {
            // The control's window must be on the screen (mapped and drawn) to take the click.
            QWidget *c = FindControl(w.value(1));
            if (!c || !c->window()->windowHandle() || !c->window()->windowHandle()->isExposed())
                return false;
            const QPoint centre = c->mapToGlobal(c->rect().center()) * c->devicePixelRatio();
            args << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(centre.x())
                 << QString::number(centre.y()) << QStringLiteral("click") << QStringLiteral("1");
        }
        if (QProcess::execute(QStringLiteral("xdotool"), args) != 0) {
            std::fprintf(stderr, "lumo: xdotool %s failed\n", qPrintable(args.join(QLatin1Char(' '))));
            QCoreApplication::exit(3);
        }
        return true;
    }
    if (cmd == QLatin1String("expect-enabled"))
        return FindControl(w.value(1)) != nullptr;  // only a shown, enabled control is found
    if (cmd == QLatin1String("expect-focus")) {
        const QWidget *focus = QApplication::focusWidget();
        return focus && focus->objectName() == w.value(1);
    }
    return std::nullopt;
}
} // namespace

// Counts the mouse events that reach the program, each once (not again for every parent it
// is passed on to).
class Script::MouseCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            if (event != m_last) {
                m_last = event;
                ++count;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QEvent *m_last = nullptr;
};

Script::Script(Application &app) : m_app(app)
{
    m_mouseCounter = new MouseCounter;
    qApp->installEventFilter(m_mouseCounter);
    m_app.SetMovieCommandObserver([this](const QString &command) { m_movieCommands.insert(command); });
    m_timer.setInterval(kStepMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    m_clock.start();
    m_frameTimer.setInterval(2);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_frameTimer, &QTimer::timeout, [this] { RecordFrame(); });
}

Script::~Script()
{
    m_app.SetMovieCommandObserver({});
    delete m_mouseCounter;
}

bool Script::Load(const QString &path)
{
    if (path.isEmpty())
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString step = line.trimmed();
        if (!step.isEmpty() && !step.startsWith(QLatin1Char('#')))
            m_steps << step;
    }
    m_timer.start();
    return true;
}

void Script::Tick()
{
    if (m_scheduled)
        return;
    if (m_next >= m_steps.size()) {
        m_timer.stop();
        return;
    }
    // The step runs outside the timer's own call: a step that opens a modal window returns only
    // when that window closes, and the timer must go on meanwhile to drive that window.
    m_scheduled = true;
    QTimer::singleShot(0, [this] {
        m_scheduled = false;
        if (m_next >= m_steps.size())
            return;
        const QString step = m_steps[m_next++];
        const int waited = m_waitedMs;
        m_waitedMs = 0;
        if (qEnvironmentVariableIsSet("LUMO_TRACE") && waited == 0)
            std::fprintf(stderr, "lumo: step %s\n", qPrintable(step));
        m_stepWaitedMs = waited;
        if (Run(step.split(QLatin1Char(' '), Qt::SkipEmptyParts)))
            return;
        --m_next;
        m_waitedMs = waited + kStepMs;
        if (m_waitedMs > (step.startsWith(QLatin1String("movie-")) ? kMovieWaitLimitMs : kWaitLimitMs)) {
            std::fprintf(stderr, "lumo: script step failed: %s\n", qPrintable(step));
            QCoreApplication::exit(3);
        }
    });
}

// ---- movie pages ----

std::optional<bool> Script::RunMovieStep(const QString &cmd, const QString &arg)
{
    if (cmd == QLatin1String("movie-command")) {
        return m_movieCommands.contains(arg);
    }
    if (cmd == QLatin1String("movie-painted")) {
        // The web view shows its page's black or a blank white until the movie's first frame.
        mainwindow::Form1 *form = m_app.MainWindow();
        QWidget *player = form ? form->ShockwaveFlash1->Player() : nullptr;
        if (!player || !player->isVisible())
            return false;
        const QImage shot = player->grab().toImage();
        const QColor centre = shot.isNull() ? QColor() : shot.pixelColor(shot.width() / 2, shot.height() / 2);
        return centre.isValid() && centre != QColor(Qt::black) && centre != QColor(Qt::white);
    }
    if (cmd == QLatin1String("movie-click")) {
        // Clicks at X,Y of the movie until it has sent COMMAND. The web engine may let a first
        // click only focus the view, so the step first clicks the movie's corner (its background),
        // then X,Y a second later, and X,Y again every 45 s while no command has come (long enough
        // for a click that did act to have sent its command on a slow, instrumented build).
        const QStringList w = arg.split(u' ');
        if (m_movieCommands.contains(w.value(2)))
            return true;
        mainwindow::Form1 *form = m_app.MainWindow();
        QWidget *player = form ? form->ShockwaveFlash1->Player() : nullptr;
        const bool focusClick = m_stepWaitedMs == 0;
        const bool buttonClick = m_stepWaitedMs >= 1000 && (m_stepWaitedMs - 1000) % 45000 < kStepMs;
        if (!player || !player->isVisible() || !(focusClick || buttonClick))
            return false;
        // Input reaches the web engine through the widget that draws the page at that point (or
        // the one it passes its focus to).
        const QPoint point = focusClick ? QPoint(2, 2) : QPoint(w.value(0).toInt(), w.value(1).toInt());
        QWidget *target = player->childAt(point) ? player->childAt(point) : player;
        if (target->focusProxy())
            target = target->focusProxy();
        if (qEnvironmentVariableIsSet("LUMO_TRACE"))
            std::fprintf(stderr, "lumo: movie-click on %s\n", target->metaObject()->className());
        const QPointF at = target->mapFrom(player, point);
        const QPointF global = target->mapToGlobal(at);
        target->setFocus(Qt::MouseFocusReason);
        QMouseEvent move(QEvent::MouseMove, at, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
        return false;
    }
    if (cmd == QLatin1String("messages")) {
        for (const QString &m : m_app.Messages().Log())
            std::printf("message %s\n", qPrintable(m));
        std::fflush(stdout);
        return true;
    }
    if (cmd == QLatin1String("geometry")) {
        mainwindow::Form1 *form = m_app.MainWindow();
        QWidget *c = form ? form->findChild<QWidget *>(arg) : nullptr;
        const QRect g = c ? c->geometry() : QRect();
        std::printf("geometry %s %d %d %d %d\n", qPrintable(arg), g.x(), g.y(), g.width(), g.height());
        std::fflush(stdout);
        return true;
    }
    return std::nullopt;
}

bool Script::Run(const QStringList &w)
{
    mainwindow::Form1 *form = m_app.MainWindow();
    const QString cmd = w.value(0);
    const QString arg = w.value(1);
    // Page steps wait until the course is shown (after sign-in).
    const bool needsPage = cmd == QLatin1String("next") || cmd == QLatin1String("prev") || cmd == QLatin1String("return")
        || cmd == QLatin1String("page") || cmd == QLatin1String("goto") || cmd == QLatin1String("exit")
        || cmd == QLatin1String("expect-page") || cmd == QLatin1String("grab");
    // "exit-unsigned": the exit button of a main window whose sign-in window was left without
    // a sign-in (no page on show); it waits for the sign-in decision to be over.
    const bool unsignedExit = cmd == QLatin1String("exit-unsigned");
    if (unsignedExit && (!form || !form->isVisible() || QApplication::activeModalWidget() || form->Timer1->isActive()))
        return false;
    if (needsPage && (!form || !form->isVisible() || QApplication::activeModalWidget() || m_app.State().currentPage < 1))
        return false;

    if (const std::optional<bool> done = RunWindowStep(w))
        return *done;
    if (const std::optional<bool> done = RunKeyStep(w))
        return *done;
    if (cmd == QLatin1String("mouse-events")) {
        std::printf("mouse-events %d\n", m_mouseCounter->count);
        std::fflush(stdout);
        return true;
    }

    if (cmd == QLatin1String("next"))
        emit form->NextBtn->released();
    else if (cmd == QLatin1String("prev"))
        emit form->Prev->released();
    else if (cmd == QLatin1String("return"))
        emit form->Return_Btn->released();
    else if (cmd == QLatin1String("page"))
        m_app.Session().Pages().ShowPage(arg.toInt());
    else if (cmd == QLatin1String("goto"))
        m_app.Session().Pages().JumpToPage(arg);
    else if (cmd == QLatin1String("answer") && AnswerShownMessage(arg == QLatin1String("ok")))
        ;
    else if (cmd == QLatin1String("answer"))
        m_app.Messages().QueueAnswer(arg == QLatin1String("ok"));
    else if (cmd == QLatin1String("exit") || unsignedExit) {
        m_app.Messages().QueueAnswer(arg == QLatin1String("ok"));
        form->Exit_Pic_Click();
    } else if (cmd == QLatin1String("click")) {
        QWidget *c = FindControl(arg);
        if (!c)
            return false;
        if (auto *b = qobject_cast<widgets::PictureButton *>(c)) {
            // As a real click: press, release, click (windows act on either).
            emit b->pressed();
            emit b->released();
            emit b->clicked();
        }
        else if (auto *ab = qobject_cast<QAbstractButton *>(c))
            ab->click();
        else
            return false;
    } else if (cmd == QLatin1String("type")) {
        QWidget *c = FindControl(arg);
        const QString text = w.mid(2).join(QLatin1Char(' '));
        if (auto *e = qobject_cast<QLineEdit *>(c))
            e->setText(text);
        else if (auto *box = qobject_cast<QComboBox *>(c))
            box->setCurrentText(text);
        else
            return false;
    } else if (cmd == QLatin1String("await-page")) {
        return m_app.State().currentPage == arg.toInt();
    } else if (cmd == QLatin1String("expect-page")) {
        if (m_app.State().currentPage != arg.toInt()) {
            std::fprintf(stderr, "lumo: expected page %d, page %d on show\n", arg.toInt(), int(m_app.State().currentPage));
            QCoreApplication::exit(3);
        }
    } else if (cmd == QLatin1String("grab")) {
        if (!form->grab().save(arg, "PNG")) {
            std::fprintf(stderr, "lumo: cannot save %s\n", qPrintable(arg));
            QCoreApplication::exit(3);
        }
    } else if (cmd == QLatin1String("click-link")) {
        return ClickPageText(form->RichTextBox1, w.mid(1).join(QLatin1Char(' ')));
    } else if (cmd == QLatin1String("expect-message")) {
        const QString text = w.mid(1).join(QLatin1Char(' '));
        const QStringList &log = m_app.Messages().Log();
        return std::any_of(log.begin(), log.end(), [&](const QString &m) { return m.contains(text); });
    } else if (cmd == QLatin1String("quit")) {
        m_app.EndAtOnce();
    } else if (cmd == QLatin1String("hover") || cmd == QLatin1String("hover-in") || cmd == QLatin1String("rest") || cmd == QLatin1String("frames")) {
        return RunMenuStep(cmd, w);
    } else if (const std::optional<bool> ready = RunMovieStep(cmd, w.mid(1).join(u' '))) {
        return *ready;
    } else {
        std::fprintf(stderr, "lumo: unknown script step: %s\n", qPrintable(w.join(QLatin1Char(' '))));
        QCoreApplication::exit(3);
    }
    return true;
}

// ---- the menu picture steps ----

bool Script::RunMenuStep(const QString &cmd, const QStringList &w)
{
    const QString arg = w.value(1);
    if (cmd == QLatin1String("hover")) {
        QWidget *c = FindControl(arg);
        if (!c)
            return false;
        HoverOnto(c);
    } else if (cmd == QLatin1String("hover-in")) {
        // The move is due in MS milliseconds and arrives through the event queue, as a real
        // one does: it is answered late by as long as the window thread was busy then.
        const int ms = arg.toInt();
        const QString name = w.value(2);
        const qint64 due = m_clock.elapsed() + ms;
        QTimer::singleShot(ms, &m_timer, [this, name, due] {
            QWidget *c = FindControl(name);
            if (c)
                HoverOnto(c);
            auto *b = qobject_cast<widgets::PictureButton *>(c);
            std::printf("hover-answered %s %lld %s\n", qPrintable(name), static_cast<long long>(m_clock.elapsed() - due),
                        b ? qPrintable(b->PictureName()) : "-");
            std::fflush(stdout);
        });
    } else if (cmd == QLatin1String("rest")) {
        // Waits by answering "not yet" until the time is up.
        if (m_restUntil < 0)
            m_restUntil = m_clock.elapsed() + w.value(1).toInt();
        if (m_clock.elapsed() < m_restUntil)
            return false;
        m_restUntil = -1;
    } else if (cmd == QLatin1String("frames")) {
        mainwindow::Form1 *form = m_app.MainWindow();
        if (!form || !form->isVisible())
            return false;
        m_framePrefix = arg;
        m_framesUntil = m_clock.elapsed() + w.value(2).toInt();
        m_frames.clear();
        RecordFrame();
        m_frameTimer.start();
    }
    return true;
}

void Script::RecordFrame()
{
    mainwindow::Form1 *form = m_app.MainWindow();
    const bool done = !form || m_clock.elapsed() >= m_framesUntil;
    if (!done) {
        // Kept in memory while recording: writing a PNG would take longer than a frame.
        QImage frame = form->grab().toImage();
        if (m_frames.empty() || frame != m_frames.back())
            m_frames.push_back(std::move(frame));
        return;
    }
    m_frameTimer.stop();
    for (size_t i = 0; i < m_frames.size(); ++i) {
        const QString file = QStringLiteral("%1-%2.png").arg(m_framePrefix).arg(i, 2, 10, QLatin1Char('0'));
        if (!m_frames[i].save(file, "PNG"))
            std::fprintf(stderr, "lumo: cannot save %s\n", qPrintable(file));
    }
    m_frames.clear();
}

} // namespace lumo::app
