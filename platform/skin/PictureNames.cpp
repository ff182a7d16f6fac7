/*
 * Describes the pictures of the player's windows in one constant table and answers questions from
 * it: the whole table, the names alone, or the entry for one name. The functions read the same
 * array and change nothing, so they can be called in any order and as often as needed. A row added
 * to the table shows up in all three results without further work here. Lookup goes by name only;
 * the window, role and state in a row are data for the caller and play no part in the search.
 */
#include "platform/skin/PictureNames.h"

#include <array>

namespace lumo::skin {
namespace {

using R = PictureRole;
using S = PictureState;

// Sizes are those of the controls that show the pictures, in twips.
constexpr int kBtnW = 1335, kBtnH = 495;  // labelled dialog buttons
// Serves as both width and height, which keeps these pictures square: 465 twips are 31 pixels at
// 15 twips to the pixel. The rows of CourseSelection, Form1, Welcome and UserLogin use it. The
// exit pictures of QuestionForm are smaller, 390 twips or 26 pixels, and carry that number in
// their own rows, so a change here does not reach them.
constexpr int kCloseSide = 465;           // square exit buttons of the dialogs and Form1
// Only the height is shared; each row gives its own width. In pixels, at 15 twips each, the
// buttons are 31 high and 2010 / 15 = 134 or 3315 / 15 = 221 wide. The value equals kCloseSide but
// is a constant of its own, so test buttons and exit buttons can be resized separately.
constexpr int kTestBtnH = 465;            // question window buttons: 2010 or 3315 wide

// The array takes its length from the number of rows, so nothing else has to be counted when one
// is added, but each row must spell out PictureInfo for the type to be deduced. Values go by
// position: name, window, role, state, width, height and a text. The text is null in all but five
// rows, so test it before use. Window, role and state do not identify a row: kReturnOff and
// kReturnButtonOff agree in all three. Nor does each button have a row for every state:
// kFT_NextOff and kFT_NextDis have no "on" partner.
constexpr std::array kPictures = {
    // CourseSelection (8700 x 4815)
    PictureInfo{kCS_Background, "CourseSelection", R::Background, S::Off, 8700, 4815, nullptr},
    PictureInfo{kCC_okay_off, "CourseSelection", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kCC_okay_on, "CourseSelection", R::Button, S::On, kBtnW, kBtnH, nullptr},
    PictureInfo{kcc_cancel_off, "CourseSelection", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kCC_cancel_on, "CourseSelection", R::Button, S::On, kBtnW, kBtnH, nullptr},
    PictureInfo{kcc_exit_off, "CourseSelection", R::CloseButton, S::Off, kCloseSide, kCloseSide, nullptr},
    PictureInfo{kCC_exit_on, "CourseSelection", R::CloseButton, S::On, kCloseSide, kCloseSide, nullptr},
    PictureInfo{ksplashScreen, "SplashScreen", R::Splash, S::Off, 6315, 6330, "LUMO"},

    // Form1 (15360 x 11520)
    PictureInfo{kForm1_Background, "Form1", R::Background, S::Off, 15360, 11520, nullptr},
    PictureInfo{kExitButtonOff, "Form1", R::CloseButton, S::Off, kCloseSide, kCloseSide, nullptr},
    PictureInfo{kexitonDown, "Form1", R::CloseButton, S::On, kCloseSide, kCloseSide, nullptr},
    PictureInfo{knextOff, "Form1", R::NextButton, S::Off, 765, 495, nullptr},
    PictureInfo{knextOn, "Form1", R::NextButton, S::On, 765, 495, nullptr},
    PictureInfo{knextDis, "Form1", R::NextButton, S::Disabled, 765, 495, nullptr},
    PictureInfo{kpreviousOff, "Form1", R::PrevButton, S::Off, 765, 495, nullptr},
    PictureInfo{kpreviousOn, "Form1", R::PrevButton, S::On, 765, 495, nullptr},
    PictureInfo{kbackdis, "Form1", R::PrevButton, S::Disabled, 765, 495, nullptr},
    PictureInfo{kReturnOff, "Form1", R::ReturnButton, S::Off, 885, 495, nullptr},
    PictureInfo{kReturnButtonOff, "Form1", R::ReturnButton, S::Off, 885, 495, nullptr},
    PictureInfo{kReturnOn, "Form1", R::ReturnButton, S::On, 885, 495, nullptr},
    PictureInfo{kReturnButtonDisabled, "Form1", R::ReturnButton, S::Disabled, 885, 495, nullptr},
    PictureInfo{kModuleMenu_ButtonClosedOff, "Form1", R::Button, S::Off, 1335, 495, nullptr},
    PictureInfo{kModuleMenu_ButtonClosedOn, "Form1", R::Button, S::On, 1335, 495, nullptr},
    PictureInfo{kModuleMenu_ButtonOpenOff, "Form1", R::Button, S::Off, 1335, 495, nullptr},
    PictureInfo{kModuleMenu_ButtonOpenOn, "Form1", R::Button, S::On, 1335, 495, nullptr},
    PictureInfo{kToolbarMenu_ClosedOff, "Form1", R::Button, S::Off, 1185, 615, nullptr},
    PictureInfo{kToolbarMenu_ClosedOn, "Form1", R::Button, S::On, 1185, 615, nullptr},
    PictureInfo{kToolbarMenu_OpenOn, "Form1", R::Button, S::On, 1185, 615, nullptr},
    PictureInfo{kModuleMenu_Off, "Form1", R::MenuSlot, S::Off, 3915, 495, nullptr},
    PictureInfo{kModuleMenu_ON, "Form1", R::MenuSlot, S::On, 3915, 495, nullptr},
    PictureInfo{kMenuScrlUpOff, "Form1", R::ArrowUp, S::Off, 3525, 435, nullptr},
    PictureInfo{kMenuScrlUpOn, "Form1", R::ArrowUp, S::On, 3525, 435, nullptr},
    PictureInfo{kMenuScrlDwnOff, "Form1", R::ArrowDown, S::Off, 3525, 435, nullptr},
    PictureInfo{kMenuScrlDwnOn, "Form1", R::ArrowDown, S::On, 3525, 435, nullptr},
    PictureInfo{kTopicMenuBlank, "Form1", R::MenuSlot, S::Off, 3630, 495, nullptr},
    PictureInfo{kTopicMenuBlankOn, "Form1", R::MenuSlot, S::On, 3630, 495, nullptr},
    PictureInfo{kTopicMenuScrollUpOff, "Form1", R::ArrowUp, S::Off, 3630, 195, nullptr},
    PictureInfo{kTopicMenuScrollUpOn, "Form1", R::ArrowUp, S::On, 3630, 195, nullptr},
    PictureInfo{kTopicMenuScrollDownOff, "Form1", R::ArrowDown, S::Off, 3630, 195, nullptr},
    PictureInfo{kTopicMenuScrollDownOn, "Form1", R::ArrowDown, S::On, 3630, 195, nullptr},
    PictureInfo{kToolbarMenu_PrintPageOff, "Form1", R::MenuSlot, S::Off, 3630, 495, nullptr},
    PictureInfo{kToolbarMenu_PrintPageOn, "Form1", R::MenuSlot, S::On, 3630, 495, nullptr},

    // QuestionForm (10515 x 7350): one background per kind of test.
    PictureInfo{kPT_Background, "QuestionForm", R::Background, S::Off, 10515, 7350, nullptr},
    PictureInfo{kMR_Background, "QuestionForm", R::Background, S::Off, 10515, 7350, nullptr},
    PictureInfo{kFT_Background, "QuestionForm", R::Background, S::Off, 10515, 7350, nullptr},
    PictureInfo{kSV_Background, "QuestionForm", R::Background, S::Off, 10515, 7350, nullptr},
    PictureInfo{kFinalTestBar, "QuestionForm", R::TitleBar, S::Off, 3510, 630, "Final Assessment"},
    PictureInfo{kSurveyBar, "QuestionForm", R::TitleBar, S::Off, 3510, 630, "Survey"},
    PictureInfo{kFT_BackOff, "QuestionForm", R::TestButton, S::Off, 2010, kTestBtnH, nullptr},
    PictureInfo{kFT_BackOn, "QuestionForm", R::TestButton, S::On, 2010, kTestBtnH, nullptr},
    PictureInfo{kFT_BackDis, "QuestionForm", R::TestButton, S::Disabled, 2010, kTestBtnH, nullptr},
    PictureInfo{kFT_NextOff, "QuestionForm", R::TestButton, S::Off, 2010, kTestBtnH, nullptr},
    PictureInfo{kFT_NextDis, "QuestionForm", R::TestButton, S::Disabled, 2010, kTestBtnH, nullptr},
    PictureInfo{kFT_FinishOff, "QuestionForm", R::TestButton, S::Off, 3315, kTestBtnH, nullptr},
    PictureInfo{kFT_FinishOn, "QuestionForm", R::TestButton, S::On, 3315, kTestBtnH, nullptr},
    PictureInfo{kFT_FinishDis, "QuestionForm", R::TestButton, S::Disabled, 3315, kTestBtnH, nullptr},
    PictureInfo{kMR_NextOff, "QuestionForm", R::TestButton, S::Off, 2010, kTestBtnH, nullptr},
    PictureInfo{kMR_NextOn, "QuestionForm", R::TestButton, S::On, 2010, kTestBtnH, nullptr},
    PictureInfo{kMR_AnswerOff, "QuestionForm", R::TestButton, S::Off, 2010, kTestBtnH, nullptr},
    PictureInfo{kMR_AnswerOn, "QuestionForm", R::TestButton, S::On, 2010, kTestBtnH, nullptr},
    PictureInfo{kMR_OpenReposOff, "QuestionForm", R::TestButton, S::Off, 3315, kTestBtnH, nullptr},
    PictureInfo{kMR_OpenReposOn, "QuestionForm", R::TestButton, S::On, 3315, kTestBtnH, nullptr},
    PictureInfo{kPT_FinishOff, "QuestionForm", R::TestButton, S::Off, 3315, kTestBtnH, "finish"},
    PictureInfo{kPT_FinishDis, "QuestionForm", R::TestButton, S::Disabled, 3315, kTestBtnH, "finish"},
    PictureInfo{kQF_Illustration, "QuestionForm", R::Illustration, S::Off, 1785, 2520, nullptr},
    PictureInfo{kMR_ExitOff, "QuestionForm", R::CloseButton, S::Off, 390, 390, nullptr},
    PictureInfo{kMR_ExitOn, "QuestionForm", R::CloseButton, S::On, 390, 390, nullptr},

    // Status (14130 x 7905)
    PictureInfo{kPC_Background, "Status", R::Background, S::Off, 14130, 7905, nullptr},
    PictureInfo{kPC_helpOff, "Status", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kPC_helpOn, "Status", R::Button, S::On, kBtnW, kBtnH, nullptr},

    // Glossary (14175 x 7710); its close pictures also close the progress view.
    PictureInfo{kGL_Background, "Glossary", R::Background, S::Off, 14175, 7710, nullptr},
    PictureInfo{kGL_PrintOff, "Glossary", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kGL_PrintOn, "Glossary", R::Button, S::On, kBtnW, kBtnH, nullptr},
    PictureInfo{kGL_CloseOff, "Glossary", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kGL_CloseOn, "Glossary", R::Button, S::On, kBtnW, kBtnH, nullptr},

    // Repository (14115 x 7680); its disabled print picture also greys the course list's OK.
    PictureInfo{kRP_Background, "Repository", R::Background, S::Off, 14115, 7680, nullptr},
    PictureInfo{kRP_OpenOff, "Repository", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kRP_OpenOn, "Repository", R::Button, S::On, kBtnW, kBtnH, nullptr},
    PictureInfo{kRP_OpenDis, "Repository", R::Button, S::Disabled, kBtnW, kBtnH, nullptr},
    PictureInfo{kRP_DetachOff, "Repository", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kRP_DetachOn, "Repository", R::Button, S::On, kBtnW, kBtnH, nullptr},
    PictureInfo{kRP_DetachDis, "Repository", R::Button, S::Disabled, kBtnW, kBtnH, nullptr},
    PictureInfo{kRP_PrintOff, "Repository", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kRP_PrintOn, "Repository", R::Button, S::On, kBtnW, kBtnH, nullptr},
    PictureInfo{kRP_PrintDis, "Repository", R::Button, S::Disabled, kBtnW, kBtnH, nullptr},
    PictureInfo{kRP_HelpOff, "Repository", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kRP_HelpOn, "Repository", R::Button, S::On, kBtnW, kBtnH, nullptr},
    PictureInfo{kRP_CloseOff, "Repository", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kRP_CloseOn, "Repository", R::Button, S::On, kBtnW, kBtnH, nullptr},

    // Help (14100 x 8460); its close pictures also end a graded test in the question window.
    PictureInfo{kHelp_Background, "Help", R::Background, S::Off, 14100, 8460, nullptr},
    PictureInfo{kHelp_CloseOff, "Help", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kHelp_CloseOn, "Help", R::Button, S::On, kBtnW, kBtnH, nullptr},

    // About (8700 x 4875)
    PictureInfo{kATC_Background, "About", R::Background, S::Off, 8700, 4875, nullptr},
    PictureInfo{kATC_close_off, "About", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kATC_close_on, "About", R::Button, S::On, kBtnW, kBtnH, nullptr},

    // Welcome (9375 x 5145)
    PictureInfo{kWS_Background, "Welcome", R::Background, S::Off, 9375, 5145, nullptr},
    PictureInfo{kWS_signIn_off, "Welcome", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kWS_signIn_on, "Welcome", R::Button, S::On, kBtnW, kBtnH, nullptr},
    PictureInfo{kWS_switchID_off, "Welcome", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kWS_switchID_on, "Welcome", R::Button, S::On, kBtnW, kBtnH, nullptr},
    PictureInfo{kWS_exit_off, "Welcome", R::CloseButton, S::Off, kCloseSide, kCloseSide, nullptr},
    PictureInfo{kWS_exit_on, "Welcome", R::CloseButton, S::On, kCloseSide, kCloseSide, nullptr},

    // UserLogin (8760 x 4815)
    PictureInfo{kUL_Background, "UserLogin", R::Background, S::Off, 8760, 4815, nullptr},
    PictureInfo{kUL_signIn_off, "UserLogin", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kUL_signIn_on, "UserLogin", R::Button, S::On, kBtnW, kBtnH, nullptr},
    PictureInfo{kUL_signIn_disabled, "UserLogin", R::Button, S::Disabled, kBtnW, kBtnH, nullptr},
    PictureInfo{kUL_confirm_off, "UserLogin", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kUL_confirm_on, "UserLogin", R::Button, S::On, kBtnW, kBtnH, nullptr},
    PictureInfo{kUL_exit_off, "UserLogin", R::CloseButton, S::Off, kCloseSide, kCloseSide, nullptr},
    PictureInfo{kUL_exit_on, "UserLogin", R::CloseButton, S::On, kCloseSide, kCloseSide, nullptr},

    // NewUserLogin (8910 x 5190)
    PictureInfo{kFTU_Background, "NewUserLogin", R::Background, S::Off, 8910, 5190, nullptr},
    PictureInfo{kFTU_signIn_Off, "NewUserLogin", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kFTU_signIn_On, "NewUserLogin", R::Button, S::On, kBtnW, kBtnH, nullptr},
    PictureInfo{kFTU_signIn_Disabled, "NewUserLogin", R::Button, S::Disabled, kBtnW, kBtnH, nullptr},
    PictureInfo{kFTU_cancel_Off, "NewUserLogin", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kFTU_cancel_On, "NewUserLogin", R::Button, S::On, kBtnW, kBtnH, nullptr},

    // ProfileBox (8700 x 5190)
    PictureInfo{kEUP_Background, "ProfileBox", R::Background, S::Off, 8700, 5190, nullptr},
    PictureInfo{kEUP_signIn_Off, "ProfileBox", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kEUP_signIn_On, "ProfileBox", R::Button, S::On, kBtnW, kBtnH, nullptr},
    PictureInfo{kEUP_cancel_Off, "ProfileBox", R::Button, S::Off, kBtnW, kBtnH, nullptr},
    PictureInfo{kEUP_cancel_On, "ProfileBox", R::Button, S::On, kBtnW, kBtnH, nullptr},
};

}  // namespace

// Gives a view of the table itself, in the order of its rows, without copying. The array is a
// compile-time constant with static storage, so the span and pointers into it stay valid for the
// whole run, and the table can be read even while other static objects are being set up. The
// elements are const: callers cannot alter a size or role through the view.
std::span<const PictureInfo> AllPictures() { return kPictures; }

// Builds a new list on each call, one string per row in table order, so a caller that needs it
// repeatedly does better to keep the result. Nothing is sorted or filtered: a name entered twice
// in the table would appear twice here.
QStringList AllPictureNames()
{
    QStringList names;
    // Room for every name is set aside at once, so the list does not regrow while it is filled.
    // The cast turns the array's unsigned size into the signed count that Qt containers use.
    names.reserve(int(kPictures.size()));
    for (const PictureInfo &p : kPictures)
        names << QString::fromLatin1(p.name);
    // Names are read as Latin-1 here and in FindPicture alike, so any name from this list can be
    // handed back to FindPicture and finds a row.
    return names;
}

// Finds a row by its full name, ignoring case; part of a name or a name with something appended
// does not match. The result points into the constant table: it needs no freeing, stays valid for
// the whole run and must not be written through. Callers have to check for null, the answer for an
// unknown name.
const PictureInfo *FindPicture(const QString &name)
{
    // Goes through the rows in order and stops at the first match. Two names that differ only in
    // case would therefore hide the later row, so names must be unique without regard to case.
    // Each lookup may read the whole table; QLatin1String wraps the stored name without copying
    // it, so the comparisons allocate nothing.
    for (const PictureInfo &p : kPictures)
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            return &p;
    // Reached only after every row was compared, so null means that the table has no such name,
    // not that a picture failed to load.
    return nullptr;
}

}  // namespace lumo::skin
