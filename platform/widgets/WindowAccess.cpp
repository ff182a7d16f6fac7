#include "platform/widgets/WindowAccess.h"

#include "platform/widgets/FocusMark.h"
#include "platform/widgets/PictureButton.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace lumo::widgets {
namespace {

constexpr char kTitleLabel[] = "lumoTitleLabel";

QLabel *TitleLabelOf(const QObject *window)
{
    return qobject_cast<QLabel *>(window->property(kTitleLabel).value<QObject *>());
}

// A window as a screen reader sees it: its own role (dialog or window), named by its title.
class TitledWindowAccessible : public QAccessibleWidget {
public:
    explicit TitledWindowAccessible(QWidget *w)
        : QAccessibleWidget(w, w->inherits("QDialog") ? QAccessible::Dialog : QAccessible::Window)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QLabel *title = TitleLabelOf(widget());
            const QString text = title ? title->text().simplified() : QString();
            return text.isEmpty() ? widget()->windowTitle() : text;
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *TitledWindowFactory(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && TitleLabelOf(object))
        return new TitledWindowAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

bool TakesTab(const QWidget *w)
{
    if (qobject_cast<const PictureButton *>(w))
        return true;  // its focus policy follows its enabled state
    return w->focusPolicy() & Qt::TabFocus;
}

// True when `w` lies inside a control that Tab reaches as a whole (a label on a button, the
// line edit of a combo box): it is left to its control.
bool InsideControl(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (TakesTab(p) || p->focusProxy())
            return true;
    return false;
}

}  // namespace

void SetTabOrder(const QList<QWidget *> &controls)
{
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

void SetTabOrderByPlace(QWidget *window, int rowTolerance)
{
    struct Placed {
        QWidget *w;
        QPoint at;
    };
    std::vector<Placed> placed;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!TakesTab(w) || w->isWindow() || InsideControl(w, window))
            continue;
        placed.push_back({w, w->mapTo(window, QPoint(0, 0))});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed &a, const Placed &b) { return a.at.y() < b.at.y(); });
    // Rows: a control starts a new row when its top lies clearly below the row's first one.
    auto rowStart = placed.begin();
    for (auto it = placed.begin(); it != placed.end(); ++it) {
        if (it->at.y() - rowStart->at.y() > rowTolerance) {
            std::stable_sort(rowStart, it, [](const Placed &a, const Placed &b) { return a.at.x() < b.at.x(); });
            rowStart = it;
        }
    }
    std::stable_sort(rowStart, placed.end(), [](const Placed &a, const Placed &b) { return a.at.x() < b.at.x(); });
    QList<QWidget *> order;
    for (const Placed &p : placed)
        order << p.w;
    SetTabOrder(order);
}

void NameWindowAfter(QWidget *window, QLabel *title)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(TitledWindowFactory);
        return true;
    }();
    (void)factoryInstalled;
    window->setProperty(kTitleLabel, QVariant::fromValue<QObject *>(title));
}

void ChooseOnScreenReaderSelection(QComboBox *list)
{
    QAbstractItemView *view = list->view();
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, list,
                     [list, view](const QItemSelection &selected) {
                         // While the list is open the selection follows the mouse; the choice
                         // is made by the click there.
                         if (view->isVisible() || selected.indexes().isEmpty())
                             return;
                         const int row = selected.indexes().first().row();
                         if (row != list->currentIndex())
                             list->setCurrentIndex(row);
                     });
}

namespace {

constexpr char kHiddenFromReaders[] = "lumoHiddenFromScreenReaders";
constexpr char kHasHiddenChildren[] = "lumoHasChildrenHiddenFromScreenReaders";

bool HiddenFromReaders(const QObject *o) { return o && o->property(kHiddenFromReaders).toBool(); }

// A container as screen readers see it, without the children left out of their view.
class ContainerAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return int(Shown().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QAccessibleInterface *> shown = Shown();
        return index >= 0 && index < shown.size() ? shown[index] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return int(Shown().indexOf(const_cast<QAccessibleInterface *>(child)));
    }

private:
    QList<QAccessibleInterface *> Shown() const
    {
        QList<QAccessibleInterface *> shown;
        for (int i = 0, n = QAccessibleWidget::childCount(); i < n; ++i) {
            QAccessibleInterface *c = QAccessibleWidget::child(i);
            if (c && !HiddenFromReaders(c->object()))
                shown << c;
        }
        return shown;
    }
};

QAccessibleInterface *ContainerFactory(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->property(kHasHiddenChildren).toBool())
        return new ContainerAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

}  // namespace

void HideFromScreenReaders(QWidget *control)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ContainerFactory);
        return true;
    }();
    (void)factoryInstalled;
    control->setProperty(kHiddenFromReaders, true);
    if (QWidget *parent = control->parentWidget())
        parent->setProperty(kHasHiddenChildren, true);
}

void SetLabelText(QLabel *label, const QString &text)
{
    if (!label)
        return;
    label->setText(label->buddy() ? QString(text).replace(QLatin1Char('&'), QLatin1String("&&")) : text);
}

namespace {

class FocusReturn : public QObject {
public:
    explicit FocusReturn(QObject *parent) : QObject(parent)
    {
        // The window manager may hand the focus to the window under and then, as it sees the
        // closed windows go, take it away to nobody: while the watch lasts, that is undone.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *now) {
            if (!now && m_watch.isValid() && m_watch.elapsed() < kWatchMs)
                QTimer::singleShot(0, this, [this] { Activate(); });
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            const bool over = w->isModal() || qobject_cast<QDialog *>(w);
            if (w->isWindow() && over && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) {
                m_owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
                m_watch.start();
                // Once the hide is over (and any other window closed in the same step), and
                // again a few times while the window manager settles.
                for (int ms : {0, 50, 150, 300, 600, 1000, kWatchMs})
                    QTimer::singleShot(ms, this, [this] { Activate(); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kWatchMs = 1500;

    void Activate()
    {
        if (!m_watch.isValid() || m_watch.elapsed() > kWatchMs + 100)
            return;
        QWidget *target = QApplication::activeModalWidget();
        if (!target)
            target = m_owner;
        if (!target || !target->isVisible() || QApplication::activeWindow() == target)
            return;
        // Another window of the program that has the focus keeps it (one the learner opened).
        if (QApplication::activeWindow() && QApplication::activeWindow()->isVisible())
            return;
        target->activateWindow();
    }

    QPointer<QWidget> m_owner;
    QElapsedTimer m_watch;
};

}  // namespace

namespace {

class KeyboardFocusWatch : public QObject {
public:
    explicit KeyboardFocusWatch(QWidget *control) : QObject(control), m_control(control), m_mark(new FocusMark(control))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            switch (static_cast<QFocusEvent *>(event)->reason()) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason: m_keyboard = true; break;
            case Qt::ActiveWindowFocusReason:
            case Qt::PopupFocusReason: break;  // back from another window or the open list: the look it had
            default: m_keyboard = false;
            }
            Show(m_keyboard);
            break;
        case QEvent::FocusOut:
            Show(false);
            if (const auto r = static_cast<QFocusEvent *>(event)->reason();
                r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason)
                m_keyboard = false;
            break;
        case QEvent::KeyPress:
            m_keyboard = true;
            Show(m_control->hasFocus());
            break;
        case QEvent::Resize: m_mark->setGeometry(m_control->rect()); break;
        default: break;
        }
        return false;
    }

private:
    void Show(bool show)
    {
        m_mark->setGeometry(m_control->rect());
        m_mark->raise();
        m_mark->setVisible(show);
    }

    QWidget *m_control;
    FocusMark *m_mark;
    bool m_keyboard = false;
};

}  // namespace

void MarkKeyboardFocus(QWidget *control)
{
    if (control)
        new KeyboardFocusWatch(control);
}

void ReturnFocusWhenWindowsClose()
{
    static QPointer<FocusReturn> installed;
    if (installed || !qApp)
        return;
    installed = new FocusReturn(qApp);
    qApp->installEventFilter(installed);
}

}  // namespace lumo::widgets
