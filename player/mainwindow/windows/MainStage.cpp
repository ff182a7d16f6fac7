#include "player/mainwindow/windows/MainStage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace lumo::mainwindow {

using namespace widgets;

MainStage::MainStage(QWidget *design) : BandBackdrop(nullptr), m_design(design)
{
    setObjectName(QStringLiteral("MainStage"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    design->setParent(this);
    design->installEventFilter(this);
    setWindowTitle(design->windowTitle());
    QScreen *screen = QGuiApplication::primaryScreen();
    Cover(screen ? screen->availableGeometry() : QRect(QPoint(0, 0), design->size()));
    if (screen)
        connect(screen, &QScreen::availableGeometryChanged, this, &MainStage::Cover);
    // A Wayland compositor places a plain window itself (below its panel, cut off at the
    // bottom) and tells no client where its panels are: only a full-screen window gets the
    // whole screen, which the design's scale was taken from.
    if (FullScreenWanted())
        setWindowState(windowState() | Qt::WindowFullScreen);
    KeepAnswerWindowsAbove(this);
}

bool MainStage::Wanted()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool MainStage::FullScreenWanted()
{
    const QString platform = QGuiApplication::platformName();
    // Xwayland: an X server inside a Wayland session, whose compositor keeps its panels
    // above plain windows and tells X clients nothing of them either.
    return platform.startsWith(QLatin1String("wayland"))
           || (platform == QLatin1String("xcb") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
}

void MainStage::Cover(const QRect &area)
{
    // A full-screen window's size is the compositor's to give.
    if (!isFullScreen())
        setGeometry(area);
    PlaceDesign();
}

void MainStage::PlaceDesign()
{
    if (!m_design)
        return;
    const QSize d = m_design->size();
    const QPoint origin(std::max(0, (width() - d.width()) / 2), std::max(0, (height() - d.height()) / 2));
    m_design->move(origin);
    SetDesignRect(QRect(origin, d));
}

void MainStage::resizeEvent(QResizeEvent *e)
{
    BandBackdrop::resizeEvent(e);
    PlaceDesign();
}

bool MainStage::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_design) {
        // The window list and the screen reader read the main window's name from the stage.
        if (e->type() == QEvent::WindowTitleChange)
            setWindowTitle(m_design->windowTitle());
        else if (e->type() == QEvent::Resize)
            PlaceDesign();
    }
    return BandBackdrop::eventFilter(watched, e);
}

void MainStage::closeEvent(QCloseEvent *e)
{
    // The window manager's close (Alt+F4) is the design's to answer: it asks as its exit
    // button does and ends the program itself when the learner confirms.
    if (m_design && m_design->isVisible()) {
        QCloseEvent ask;
        QCoreApplication::sendEvent(m_design, &ask);
        if (!ask.isAccepted()) {
            e->ignore();
            return;
        }
    }
    BandBackdrop::closeEvent(e);
}

void MainStage::ForwardKey(QKeyEvent *e)
{
    // Keys typed while nothing inside the design holds the focus reach the stage: they are the
    // design's keys. A key the design leaves comes back here once and stops.
    if (!m_design || m_forwarding) {
        e->ignore();
        return;
    }
    m_forwarding = true;
    QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(),
                   e->nativeModifiers(), e->text(), e->isAutoRepeat(), ushort(e->count()));
    QCoreApplication::sendEvent(m_design, &copy);
    m_forwarding = false;
    e->setAccepted(copy.isAccepted());
}

void MainStage::keyPressEvent(QKeyEvent *e) { ForwardKey(e); }
void MainStage::keyReleaseEvent(QKeyEvent *e) { ForwardKey(e); }

// ---- answer windows above the main window ----

namespace {
int OwnerDepth(const QWidget *w)
{
    int depth = 0;
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (p->isWindow())
            ++depth;
    return depth;
}

class AnswerWindowKeeper : public QObject {
public:
    static constexpr const char *kName = "AnswerWindowKeeper";

    explicit AnswerWindowKeeper(QWidget *mainWindow) : QObject(mainWindow), m_main(mainWindow)
    {
        setObjectName(QLatin1String(kName));
        mainWindow->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == m_main && (e->type() == QEvent::WinIdChange || e->type() == QEvent::Show))
            Schedule();
        return false;
    }

private:
    void Schedule()
    {
        // After the native window is shown: X stacks by the order of the requests.
        if (m_scheduled)
            return;
        m_scheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_scheduled = false;
            if (!m_main || !m_main->isVisible())
                return;
            const std::vector<QWidget *> above = AnswerWindowsAbove(m_main);
            for (QWidget *w : above)
                w->raise();
            if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
                modal->activateWindow();
        });
    }

    QPointer<QWidget> m_main;
    bool m_scheduled = false;
};
}  // namespace

std::vector<QWidget *> AnswerWindowsAbove(const QWidget *mainWindow)
{
    std::vector<QWidget *> plain;
    std::vector<QWidget *> modal;
    QWidget *active = QApplication::activeModalWidget();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == mainWindow || !w->isVisible() || w->windowType() == Qt::Desktop || w->windowType() == Qt::ToolTip)
            continue;
        (w->isModal() ? modal : plain).push_back(w);
    }
    // topLevelWidgets() has no order: the windows opened over others come after them, the
    // one that has the learner's answer now last of all.
    std::stable_sort(modal.begin(), modal.end(), [active](const QWidget *a, const QWidget *b) {
        if ((a == active) != (b == active))
            return b == active;
        return OwnerDepth(a) < OwnerDepth(b);
    });
    std::stable_sort(plain.begin(), plain.end(),
                     [](const QWidget *a, const QWidget *b) { return OwnerDepth(a) < OwnerDepth(b); });
    plain.insert(plain.end(), modal.begin(), modal.end());
    return plain;
}

void KeepAnswerWindowsAbove(QWidget *mainWindow)
{
    // Without a screen there is no stacking to keep.
    if (mainWindow && MainStage::Wanted()
        && !mainWindow->findChild<QObject *>(QLatin1String(AnswerWindowKeeper::kName), Qt::FindDirectChildrenOnly))
        new AnswerWindowKeeper(mainWindow);
}

}  // namespace lumo::mainwindow
