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
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace lumo::mainwindow {

using namespace core;
using namespace widgets;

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

// The links of the page text by keyboard. Tab reaches the page text only while it holds links
// (never by a click: it never holds a caret); inside it Tab and Shift+Tab go from link to link
// in reading order, the link with the focus shows white on the link blue, and Enter opens it as
// a click does. Past the last link Tab goes on to the next control. The page keys turn pages.
class PageLinkKeys : public QObject {
public:
    PageLinkKeys(Form1 *form, CHyperlinks &links) : QObject(form), m_form(form), m_links(links)
    {
        QTextEdit *text = form->RichTextBox1;
        text->installEventFilter(this);
        m_update.setSingleShot(true);
        m_update.setInterval(0);
        // A page shown, its links located: the marks start again, Tab reaches the text or not.
        connect(&m_update, &QTimer::timeout, this, [this] {
            m_form->RichTextBox1->setFocusPolicy(m_links.LocatedCount() > 0 ? Qt::TabFocus : Qt::NoFocus);
        });
        connect(text, &QTextEdit::textChanged, this, [this] {
            m_at = -1;
            m_form->RichTextBox1->setExtraSelections({});
            m_update.start();
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn: {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::BacktabFocusReason)
                Mark(m_links.LocatedCount() - 1);
            else if (reason != Qt::ActiveWindowFocusReason || m_at < 0)
                Mark(0);
            else
                Mark(m_at);
            return false;
        }
        case QEvent::FocusOut:
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason)
                Mark(-1);
            return false;
        case QEvent::KeyPress: return Key(static_cast<QKeyEvent *>(event));
        default: return false;
        }
    }

private:
    bool Key(QKeyEvent *key)
    {
        if (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
            return false;
        const int k = key->key();
        if (k == Qt::Key_Tab || k == Qt::Key_Backtab) {
            const int next = m_at + (k == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier) ? 1 : -1);
            if (next < 0 || next >= m_links.LocatedCount()) {
                Mark(-1);
                return false;  // on to the next control
            }
            Mark(next);
            return true;
        }
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (m_at >= 0 && !key->isAutoRepeat())
                m_links.OpenLocated(m_at);
            return true;
        }
        if (IsPageKey(k) && !(key->modifiers() & Qt::ShiftModifier))
            return m_form->KeyPressed(k, key->isAutoRepeat());
        return false;
    }

    void Mark(int slot)
    {
        QTextEdit *text = m_form->RichTextBox1;
        m_at = slot >= 0 && slot < m_links.LocatedCount() ? slot : -1;
        if (m_at < 0) {
            text->setExtraSelections({});
            return;
        }
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(text->document());
        mark.cursor.setPosition(m_links.GetLinkStartPoint(m_at));
        mark.cursor.setPosition(m_links.GetLinkEndPoint(m_at), QTextCursor::KeepAnchor);
        mark.format.setBackground(CHyperlinks::kLinkColour);
        mark.format.setForeground(Qt::white);
        text->setExtraSelections({mark});
        // The link is scrolled into view.
        QTextCursor at(text->document());
        at.setPosition(m_links.GetLinkStartPoint(m_at));
        text->setTextCursor(at);
        text->ensureCursorVisible();
    }

    Form1 *m_form;
    CHyperlinks &m_links;
    QTimer m_update;
    int m_at = -1;  // the slot of the link with the focus
};

}  // namespace

bool Form1::KeyPressed(int key, bool autoRepeat)
{
    PictureButton *button = nullptr;
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_PageDown: button = NextBtn; break;
    case Qt::Key_Left:
    case Qt::Key_PageUp: button = Prev; break;
    case Qt::Key_Escape:
        if (!MenuFrame->isHidden() || !TopicFrame->isHidden() || !toolBar_Frame->isHidden()) {
            const bool inToolbar = !toolBar_Frame->isHidden();
            CloseMenus();
            // The keyboard's place goes back to the button that opened the menu.
            (inToolbar ? toolBar_But : Modules)->setFocus(Qt::ShortcutFocusReason);
        }
        return true;
    default: return false;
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
    // Tab reaches the movie in the page: after the top row, before the page's links, the
    // menus and the bottom row.
    QWidget::setTabOrder(Exit_Pic, player);
    if (QObject *keys = findChild<QObject *>(QLatin1String(kKeysName), Qt::FindDirectChildrenOnly))
        player->installEventFilter(keys);
}

void Form1::BuildKeys()
{
    installEventFilter(new Form1Keys(this));
    new PageLinkKeys(this, m_state.links);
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
    order << Exit_Pic << RichTextBox1 << TopicScrlup;
    for (PictureButton *s : TopicSlice)
        order << s;
    order << TopicScrlDwn << MenuScrlUp;
    for (PictureButton *s : MenuSlice)
        order << s;
    order << MenuScrlDwn << Modules << Return_Btn << Prev << NextBtn;
    SetTabOrder(order);
}

}  // namespace lumo::mainwindow
