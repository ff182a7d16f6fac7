/*
 * Ties the controls of the main course window to the course session and governs how the window
 * appears and goes away. The constructor builds the controls, connects them and adds the menu bar;
 * SetSession then gives the buttons something to drive, and without a session the handlers skip
 * those calls. Two flags record which menu is open, and CloseMenus brings flags, frames and
 * pictures back into step. Showing the window may first put it on a MainStage, which becomes its
 * parent. Requests to leave meet in Exit_Pic_Click, which asks, saves, and then unloads or closes.
 */
#include "player/mainwindow/windows/Form1.h"

#include "platform/skin/PictureNames.h"
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/Skin.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/WindowAccess.h"
#include "player/core/PlayerState.h"
#include "player/mainwindow/windows/MainStage.h"
#include "player/mainwindow/windows/MenuWidgets.h"
#include "player/session/CourseSession.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>

namespace lumo::mainwindow {

using namespace core;
using namespace session;
using namespace widgets;

using skin::GuiPicture;

namespace {
// In twips: at 15 to the pixel the window measures 1024 by 768.
constexpr int kFormWidth = 15360;
constexpr int kFormHeight = 11520;
}  // namespace

Form1::Form1(Services &services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_services(services), m_state(services.state)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Dravix 300"));
    // Every window shown over the main window hands the keyboard back when it goes.
    ReturnFocusWhenWindowsClose();
    setGeometry(TwRect(0, 0, kFormWidth, kFormHeight));
    // Qt fills the background of a top-level window by itself but not that of a child, which this
    // window becomes on a stage.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    // Has to come before ConnectButtons, which uses the control pointers; they are null until the
    // controls are built.
    BuildControls();
    ConnectButtons();
    m_menuBar = new MenuBar(this, m_state.links);
    KeepAnswerWindowsAbove(this);
}

Form1::~Form1()
{
    if (m_stage) {
        // The stage is the window's parent: take the window off it before the stage goes.
        MainStage *stage = m_stage;
        // Cleared before the detaching, so that setVisible, should it run then, no longer reaches
        // the stage. Deleting the stage while it was still the parent would delete this window a
        // second time.
        m_stage = nullptr;
        setParent(nullptr);
        delete stage;
    }
}

MainStage *Form1::PlaceOnStage()
{
    // Makes one stage at most, and only for a top-level window. Embedded in some other parent, the
    // window gets none and the result is null.
    if (!m_stage && isWindow())
        m_stage = new MainStage(this);
    return m_stage;
}

void Form1::setVisible(bool visible)
{
    // show() and hide() both arrive here, so the stage is made just before a showing that wants
    // one; hiding does not create it.
    if (visible && !m_stage && isWindow() && MainStage::Wanted())
        PlaceOnStage();
    QWidget::setVisible(visible);
    if (m_stage)
        m_stage->setVisible(visible);
}

void Form1::SetSession(CourseSession *session)
{
    // The session is borrowed, not owned. Null is allowed and is passed on to the menu bar in
    // place of the menus.
    m_session = session;
    m_menuBar->SetMenus(session ? &session->Menu() : nullptr);
}

void Form1::ConnectButtons()
{
    // Menus close on the press and the page step follows on the release, so the menus are gone
    // before the page changes.
    for (PictureButton *b : {NextBtn, Prev, Return_Btn})
        connect(b, &PictureButton::pressed, this, &Form1::CloseMenus);
    connect(NextBtn, &PictureButton::released, this, [this] {
        // Set before the page turns, so that a picture given through SetNextButton during the turn
        // comes later and stays. The previous button keeps the same order.
        NextBtn->SetPicture(GuiPicture(skin::knextOn));
        if (m_session)
            m_session->Pages().NextPage();
    });
    connect(Prev, &PictureButton::released, this, [this] {
        Prev->SetPicture(GuiPicture(skin::kpreviousOn));
        if (m_session)
            m_session->Pages().PreviousPage();
    });
    connect(Return_Btn, &PictureButton::released, this, [this] {
        if (m_session)
            m_session->Pages().ReturnToPoint();
        ShowToolTip(Return_Btn, false, QString());
    });
    connect(Exit_Pic, &PictureButton::clicked, this, &Form1::Exit_Pic_Click);
    connect(NextBtn, &PictureButton::mouseMoved, this, &Form1::HoverNext);
    connect(Prev, &PictureButton::mouseMoved, this, &Form1::HoverPrev);
    connect(Return_Btn, &PictureButton::mouseMoved, this, &Form1::HoverReturn);
    connect(Exit_Pic, &PictureButton::mouseMoved, this, &Form1::HoverExit);
    connect(Modules, &PictureButton::mouseMoved, this, &Form1::HoverModules);
    connect(toolBar_But, &PictureButton::mouseMoved, this, &Form1::HoverToolBar);
    connect(Modules, &PictureButton::clicked, this, [this] {
        // The click trusts the flag, not the frame. Code that hides the frame must clear the flag
        // too, as CloseMenus does, or the next click would turn true into false and open nothing.
        m_moduleMenuOpen = !m_moduleMenuOpen;
        MenuFrame->setVisible(m_moduleMenuOpen);
        Modules->SetPicture(m_moduleMenuOpen ? GuiPicture(skin::kModuleMenu_ButtonOpenOn)
                                             : GuiPicture(skin::kModuleMenu_ButtonClosedOn));
    });
    connect(toolBar_But, &PictureButton::clicked, this, [this] {
        m_toolBarMenuOpen = !m_toolBarMenuOpen;
        toolBar_Frame->setVisible(m_toolBarMenuOpen);
        toolBar_But->SetPicture(m_toolBarMenuOpen ? GuiPicture(skin::kToolbarMenu_OpenOn)
                                                  : GuiPicture(skin::kToolbarMenu_ClosedOn));
    });
}

bool Form1::CourseOpen() const { return !m_state.courseFolderName.isEmpty(); }

void Form1::ApplyControlTexts(const std::vector<ControlText> &texts)
{
    for (const ControlText &t : texts) {
        if (t.window != QLatin1String("Form1"))
            continue;
        // Tool tips are matched first and by object name among the children of Picture2, so a tip
        // never lands in a caption. Names that match nothing are ignored.
        if (t.property == ControlText::Property::ToolTip) {
            if (auto *w = Picture2->findChild<QWidget *>(t.control))
                w->setToolTip(t.text);
        } else if (t.control == QLatin1String("ModLabel")) {
            Modules->SetLabelText(t.text);
        } else if (t.control == QLatin1String("ToolLabel")) {
            toolBar_But->SetLabelText(t.text);
        } else if (t.control == QLatin1String("Label4")) {
            Label4->setText(t.text);
        }
    }
}

void Form1::Timer1_Timer()
{
    // Off before the sign-in windows run their own event loops, so it fires once.
    Timer1->stop();
    if (m_session)
        m_session->SignInDecision();
    QCoreApplication::processEvents();  // what the sign-in windows left pending
}

void Form1::CloseMenus()
{
    // Unlike the click handlers, which show the "On" pictures under the pointer, this puts both
    // buttons into their "Off" pictures and resting label look. Calling it with the menus already
    // closed ends in the same state.
    m_moduleMenuOpen = false;
    m_toolBarMenuOpen = false;
    MenuFrame->hide();
    TopicFrame->hide();
    toolBar_Frame->hide();
    Modules->SetPicture(GuiPicture(skin::kModuleMenu_ButtonClosedOff));
    Modules->SetLabelLook(LabelLook::Rest);
    toolBar_But->SetPicture(GuiPicture(skin::kToolbarMenu_ClosedOff));
    toolBar_But->SetLabelLook(LabelLook::Rest);
    if (m_session)
        m_session->Menu().CloseMenus();
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (watched == Picture2 && type == QEvent::MouseMove) {
        // A move the page text did not take comes on to its parent: that is still the page
        // text's move (handled below), which leaves Return as it is, not the background's.
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        // Both values are in Picture2's coordinates: the position because Picture2 received the
        // event, the geometry because the text box is its child.
        if (!(RichTextBox1 && RichTextBox1->isVisible() && RichTextBox1->geometry().contains(at)))
            BackgroundMouseMove();
    } else if (RichTextBox1 && watched == RichTextBox1->viewport()) {
        if (type == QEvent::MouseMove) {
            // A disabled button is left alone, so it keeps the picture it was given when it was
            // disabled.
            if (NextBtn->isEnabled())
                NextBtn->SetPicture(GuiPicture(skin::kNextOff));
            if (Prev->isEnabled())
                Prev->SetPicture(GuiPicture(skin::kpreviousOff));
        } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
            CloseMenus();
        }
    } else if (type == QEvent::MouseButtonPress) {
        for (QLabel *pic : ContentPic)
            if (watched == pic)
                CloseMenus();
    }
    // The base class returns false, so the watched control still receives the event; closing the
    // menus does not swallow the click.
    return QWidget::eventFilter(watched, event);
}

void Form1::mousePressEvent(QMouseEvent *event)
{
    // Gets presses on the window itself and those its child controls did not accept, so a click on
    // an empty area also closes the menus.
    CloseMenus();
    QWidget::mousePressEvent(event);
}

// ---- leaving ----

void Form1::Exit_Pic_Click()
{
    // The question runs its own event loop, in which another exit request can arrive; the flag
    // turns that one away.
    if (m_askingExit)
        return;
    m_services.PlaySound(QStringLiteral("\\menu.wav"));
    m_askingExit = true;
    const bool leave =
        m_services.AskOkCancel(QStringLiteral("Are you sure you want to exit?"), QString::fromLatin1(kProgramTitle));
    // A save that fails asks again (try again or end without saving); the window system's
    // close meanwhile must not start a second exit.
    if (leave && m_session)
        m_session->SaveProgress();
    // Cleared before the answer is examined, so that after Cancel the next request can ask again.
    m_askingExit = false;
    if (!leave)
        return;
    // An unload function, when set, takes over the whole ending. Otherwise the top-level window is
    // closed, which is the stage if there is one.
    if (m_unloadAll) {
        m_unloadAll();
    } else {
        // close() delivers its event before it returns, so the flag need only be up around the
        // call; it tells closeEvent to let this close through instead of asking again.
        m_closing = true;
        window()->close();
        m_closing = false;
    }
}

void Form1::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        QWidget::closeEvent(event);
        return;
    }
    // Left hidden, the program would run on with no window and the learner's place unsaved:
    // ask as the exit button does, once the window system's call has returned.
    event->ignore();
    // Several close requests can queue several calls; those that run while the question is open
    // return at once. A call still queued when this window is destroyed is dropped, because the
    // window is the timer's context.
    QTimer::singleShot(0, this, &Form1::Exit_Pic_Click);
}

}  // namespace lumo::mainwindow
