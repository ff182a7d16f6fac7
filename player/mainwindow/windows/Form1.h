#pragma once
// Form1: the full-screen course window. It frames the page area (rich text, the Director and
// Flash frames, eight picture holders), carries the navigation, menu and exit buttons with
// their hover pictures, the home-made tool tip and the mouse-leave watch, and shows pages for
// the page logic through PageView. It holds no rule of page navigation itself.
#include "player/core/InterfaceText.h"
#include "player/core/PageDisplay.h"
#include "player/core/PageView.h"
#include "platform/widgets/RichTextBox.h"
#include "platform/movies/DirectorStandIn.h"
#include "platform/movies/FlashControl.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

namespace lumo::ui {

class PictureButton;

class Form1 : public QWidget, public PageView {
    Q_OBJECT
public:
    Form1(Services &services, CourseModel &course, QWidget *parent = nullptr);
    ~Form1() override;

    PageDisplay &Pages() { return *m_pages; }

    // Prepares the window for the course named in the state and starts the sign-in timer.
    void InitNewCourse();
    // Run by the first tick of Timer1: the application's sign-in decision.
    void SetSignInDecision(std::function<void()> decide) { m_signInDecision = std::move(decide); }
    // Run when the learner confirms leaving (after the progress is saved): unloads the windows.
    void SetUnloadAll(std::function<void()> unload) { m_unloadAll = std::move(unload); }
    // Extra work of a course preparation done by other parts (repository, questions, the texts
    // of the other windows), run after the interface text is loaded.
    void SetCoursePreparation(std::function<void()> prepare) { m_prepareCourse = std::move(prepare); }

    void ShowToolTip(QWidget *anchor, bool show, const QString &text);
    void WatchMouseLeave(QWidget *control);
    void CloseMenus();
    // Applies the "Form1" control texts of the interface text file (ModLabel, ToolLabel,
    // Label4, the tool tips of the menu arrows).
    void ApplyControlTexts(const std::vector<ControlText> &texts);
    // Run at the end of CloseMenus: the installed menus close their own parts too.
    std::function<void()> onCloseMenus;
    // Which menu is open, for the hover pictures of Modules and toolBar_But.
    void SetMenuOpen(bool module, bool toolBar) { m_moduleMenuOpen = module; m_toolBarMenuOpen = toolBar; }

    // Event handlers, public so the application and tests can run them as the window would.
    void Exit_Pic_Click();
    void Timer1_Timer();
    void ToolTipTimer_Timer();
    void tmrMouseLeave_Timer();
    void BackgroundMouseMove();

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
    PictureButton *toolBar_But = nullptr;
    PictureButton *Exit_Pic = nullptr;
    PictureButton *Modules = nullptr;
    PictureButton *Return_Btn = nullptr;
    PictureButton *Prev = nullptr;
    PictureButton *NextBtn = nullptr;
    QWidget *MenuFrame = nullptr;
    QWidget *TopicFrame = nullptr;
    QWidget *toolBar_Frame = nullptr;
    std::array<PictureButton *, 10> MenuSlice{};
    std::array<PictureButton *, 10> TopicSlice{};
    std::array<PictureButton *, 11> toolBar_Slice{};
    PictureButton *MenuScrlUp = nullptr;
    PictureButton *MenuScrlDwn = nullptr;
    PictureButton *TopicScrlup = nullptr;
    PictureButton *TopicScrlDwn = nullptr;
    QLabel *ToolTip = nullptr;
    QTimer *ToolTipTimer = nullptr;
    QTimer *tmrMouseLeave = nullptr;
    QTimer *Timer3 = nullptr;
    QTimer *Timer1 = nullptr;
    QWidget *hoverControl = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void BuildControls();
    void ConnectButtons();
    bool CourseOpen() const;
    void HoverNext();
    void HoverPrev();
    void HoverReturn();
    void HoverExit();
    void HoverModules();
    void HoverToolBar();

    Services &m_services;
    PlayerState &m_state;
    CourseModel &m_course;
    std::unique_ptr<PageDisplay> m_pages;
    std::function<void()> m_signInDecision;
    std::function<void()> m_unloadAll;
    std::function<void()> m_prepareCourse;
    bool m_moduleMenuOpen = false;
    bool m_toolBarMenuOpen = false;
};

} // namespace lumo::ui
