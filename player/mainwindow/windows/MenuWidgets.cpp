/*
 * Draws the module, topic and toolbar menus on the controls of Form1 and turns mouse, keyboard and
 * screen reader input into calls on the menu rules behind m_menus. Input passes through the
 * connections made in Connect and ConnectKeys or through eventFilter; the Show, Hide, Highlight
 * and Close methods do the drawing. A change of module page is spread over time by m_rollQueue and
 * m_rollTimer, while hover times are read from m_clock. The same object feeds mouse moves and
 * clicks over the page text to the link collection. Handlers that need m_menus test it first,
 * because input can arrive before it is set.
 */
#include "player/mainwindow/windows/MenuWidgets.h"

#include "platform/skin/PictureNames.h"
#include "platform/widgets/PictureButton.h"
#include "player/mainwindow/windows/Form1.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <utility>

namespace lumo::mainwindow {

using namespace core;
using namespace navigation;
using namespace widgets;

using skin::GuiPicture;

namespace {

constexpr int kModuleSlots = 10;
// Added below each slot, the last one included, so a frame of n slots is n * (h + 4) high: three
// slots of 20 pixels make 72.
constexpr int kGapPixels = 4;

// Sets picture and label look together, so that a slot does not keep a hover label on a rest
// picture or the other way round.
void Look(PictureButton *b, const char *picture, LabelLook look)
{
    b->SetPicture(GuiPicture(picture));
    b->SetLabelLook(look);
}

}  // namespace

// Clears the link area only if the collection still holds this object's own; one set by somebody
// else in the meantime stays in place. Form1 is this object's QObject parent, and its own part is
// already destroyed when it deletes its children, so no form control may be touched here.
MenuBar::~MenuBar()
{
    // The link collection outlives the window; it must not keep the page area.
    if (m_links.RichTextBox() == m_linkArea.get())
        m_links.SetRichTextBox(nullptr);
}

// links is captured by reference in the screen reader callbacks, so it must live as long as the
// text box can call them. Connect comes last, when the timers and the link area it relies on are
// set up.
MenuBar::MenuBar(Form1 *form, CHyperlinks &links) : QObject(form), m_form(form), m_links(links)
{
    setObjectName(QStringLiteral("MenuBar"));
    m_clock.start();
    m_rollTimer.setInterval(kRollStepMs);
    m_rollTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_rollTimer, &QTimer::timeout, this, &MenuBar::RollStep);

    // The page arrows stand outside their menus' frames, so they belong to the window.
    for (PictureButton *arrow : {form->MenuScrlUp, form->MenuScrlDwn, form->TopicScrlup, form->TopicScrlDwn}) {
        arrow->setParent(form->Picture2);
        // An explicit hide also keeps Qt from showing the arrow together with its new parent; it
        // then appears only when a menu offers another page.
        arrow->hide();
    }
    // One start gives one tick, so a rest on a slot is reported once and not over and over.
    form->Timer3->setSingleShot(true);
    form->Timer3->setTimerType(Qt::PreciseTimer);

    QTextEdit *text = form->RichTextBox1;
    m_text = text;
    m_textViewport = text->viewport();
    // The document is fetched at each use and not stored, since a text edit can be given another
    // document.
    m_linkArea = std::make_unique<DocumentLinkArea>(
        [text] { return text->document(); },
        [text](bool overLink) { text->viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::ArrowCursor); });
    links.SetRichTextBox(m_linkArea.get());
    // A screen reader lists the page's links and opens one as a click on it does.
    form->RichTextBox1->SetScreenReaderLinks(
        [&links] {
            // Slots are read from 0 up to the first negative start point, or to kSearched. With
            // start points 5, 40 and -1 the reader gets two links, and slots after the gap are not
            // looked at.
            std::vector<widgets::RichTextBox::Link> out;
            for (int slot = 0; slot < CHyperlinks::kSearched && links.GetLinkStartPoint(slot) >= 0; ++slot)
                out.push_back({links.GetLinkStartPoint(slot), links.GetLinkEndPoint(slot), links.GetLinkName(slot)});
            return out;
        },
        [&links](const widgets::RichTextBox::Link &link) {
            // Click takes no position, so the link has to be pointed at first.
            links.MouseOverPosition(link.start);
            links.Click();
        });
    // A QTextEdit gets its mouse events through its viewport, so a filter on the text edit itself
    // would miss them.
    text->viewport()->installEventFilter(this);
    Connect();
}

void MenuBar::Connect()
{
    Form1 *f = m_form;
    // The menu logic is asked for at each event: it is the session's, given after the window.
    const auto m = [this] { return m_menus; };
    // The menu buttons act by the menu rules, not by Form1's plain show-and-hide.
    disconnect(f->Modules, &PictureButton::clicked, f, nullptr);
    // This cuts the connections whose receiver is the form and leaves those made below, whose
    // receiver is this object. It works only on connections that exist by now: one the form made
    // later would act beside the menu rules.
    disconnect(f->toolBar_But, &PictureButton::clicked, f, nullptr);
    connect(f->Modules, &PictureButton::clicked, this, [m] {
        if (m())
            m()->ModulesClick();
    });
    connect(f->toolBar_But, &PictureButton::clicked, this, [m] {
        if (m())
            m()->ToolBarClick();
    });

    for (int i = 0; i < kModuleSlots; ++i) {
        connect(f->MenuSlice[size_t(i)], &PictureButton::mouseMoved, this, [this, m, i] {
            if (m())
                m()->ModuleSlotHover(i, m_clock.elapsed());
        });
        // A module slot reacts to no click; a screen reader's press opens its topics, as Enter does.
        f->MenuSlice[size_t(i)]->SetScreenReaderPress([this, i] { OpenTopicsOf(i); });
        connect(f->TopicSlice[size_t(i)], &PictureButton::mouseMoved, this, [m, i] {
            if (m())
                m()->TopicSlotHover(i);
        });
        connect(f->TopicSlice[size_t(i)], &PictureButton::clicked, this, [m, i] {
            if (m())
                m()->JumpToTopic(i);
        });
    }
    for (int i = 0; i < kToolbarSlots; ++i) {
        connect(f->toolBar_Slice[size_t(i)], &PictureButton::mouseMoved, this, [m, i] {
            if (m())
                m()->ToolbarSlotHover(i);
        });
        connect(f->toolBar_Slice[size_t(i)], &PictureButton::clicked, this, [m, i] {
            if (m())
                m()->ToolbarSlotClick(i);
        });
    }
    // The tick is given a time from the same clock as ModuleSlotHover, so the two can be compared.
    connect(f->Timer3, &QTimer::timeout, this, [this, m] {
        if (m())
            m()->RestTimerTick(m_clock.elapsed());
    });

    connect(f->MenuScrlDwn, &PictureButton::clicked, this, [m] {
        if (m())
            m()->MenuScrlDwnClick();
    });
    connect(f->MenuScrlUp, &PictureButton::clicked, this, [m] {
        if (m())
            m()->MenuScrlUpClick();
    });
    connect(f->TopicScrlDwn, &PictureButton::clicked, this, [m] {
        if (m())
            m()->TopicScrlDwnClick();
    });
    connect(f->TopicScrlup, &PictureButton::clicked, this, [m] {
        if (m())
            m()->TopicScrlupClick();
    });
    connect(f->MenuScrlDwn, &PictureButton::mouseMoved, this, [f, m] {
        if (!m())
            return;
        m()->MenuScrlDwnHover();
        f->MenuScrlDwn->SetPicture(GuiPicture(skin::kMenuScrlDwnOn));
        f->WatchMouseLeave(f->MenuScrlDwn);
    });
    connect(f->MenuScrlUp, &PictureButton::mouseMoved, this, [f, m] {
        if (!m())
            return;
        m()->MenuScrlUpHover();
        f->MenuScrlUp->SetPicture(GuiPicture(skin::kMenuScrlUpOn));
        f->WatchMouseLeave(f->MenuScrlUp);
    });
    connect(f->TopicScrlDwn, &PictureButton::mouseMoved, this, [f, m] {
        if (!m())
            return;
        // The result is not used: this arrow lights up with or without a highlighted topic slot,
        // unlike TopicScrlup below.
        m()->TopicScrlHover();
        f->TopicScrlDwn->SetPicture(GuiPicture(skin::kTopicMenuScrollDownOn));
        f->WatchMouseLeave(f->TopicScrlDwn);
    });
    connect(f->TopicScrlup, &PictureButton::mouseMoved, this, [f, m] {
        // With no highlighted topic slot this arrow does not react.
        if (!m() || !m()->TopicScrlHover())
            return;
        f->TopicScrlup->SetPicture(GuiPicture(skin::kTopicMenuScrollUpOn));
        f->WatchMouseLeave(f->TopicScrlup);
    });
    // Must stay after the click connections above. Qt calls slots in the order they were
    // connected, and the focus handlers made here look at whether the click has already opened the
    // menu.
    ConnectKeys();
}

// ---- by keyboard ----
// The menus are reached by keyboard where the mouse reaches them, and do what the mouse does
// there: a slot that takes the keyboard's focus is pointed at (highlighted; a module slot
// opens its topics after the same rest), Enter presses it. Up and Down go from slot to slot
// of a menu (and to its page arrows), Right or Enter on a module opens its topics at once and
// goes into them, Left goes back to the module. A menu opened by keyboard takes the focus.

namespace {
// Shortcut counts as keyboard because FocusFirstIn gives the focus with that reason. Focus that
// comes by a mouse press or by the window becoming active is left out, so it does not highlight a
// slot or start a rest.
bool KeyFocusReason(Qt::FocusReason r)
{
    return r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
}
}  // namespace

// The buttons Up and Down walk through, from top to bottom: up arrow, slots, down arrow; the
// toolbar menu has slots only. Hidden buttons are in the list too, as FocusFirstIn skips them. The
// list is empty when b belongs to none of the menus.
QList<PictureButton *> MenuBar::KeyColumn(const PictureButton *b) const
{
    Form1 *f = m_form;
    QList<PictureButton *> column;
    const auto contains = [b](const auto &list) { return std::find(list.begin(), list.end(), b) != list.end(); };
    if (contains(f->MenuSlice) || b == f->MenuScrlUp || b == f->MenuScrlDwn) {
        column << f->MenuScrlUp;
        column.append(QList<PictureButton *>(f->MenuSlice.begin(), f->MenuSlice.end()));
        column << f->MenuScrlDwn;
    } else if (contains(f->TopicSlice) || b == f->TopicScrlup || b == f->TopicScrlDwn) {
        column << f->TopicScrlup;
        column.append(QList<PictureButton *>(f->TopicSlice.begin(), f->TopicSlice.end()));
        column << f->TopicScrlDwn;
    } else if (contains(f->toolBar_Slice)) {
        column.append(QList<PictureButton *>(f->toolBar_Slice.begin(), f->toolBar_Slice.end()));
    }
    return column;
}

// Returns false and leaves the focus where it is when no button can take it. isVisible is true
// only if the parents are shown as well, so a menu's frame must be shown before this is called.
bool MenuBar::FocusFirstIn(const QList<PictureButton *> &buttons)
{
    for (PictureButton *b : buttons) {
        if (b->isVisible() && b->isEnabled() && b->focusPolicy() != Qt::NoFocus) {
            b->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    }
    return false;
}

// Sends the keys and focus changes of the slots and page arrows through eventFilter to MenuKey.
void MenuBar::ConnectKeys()
{
    Form1 *f = m_form;
    QList<PictureButton *> keyed{f->MenuScrlUp, f->MenuScrlDwn, f->TopicScrlup, f->TopicScrlDwn};
    for (int i = 0; i < kModuleSlots; ++i)
        keyed << f->MenuSlice[size_t(i)] << f->TopicSlice[size_t(i)];
    for (PictureButton *s : f->toolBar_Slice)
        keyed << s;
    for (PictureButton *b : keyed)
        b->installEventFilter(this);
    // Opened by keyboard, a menu takes the focus (its button stays where Shift+Tab finds it).
    connect(f->Modules, &PictureButton::clicked, this, [this, f] {
        // The same click may have closed the menu, or done nothing without m_menus, so its
        // visibility is tested before the focus moves.
        if (f->Modules->ShowsFocusMark() && ModuleMenuVisible())
            FocusFirstIn(QList<PictureButton *>(f->MenuSlice.begin(), f->MenuSlice.end()));
    });
    connect(f->toolBar_But, &PictureButton::clicked, this, [this, f] {
        if (f->toolBar_But->ShowsFocusMark() && ToolbarMenuVisible())
            FocusFirstIn(QList<PictureButton *>(f->toolBar_Slice.begin(), f->toolBar_Slice.end()));
    });
}

// Returns true when the key is used up, which keeps it from the button. With false the button
// handles the event itself, for example Enter on a topic slot.
bool MenuBar::MenuKey(PictureButton *b, QEvent *event)
{
    Form1 *f = m_form;
    if (event->type() == QEvent::FocusIn) {
        // A slot reached by keyboard is pointed at, as the mouse points at it.
        const bool slot = b != f->MenuScrlUp && b != f->MenuScrlDwn && b != f->TopicScrlup && b != f->TopicScrlDwn;
        // Emitting the button's own signal runs the same handler as a real mouse move, so
        // highlight and rest timing have one path. Page arrows are left out: focus alone does not
        // light them.
        if (slot && KeyFocusReason(static_cast<QFocusEvent *>(event)->reason()))
            emit b->mouseMoved();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Arrow keys can carry the keypad modifier, so that one is let through; with Shift, Ctrl or
    // Alt the key goes on to the button.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    const int k = key->key();
    if (k == Qt::Key_Up || k == Qt::Key_Down) {
        QList<PictureButton *> column = KeyColumn(b);
        const qsizetype at = column.indexOf(b);
        if (at < 0)
            return false;
        // The reversed list starts at the button just above b. In a column of 12 with b at 3,
        // rbegin() + 9 is index 2, then 1 and 0 follow; with b at 0 the list is empty. The key is
        // used up even when the focus cannot move.
        if (k == Qt::Key_Up)
            FocusFirstIn(QList<PictureButton *>(column.rbegin() + (column.size() - at), column.rend()));
        else
            FocusFirstIn(column.mid(at + 1));
        return true;
    }
    const auto moduleSlot = std::find(f->MenuSlice.begin(), f->MenuSlice.end(), b);
    // A held Enter opens the topics once; its repeats are not taken here. Right may repeat.
    if (moduleSlot != f->MenuSlice.end()
        && (k == Qt::Key_Right || ((k == Qt::Key_Return || k == Qt::Key_Enter) && !key->isAutoRepeat()))) {
        OpenTopicsOf(int(moduleSlot - f->MenuSlice.begin()));
        return true;
    }
    const bool inTopics = std::find(f->TopicSlice.begin(), f->TopicSlice.end(), b) != f->TopicSlice.end()
                          || b == f->TopicScrlup || b == f->TopicScrlDwn;
    if (inTopics && k == Qt::Key_Left) {
        // Goes back to the module whose topics are open, not to the first slot. With no menu rules
        // or no opened slot the focus stays, but Left is still used up.
        const int opened = m_menus ? m_menus->State().openedTopicSlot : -1;
        if (opened >= 0 && opened < kModuleSlots)
            FocusFirstIn({f->MenuSlice[size_t(opened)]});
        return true;
    }
    return false;
}

// The hover call comes first because OpenTopicMenu takes no slot: it must already know which
// module is pointed at. The focus moves last, once the topic slots are on screen; if none is, it
// stays where it was.
void MenuBar::OpenTopicsOf(int moduleSlot)
{
    if (!m_menus)
        return;
    // What resting on the slot does, without the wait.
    m_menus->ModuleSlotHover(moduleSlot, m_clock.elapsed());
    m_menus->OpenTopicMenu();
    FocusFirstIn(QList<PictureButton *>(m_form->TopicSlice.begin(), m_form->TopicSlice.end()));
}

int MenuBar::Gap() const { return kGapPixels; }

// ---- closing ----

void MenuBar::CloseAll()
{
    Form1 *f = m_form;
    // A roll still under way has to end here: its next ticks would write captions into hidden
    // slots, and the last would show the page arrows again over a closed menu.
    m_rollTimer.stop();
    m_rollQueue.clear();
    for (int i = 0; i < kModuleSlots; ++i) {
        f->MenuSlice[size_t(i)]->hide();
        f->TopicSlice[size_t(i)]->hide();
    }
    f->MenuFrame->hide();
    f->TopicFrame->hide();
    Look(f->Modules, skin::kModuleMenu_ButtonClosedOff, LabelLook::Rest);
    // The toolbar button is reset only if its menu was open, so the test must come before the
    // frame is hidden.
    if (!f->toolBar_Frame->isHidden())
        Look(f->toolBar_But, skin::kToolbarMenu_ClosedOff, LabelLook::Rest);
    f->toolBar_Frame->hide();
    for (PictureButton *arrow : {f->MenuScrlUp, f->MenuScrlDwn, f->TopicScrlup, f->TopicScrlDwn})
        arrow->hide();
    // The first flag stands for the module menu, the second for the toolbar menu.
    f->SetMenuOpen(false, false);
    f->update();
}

// ---- the module menu ----

void MenuBar::ShowModuleMenu(const QStringList &captions, bool offerUp, bool offerDown, Roll roll)
{
    Form1 *f = m_form;
    f->MenuScrlUp->hide();
    f->MenuScrlDwn->hide();
    // Kept in members because after a page change the arrows are placed only by the last RollStep,
    // long after this call has returned.
    m_offerUp = offerUp;
    m_offerDown = offerDown;
    m_moduleSlots = int(captions.size());
    // Entries left from an earlier page would otherwise be written over the new captions.
    m_rollTimer.stop();
    m_rollQueue.clear();
    const int n = m_moduleSlots;
    // With no captions the old roll is stopped and the arrows are hidden, but frame and slots stay
    // as they are.
    if (n == 0)
        return;

    if (roll == Roll::Opening) {
        const int h = f->MenuSlice[0]->height(), g = Gap();
        for (int i = 0; i < kModuleSlots; ++i) {
            PictureButton *s = f->MenuSlice[size_t(i)];
            if (i >= n) {
                s->hide();
                continue;
            }
            s->move(0, i * (h + g));
            s->SetLabelText(captions[i]);
            Look(s, skin::kModuleMenu_Off, LabelLook::Rest);
            s->setEnabled(true);
            s->show();
        }
        // The y set here is provisional. PlaceModuleArrows works out the final one from the
        // frame's height, so the height must be set first.
        f->MenuFrame->setGeometry(f->Modules->x(), f->MenuFrame->y(), f->MenuSlice[0]->width(), (h + g) * n);
        PlaceModuleArrows();
        f->MenuFrame->show();
        f->MenuFrame->raise();
        return;
    }

    // A page change: the captions roll in slot by slot, from the bottom going forward and
    // from the top going back; the arrows come back when the roll is done.
    for (int k = 0; k < n; ++k) {
        // With three captions, going forward fills slots 2, 1, 0 and going back fills 0, 1, 2. The
        // index goes straight to MenuSlice in RollStep, so a page may hold no more than
        // kModuleSlots captions.
        const int i = roll == Roll::Forward ? n - 1 - k : k;
        m_rollQueue.emplace_back(i, captions[i]);
    }
    if (roll == Roll::Backward) {
        for (int i = 0; i < n; ++i) {
            PictureButton *s = f->MenuSlice[size_t(i)];
            s->move(0, s->y());
            s->setEnabled(true);
            s->show();
        }
    }
    // The first caption changes at once, the others one per tick. With three captions the third
    // tick finds the queue empty and brings the arrows back.
    RollStep();
    m_rollTimer.start();
}

void MenuBar::RollStep()
{
    if (m_rollQueue.empty()) {
        m_rollTimer.stop();
        PlaceModuleArrows();
        return;
    }
    // Taken as a copy, since the erase below destroys the entry.
    const auto [slot, caption] = m_rollQueue.front();
    m_rollQueue.erase(m_rollQueue.begin());
    PictureButton *s = m_form->MenuSlice[size_t(slot)];
    s->SetLabelText(caption);
    // Painted immediately and not with the next queued update, so that each step of the roll is
    // seen on its own.
    s->repaint();
}

// Stacks upwards from the Modules button: down arrow, frame, up arrow. With the button at y 700,
// arrows 20 high and a frame of 240, the down arrow goes to 684, the frame to 444 and the up arrow
// to 424. Without a down arrow the frame stands at 456. The up arrow is placed last because it
// follows the frame.
void MenuBar::PlaceModuleArrows()
{
    Form1 *f = m_form;
    QWidget *frame = f->MenuFrame;
    const int g = Gap();
    if (m_offerDown) {
        PictureButton *down = f->MenuScrlDwn;
        down->move(frame->x(), f->Modules->y() - down->height() + g);
        frame->move(frame->x(), down->y() - frame->height());
        down->show();
        down->raise();
    } else {
        frame->move(frame->x(), f->Modules->y() - frame->height() - g);
    }
    if (m_offerUp) {
        PictureButton *up = f->MenuScrlUp;
        up->move(frame->x(), frame->y() - up->height());
        up->show();
        up->raise();
    }
}

void MenuBar::SetModulesOpen()
{
    m_form->Modules->SetPicture(GuiPicture(skin::kModuleMenu_ButtonOpenOff));
    m_form->SetMenuOpen(true, false);
}

// Sets the slots in use anew, so the one lit before needs no separate reset. A slot of -1 matches
// none and puts them all at rest.
void MenuBar::HighlightModuleSlot(int slot)
{
    for (int j = 0; j < std::min(m_moduleSlots, kModuleSlots); ++j) {
        if (j == slot)
            Look(m_form->MenuSlice[size_t(j)], skin::kModuleMenu_ON, LabelLook::Hover);
        else
            Look(m_form->MenuSlice[size_t(j)], skin::kModuleMenu_Off, LabelLook::Rest);
    }
}

// Puts back only the picture; the label keeps its look. A slot outside the range is ignored.
void MenuBar::ReleaseModuleSlot(int slot)
{
    if (slot >= 0 && slot < kModuleSlots)
        m_form->MenuSlice[size_t(slot)]->SetPicture(GuiPicture(skin::kModuleMenu_Off));
}

// isHidden reads the frame's own state, so an open menu still counts as open while the whole
// window is not on screen.
bool MenuBar::ModuleMenuVisible() const { return !m_form->MenuFrame->isHidden(); }

// ---- the topic menu ----

void MenuBar::HideTopicMenu()
{
    // The slots inside the frame keep their own state; HideTopicSlots is the call for them.
    m_form->TopicFrame->hide();
    m_form->TopicScrlup->hide();
    m_form->TopicScrlDwn->hide();
}

void MenuBar::HideTopicSlots()
{
    for (PictureButton *s : m_form->TopicSlice)
        s->hide();
}

// Places the topics to the right of module slot s. Topic slots past the last caption are not
// touched, so those of a longer earlier list are for HideTopicSlots to hide.
void MenuBar::ShowTopicMenu(int s, const QStringList &captions, bool offerUp, bool offerDown)
{
    Form1 *f = m_form;
    QWidget *frame = f->TopicFrame, *menu = f->MenuFrame;
    const int n = int(captions.size()), g = Gap();
    const int th = f->TopicSlice[0]->height();
    const int frameHeight = (th + g) * n;
    const int H = f->MenuSlice[0]->height();
    // The frame grows upwards from the bottom of the hovered module slot while it fits.
    int top = s * (H + g) + menu->y() + H - frameHeight;
    // With slots 20 high and a gap of 4, three topics need 72 pixels. For slot 2 of a menu at y
    // 400 the top is 48 + 400 + 20 - 72 = 396, level with the slot's bottom edge at 468. For slot
    // 1 of a menu at y 10 that would pass the window's top, so the frame starts at the slot's own
    // top, 34, and grows downwards.
    if (s * H + menu->y() + H - frameHeight < 0)
        top = s * (H + g) + menu->y();
    frame->setGeometry(menu->x() + menu->width(), top, f->TopicSlice[0]->width(), frameHeight);

    if (offerDown) {
        f->TopicScrlDwn->move(frame->x(), top + frameHeight + g);
        f->TopicScrlDwn->show();
        f->TopicScrlDwn->raise();
    } else {
        f->TopicScrlDwn->hide();
    }
    if (offerUp) {
        f->TopicScrlup->move(frame->x(), top - f->TopicScrlup->height() - g);
        f->TopicScrlup->SetPicture(GuiPicture(skin::kTopicMenuScrollUpOff));
        f->TopicScrlup->show();
        f->TopicScrlup->raise();
    } else {
        f->TopicScrlup->hide();
    }
    for (int i = 0; i < n && i < kModuleSlots; ++i) {
        PictureButton *slot = f->TopicSlice[size_t(i)];
        slot->move(0, i * (th + g));
        Look(slot, skin::kTopicMenuBlank, LabelLook::Rest);
        slot->SetLabelText(captions[i]);
        slot->setEnabled(true);
        slot->show();
    }
    frame->show();
    frame->raise();
    f->ShockwaveFlash1->LookAhead();  // one of its topics may start on a Flash page
}

void MenuBar::HighlightTopicSlot(int slot)
{
    // Runs over all the slots, shown or not, so a hidden one does not come back lit. A slot of -1
    // puts them all at rest.
    for (int j = 0; j < kModuleSlots; ++j) {
        if (j == slot)
            Look(m_form->TopicSlice[size_t(j)], skin::kTopicMenuBlankOn, LabelLook::Hover);
        else
            Look(m_form->TopicSlice[size_t(j)], skin::kTopicMenuBlank, LabelLook::Rest);
    }
}

// Starting a running QTimer begins the wait anew, so only the latest start leads to a tick.
void MenuBar::StartRestTimer(std::int64_t ms) { m_form->Timer3->start(int(ms)); }

void MenuBar::StopRestTimer() { m_form->Timer3->stop(); }

// ---- the toolbar menu ----

void MenuBar::ShowToolbarMenu(const std::vector<ToolbarSlot> &toolbarSlots)
{
    Form1 *f = m_form;
    QWidget *frame = f->toolBar_Frame;
    PictureButton *button = f->toolBar_But;
    const int e = int(toolbarSlots.size()), g = Gap();
    const int h = f->toolBar_Slice[0]->height(), w = f->toolBar_Slice[0]->width();
    // The frame's right edge is lined up with the button's: a button at x 900, 60 wide, and slots
    // 150 wide give x 810, and both end at 960.
    frame->setGeometry(button->x() + button->width() - w, button->y() + button->height() + g, w, (h + g) * e);
    // Has one entry per offered slot. HighlightToolbarSlot uses its size as the bound for
    // toolBar_Slice, so no more than kToolbarSlots slots may be passed in.
    m_toolbarEnabled.assign(size_t(e), true);
    for (int i = 0; i < kToolbarSlots; ++i) {
        PictureButton *s = f->toolBar_Slice[size_t(i)];
        if (i >= e) {
            s->hide();
            continue;
        }
        s->move(0, i * (h + g));
        s->SetLabelText(toolbarSlots[size_t(i)].text);
        s->show();
        if (!toolbarSlots[size_t(i)].enabled) {
            s->SetLabelLook(LabelLook::Disabled);
            s->setEnabled(false);
            m_toolbarEnabled[size_t(i)] = false;
        } else {
            Look(s, skin::kToolbarMenu_PrintPageOff, LabelLook::Rest);
            s->setEnabled(true);
        }
    }
    frame->show();
    frame->raise();
    f->SetMenuOpen(false, true);
}

void MenuBar::HighlightToolbarSlot(int slot)
{
    for (int j = 0; j < int(m_toolbarEnabled.size()); ++j) {
        // A disabled slot keeps its disabled look, even when it is the one pointed at.
        if (!m_toolbarEnabled[size_t(j)])
            continue;
        if (j == slot)
            Look(m_form->toolBar_Slice[size_t(j)], skin::kToolbarMenu_PrintPageOn, LabelLook::Hover);
        else
            Look(m_form->toolBar_Slice[size_t(j)], skin::kToolbarMenu_PrintPageOff, LabelLook::Rest);
    }
}

bool MenuBar::ToolbarMenuVisible() const { return !m_form->toolBar_Frame->isHidden(); }

// ---- links under the mouse ----

int MenuBar::CharAt(const QPoint &viewportPoint) const
{
    QTextEdit *text = m_text;
    if (!text)
        return -1;
    // The document is laid out from its own top, not from the visible part. A point at (10, 20) in
    // a view scrolled down by 300 is (10, 320) in the document.
    const QPoint inDocument =
        viewportPoint + QPoint(text->horizontalScrollBar()->value(), text->verticalScrollBar()->value());
    // With ExactHit a point beside the text gives -1, not the nearest character, so empty space
    // next to a link does not count as the link.
    return text->document()->documentLayout()->hitTest(inDocument, Qt::ExactHit);
}

// Serves both the menu buttons and the page text. Only a key used by MenuKey is stopped here;
// mouse events over the text go on to the text box after the links have seen them.
bool MenuBar::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *b = qobject_cast<PictureButton *>(watched); b && MenuKey(b, event))
        return true;
    const QEvent::Type type = event->type();
    const bool isMouse =
        type == QEvent::MouseMove || type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease;
    if (watched && watched == m_textViewport && isMouse) {
        // Only mouse events are read as such: the viewport also receives paint, resize and others.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseMove) {
            // Read before the move so that the look-ahead runs only when the link changes, not at
            // each mouse move within it.
            const QString link = m_links.CurrentLink();
            m_links.MouseOverPosition(CharAt(mouse->position().toPoint()));
            if (m_links.CurrentLink() != link)
                m_form->ShockwaveFlash1->LookAhead();  // the link may lead to a Flash page
        } else if (event->type() == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) {
            // A double-click is one click: its second release opens nothing.
            m_doubleClicked = true;
        } else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            // Qt sends press, release, double-click, release. The first release clicks the link,
            // the double-click sets the flag, and the second release clears it without a click,
            // ready for the next one.
            if (!std::exchange(m_doubleClicked, false))
                m_links.Click();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace lumo::mainwindow
