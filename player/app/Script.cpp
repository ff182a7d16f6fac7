#include "player/app/Script.h"

#include "platform/widgets/PictureButton.h"
#include "player/app/Application.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTextDocument>
#include <QTextEdit>
#include <QWindow>
#include <algorithm>
#include <cstdio>

namespace lumo::app {

namespace {

constexpr int kStepMs = 20;
constexpr int kWaitLimitMs = 10000;
constexpr int kMovieWaitLimitMs = 120000;  // the first Flash movie may take long to start

// How a step reads the words after its name.
enum class Reads {
    Nothing,      // "next"
    Word,         // "page N": word
    Text,         // "choose TEXT": text, every word joined by one blank
    WordAndText,  // "type NAME TEXT": word, then text
    Words,        // "point NAME X Y": word and words
};

// What a step waits for before it runs.
enum class Ready {
    Now,
    Page,        // the course on show (after sign-in), with no window over Form1
    SignInOver,  // Form1 on show with no window over it, its sign-in decision made
};

// What a step's action is handed: the script, the player, and the words after the step's name
// as its row reads them.
struct StepArgs {
    Script &script;
    Application &app;
    QString word;       // the first word after the name
    QString text;       // Text: the words after the name; WordAndText: those after word
    QStringList words;  // every word after the name
};

// --- Finding controls and acting on them as the mouse does -------------------------------------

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
    const QTextCursor found =
        page->document()->find(text, 0, QTextDocument::FindWholeWords | QTextDocument::FindCaseSensitively);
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
               : role == QMessageBox::RejectRole || role == QMessageBox::NoRole
                     || role == QMessageBox::DestructiveRole) {
            b->click();
            return true;
        }
    }
    return false;
}

// An answer control's caption is shown wrapped (line breaks) with "&" doubled; it is compared
// with the step's words as one line.
QString CaptionAsLine(QString caption) { return caption.replace(QLatin1String("&&"), QLatin1String("&")).simplified(); }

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
                     QApplication::activeModalWidget() ? qPrintable(QApplication::activeModalWidget()->objectName())
                                                       : "-");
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

// --- The steps on the windows on show -------------------------------------------------------

// A picture saved as PNG; a picture that cannot be saved ends the script's run.
void SavePicture(const QPixmap &picture, const QString &file)
{
    if (!picture.save(file, "PNG")) {
        std::fprintf(stderr, "lumo: cannot save %s\n", qPrintable(file));
        QCoreApplication::exit(3);
    }
}

// click NAME: a picture button hears a press, a release and a click (windows act on either).
bool Click(const StepArgs &a)
{
    QWidget *c = FindControl(a.word);
    if (auto *b = qobject_cast<widgets::PictureButton *>(c)) {
        emit b->pressed();
        emit b->released();
        emit b->clicked();
        return true;
    }
    auto *button = qobject_cast<QAbstractButton *>(c);
    if (!button)
        return false;
    button->click();
    return true;
}

// type NAME TEXT: into a text box (the free-text answer), a line or a list's text.
bool Type(const StepArgs &a)
{
    QWidget *c = FindControl(a.word);
    if (auto *box = qobject_cast<QPlainTextEdit *>(c))
        box->setPlainText(a.text);
    else if (auto *e = qobject_cast<QLineEdit *>(c))
        e->setText(a.text);
    else if (auto *list = qobject_cast<QComboBox *>(c))
        list->setCurrentText(a.text);
    else
        return false;
    return true;
}

// choose TEXT | choose #N: clicks that answer control (a check box toggles).
bool Choose(const StepArgs &a)
{
    QAbstractButton *b = FindAnswerControl(a.text);
    if (!b)
        return false;
    b->click();
    return true;
}

// grab-window FILE: a picture of the modal window on top, else of the course list.
bool GrabWindow(const StepArgs &a)
{
    QWidget *window = QApplication::activeModalWidget();
    if (!window)
        window = ShownNonModalWindow();
    if (!window)
        return false;
    SavePicture(window->grab(), a.word);
    return true;
}

// grab-screen FILE: the whole screen, where the windows stand against each other.
bool GrabScreen(const StepArgs &a)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    SavePicture(screen ? screen->grabWindow(0) : QPixmap(), a.word);
    return true;
}

bool Signal(const StepArgs &a)
{
    QFile f(a.word);
    if (!f.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "lumo: cannot make %s\n", qPrintable(a.word));
        QCoreApplication::exit(3);
    }
    return true;
}

// expect-text NAME TEXT: the label (or the text box) of that name shows the text.
bool ExpectText(const StepArgs &a)
{
    QWidget *c = FindControl(a.word);
    if (auto *box = qobject_cast<QTextEdit *>(c))
        return box->toPlainText().trimmed() == a.text;
    auto *label = qobject_cast<QLabel *>(c);
    return label && label->text() == a.text;
}

// expect-disabled NAME: a shown control of that name in any window, disabled.
bool ExpectDisabled(const StepArgs &a)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *c = top->findChild<QWidget *>(a.word); top->isVisible() && c && c->isVisible())
            return !c->isEnabled();
    return false;
}

// point NAME X Y: the mouse moves to X,Y over that control (the rows of a list or grid).
bool Point(const StepArgs &a)
{
    QWidget *c = FindControl(a.word);
    if (!c)
        return false;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(c))
        c = area->viewport();
    const QPointF at(a.words.value(1).toInt(), a.words.value(2).toInt());
    QMouseEvent move(QEvent::MouseMove, at, c->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(c, &move);
    return true;
}

// hover NAME: the mouse onto that control.
bool Hover(const StepArgs &a)
{
    QWidget *c = FindControl(a.word);
    if (!c)
        return false;
    HoverOnto(c);
    return true;
}

// --- The keyboard and real input ------------------------------------------------------------

// key NAME: one key as Qt spells key sequences.
bool PressKey(const StepArgs &a)
{
    const QKeySequence sequence = QKeySequence::fromString(a.word, QKeySequence::PortableText);
    if (sequence.isEmpty()) {
        std::fprintf(stderr, "lumo: unknown key: %s\n", qPrintable(a.word));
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

// keys TEXT: one key per character.
bool TypeKeys(const StepArgs &a)
{
    for (const QChar ch : a.text) {
        const QChar upper = ch.toUpper();
        const int key = upper.unicode() < 0x80 ? int(upper.unicode()) : int(Qt::Key_unknown);
        SendKey(key, ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(ch));
    }
    return true;
}

// tab-to NAME: NAME* takes any control whose name begins so (the answers of a question: Tab
// enters a group of option buttons on one of them, the arrows go on from there).
bool TabTo(const StepArgs &a)
{
    const QWidget *focus = QApplication::focusWidget();
    const QString &name = a.word;
    if (focus
        && (name.endsWith(QLatin1Char('*')) ? focus->objectName().startsWith(name.chopped(1))
                                            : focus->objectName() == name))
        return true;
    SendKey(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    return false;
}

// expect-enabled NAME: only a shown, enabled control is found.
bool ExpectEnabled(const StepArgs &a) { return FindControl(a.word) != nullptr; }

bool WaitFile(const StepArgs &a) { return QFileInfo::exists(a.word); }

bool ExpectFocus(const StepArgs &a)
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && focus->objectName() == a.word;
}

// Real input through the X server (xdotool's XTEST events): it goes where the window manager
// and the server have put the pointer's window and the keyboard focus.
void RunXdotool(const QStringList &args)
{
    if (QProcess::execute(QStringLiteral("xdotool"), args) != 0) {
        std::fprintf(stderr, "lumo: xdotool %s failed\n", qPrintable(args.join(QLatin1Char(' '))));
        QCoreApplication::exit(3);
    }
}

// x-click NAME: the control's window must be on the screen (mapped and drawn) to take the click.
bool XClick(const StepArgs &a)
{
    QWidget *c = FindControl(a.word);
    if (!c || !c->window()->windowHandle() || !c->window()->windowHandle()->isExposed())
        return false;
    const QPoint centre = c->mapToGlobal(c->rect().center()) * c->devicePixelRatio();
    RunXdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()),
                QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")});
    return true;
}

bool XKey(const StepArgs &a)
{
    if (qEnvironmentVariableIsSet("LUMO_TRACE")) {
        // Who has the keyboard, as Qt sees it.
        const QWidget *active = QApplication::activeWindow();
        const QWidget *focus = QApplication::focusWidget();
        std::fprintf(stderr, "lumo: x-key %s: active %s, focus %s\n", qPrintable(a.word),
                     active ? qPrintable(active->objectName()) : "-", focus ? qPrintable(focus->objectName()) : "-");
    }
    RunXdotool({QStringLiteral("key"), a.word});
    return true;
}

// --- Movie pages -------------------------------------------------------------------------------

// The Flash player's widget in Form1 while it is on show.
QWidget *ShownFlashPlayer(mainwindow::Form1 *form)
{
    QWidget *player = form ? form->ShockwaveFlash1->Player() : nullptr;
    return player && player->isVisible() ? player : nullptr;
}

// movie-painted: the web view shows its page's black or a blank white until the movie's first frame.
bool MoviePainted(const StepArgs &a)
{
    QWidget *player = ShownFlashPlayer(a.app.MainWindow());
    if (!player)
        return false;
    const QImage shot = player->grab().toImage();
    const QColor centre = shot.isNull() ? QColor() : shot.pixelColor(shot.width() / 2, shot.height() / 2);
    return centre.isValid() && centre != QColor(Qt::black) && centre != QColor(Qt::white);
}

// movie-click X Y COMMAND: clicks at X,Y of the movie until it has sent COMMAND. The web engine
// may let a first click only focus the view, so the step first clicks the movie's corner (its
// background), then X,Y a second later, and X,Y again every 45 s while no command has come (long
// enough for a click that did act to have sent its command on a slow, instrumented build).
bool MovieClick(mainwindow::Form1 *form, const QSet<QString> &sent, int waitedMs, const StepArgs &a)
{
    if (sent.contains(a.words.value(2)))
        return true;
    QWidget *player = ShownFlashPlayer(form);
    const bool focusClick = waitedMs == 0;
    const bool buttonClick = waitedMs >= 1000 && (waitedMs - 1000) % 45000 < kStepMs;
    if (!player || !(focusClick || buttonClick))
        return false;
    // Input reaches the web engine through the widget that draws the page at that point (or
    // the one it passes its focus to).
    const QPoint point = focusClick ? QPoint(2, 2) : QPoint(a.words.value(0).toInt(), a.words.value(1).toInt());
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

// geometry NAME: "geometry NAME x y width height" of that control of Form1 on stdout.
bool PrintGeometry(const StepArgs &a)
{
    mainwindow::Form1 *form = a.app.MainWindow();
    QWidget *c = form ? form->findChild<QWidget *>(a.text) : nullptr;
    const QRect g = c ? c->geometry() : QRect();
    std::printf("geometry %s %d %d %d %d\n", qPrintable(a.text), g.x(), g.y(), g.width(), g.height());
    std::fflush(stdout);
    return true;
}

// --- The steps on the player: pages, messages -----------------------------------------------

// next, prev, return: the button's release, as the mouse's.
bool Next(const StepArgs &a)
{
    emit a.app.MainWindow()->NextBtn->released();
    return true;
}

bool Prev(const StepArgs &a)
{
    emit a.app.MainWindow()->Prev->released();
    return true;
}

bool Return(const StepArgs &a)
{
    emit a.app.MainWindow()->Return_Btn->released();
    return true;
}

bool Page(const StepArgs &a)
{
    a.app.Session().Pages().ShowPage(a.word.toInt());
    return true;
}

bool GoTo(const StepArgs &a)
{
    a.app.Session().Pages().JumpToPage(a.word);
    return true;
}

bool AwaitPage(const StepArgs &a) { return a.app.State().currentPage == a.word.toInt(); }

bool Grab(const StepArgs &a)
{
    SavePicture(a.app.MainWindow()->grab(), a.word);
    return true;
}

bool ClickLink(const StepArgs &a) { return ClickPageText(a.app.MainWindow()->RichTextBox1, a.text); }

bool Quit(const StepArgs &a)
{
    a.app.EndAtOnce();
    return true;
}

// exit ok|cancel, exit-unsigned ok|cancel: the exit button with that answer to its question.
bool Exit(const StepArgs &a)
{
    a.app.Messages().QueueAnswer(a.word == QLatin1String("ok"));
    a.app.MainWindow()->Exit_Pic_Click();
    return true;
}

// expect-page N: anything else on show ends the script's run.
bool ExpectPage(const StepArgs &a)
{
    if (a.app.State().currentPage != a.word.toInt()) {
        std::fprintf(stderr, "lumo: expected page %d, page %d on show\n", a.word.toInt(),
                     int(a.app.State().currentPage));
        QCoreApplication::exit(3);
    }
    return true;
}

// answer ok|cancel: to the message box on show, else to the next one asked.
bool Answer(const StepArgs &a)
{
    const bool ok = a.word == QLatin1String("ok");
    if (!AnswerShownMessage(ok))
        a.app.Messages().QueueAnswer(ok);
    return true;
}

bool ExpectMessage(const StepArgs &a)
{
    const QStringList &log = a.app.Messages().Log();
    return std::any_of(log.begin(), log.end(), [&](const QString &m) { return m.contains(a.text); });
}

bool PrintMessages(const StepArgs &a)
{
    for (const QString &m : a.app.Messages().Log())
        std::printf("message %s\n", qPrintable(m));
    std::fflush(stdout);
    return true;
}

// --- Reading and running a step ------------------------------------------------------------

// Whether a step that waits for that may run now.
bool IsReady(Ready ready, Application &app)
{
    if (ready == Ready::Now)
        return true;
    mainwindow::Form1 *form = app.MainWindow();
    if (!form || !form->isVisible() || QApplication::activeModalWidget())
        return false;
    return ready == Ready::Page ? app.State().currentPage >= 1 : !form->Timer1->isActive();
}

StepArgs ReadArgs(Script &script, Application &app, Reads reads, const QStringList &w)
{
    StepArgs a{script, app, w.value(1), QString(), QStringList()};
    a.words = w.mid(1);
    if (reads == Reads::Text)
        a.text = w.mid(1).join(QLatin1Char(' '));
    else if (reads == Reads::WordAndText)
        a.text = w.mid(2).join(QLatin1Char(' '));
    return a;
}

}  // namespace

// One row of the table of steps: the step's name, how it reads its words, what it waits for,
// how long it may wait, and what it does (false: not ready yet, it runs again a moment later).
struct Script::Step {
    const char *name;
    Reads reads;
    Ready ready;
    int waitLimitMs;
    bool (*run)(const StepArgs &args);
};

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
        default: break;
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
        const Step *known = FindStep(step.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty));
        if (m_waitedMs > (known ? known->waitLimitMs : kWaitLimitMs)) {
            std::fprintf(stderr, "lumo: script step failed: %s\n", qPrintable(step));
            QCoreApplication::exit(3);
        }
    });
}

// The table of steps, one row a step (Script.h says what each does); the first word of a line
// of the script finds its row.
const Script::Step *Script::FindStep(const QString &name)
{
    using R = Reads;
    constexpr int kLimit = kWaitLimitMs;
    static const Step kSteps[] = {
        // The course's pages, once it is on show.
        {"next", R::Nothing, Ready::Page, kLimit, Next},
        {"prev", R::Nothing, Ready::Page, kLimit, Prev},
        {"return", R::Nothing, Ready::Page, kLimit, Return},
        {"page", R::Word, Ready::Page, kLimit, Page},
        {"goto", R::Word, Ready::Page, kLimit, GoTo},
        {"exit", R::Word, Ready::Page, kLimit, Exit},
        {"exit-unsigned", R::Word, Ready::SignInOver, kLimit, Exit},
        {"expect-page", R::Word, Ready::Page, kLimit, ExpectPage},
        {"await-page", R::Word, Ready::Now, kLimit, AwaitPage},
        {"grab", R::Word, Ready::Page, kLimit, Grab},
        {"click-link", R::Text, Ready::Now, kLimit, ClickLink},
        // Messages.
        {"answer", R::Word, Ready::Now, kLimit, Answer},
        {"expect-message", R::Text, Ready::Now, kLimit, ExpectMessage},
        {"messages", R::Nothing, Ready::Now, kLimit, PrintMessages},
        // Controls of the window on top, and the question window.
        {"click", R::Word, Ready::Now, kLimit, Click},
        {"type", R::WordAndText, Ready::Now, kLimit, Type},
        {"choose", R::Text, Ready::Now, kLimit, Choose},
        {"expect-text", R::WordAndText, Ready::Now, kLimit, ExpectText},
        {"expect-disabled", R::Word, Ready::Now, kLimit, ExpectDisabled},
        {"expect-enabled", R::Word, Ready::Now, kLimit, ExpectEnabled},
        {"point", R::Words, Ready::Now, kLimit, Point},
        // Pictures, files and the end.
        {"grab-window", R::Word, Ready::Now, kLimit, GrabWindow},
        {"grab-screen", R::Word, Ready::Now, kLimit, GrabScreen},
        {"signal", R::Word, Ready::Now, kLimit, Signal},
        {"wait-file", R::Word, Ready::Now, kLimit, WaitFile},
        {"quit", R::Nothing, Ready::Now, kLimit, Quit},
        // The keyboard and real input.
        {"key", R::Word, Ready::Now, kLimit, PressKey},
        {"keys", R::Text, Ready::Now, kLimit, TypeKeys},
        {"tab-to", R::Word, Ready::Now, kLimit, TabTo},
        {"expect-focus", R::Word, Ready::Now, kLimit, ExpectFocus},
        {"x-click", R::Word, Ready::Now, kLimit, XClick},
        {"x-key", R::Word, Ready::Now, kLimit, XKey},
        {"mouse-events", R::Nothing, Ready::Now, kLimit,
         [](const StepArgs &a) {
             std::printf("mouse-events %d\n", a.script.m_mouseCounter->count);
             std::fflush(stdout);
             return true;
         }},
        // Pictures of the menus.
        {"hover", R::Word, Ready::Now, kLimit, Hover},
        {"hover-in", R::Words, Ready::Now, kLimit,
         [](const StepArgs &a) { return a.script.HoverIn(a.word.toInt(), a.words.value(1)); }},
        {"rest", R::Word, Ready::Now, kLimit, [](const StepArgs &a) { return a.script.Rest(a.word.toInt()); }},
        {"frames", R::Words, Ready::Now, kLimit,
         [](const StepArgs &a) { return a.script.Frames(a.word, a.words.value(1).toInt()); }},
        // Movie pages: the first Flash movie may take long to start.
        {"movie-command", R::Text, Ready::Now, kMovieWaitLimitMs,
         [](const StepArgs &a) { return a.script.m_movieCommands.contains(a.text); }},
        {"movie-painted", R::Nothing, Ready::Now, kMovieWaitLimitMs, MoviePainted},
        {"movie-click", R::Words, Ready::Now, kMovieWaitLimitMs,
         [](const StepArgs &a) {
             return MovieClick(a.app.MainWindow(), a.script.m_movieCommands, a.script.m_stepWaitedMs, a);
         }},
        {"geometry", R::Text, Ready::Now, kLimit, PrintGeometry},
    };
    for (const Step &step : kSteps)
        if (name == QLatin1String(step.name))
            return &step;
    return nullptr;
}

bool Script::Run(const QStringList &words)
{
    const Step *step = FindStep(words.value(0));
    if (!step) {
        std::fprintf(stderr, "lumo: unknown script step: %s\n", qPrintable(words.join(QLatin1Char(' '))));
        QCoreApplication::exit(3);
        return true;
    }
    if (!IsReady(step->ready, m_app))
        return false;
    return step->run(ReadArgs(*this, m_app, step->reads, words));
}

// --- The menu picture steps --------------------------------------------------------------------

bool Script::HoverIn(int ms, const QString &name)
{
    // The move is due in MS milliseconds and arrives through the event queue, as a real one
    // does: it is answered late by as long as the window thread was busy then.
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
    return true;
}

bool Script::Rest(int ms)
{
    // Waits by answering "not yet" until the time is up.
    if (m_restUntil < 0)
        m_restUntil = m_clock.elapsed() + ms;
    if (m_clock.elapsed() < m_restUntil)
        return false;
    m_restUntil = -1;
    return true;
}

bool Script::Frames(const QString &prefix, int ms)
{
    mainwindow::Form1 *form = m_app.MainWindow();
    if (!form || !form->isVisible())
        return false;
    m_framePrefix = prefix;
    m_framesUntil = m_clock.elapsed() + ms;
    m_frames.clear();
    RecordFrame();
    m_frameTimer.start();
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

}  // namespace lumo::app
