#include "platform/movies/FlashProcess.h"
#include "platform/movies/FlashLoader.h"

#include <QApplication>
#include <QDataStream>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtEndian>

#include <cerrno>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace lumo::movies {

namespace {

constexpr int kIdleReleaseMs = 60000;  // a minute without a movie ends the process
constexpr int kFrameMs = 40;           // how often the player process looks for a new picture
constexpr int kEndWaitMs = 5000;       // a process asked to end is killed after this

// Messages to the player process.
constexpr char kContent = 'C', kMovie = 'L', kClear = 'X', kWarm = 'W', kDone = 'D', kSize = 'S', kShow = 'V',
               kMouse = 'M', kWheel = 'H', kKey = 'K', kPictureTaken = 'A';
// Messages from it.
constexpr char kCommand = 'c', kPicture = 'F', kCursor = 'U';

void Trace(const char *what)
{
    if (qEnvironmentVariableIsSet("LUMO_TRACE")) {
        std::fprintf(stderr, "lumo: %s\n", what);
        std::fflush(stderr);
    }
}

// A message: its length (kind and payload), its kind, its payload.
QByteArray Pack(char kind, const QByteArray &payload)
{
    QByteArray m(4, '\0');
    qToBigEndian<quint32>(quint32(payload.size() + 1), m.data());
    m.append(kind);
    m.append(payload);
    return m;
}

// Takes the first whole message off buffer; false while none is whole.
bool Unpack(QByteArray &buffer, qsizetype &offset, char &kind, QByteArray &payload)
{
    if (buffer.size() - offset < 5)
        return false;
    const quint32 n = qFromBigEndian<quint32>(buffer.constData() + offset);
    if (n < 1 || buffer.size() - offset - 4 < qsizetype(n))
        return false;
    kind = buffer[offset + 4];
    payload = buffer.mid(offset + 5, qsizetype(n) - 1);
    offset += 4 + qsizetype(n);
    return true;
}

// Drops the messages read from the front of buffer; an empty buffer gives its memory back (a
// picture is a megabyte or more).
void Consumed(QByteArray &buffer, qsizetype &offset)
{
    if (offset >= buffer.size())
        buffer.clear();
    else
        buffer.remove(0, offset);
    offset = 0;
}

// Hands freed memory back to the system: the pictures of the movies shown leave the heap grown.
void TrimHeap()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

template <typename... T>
QByteArray Fields(const T &...values)
{
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    (s << ... << values);
    return b;
}

}  // namespace

// ---- the program's side ----

FlashProcess::FlashProcess(QString program, QString programFolder, QString pluginDir, QWidget *parent)
    : FlashControl(parent), m_program(std::move(program)), m_programFolder(std::move(programFolder)),
      m_pluginDir(std::move(pluginDir))
{
    setObjectName(QStringLiteral("ShockwaveFlash1"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // The movie takes the keyboard when the learner clicks or tabs into it, never by itself.
    setFocusPolicy(Qt::StrongFocus);
    hide();
    m_idle.setSingleShot(true);
    bool set = false;
    const int idle = qEnvironmentVariableIntValue("LUMO_FLASH_IDLE_MS", &set);
    SetIdleRelease(set ? idle : kIdleReleaseMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (m_movie.isEmpty())
            StopProcess();
    });
}

FlashProcess::~FlashProcess()
{
    for (QProcess *p : findChildren<QProcess *>()) {
        p->disconnect(this);
        p->closeWriteChannel();
        if (!p->waitForFinished(kEndWaitMs))
            p->kill();
        p->waitForFinished(1000);
    }
}

void FlashProcess::SetIdleRelease(int ms)
{
    m_keep = ms < 0;
    m_idle.setInterval(m_keep ? 0 : ms);
    if (m_keep)
        m_idle.stop();
}

qint64 FlashProcess::ProcessId() const { return m_process ? m_process->processId() : 0; }

void FlashProcess::EnsureProcess()
{
    m_idle.stop();
    if (m_process)
        return;
    auto *p = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The movie is drawn off the screen at the device pixels of this widget.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(devicePixelRatioF(), 'g', 17));
    env.remove(QStringLiteral("LUMO_SCRIPT"));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(p, &QProcess::readyReadStandardOutput, this, &FlashProcess::Received);
    connect(p, &QProcess::finished, this, [this, p] { Ended(p); });
    connect(p, &QProcess::errorOccurred, this, [this, p](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            Ended(p);
    });
    m_input.clear();
    m_process = p;
    p->start(m_program, {QStringLiteral("--flash-player"), m_programFolder, m_pluginDir});
    Trace("flash-process started");
    Send(kSize, Fields(width(), height()));
    Send(kShow, Fields(isVisible()));
    if (!m_content.isEmpty())
        Send(kContent, Fields(m_content));
}

void FlashProcess::StopProcess()
{
    QProcess *p = m_process;
    if (!p)
        return;
    m_process = nullptr;
    m_frame = QImage();
    // The process ends when its input does; one that hangs is killed.
    p->closeWriteChannel();
    QTimer::singleShot(kEndWaitMs, p, [p] { p->kill(); });
}

void FlashProcess::Ended(QProcess *p)
{
    if (p == m_process) {
        // Ended on its own (a crash): the movie on show gets a new process, twice at most.
        m_process = nullptr;
        m_frame = QImage();
        update();
        if (!m_movie.isEmpty() && m_restarts++ < 2) {
            EnsureProcess();
            Send(kMovie, Fields(m_movie));
        }
    }
    p->deleteLater();
    if (!m_process) {
        m_input.clear();
        QTimer::singleShot(0, this, [] { TrimHeap(); });
    }
    Trace("flash-process ended");
    emit ProcessEnded();
}

void FlashProcess::Send(char kind, const QByteArray &payload)
{
    if (m_process)
        m_process->write(Pack(kind, payload));
}

void FlashProcess::Received()
{
    auto *p = qobject_cast<QProcess *>(sender());
    if (!p || p != m_process) {
        if (p)
            p->readAllStandardOutput();
        return;
    }
    m_input += p->readAllStandardOutput();
    qsizetype offset = 0;
    char kind = 0;
    QByteArray payload;
    while (Unpack(m_input, offset, kind, payload)) {
        QDataStream s(payload);
        if (kind == kCommand) {
            QString command, argument;
            s >> command >> argument;
            emit Command(command, argument);
        } else if (kind == kPicture) {
            int w = 0, h = 0, bytesPerLine = 0, format = 0;
            double ratio = 1;
            s >> w >> h >> bytesPerLine >> format >> ratio;
            const qsizetype at = s.device()->pos();
            if (w > 0 && h > 0 && payload.size() - at >= qsizetype(bytesPerLine) * h && !m_movie.isEmpty()) {
                QImage image(reinterpret_cast<const uchar *>(payload.constData() + at), w, h, bytesPerLine,
                             QImage::Format(format));
                m_frame = image.copy();
                m_frame.setDevicePixelRatio(ratio);
                update();
            }
            Send(kPictureTaken);
        } else if (kind == kCursor) {
            int shape = 0;
            s >> shape;
            setCursor(Qt::CursorShape(shape));
        }
    }
    Consumed(m_input, offset);
}

void FlashProcess::SetMovieFile(const QString &path)
{
    m_movie = path;
    m_restarts = 0;
    EnsureProcess();
    Send(kMovie, Fields(path));
}

void FlashProcess::Clear()
{
    hide();
    m_frame = QImage();
    if (m_movie.isEmpty())
        return;
    m_movie.clear();
    Send(kClear);
    if (!m_keep)
        m_idle.start();  // stopped by the next movie
}

void FlashProcess::SetContentFolder(const QString &folder)
{
    m_content = folder;
    Send(kContent, Fields(folder));
}

void FlashProcess::Warm()
{
    EnsureProcess();
    Send(kWarm);
    // Warmed for a page that may never come: ended again like a page whose movie has gone.
    if (m_movie.isEmpty() && !m_keep)
        m_idle.start();
}

void FlashProcess::CommandDone() { Send(kDone); }

void FlashProcess::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_frame.isNull())
        painter.drawImage(QPoint(0, 0), m_frame);
}

void FlashProcess::resizeEvent(QResizeEvent *event)
{
    FlashControl::resizeEvent(event);
    Send(kSize, Fields(width(), height()));
}

void FlashProcess::showEvent(QShowEvent *event)
{
    FlashControl::showEvent(event);
    Send(kShow, Fields(true));
}

void FlashProcess::hideEvent(QHideEvent *event)
{
    FlashControl::hideEvent(event);
    Send(kShow, Fields(false));
}

void FlashProcess::SendMouse(QMouseEvent *e)
{
    const QPointF at = e->position();
    Send(kMouse, Fields(int(e->type()), at.x(), at.y(), int(e->button()), int(e->buttons()), int(e->modifiers())));
    e->accept();
}

void FlashProcess::mousePressEvent(QMouseEvent *e) { SendMouse(e); }
void FlashProcess::mouseReleaseEvent(QMouseEvent *e) { SendMouse(e); }
void FlashProcess::mouseDoubleClickEvent(QMouseEvent *e) { SendMouse(e); }
void FlashProcess::mouseMoveEvent(QMouseEvent *e) { SendMouse(e); }

void FlashProcess::wheelEvent(QWheelEvent *e)
{
    const QPointF at = e->position();
    Send(kWheel,
         Fields(at.x(), at.y(), e->angleDelta().x(), e->angleDelta().y(), int(e->buttons()), int(e->modifiers())));
    e->accept();
}

void FlashProcess::SendKey(QKeyEvent *e)
{
    Send(kKey, Fields(int(e->type()), e->key(), int(e->modifiers()), e->text(), e->isAutoRepeat()));
    e->accept();
}

void FlashProcess::keyPressEvent(QKeyEvent *e) { SendKey(e); }
void FlashProcess::keyReleaseEvent(QKeyEvent *e) { SendKey(e); }

// ---- the player process ----

namespace {

// Runs the player inside the player process: the program's messages act on it, its commands
// and pictures go back.
class FlashHost : public QObject {
public:
    FlashHost(FlashControl *player, QWidget *window, int out)
        : m_player(player), m_window(window), m_out(out), m_in(0, QSocketNotifier::Read)
    {
        connect(&m_in, &QSocketNotifier::activated, this, [this] { Read(); });
        connect(player, &FlashControl::Command, this,
                [this](const QString &c, const QString &a) { Write(kCommand, Fields(c, a)); });
        m_pictures.setInterval(kFrameMs);
        connect(&m_pictures, &QTimer::timeout, this, [this] { SendPicture(); });
        m_pictures.start();
        qApp->installEventFilter(this);
    }

protected:
    // A widget of the player painted: the web engine has drawn something new. (The picture is
    // taken only then, not forty times a second of a movie that has stopped.)
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_grabbing && watched->isWidgetType()
            && (watched == m_player || m_player->isAncestorOf(static_cast<QWidget *>(watched))))
            m_changed = true;
        return QObject::eventFilter(watched, event);
    }

private:
    void Read()
    {
        char chunk[65536];
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            m_in.setEnabled(false);
            QCoreApplication::quit();  // the program has gone or let the player go
            return;
        }
        if (n < 0)
            return;
        m_input.append(chunk, n);
        qsizetype offset = 0;
        char kind = 0;
        QByteArray payload;
        while (Unpack(m_input, offset, kind, payload))
            Act(kind, payload);
        Consumed(m_input, offset);
    }

    void Act(char kind, const QByteArray &payload)
    {
        QDataStream s(payload);
        switch (kind) {
        case kContent: {
            QString folder;
            s >> folder;
            m_player->SetContentFolder(folder);
            break;
        }
        case kMovie: {
            QString path;
            s >> path;
            m_player->show();
            m_player->SetMovieFile(path);
            m_last = QImage();
            m_changed = true;
            break;
        }
        case kClear:
            m_player->Clear();
            m_last = QImage();
            break;
        case kWarm: m_player->Warm(); break;
        case kDone: m_player->CommandDone(); break;
        case kSize: {
            int w = 0, h = 0;
            s >> w >> h;
            m_window->resize(std::max(1, w), std::max(1, h));
            m_changed = true;
            break;
        }
        case kShow:
            s >> m_shown;
            m_changed = true;
            break;
        case kPictureTaken: m_sent = false; break;
        case kMouse: {
            int type = 0, button = 0, buttons = 0, modifiers = 0;
            double x = 0, y = 0;
            s >> type >> x >> y >> button >> buttons >> modifiers;
            QWidget *target = Target(QPointF(x, y));
            const QPointF local = target->mapFrom(m_player, QPointF(x, y));
            if (type == QEvent::MouseButtonPress)
                target->setFocus(Qt::MouseFocusReason);
            QMouseEvent e(QEvent::Type(type), local, local, target->mapToGlobal(local), Qt::MouseButton(button),
                          Qt::MouseButtons(buttons), Qt::KeyboardModifiers(modifiers));
            QCoreApplication::sendEvent(target, &e);
            const int shape = target->cursor().shape();
            if (shape != m_cursor)
                Write(kCursor, Fields(m_cursor = shape));
            break;
        }
        case kWheel: {
            double x = 0, y = 0;
            int dx = 0, dy = 0, buttons = 0, modifiers = 0;
            s >> x >> y >> dx >> dy >> buttons >> modifiers;
            QWidget *target = Target(QPointF(x, y));
            const QPointF local = target->mapFrom(m_player, QPointF(x, y));
            QWheelEvent e(local, target->mapToGlobal(local), QPoint(), QPoint(dx, dy), Qt::MouseButtons(buttons),
                          Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(target, &e);
            break;
        }
        case kKey: {
            int type = 0, key = 0, modifiers = 0;
            QString text;
            bool repeat = false;
            s >> type >> key >> modifiers >> text >> repeat;
            QWidget *target =
                QApplication::focusWidget() ? QApplication::focusWidget() : Target(m_player->rect().center());
            QKeyEvent e(QEvent::Type(type), key, Qt::KeyboardModifiers(modifiers), text, repeat);
            QCoreApplication::sendEvent(target, &e);
            break;
        }
        default: break;
        }
    }

    // The widget that draws the page at a point of the player (or the one it passes its focus to).
    QWidget *Target(const QPointF &at) const
    {
        QWidget *target = m_player->childAt(at.toPoint());
        if (!target)
            target = m_player;
        if (target->focusProxy())
            target = target->focusProxy();
        return target;
    }

    // The movie's picture when it has changed and the program has taken the one before.
    void SendPicture()
    {
        if (m_sent || !m_changed || !m_shown || m_player->MovieFile().isEmpty() || !m_player->isVisible())
            return;
        m_changed = false;
        m_grabbing = true;
        const QImage image = m_player->grab().toImage();
        m_grabbing = false;
        if (image.isNull() || image == m_last)
            return;
        m_last = image;
        QByteArray payload = Fields(image.width(), image.height(), int(image.bytesPerLine()), int(image.format()),
                                    image.devicePixelRatio());
        payload.append(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
        Write(kPicture, payload);
        m_sent = true;
    }

    void Write(char kind, const QByteArray &payload)
    {
        const QByteArray m = Pack(kind, payload);
        qsizetype done = 0;
        while (done < m.size()) {
            const ssize_t n = ::write(m_out, m.constData() + done, size_t(m.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                QCoreApplication::quit();  // the program has gone
                return;
            }
            done += n;
        }
    }

    FlashControl *m_player;
    QWidget *m_window;
    int m_out;
    QSocketNotifier m_in;
    QByteArray m_input;
    QTimer m_pictures;
    QImage m_last;
    bool m_shown = false;
    bool m_sent = false;
    bool m_changed = true;
    bool m_grabbing = false;
    int m_cursor = Qt::ArrowCursor;
};

}  // namespace

int RunFlashHost(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    // The messages go out on a copy of standard output; whatever else the web engine prints
    // there goes to standard error.
    const int out = ::dup(1);
    ::dup2(2, 1);
    std::signal(SIGPIPE, SIG_IGN);
    // Drawn off the screen; the program shows the pictures. The web engine shares its GL
    // contexts with the application's, which must be asked for before it exists.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LUMO_FLASH_IDLE_MS", "-1");  // the process itself ends when it is not needed
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const QString programFolder = QString::fromLocal8Bit(argv[2]);
    const QString pluginDir = QString::fromLocal8Bit(argv[3]);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    FlashControl *player = LoadFlashPlayer(programFolder, &window, pluginDir);
    if (!player)
        return 1;
    layout->addWidget(player);
    FlashHost host(player, &window, out);
    window.resize(640, 480);
    window.show();
    return app.exec();
}

}  // namespace lumo::movies
