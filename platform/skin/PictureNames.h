#pragma once
// The pictures of the player's skin: every file name the windows load from the program folder's
// "GUIimages" folder, with the size each picture is drawn at (the size of the control that shows
// it) and what it shows, so the windows and the skin generator agree on one list.
//
// File names are matched without regard to case. Where the windows use one file under two
// spellings ("CC_okay_off.jpg" and "cc_okay_off.jpg"), both constants exist and name the same
// file; AllPictureNames() gives each file once, in the spelling the generator writes.
#include <QString>
#include <QStringList>
#include <span>

namespace lumo::skin {

// A picture as the windows name it to the skin: "\" + its file name ("\nextOff.jpg").
inline QString GuiPicture(const char *fileName) { return QStringLiteral("\\") + QLatin1String(fileName); }

// Button and slot pictures named by the windows.
inline constexpr char kATC_close_off[] = "ATC_close_off.jpg";
inline constexpr char kATC_close_on[] = "ATC_close_on.jpg";
inline constexpr char kCC_cancel_off[] = "CC_cancel_off.jpg";
inline constexpr char kCC_cancel_on[] = "CC_cancel_on.jpg";
inline constexpr char kCC_exit_on[] = "CC_exit_on.jpg";
inline constexpr char kCC_okay_off[] = "CC_okay_off.jpg";
inline constexpr char kCC_okay_on[] = "CC_okay_on.jpg";
inline constexpr char kEUP_cancel_Off[] = "EUP_cancel_Off.jpg";
inline constexpr char kEUP_cancel_On[] = "EUP_cancel_On.jpg";
inline constexpr char kEUP_signIn_Off[] = "EUP_signIn_Off.jpg";
inline constexpr char kEUP_signIn_On[] = "EUP_signIn_On.jpg";
inline constexpr char kExitButtonOff[] = "ExitButtonOff.jpg";
inline constexpr char kFTU_cancel_Off[] = "FTU_cancel_Off.jpg";
inline constexpr char kFTU_cancel_On[] = "FTU_cancel_On.jpg";
inline constexpr char kFTU_signIn_Disabled[] = "FTU_signIn_Disabled.jpg";
inline constexpr char kFTU_signIn_Off[] = "FTU_signIn_Off.jpg";
inline constexpr char kFTU_signIn_On[] = "FTU_signIn_On.jpg";
inline constexpr char kFT_BackDis[] = "FT_BackDis.jpg";
inline constexpr char kFT_BackOff[] = "FT_BackOff.jpg";
inline constexpr char kFT_BackOn[] = "FT_BackOn.jpg";
inline constexpr char kFT_Background[] = "FT_Background.jpg";
inline constexpr char kFT_FinishDis[] = "FT_FinishDis.jpg";
inline constexpr char kFT_FinishOff[] = "FT_FinishOff.jpg";
inline constexpr char kFT_FinishOn[] = "FT_FinishOn.jpg";
inline constexpr char kFT_NextDis[] = "FT_NextDis.jpg";
inline constexpr char kFT_NextOff[] = "FT_NextOff.jpg";
inline constexpr char kFinalTestBar[] = "FinalTestBar.jpg";
inline constexpr char kGL_CloseOff[] = "GL_CloseOff.jpg";
inline constexpr char kGL_CloseOn[] = "GL_CloseOn.jpg";
inline constexpr char kGL_PrintOff[] = "GL_PrintOff.jpg";
inline constexpr char kGL_PrintOn[] = "GL_PrintOn.jpg";
inline constexpr char kHelp_CloseOff[] = "Help_CloseOff.jpg";
inline constexpr char kHelp_CloseOn[] = "Help_CloseOn.jpg";
inline constexpr char kMR_AnswerOff[] = "MR_AnswerOff.jpg";
inline constexpr char kMR_AnswerOn[] = "MR_AnswerOn.jpg";
inline constexpr char kMR_Background[] = "MR_Background.jpg";
inline constexpr char kMR_ExitOff[] = "MR_ExitOff.jpg";
inline constexpr char kMR_ExitOn[] = "MR_ExitOn.jpg";
inline constexpr char kMR_NextOff[] = "MR_NextOff.jpg";
inline constexpr char kMR_NextOn[] = "MR_NextOn.jpg";
inline constexpr char kMR_OpenReposOff[] = "MR_OpenReposOff.jpg";
inline constexpr char kMR_OpenReposOn[] = "MR_OpenReposOn.jpg";
inline constexpr char kMenuScrlDwnOff[] = "MenuScrlDwnOff.jpg";
inline constexpr char kMenuScrlDwnOn[] = "MenuScrlDwnOn.jpg";
inline constexpr char kMenuScrlUpOff[] = "MenuScrlUpOff.jpg";
inline constexpr char kMenuScrlUpOn[] = "MenuScrlUpOn.jpg";
inline constexpr char kModuleMenu_ButtonClosedOff[] = "ModuleMenu_ButtonClosedOff.jpg";
inline constexpr char kModuleMenu_ButtonClosedOn[] = "ModuleMenu_ButtonClosedOn.jpg";
inline constexpr char kModuleMenu_ButtonOpenON[] = "ModuleMenu_ButtonOpenON.jpg";
inline constexpr char kModuleMenu_ButtonOpenOff[] = "ModuleMenu_ButtonOpenOff.jpg";
inline constexpr char kModuleMenu_ButtonOpenOn[] = "ModuleMenu_ButtonOpenOn.jpg";
inline constexpr char kModuleMenu_ON[] = "ModuleMenu_ON.jpg";
inline constexpr char kModuleMenu_Off[] = "ModuleMenu_Off.jpg";
inline constexpr char kNextOff[] = "NextOff.jpg";
inline constexpr char kPC_helpOff[] = "PC_helpOff.jpg";
inline constexpr char kPC_helpOn[] = "PC_helpOn.jpg";
inline constexpr char kRP_CloseOff[] = "RP_CloseOff.jpg";
inline constexpr char kRP_CloseOn[] = "RP_CloseOn.jpg";
inline constexpr char kRP_DetachDis[] = "RP_DetachDis.jpg";
inline constexpr char kRP_DetachOff[] = "RP_DetachOff.jpg";
inline constexpr char kRP_DetachOn[] = "RP_DetachOn.jpg";
inline constexpr char kRP_HelpOff[] = "RP_HelpOff.jpg";
inline constexpr char kRP_HelpOn[] = "RP_HelpOn.jpg";
inline constexpr char kRP_OpenDis[] = "RP_OpenDis.jpg";
inline constexpr char kRP_OpenOff[] = "RP_OpenOff.jpg";
inline constexpr char kRP_OpenOn[] = "RP_OpenOn.jpg";
inline constexpr char kRP_PrintDis[] = "RP_PrintDis.jpg";
inline constexpr char kRP_PrintOff[] = "RP_PrintOff.jpg";
inline constexpr char kRP_PrintOn[] = "RP_PrintOn.jpg";
inline constexpr char kReturnButtonDisabled[] = "ReturnButtonDisabled.jpg";
inline constexpr char kReturnButtonOff[] = "ReturnButtonOff.jpg";
inline constexpr char kReturnOff[] = "ReturnOff.jpg";
inline constexpr char kReturnOn[] = "ReturnOn.jpg";
inline constexpr char kSurveyBar[] = "SurveyBar.jpg";
inline constexpr char kToolbarMenu_ClosedOff[] = "ToolbarMenu_ClosedOff.jpg";
inline constexpr char kToolbarMenu_ClosedOn[] = "ToolbarMenu_ClosedOn.jpg";
inline constexpr char kToolbarMenu_OpenOn[] = "ToolbarMenu_OpenOn.jpg";
inline constexpr char kToolbarMenu_PrintPageOff[] = "ToolbarMenu_PrintPageOff.jpg";
inline constexpr char kToolbarMenu_PrintPageOn[] = "ToolbarMenu_PrintPageOn.jpg";
inline constexpr char kTopicMenuBlank[] = "TopicMenuBlank.jpg";
inline constexpr char kTopicMenuBlankOn[] = "TopicMenuBlankOn.jpg";
inline constexpr char kTopicMenuScrollDownOff[] = "TopicMenuScrollDownOff.jpg";
inline constexpr char kTopicMenuScrollDownOn[] = "TopicMenuScrollDownOn.jpg";
inline constexpr char kTopicMenuScrollUpOff[] = "TopicMenuScrollUpOff.jpg";
inline constexpr char kTopicMenuScrollUpOn[] = "TopicMenuScrollUpOn.jpg";
inline constexpr char kUL_confirm_off[] = "UL_confirm_off.jpg";
inline constexpr char kUL_confirm_on[] = "UL_confirm_on.jpg";
inline constexpr char kUL_exit_off[] = "UL_exit_off.jpg";
inline constexpr char kUL_exit_on[] = "UL_exit_on.jpg";
inline constexpr char kUL_signIn_disabled[] = "UL_signIn_disabled.jpg";
inline constexpr char kUL_signIn_off[] = "UL_signIn_off.jpg";
inline constexpr char kUL_signIn_on[] = "UL_signIn_on.jpg";
inline constexpr char kWS_exit_off[] = "WS_exit_off.jpg";
inline constexpr char kWS_exit_on[] = "WS_exit_on.jpg";
inline constexpr char kWS_signIn_off[] = "WS_signIn_off.jpg";
inline constexpr char kWS_signIn_on[] = "WS_signIn_on.jpg";
inline constexpr char kWS_switchID_off[] = "WS_switchID_off.jpg";
inline constexpr char kWS_switchID_on[] = "WS_switchID_on.jpg";
inline constexpr char kbackdis[] = "backdis.jpg";
inline constexpr char kcc_cancel_off[] = "cc_cancel_off.jpg";
inline constexpr char kcc_exit_off[] = "cc_exit_off.jpg";
inline constexpr char kcc_okay_off[] = "cc_okay_off.jpg";
inline constexpr char kexitonDown[] = "exitonDown.jpg";
inline constexpr char knextDis[] = "nextDis.jpg";
inline constexpr char knextOff[] = "nextOff.jpg";
inline constexpr char knextOn[] = "nextOn.jpg";
inline constexpr char kpreviousOff[] = "previousOff.jpg";
inline constexpr char kpreviousOn[] = "previousOn.jpg";
inline constexpr char ksplashScreen[] = "splashScreen.jpg";

// Window backgrounds (one per window; the question window has one per kind of test).
inline constexpr char kCS_Background[] = "CS_Background.jpg";
inline constexpr char kForm1_Background[] = "Form1_Background.jpg";
inline constexpr char kWS_Background[] = "WS_Background.jpg";
inline constexpr char kUL_Background[] = "UL_Background.jpg";
inline constexpr char kFTU_Background[] = "FTU_Background.jpg";
inline constexpr char kEUP_Background[] = "EUP_Background.jpg";
inline constexpr char kPT_Background[] = "PT_Background.jpg";
inline constexpr char kSV_Background[] = "SV_Background.jpg";
inline constexpr char kPC_Background[] = "PC_Background.jpg";
inline constexpr char kGL_Background[] = "GL_Background.jpg";
inline constexpr char kRP_Background[] = "RP_Background.jpg";
inline constexpr char kHelp_Background[] = "Help_Background.jpg";
inline constexpr char kATC_Background[] = "ATC_Background.jpg";
// Pictures the windows show from their design: the pre-test's Finish_Btn, which has no label
// (its picture carries the word), and the question window's illustration (Picture3).
inline constexpr char kPT_FinishOff[] = "PT_FinishOff.jpg";
inline constexpr char kPT_FinishDis[] = "PT_FinishDis.jpg";
inline constexpr char kQF_Illustration[] = "QF_Illustration.jpg";

enum class PictureRole {
    Background,    // a whole window's background
    Button,        // a button that carries a label supplied by the window
    TestButton,    // a button of the question window (white label field, blue text; a text
                   // of its own where the button has no label)
    CloseButton,   // a small square close/exit button without a label
    NextButton,    // the main window's next-page button
    PrevButton,    // the main window's previous-page button
    ReturnButton,  // the main window's return button
    MenuSlot,      // one slot of the module, topic or toolbar menu
    ArrowUp,       // a menu's page-up arrow
    ArrowDown,     // a menu's page-down arrow
    TitleBar,      // the question window's title bar picture (carries its text)
    Splash,        // the splash picture shown while a course is loaded (carries its text)
    Illustration,  // a decorative picture inside a window
};

enum class PictureState { Off, On, Disabled };

struct PictureInfo {
    const char *name;    // file name inside GUIimages
    const char *window;  // the window that shows it
    PictureRole role;
    PictureState state;
    int widthTwips;
    int heightTwips;
    const char *text;  // text drawn on the picture itself, nullptr for none

    int WidthPixels() const { return widthTwips / kTwipsPerPixel; }
    int HeightPixels() const { return heightTwips / kTwipsPerPixel; }
    static constexpr int kTwipsPerPixel = 15;
};

// Every picture of the skin, each file once.
std::span<const PictureInfo> AllPictures();
// The file names of AllPictures(), in the same order.
QStringList AllPictureNames();
// The picture of that file name (matched without regard to case), or nullptr.
const PictureInfo *FindPicture(const QString &name);

}  // namespace lumo::skin
