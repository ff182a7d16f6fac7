#pragma once
// Form1: the full-screen course window. It frames the page area (rich text, the Director and
// Flash frames, eight picture holders), carries the navigation, menu and exit buttons with
// their hover pictures, the home-made tool tip and the mouse-leave watch, shows pages for the
// course session through PageView and its Flash frame through FlashFrameView. It holds no rule
// of the player: its buttons call the session it is given.
#include "platform/movies/DirectorStandIn.h"
#include "platform/movies/FlashControl.h"
#include "platform/widgets/RichTextBox.h"
#include "player/core/InterfaceText.h"
#include "player/core/PageView.h"
#include "player/core/Services.h"
#include "player/navigation/FlashFrameView.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

namespace lumo::session {
class CourseSession;
}
namespace lumo::widgets {
class PictureButton;
}

namespace lumo::mainwindow {

class MenuBar;
class MainStage;

class Form1 : public QWidget, public core::PageView, public navigation::FlashFrameView {
    Q_OBJECT
public:
    explicit Form1(core::Services &services, QWidget *parent = nullptr);
    ~Form1() override;

    // The session whose pages, menus and sign-in decision the window's controls drive.
    void SetSession(session::CourseSession *session);
    // The menu controls' view (owned by this window).
    MenuBar &Menu() { return *m_menuBar; }

    // Run when the learner confirms leaving (after the progress is saved): unloads the windows.
    void SetUnloadAll(std::function<void()> unload) { m_unloadAll = std::move(unload); }

    void ShowToolTip(QWidget *anchor, bool show, const QString &text);
    void WatchMouseLeave(QWidget *control);
    // A watched control the pointer has left: its tip goes, its picture is put back.
    void ControlLeft(QWidget *control);
    void CloseMenus();
    // Applies the "Form1" control texts of the interface text file (ModLabel, ToolLabel,
    // Label4, the tool tips of the menu arrows).
    void ApplyControlTexts(const std::vector<core::ControlText> &texts);
    // Which menu is open, for the hover pictures of Modules and toolBar_But.
    void SetMenuOpen(bool module, bool toolBar)
    {
        m_moduleMenuOpen = module;
        m_toolBarMenuOpen = toolBar;
    }

    // Puts the window on a stage that covers the screen (MainStage), as showing it does on a
    // real screen. The stage then is the top-level window.
    MainStage *PlaceOnStage();
    MainStage *Stage() const { return m_stage; }
    // Shows or hides the window, and its stage with it.
    void setVisible(bool visible) override;

    // Event handlers, public so the application and tests can run them as the window would.
    void Exit_Pic_Click();
    void Timer1_Timer();
    void ToolTipTimer_Timer();
    void tmrMouseLeave_Timer();
    void BackgroundMouseMove();
    // A key that reached the window (no control took it): true when it acted or is the
    // window's own (Form1Keys.cpp).
    bool KeyPressed(int key, bool autoRepeat = false);

    // PageView
    void ClearPage() override;
    void LoadRichText(const QString &path) override;
    void RemoveText(const QString &what) override;
    void ShowDirectorMovie(const QString &path, int left, int top, int width, int height) override;
    void ShowFlashMovie(const QString &path, int left, int top) override;
    void ShowPicture(int holder, const QString &path, int left, int top) override;
    void SetHeader(const QString &text) override;
    void SetPrevButton(bool enabled, const QString &picture) override;
    void SetNextButton(bool enabled, const QString &picture) override;
    void SetReturnButton(bool enabled, const QString &picture) override;
    void HideToolTip() override;

    // FlashFrameView
    int TwipsPerPixel() const override;
    void SetFlashHeight(int twips) override;
    void SetFlashWidth(int twips) override;
    int FlashHeight() const override;
    int FlashWidth() const override;
    void SetPicture5Height(int twips) override;
    void SetPicture5Width(int twips) override;
    void MoveFlash(int left, int top) override;
    int Picture5Left() const override;
    int Picture5Top() const override;

    // Controls, by their names.
    QWidget *Picture2 = nullptr;
    QWidget *Picture1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *CourseNameLbl = nullptr;
    widgets::RichTextBox *RichTextBox1 = nullptr;
    std::array<QLabel *, 8> ContentPic{};
    QWidget *Picture4 = nullptr;
    movies::DirectorStandIn *ShockwaveCtl1 = nullptr;
    QWidget *Picture5 = nullptr;
    movies::FlashFrame *ShockwaveFlash1 = nullptr;
    widgets::PictureButton *toolBar_But = nullptr;
    widgets::PictureButton *Exit_Pic = nullptr;
    widgets::PictureButton *Modules = nullptr;
    widgets::PictureButton *Return_Btn = nullptr;
    widgets::PictureButton *Prev = nullptr;
    widgets::PictureButton *NextBtn = nullptr;
    QWidget *MenuFrame = nullptr;
    QWidget *TopicFrame = nullptr;
    QWidget *toolBar_Frame = nullptr;
    std::array<widgets::PictureButton *, 10> MenuSlice{};
    std::array<widgets::PictureButton *, 10> TopicSlice{};
    std::array<widgets::PictureButton *, 11> toolBar_Slice{};
    widgets::PictureButton *MenuScrlUp = nullptr;
    widgets::PictureButton *MenuScrlDwn = nullptr;
    widgets::PictureButton *TopicScrlup = nullptr;
    widgets::PictureButton *TopicScrlDwn = nullptr;
    QLabel *ToolTip = nullptr;
    QTimer *ToolTipTimer = nullptr;
    QTimer *tmrMouseLeave = nullptr;
    QTimer *Timer3 = nullptr;
    QTimer *Timer1 = nullptr;
    QWidget *hoverControl = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // A close asked for from outside (the window manager's close, Alt+F4) is the exit button.
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildControls();  // Form1Controls.cpp
    void BuildKeys();      // Form1Keys.cpp
    // The Flash movie on show in the Tab order and under the page keys (Form1Keys.cpp).
    void PlaceMovieInKeys();
    void ConnectButtons();
    bool CourseOpen() const;
    // Hover looks (Form1Hover.cpp).
    void HoverNext();
    void HoverPrev();
    void HoverReturn();
    void HoverExit();
    void HoverModules();
    void HoverToolBar();
    void LeftControl(QWidget *control);

    core::Services &m_services;
    core::PlayerState &m_state;
    session::CourseSession *m_session = nullptr;
    MenuBar *m_menuBar = nullptr;
    std::function<void()> m_unloadAll;
    QPointer<QWidget> m_tipAnchor;  // the control whose tool tip is waiting or on show
    bool m_moduleMenuOpen = false;
    bool m_toolBarMenuOpen = false;
    MainStage *m_stage = nullptr;
    bool m_closing = false;     // the exit path itself closes the window
    bool m_askingExit = false;  // the exit question is on show
};

}  // namespace lumo::mainwindow
