// Form1 by keyboard: Right or Page Down turns to the next page and Left or Page Up to the
// previous one, exactly as a click on the Next or Previous button would (so never while that
// button is hidden or disabled, or while a window is shown over Form1); Escape closes an open
// menu and does nothing else. The page keys turn pages also while the Flash movie has the
// keyboard (it takes every other key). The buttons without a caption are named for screen
// readers by their tool tip texts.
#include "player/mainwindow/windows/Form1.h"

#include "platform/widgets/PictureButton.h"
#include "platform/widgets/WindowAccess.h"
#include "player/core/PlayerState.h"

#include <QApplication>
#include <QKeyEvent>

namespace lumo::ui {

namespace {

constexpr char kKeysName[] = "Form1Keys";

bool IsPageKey(int key)
{
    return key == Qt::Key_Right || key == Qt::Key_Left || key == Qt::Key_PageDown || key == Qt::Key_PageUp;
}

// Watches the window and the controls that take every key (the Flash movie).
class Form1Keys : public QObject {
public:
    explicit Form1Keys(Form1 *form) : QObject(form), m_form(form) { setObjectName(QLatin1String(kKeysName)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (watched != m_form && !IsPageKey(key->key()))
            return false;
        return m_form->KeyPressed(key->key(), key->isAutoRepeat());
    }

private:
    Form1 *m_form;
};

} // namespace

bool Form1::KeyPressed(int key, bool autoRepeat)
{
    PictureButton *button = nullptr;
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        button = NextBtn;
        break;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        button = Prev;
        break;
    case Qt::Key_Escape:
        if (!MenuFrame->isHidden() || !TopicFrame->isHidden() || !toolBar_Frame->isHidden()) {
            const bool inToolbar = !toolBar_Frame->isHidden();
            CloseMenus();
            // The keyboard's place goes back to the button that opened the menu.
            (inToolbar ? toolBar_But : Modules)->setFocus(Qt::ShortcutFocusReason);
        }
        return true;
    default:
        return false;
    }
    // A held key does not turn page after page: one press, one page, as one click.
    if (autoRepeat || QApplication::activeModalWidget() || !isVisible())
        return true;
    button->Press();  // nothing while the button is hidden or disabled
    return true;
}

void Form1::PlaceMovieInKeys()
{
    QWidget *player = ShockwaveFlash1->Player();
    if (!player)
        return;
    // Tab reaches the movie where it stands: in the page, before the menus and the bottom row.
    QWidget::setTabOrder(Exit_Pic, player);
    QWidget::setTabOrder(player, TopicScrlup);
    if (QObject *keys = findChild<QObject *>(QLatin1String(kKeysName), Qt::FindDirectChildrenOnly))
        player->installEventFilter(keys);
}

void Form1::BuildKeys()
{
    installEventFilter(new Form1Keys(this));
    // Their tool tip texts (an interface text file may lack them: then a plain name).
    const auto text = [this](const char *key, const char *fallback) {
        return [this, key, fallback] {
            const QString t = m_services.Text(QLatin1String(key));
            return t.isEmpty() ? QCoreApplication::translate("Form1", fallback) : t;
        };
    };
    NextBtn->SetToolTipSource(text("Next_Btn", "next page"));
    Prev->SetToolTipSource(text("Prev_Btn", "previous page"));
    Exit_Pic->SetToolTipSource(text("Exit", "exit"));
    Return_Btn->SetToolTipSource([this] {
        return m_state.returnText.isEmpty() ? QCoreApplication::translate("Form1", "return") : m_state.returnText;
    });
    // The window is named after the course on show.
    NameWindowAfter(this, CourseNameLbl);
    // Tab goes through the window's buttons as they stand, top row first; the menus' slots
    // follow the buttons that open them.
    QList<QWidget *> order{toolBar_But};
    for (PictureButton *s : toolBar_Slice)
        order << s;
    order << Exit_Pic << TopicScrlup;
    for (PictureButton *s : TopicSlice)
        order << s;
    order << TopicScrlDwn << MenuScrlUp;
    for (PictureButton *s : MenuSlice)
        order << s;
    order << MenuScrlDwn << Modules << Return_Btn << Prev << NextBtn;
    SetTabOrder(order);
}

} // namespace lumo::ui
