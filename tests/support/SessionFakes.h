#pragma once
// Recording views for driving the course session with its real hosts: the windows around the
// course, the question window, the menus and the Flash frame. Page display, menus, test engine
// and progress store stay real; only what a window would show is recorded here.
#include "player/assessment/QuestionView.h"
#include "player/navigation/FlashFrameView.h"
#include "player/navigation/Menus.h"
#include "player/session/CourseView.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace lumo::test {

struct RecordingCourseView : session::CourseView {
    QStringList calls;
    QString courseName;
    // What the learner does in the modal sign-in window (Welcome or UserLogin).
    std::function<void()> onSignInWindow;
    std::function<void()> onStartSignInTimer;  // a main window's Timer1 to start
    int progressViews = 0;

    void ShowCourseList(const QStringList &c) override { calls << "list " + c.join(','); }
    void ShowMainWindow() override { calls << "main"; }
    void ShowSplash(const QString &) override { calls << "splash"; }
    void HideSplash() override { calls << "splash hidden"; }
    void InitRepository() override { calls << "repository"; }
    void SetCourseName(const QString &name) override { courseName = name; }
    void ApplyTexts(const std::vector<core::ControlText> &) override { calls << "texts"; }
    void StartSignInTimer() override
    {
        calls << "timer";
        if (onStartSignInTimer)
            onStartSignInTimer();
    }
    void ShowWelcome(const QString &name) override
    {
        calls << "welcome " + name;
        if (onSignInWindow)
            onSignInWindow();
    }
    void ShowUserLogin() override
    {
        calls << "userlogin";
        if (onSignInWindow)
            onSignInWindow();
    }
    void ShowProgressView() override { ++progressViews; }
    void ShowRepository() override { calls << "repository window"; }
    void ShowGlossary() override { calls << "glossary window"; }
    void EndProgram() override { calls << "end"; }
};

// Shows nothing; counts how often the question window was shown and whether it is up. The
// learner's choices are none, or what choices gives at each read.
struct RecordingQuestionView : assessment::QuestionView {
    int shows = 0;
    bool shown = false;
    std::function<assessment::ChoiceState()> choices;
    void SetUpTest(core::TestKind, int) override {}
    void SetDefaults() override {}
    void SetCounterText(const QString &) override {}
    void ShowQuestionText(const QString &) override {}
    void ShowAnswerChoices(const QStringList &, bool) override {}
    void RestoreAnswer(const assessment::AnswerRecord &) override {}
    assessment::ChoiceState ReadChoices() const override { return choices ? choices() : assessment::ChoiceState{}; }
    void LockChoices() override {}
    void UnlockChoices() override {}
    void ShowFeedback(const QString &, const QString &) override {}
    void SetBackEnabled(bool) override {}
    void SetNextEnabled(bool) override {}
    void SetFinishEnabled(bool) override {}
    void ShowSubmitButton(bool) override {}
    void ShowResultMessage(const QString &) override {}
    void ShowCloseButton() override {}
    void Resize_Form() override {}
    bool IsShown() const override { return shown; }
    void ShowModal() override
    {
        ++shows;
        shown = true;
    }
    void Hide() override { shown = false; }
};

struct SilentMenuView : navigation::MenuView {
    void CloseAll() override {}
    void ShowModuleMenu(const QStringList &, bool, bool, Roll) override {}
    void SetModulesOpen() override {}
    void HighlightModuleSlot(int) override {}
    void ReleaseModuleSlot(int) override {}
    void HideTopicMenu() override {}
    void HideTopicSlots() override {}
    void ShowTopicMenu(int, const QStringList &, bool, bool) override {}
    void HighlightTopicSlot(int) override {}
    void ShowToolbarMenu(const std::vector<navigation::ToolbarSlot> &) override {}
    void HighlightToolbarSlot(int) override {}
    bool moduleMenuVisible = false;
    bool ModuleMenuVisible() const override { return moduleMenuVisible; }
    bool ToolbarMenuVisible() const override { return false; }
    void StartRestTimer(std::int64_t) override {}
    void StopRestTimer() override {}
};

struct RecordingFlashFrame : navigation::FlashFrameView {
    int height = 0, width = 0;
    int TwipsPerPixel() const override { return 15; }
    void SetFlashHeight(int t) override { height = t; }
    void SetFlashWidth(int t) override { width = t; }
    int FlashHeight() const override { return height; }
    int FlashWidth() const override { return width; }
    void SetPicture5Height(int) override {}
    void SetPicture5Width(int) override {}
    void MoveFlash(int, int) override {}
    int Picture5Left() const override { return 220; }
    int Picture5Top() const override { return 1480; }
};

}  // namespace lumo::test
