#pragma once
// The interface text file names a window's controls by their design names (Label2(5),
// Label7(3)); the windows take their texts by key ("Title", "Submit_Btn"). This maps one onto the
// other for each window the main window loads.
#include "player/core/InterfaceText.h"

#include <vector>

namespace lumo {
namespace core {
class About;
class CourseSelection;
class Help;
}  // namespace core
namespace assessment {
class QuestionForm;
class Status;
}  // namespace assessment
namespace reference {
class Glossary;
class Repository;
}  // namespace reference
namespace learners {
class NewUserLogin;
class UserLogin;
class Welcome;
}  // namespace learners
}  // namespace lumo

namespace lumo::mainwindow {

struct TextWindows {
    assessment::QuestionForm *questionForm = nullptr;
    assessment::Status *status = nullptr;
    core::Help *help = nullptr;
    reference::Repository *repository = nullptr;
    reference::Glossary *glossary = nullptr;
    learners::Welcome *welcome = nullptr;
    learners::UserLogin *userLogin = nullptr;
    learners::NewUserLogin *newUserLogin = nullptr;
    core::About *about = nullptr;
};

void ApplyWindowTexts(const TextWindows &windows, const std::vector<core::ControlText> &controls);
// The course list's own texts, applied before any course is open.
void ApplyCourseSelectionTexts(core::CourseSelection &window, const std::vector<core::ControlText> &controls);

}  // namespace lumo::mainwindow
