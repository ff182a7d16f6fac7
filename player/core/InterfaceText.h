#pragma once
// Interface text: every caption, tooltip, toolbar entry and message of the player comes from the
// file "\VB_Text.txt" in the program folder, so it can be changed without rebuilding.
//
// File grammar, read line by line:
//   -<Section>          a heading: the lines after it belong to that section
//   ~<Key>=value        an entry: the key runs to the first ">", the value is everything after
//                       the first "=" of the line (the whole line when there is no "=")
//   anything else       ignored
// Names match exactly (case matters). Entries apply in file order, so a later one wins.
//
// The passes produce data only: the control texts the windows apply when they load
// (`ControlText`), the kept texts and the toolbar entry list (`InterfaceText`).
#include <QString>
#include <QStringList>
#include <vector>

namespace lumo {
namespace text {
class TextStream;
}
}  // namespace lumo

namespace lumo::core {

struct PlayerState;

// One text for one control: window "Welcome", control "Label2", item 9.
struct ControlText {
    enum class Property { Caption, ToolTip };

    QString window;
    QString control;
    int index = -1;  // item of a control array; -1 for a single control
    Property property = Property::Caption;
    QString text;

    friend bool operator==(const ControlText &, const ControlText &) = default;
};

// The texts kept for later use (messages, tooltip-box texts, counter words) and the toolbar
// entry list. Every text starts empty; a key missing from the file stays empty.
struct InterfaceText {
    // Messages ("ErrMessages"), with ">" already turned into line breaks.
    QString ExitWrn, ExitHdr, ConnectionWrn, ConnHdr, LoginPreceedingSpcErr, LoginErrHdr, EmailAddErr, EmailAddHdr,
        RepyErrHdr, OOM, FNF, PNF, BadFormat, PFAE, AsocInCmpt, Busy, DDEFail, DDETimeOut, DLLNF, NOAsoc, SV,
        GenericErr;
    // Main window ("Form1"): tooltip-box texts of the exit, previous and next buttons, and the
    // words of the question counter and score texts.
    QString Exit, Prev_Btn, Next_Btn, Question, Of;
    // Test result messages ("QuestionForm"), formatted, with "#" placeholders.
    QString Test_Results1, Test_Results2, Test_Results3;

    // Toolbar entries, 0-based; entry i goes into toolbar menu slot i.
    QStringList toolBar;
    int ToolBarCount() const { return int(toolBar.size()); }
    // Empties the toolbar entry list (a new course's tables).
    void ResetToolBar() { toolBar.clear(); }

    // The control texts of the last full pass, in file order.
    std::vector<ControlText> controls;

    // A kept text by its key ("ExitWrn"); the empty text for a key that is not kept.
    QString Get(const QString &key) const;
    // Sets a kept text by its key; false (and nothing changed) when the key is not kept.
    bool Set(const QString &key, const QString &value);
    // The keys of the kept texts.
    static QStringList KeptKeys();
};

// Every section and key the player knows, with "CourseSelection" first. The sections without
// keys ("FinalPwd", "SubmitQuestion", "frmDialog") appear with an empty key list.
struct InterfaceTextSection {
    QString name;
    QStringList keys;
};
const std::vector<InterfaceTextSection> &KnownInterfaceTextSections();

// Replaces every ">" by a carriage return (code 13).
QString FormatMessageText(const QString &text);

// Replaces the "#" placeholders of text from left to right by the values (separated by ",")
// in their order. The text after the last replaced "#" follows unchanged, further "#" too;
// values beyond the number of "#" are ignored. An empty values text replaces nothing.
QString FillPlaceholders(const QString &text, const QString &values);

// The early pass, for the course selection window: the texts of section "CourseSelection" of
// "\VB_Text.txt" in the program folder. Empty when the file is missing.
std::vector<ControlText> ApplyCourseSelectionTexts(const QString &programFolder);
std::vector<ControlText> ApplyCourseSelectionTexts(text::TextStream &file);

// The full pass over "\VB_Text.txt" in the program folder: fills state.text (kept texts,
// toolbar entries, control texts). Nothing changes when the file is missing.
void LoadInterfaceText(PlayerState &state);
void LoadInterfaceText(text::TextStream &file, InterfaceText &into);

}  // namespace lumo::core
