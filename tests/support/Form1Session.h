#pragma once
// The main window and a course session over it, wired as the application wires them for the
// sign-in decision (the sign-in window "answers" at once), on a sample course in dir.
#include "platform/widgets/Skin.h"
#include "player/mainwindow/windows/Form1.h"
#include "player/mainwindow/windows/MenuWidgets.h"
#include "player/session/CourseSession.h"
#include "support/SampleCourse.h"
#include "support/SessionFakes.h"

#include <memory>

namespace lumo::test {

// Writes the sample course into folder and makes it the program folder of state and the skin.
inline void UseSampleProgram(core::PlayerState &state, const QString &folder)
{
    WriteSampleCourse(folder);
    state.programFolder = folder;
    state.learnerKey = QStringLiteral("L1");
    widgets::Skin::SetProgramFolder(folder);
    widgets::Skin::ClearCache();
}

// Makes form and session (the session first gone), the session's windows starting Form1's
// sign-in timer and taking the sign-in decision's answer at once.
inline void MakeForm1Session(core::Services &services, RecordingQuestionView &questions, RecordingCourseView &windows,
                             std::unique_ptr<mainwindow::Form1> &form, std::unique_ptr<session::CourseSession> &session)
{
    session.reset();
    form = std::make_unique<mainwindow::Form1>(services);
    session = std::make_unique<session::CourseSession>(
        services, nullptr, session::SessionViews{*form, form->Menu(), questions, windows, *form});
    form->SetSession(session.get());
    mainwindow::Form1 *f = form.get();
    session::CourseSession *s = session.get();
    windows.onStartSignInTimer = [f] { f->Timer1->start(); };
    windows.onSignInWindow = [s] { s->StartCourseAfterSignIn(); };
}

}  // namespace lumo::test
