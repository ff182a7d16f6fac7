// Form1's hover looks: the pictures of its buttons under the mouse, the tool tip with its delay
// and the mouse-leave watch that puts a left button back to rest.
#include "player/mainwindow/windows/Form1.h"

#include "platform/skin/PictureNames.h"
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/Twips.h"
#include "player/core/PlayerState.h"
#include "player/session/CourseSession.h"

#include <QCursor>

namespace lumo::mainwindow {

using namespace widgets;

using skin::GuiPicture;

// Gives a button its lit look while the pointer is on it and takes that look away again. Each
// hover method sets the lit picture, sets or clears the tool tip where needed, and then hands the
// control to WatchMouseLeave. That starts a polling timer, which compares the pointer with the
// control's rectangle and calls ControlLeft once it is outside. Next, Previous and Return are put
// back by BackgroundMouseMove instead. The shared state is hoverControl, the control being
// watched, and m_tipAnchor, the control the tip belongs to.
void Form1::HoverNext()
{
    if (!CourseOpen())
        return;
    NextBtn->SetPicture(GuiPicture(skin::knextOn));
    // On the last page, say 5 of 5, hovering also disables the button, and from then on
    // BackgroundMouseMove leaves its picture alone.
    if (m_state.currentPage == m_state.pageCount)
        NextBtn->setEnabled(false);
    ShowToolTip(NextBtn, true, m_services.Text(QStringLiteral("Next_Btn")));
    WatchMouseLeave(NextBtn);
}

void Form1::HoverPrev()
{
    if (!CourseOpen())
        return;
    Prev->SetPicture(GuiPicture(skin::kpreviousOn));
    if (m_state.currentPage == 1)
        Prev->setEnabled(false);
    ShowToolTip(Prev, true, m_services.Text(QStringLiteral("Prev_Btn")));
    WatchMouseLeave(Prev);
}

// Unlike its neighbours it does not ask whether a course is open, and its tip comes from the
// player state instead of the interface texts.
void Form1::HoverReturn()
{
    Return_Btn->SetPicture(GuiPicture(skin::kReturnOn));
    ShowToolTip(Return_Btn, true, m_state.returnText);
    WatchMouseLeave(Return_Btn);
}

void Form1::HoverExit()
{
    if (!CourseOpen())
        return;
    Exit_Pic->SetPicture(GuiPicture(skin::kexitonDown));
    ShowToolTip(Exit_Pic, true, m_services.Text(QStringLiteral("Exit")));
    WatchMouseLeave(Exit_Pic);
}

// Sets no tool tip, as the button carries a caption. The lit picture depends on whether the module
// menu is open.
void Form1::HoverModules()
{
    if (!CourseOpen())
        return;
    Modules->SetPicture(m_moduleMenuOpen ? GuiPicture(skin::kModuleMenu_ButtonOpenOn)
                                         : GuiPicture(skin::kModuleMenu_ButtonClosedOn));
    Modules->SetLabelLook(LabelLook::Hover);
    WatchMouseLeave(Modules);
}

void Form1::HoverToolBar()
{
    if (!CourseOpen())
        return;
    if (m_toolBarMenuOpen) {
        toolBar_But->SetPicture(GuiPicture(skin::kToolbarMenu_OpenOn));
    } else {
        toolBar_But->SetPicture(GuiPicture(skin::kToolbarMenu_ClosedOn));
        toolBar_But->SetLabelLook(LabelLook::Hover);
    }
    // Clears any tip still waiting or showing for another control; this button has its caption and
    // gets none.
    ShowToolTip(toolBar_But, false, QString());
    WatchMouseLeave(toolBar_But);
}

// Places the tip at once but leaves showing it to ToolTipTimer. When hiding, the anchor is not
// used and may be null, which HideToolTip relies on.
void Form1::ShowToolTip(QWidget *anchor, bool show, const QString &text)
{
    if (!show) {
        ToolTip->hide();
        ToolTip->lower();
        ToolTipTimer->stop();
        m_tipAnchor = nullptr;
        return;
    }
    ToolTip->setText(QStringLiteral(" ") + text + QStringLiteral(" "));
    const QFontMetrics fm(ToolTip->font());
    // Measured with three blanks although two are drawn, which leaves a little slack at the edge.
    const int tipW = ToTwips(fm.horizontalAdvance(text + QStringLiteral("   ")));
    const int tipH = ToTwips(ToolTip->height());
    // The anchor's place is relative to Picture2 and the tip's to the window; they agree because
    // Picture2 sits at 0, 0.
    const QRect a = anchor->geometry();
    const int aLeft = ToTwips(a.x()), aTop = ToTwips(a.y()), aW = ToTwips(a.width()), aH = ToTwips(a.height());
    // Below the control if it fits, otherwise above. For NextBtn with a 255 high tip, 11025 + 495
    // + 255 + 40 = 11815 exceeds 11520, so the tip goes to 11025 - 255 - 40 = 10730.
    const int top = aTop + aH + tipH + 40 < ToTwips(height()) ? aTop + aH + 40 : aTop - tipH - 40;
    // A tip too wide for the space on the right is aligned with the control's right edge: 1500
    // wide at NextBtn, it starts at 14160 + 765 - 1500 = 13425.
    const int left = aLeft + tipW < ToTwips(width()) ? aLeft : aLeft + aW - tipW;
    ToolTip->setGeometry(Tw(left), Tw(top), Tw(tipW), ToolTip->height());
    // The delay runs from entering the control: further moves over it do not start it again.
    if (anchor == m_tipAnchor && ToolTipTimer->isActive())
        return;
    m_tipAnchor = anchor;
    ToolTipTimer->start();
}

// The timer keeps repeating after the tip is up. That keeps it active, so ShowToolTip's check
// still holds and moves over the same control change nothing.
void Form1::ToolTipTimer_Timer()
{
    ToolTip->show();
    ToolTip->raise();
}

void Form1::HideToolTip() { ShowToolTip(nullptr, false, QString()); }

void Form1::WatchMouseLeave(QWidget *control)
{
    // The pointer went straight from one watched control onto another: the first is left now,
    // or its tip would come (or stay) over the other.
    if (hoverControl && hoverControl != control)
        ControlLeft(hoverControl);
    hoverControl = control;
    tmrMouseLeave->start();
}

void Form1::tmrMouseLeave_Timer()
{
    if (!hoverControl) {
        tmrMouseLeave->stop();
        return;
    }
    QWidget *container = hoverControl->parentWidget();
    // The pointer is read from the system and not from move events, so leaving is noticed even
    // when the pointer goes straight out of the window.
    const QPoint at = container->mapFromGlobal(QCursor::pos());
    const int x = ToTwips(at.x()), y = ToTwips(at.y());
    const QRect g = hoverControl->geometry();
    const int left = ToTwips(g.x()), top = ToTwips(g.y());
    // The right and bottom edges count as outside, so controls that touch never both claim the
    // pointer.
    if (left <= x && x < left + ToTwips(g.width()) && top <= y && y < top + ToTwips(g.height()))
        return;
    tmrMouseLeave->stop();
    // hoverControl keeps its value, so entering another control later runs ControlLeft for this
    // one again; what it does must bear repeating.
    ControlLeft(hoverControl);
}

void Form1::ControlLeft(QWidget *c)
{
    // Hover methods set the new tip before calling WatchMouseLeave. Going from Prev straight to
    // NextBtn, the anchor is already NextBtn here, and its waiting tip is not cancelled.
    if (c == m_tipAnchor)
        HideToolTip();
    if (c == Exit_Pic) {
        Exit_Pic->SetPicture(GuiPicture(skin::kExitButtonOff));
    } else if (c == Modules) {
        // While its menu is open the button stays lit, even with the pointer elsewhere.
        if (m_moduleMenuOpen) {
            Modules->SetPicture(GuiPicture(skin::kModuleMenu_ButtonOpenON));
            Modules->SetLabelLook(LabelLook::Hover);
        } else {
            Modules->SetPicture(GuiPicture(skin::kModuleMenu_ButtonClosedOff));
            Modules->SetLabelLook(LabelLook::Rest);
        }
    } else if (c == toolBar_But) {
        if (!m_toolBarMenuOpen) {
            toolBar_But->SetPicture(GuiPicture(skin::kToolbarMenu_ClosedOff));
            toolBar_But->SetLabelLook(LabelLook::Rest);
        }
    } else if (c == MenuScrlUp) {
        MenuScrlUp->SetPicture(GuiPicture(skin::kMenuScrlUpOff));
    } else if (c == MenuScrlDwn) {
        MenuScrlDwn->SetPicture(GuiPicture(skin::kMenuScrlDwnOff));
    } else if (c == TopicScrlup) {
        TopicScrlup->SetPicture(GuiPicture(skin::kTopicMenuScrollUpOff));
    } else if (c == TopicScrlDwn) {
        TopicScrlDwn->SetPicture(GuiPicture(skin::kTopicMenuScrollDownOff));
    }
    // Leaving a topic-menu arrow also forgets the topic slot that was highlighted.
    if (c == TopicScrlup || c == TopicScrlDwn)
        if (m_session)
            m_session->Menu().TopicScrlLeft();
}

// Puts back the three buttons that ControlLeft has no case for. A disabled one is skipped, since
// its picture is chosen together with its state by the Set...Button methods.
void Form1::BackgroundMouseMove()
{
    if (NextBtn->isEnabled())
        NextBtn->SetPicture(GuiPicture(skin::kNextOff));
    if (Prev->isEnabled())
        Prev->SetPicture(GuiPicture(skin::kpreviousOff));
    if (Return_Btn->isEnabled())
        Return_Btn->SetPicture(GuiPicture(skin::kReturnOff));
}

}  // namespace lumo::mainwindow
