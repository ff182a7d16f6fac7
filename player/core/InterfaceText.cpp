/*
 * Reads the player's interface texts from a sectioned text file and sorts them by a table of
 * rules. ForEachEntry splits the file into headings and entries, FindRule says what a section's
 * key is for, and the value becomes a control's text, a kept message or a toolbar entry. Two
 * passes share this path and accept different headings: one returns the texts of the course
 * selection window, the other fills an InterfaceText with the rest. FormatMessageText and
 * FillPlaceholders prepare message texts for showing.
 */
#include "player/core/InterfaceText.h"

#include "platform/files/TextFiles.h"
#include "platform/text/Text.h"
#include "player/core/PlayerState.h"

namespace lumo::core {
namespace {

const QString kFileName = QStringLiteral("\\VB_Text.txt");
// Not among the sections of the full pass, so LoadInterfaceText skips these entries and only
// ApplyCourseSelectionTexts delivers them.
const QString kCourseSelection = QStringLiteral("CourseSelection");

// What one key of one section does.
enum class Action {
    Control,       // sets a control's caption or tooltip
    Kept,          // kept in InterfaceText
    ToolBar,       // appends a toolbar entry
    ToolBarFirst,  // "PP": empties this pass's entries, then appends
};

// What to do with one key of one section. Window and control are set for Control rules alone and
// are null for the others; an index of -1 means the control has no item number. With formatted
// set, the value goes through FormatMessageText first.
struct Rule {
    const char *section;
    const char *key;
    Action action;
    const char *window = nullptr;
    const char *control = nullptr;
    int index = -1;
    bool formatted = false;
    ControlText::Property property = ControlText::Property::Caption;
};

constexpr auto Tip = ControlText::Property::ToolTip;

// Control text: section, key, window, control, item.
constexpr Rule C(const char *s, const char *k, const char *w, const char *c, int i = -1)
{
    return Rule{s, k, Action::Control, w, c, i};
}
// Kept text.
constexpr Rule K(const char *s, const char *k, bool formatted)
{
    return Rule{s, k, Action::Kept, nullptr, nullptr, -1, formatted};
}

// Every section and key, in the order of the table the file is written from.
const Rule kRules[] = {
    C("CourseSelection", "Title", "CourseSelection", "Label2"),
    C("CourseSelection", "Label1", "CourseSelection", "Label1"),
    C("CourseSelection", "Okay", "CourseSelection", "OKlbl"),
    C("CourseSelection", "Cancel", "CourseSelection", "Cancellbl"),

    K("ErrMessages", "ExitWrn", true),
    K("ErrMessages", "ExitHdr", true),
    K("ErrMessages", "ConnectionWrn", true),
    K("ErrMessages", "ConnHdr", true),
    K("ErrMessages", "LoginPreceedingSpcErr", true),
    K("ErrMessages", "LoginErrHdr", true),
    K("ErrMessages", "EmailAddErr", true),
    K("ErrMessages", "EmailAddHdr", true),
    K("ErrMessages", "RepyErrHdr", true),
    K("ErrMessages", "OOM", true),
    K("ErrMessages", "FNF", true),
    K("ErrMessages", "PNF", true),
    K("ErrMessages", "BadFormat", true),
    K("ErrMessages", "PFAE", true),
    K("ErrMessages", "AsocInCmpt", true),
    K("ErrMessages", "Busy", true),
    K("ErrMessages", "DDEFail", true),
    K("ErrMessages", "DDETimeOut", true),
    K("ErrMessages", "DLLNF", true),
    K("ErrMessages", "NOAsoc", true),
    K("ErrMessages", "SV", true),
    K("ErrMessages", "GenericErr", true),

    C("Form1", "Modules", "Form1", "ModLabel"),
    C("Form1", "ToolBar", "Form1", "ToolLabel"),
    C("Form1", "Label4", "Form1", "Label4"),
    K("Form1", "Exit", false),
    K("Form1", "Prev_Btn", false),
    K("Form1", "Next_Btn", false),
    Rule{"Form1", "MenuScllUp", Action::Control, "Form1", "MenuScrlUp", -1, false, Tip},
    Rule{"Form1", "MenuScllDwn", Action::Control, "Form1", "MenuScrlDwn", -1, false, Tip},
    Rule{"Form1", "TopScllUp", Action::Control, "Form1", "TopicScrlup", -1, false, Tip},
    Rule{"Form1", "TopScllDwn", Action::Control, "Form1", "TopicScrlDwn", -1, false, Tip},
    K("Form1", "Question", false),
    K("Form1", "Of", false),
    Rule{"Form1", "PP", Action::ToolBarFirst},
    Rule{"Form1", "SubQuest", Action::ToolBar},
    Rule{"Form1", "CkProg", Action::ToolBar},
    Rule{"Form1", "Rep", Action::ToolBar},
    Rule{"Form1", "Glossary", Action::ToolBar},
    Rule{"Form1", "EP", Action::ToolBar},
    Rule{"Form1", "ChC", Action::ToolBar},
    Rule{"Form1", "ATC", Action::ToolBar},

    C("Welcome", "Title", "Welcome", "Label2", 9),
    C("Welcome", "Label1", "Welcome", "Label2", 3),
    C("Welcome", "Label2", "Welcome", "Label2", 8),
    C("Welcome", "SignIn_Btn_2", "Welcome", "Label2", 0),
    C("Welcome", "Switch", "Welcome", "Label2", 1),
    C("Welcome", "Label3", "Welcome", "Label2", 4),
    C("Welcome", "Label4", "Welcome", "Label2", 2),

    C("UserLogin", "Title", "UserLogin", "Label2", 9),
    C("UserLogin", "FTUser", "UserLogin", "Label2", 4),
    C("UserLogin", "RetUser", "UserLogin", "Label2", 5),
    C("UserLogin", "FirstTime_Btn_3", "UserLogin", "Label2", 8),
    C("UserLogin", "SignIn_Btn_5", "UserLogin", "Label2", 2),
    C("UserLogin", "Conf_Btn_5", "UserLogin", "Label2", 1),

    C("NewUserLogin", "Caption", "NewUserLogin", "Label2", 5),
    C("NewUserLogin", "Label1", "NewUserLogin", "Label2", 4),
    C("NewUserLogin", "Label3", "NewUserLogin", "Label2", 3),
    C("NewUserLogin", "Label4", "NewUserLogin", "Label2", 2),
    C("NewUserLogin", "SignIn_Btn", "NewUserLogin", "Label2", 1),
    C("NewUserLogin", "Cancel_Btn", "NewUserLogin", "Label2", 0),

    C("Status", "Label1", "Status", "Label2", 5),
    C("Status", "Label2", "Status", "Label1", 0),
    C("Status", "Label3", "Status", "Label1", 3),
    C("Status", "Label4", "Status", "Label1", 4),
    C("Status", "Label5", "Status", "Label1", 2),
    C("Status", "Label6", "Status", "Label1", 5),
    C("Status", "Label7", "Status", "Label1", 6),
    C("Status", "Label8", "Status", "Label1", 1),
    C("Status", "ModStatus", "Status", "Label2", 2),
    C("Status", "TopStatus", "Status", "Label2", 3),
    C("Status", "Command1", "Status", "Label2", 1),
    C("Status", "Command2", "Status", "Label2", 0),

    C("QuestionForm", "Command1", "QuestionForm", "Label7", 0),
    C("QuestionForm", "Command2", "QuestionForm", "Label7", 3),
    C("QuestionForm", "Command3", "QuestionForm", "Label7", 2),
    C("QuestionForm", "Submit_Btn", "QuestionForm", "Label7", 6),
    C("QuestionForm", "Next_Btn", "QuestionForm", "Label7", 5),
    C("QuestionForm", "Exit_Btn", "QuestionForm", "Label7", 4),
    K("QuestionForm", "Test_Results1", true),
    K("QuestionForm", "Test_Results2", true),
    K("QuestionForm", "Test_Results3", true),

    C("Repository", "Title", "Repository", "Label2", 5),
    C("Repository", "Help_Btn", "Repository", "Label2", 0),
    C("Repository", "Detach_Btn", "Repository", "Label2", 1),
    C("Repository", "View_Btn", "Repository", "Label2", 2),
    C("Repository", "Print_Btn", "Repository", "Label2", 3),
    C("Repository", "Cancel_Btn", "Repository", "Label2", 4),

    C("Glossary", "Title", "Glossary", "Label2", 5),
    C("Glossary", "Print_Btn", "Glossary", "Label2", 0),
    C("Glossary", "Cancel_Btn", "Glossary", "Label2", 1),

    C("Help", "Title", "Help", "Label2", 5),
    C("Help", "Command1", "Help", "Label2", 1),

    C("About", "Title", "About", "Label2"),
    Rule{"About", "Message", Action::Control, "About", "Label1", -1, true},
    C("About", "Close", "About", "Label3"),
};

// Sections of the full pass, in the order the player lists them; some have no keys.
const char *const kFullPassSections[] = {
    "ErrMessages", "Form1",    "Welcome",  "UserLogin", "NewUserLogin", "Status",         "QuestionForm",
    "Repository",  "Glossary", "FinalPwd", "frmDialog", "Help",         "SubmitQuestion", "About",
};

using KeptField = QString InterfaceText::*;
// Ties a key to the InterfaceText member that holds its text, so Get and Set can reach the member
// by name.
struct KeptSlot {
    const char *key;
    KeptField field;
};
// The key is made from the member's own name, so the two cannot differ. Renaming a member
// therefore changes the key looked for in the file, and the rule's key has to change with it.
#define LUMO_KEPT(name)                                                                                                \
    KeptSlot { #name, &InterfaceText::name }
// Each key with a Kept rule needs an entry here as well: without one, Set returns false and the
// loaded text is lost without notice.
const KeptSlot kKept[] = {
    LUMO_KEPT(ExitWrn),
    LUMO_KEPT(ExitHdr),
    LUMO_KEPT(ConnectionWrn),
    LUMO_KEPT(ConnHdr),
    LUMO_KEPT(LoginPreceedingSpcErr),
    LUMO_KEPT(LoginErrHdr),
    LUMO_KEPT(EmailAddErr),
    LUMO_KEPT(EmailAddHdr),
    LUMO_KEPT(RepyErrHdr),
    LUMO_KEPT(OOM),
    LUMO_KEPT(FNF),
    LUMO_KEPT(PNF),
    LUMO_KEPT(BadFormat),
    LUMO_KEPT(PFAE),
    LUMO_KEPT(AsocInCmpt),
    LUMO_KEPT(Busy),
    LUMO_KEPT(DDEFail),
    LUMO_KEPT(DDETimeOut),
    LUMO_KEPT(DLLNF),
    LUMO_KEPT(NOAsoc),
    LUMO_KEPT(SV),
    LUMO_KEPT(GenericErr),
    LUMO_KEPT(Exit),
    LUMO_KEPT(Prev_Btn),
    LUMO_KEPT(Next_Btn),
    LUMO_KEPT(Question),
    LUMO_KEPT(Of),
    LUMO_KEPT(Test_Results1),
    LUMO_KEPT(Test_Results2),
    LUMO_KEPT(Test_Results3),
};
#undef LUMO_KEPT

// Looks by key alone, without the section, so kept keys must be unique across all sections. Case
// matters.
const KeptSlot *FindKept(const QString &key)
{
    for (const KeptSlot &slot : kKept)
        if (key == QLatin1String(slot.key))
            return &slot;
    return nullptr;
}

// Section and key must both match exactly, because keys repeat: "Next_Btn" is a kept text in Form1
// but a control's caption in QuestionForm. The first match wins, so a second rule for the same
// pair would never be reached.
const Rule *FindRule(const QString &section, const QString &key)
{
    for (const Rule &r : kRules)
        if (section == QLatin1String(r.section) && key == QLatin1String(r.key))
            return &r;
    return nullptr;
}

// One line of the file.
struct Line {
    // Other covers blank lines and lines that begin with neither "-" nor "~"; Malformed is a
    // heading or entry without ">".
    enum Kind { Other, Heading, Entry, Malformed } kind = Other;
    QString name;   // section of a heading, key of an entry
    QString value;  // value of an entry
};

// The name runs from the 3rd character up to the first ">" of the line. A line without ">"
// is malformed.
Line ParseLine(const QString &line)
{
    Line out;
    if (line.isEmpty())
        return out;
    const QChar first = line.front();
    if (first != u'-' && first != u'~')
        return out;
    const qsizetype gt = line.indexOf(u'>');
    if (gt < 0) {
        out.kind = Line::Malformed;
        return out;
    }
    // The second character is skipped without being checked. In "-<Form1>" the ">" is at index 7,
    // so 5 characters from index 2 give "Form1". A ">" at index 1 or 2 leaves no room for a name,
    // which is then empty.
    out.name = gt > 2 ? line.mid(2, gt - 2) : QString();
    if (first == u'-') {
        out.kind = Line::Heading;
        return out;
    }
    out.kind = Line::Entry;
    // The first "=" of the line divides it, so later ones stay in the value: "~<Exit>=a=b" gives
    // "a=b". An entry without "=" has the whole line as its value.
    const qsizetype eq = line.indexOf(u'=');
    out.value = eq < 0 ? line : line.mid(eq + 1);
    return out;
}

// Reads the file and calls apply(section, key, value) for every entry under a heading that
// isCurrent accepts. A heading the pass does not know, or a malformed heading, makes no
// section current; malformed entries are skipped.
template <typename Accept, typename Apply>
void ForEachEntry(text::TextStream &file, Accept isCurrent, Apply apply)
{
    QString section;
    // Entries before the first accepted heading are passed over.
    bool current = false;
    while (!file.AtEnd()) {
        const QString raw = text::ReadTextLine(file);
        const Line line = ParseLine(raw);
        switch (line.kind) {
        case Line::Heading:
            section = line.name;
            // Each heading decides afresh, so a section that appears twice in the file is read
            // both times.
            current = isCurrent(section);
            break;
        case Line::Malformed:
            // A broken heading closes the section, as the entries after it would otherwise be
            // filed under the one before. A broken entry costs only itself. The line cannot be
            // empty here, so front() is valid.
            if (raw.front() == u'-')
                current = false;
            break;
        case Line::Entry:
            if (current)
                apply(section, line.name, line.value);
            break;
        case Line::Other: break;
        }
    }
}

// Meant for Control rules, the only ones that name a window and a control.
ControlText MakeControlText(const Rule &r, const QString &value)
{
    ControlText t;
    t.window = QLatin1String(r.window);
    t.control = QLatin1String(r.control);
    t.index = r.index;
    t.property = r.property;
    t.text = r.formatted ? FormatMessageText(value) : value;
    return t;
}

// Exact match, case included: a heading written differently has its entries skipped.
bool IsFullPassSection(const QString &name)
{
    for (const char *s : kFullPassSections)
        if (name == QLatin1String(s))
            return true;
    return false;
}

}  // namespace

QString InterfaceText::Get(const QString &key) const
{
    const KeptSlot *slot = FindKept(key);
    // An empty result can mean an unknown key or a text that was never set.
    return slot ? this->*(slot->field) : QString();
}

// Returns false for an unknown key and changes nothing.
bool InterfaceText::Set(const QString &key, const QString &value)
{
    const KeptSlot *slot = FindKept(key);
    if (!slot)
        return false;
    this->*(slot->field) = value;
    return true;
}

// The keys come in the order of the table above.
QStringList InterfaceText::KeptKeys()
{
    QStringList keys;
    for (const KeptSlot &slot : kKept)
        keys << QLatin1String(slot.key);
    return keys;
}

const std::vector<InterfaceTextSection> &KnownInterfaceTextSections()
{
    // Built once, on the first call, and shared by reference afterwards.
    static const std::vector<InterfaceTextSection> sections = [] {
        std::vector<InterfaceTextSection> out;
        out.push_back({kCourseSelection, {}});
        for (const char *s : kFullPassSections)
            out.push_back({QLatin1String(s), {}});
        // Keys are added in table order. A section without rules, such as "FinalPwd", stays in the
        // result with an empty key list.
        for (const Rule &r : kRules)
            for (auto &s : out)
                if (s.name == QLatin1String(r.section))
                    s.keys << QLatin1String(r.key);
        return out;
    }();
    return sections;
}

QString FormatMessageText(const QString &text)
{
    QString out = text;
    // In message texts ">" stands for a line break: "One>Two" becomes two lines parted by a
    // carriage return. The ">" that closes an entry's name is not affected, as the value begins
    // after it when the line has its "=" there.
    out.replace(u'>', u'\r');
    return out;
}

QString FillPlaceholders(const QString &text, const QString &values)
{
    // Needed because splitting an empty string gives one empty part, which would erase the first
    // "#".
    if (values.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    // Each value replaces the next "#": "Question # of #" with "3,10" gives "Question 3 of 10".
    // Surplus values are dropped, and a "#" left without a value stays in the text. A comma always
    // separates, so a value cannot contain one.
    for (const QString &value : values.split(u',')) {
        const qsizetype hash = text.indexOf(u'#', from);
        if (hash < 0)
            break;
        out += QStringView(text).mid(from, hash - from);
        out += value;
        // The search goes on in the original text, so a "#" inside an inserted value is not taken
        // for a placeholder.
        from = hash + 1;
    }
    out += QStringView(text).mid(from);
    return out;
}

std::vector<ControlText> ApplyCourseSelectionTexts(text::TextStream &file)
{
    std::vector<ControlText> out;
    // The action of the rule is not looked at, so the CourseSelection section may hold only
    // Control rules. Keys without a rule are skipped, and a key given twice yields two texts in
    // file order.
    ForEachEntry(
        file, [](const QString &section) { return section == kCourseSelection; },
        [&](const QString &section, const QString &key, const QString &value) {
            if (const Rule *r = FindRule(section, key))
                out.push_back(MakeControlText(*r, value));
        });
    return out;
}

std::vector<ControlText> ApplyCourseSelectionTexts(const QString &programFolder)
{
    auto file = files::OpenTextForReading(programFolder, kFileName);
    // A file that cannot be opened gives an empty list, the same as a file without the section.
    if (!file)
        return {};
    return ApplyCourseSelectionTexts(*file);
}

void LoadInterfaceText(text::TextStream &file, InterfaceText &into)
{
    // "PP" empties only the entries of this pass; entries kept from before stay.
    const qsizetype passStart = into.toolBar.size();
    // Only the control texts start afresh. Kept texts missing from the file keep their former
    // values, and toolbar entries are added behind those already there, so loading twice lengthens
    // the toolbar list.
    into.controls.clear();
    ForEachEntry(file, IsFullPassSection, [&](const QString &section, const QString &key, const QString &value) {
        const Rule *r = FindRule(section, key);
        // Keys without a rule are ignored, so the file may hold more than the player uses.
        if (!r)
            return;
        switch (r->action) {
        case Action::Control: into.controls.push_back(MakeControlText(*r, value)); break;
        case Action::Kept: into.Set(key, r->formatted ? FormatMessageText(value) : value); break;
        case Action::ToolBarFirst:
            // The entries are blanked and not removed, so the list keeps its length and the
            // positions of later entries count them.
            for (qsizetype i = passStart; i < into.toolBar.size(); ++i)
                into.toolBar[i].clear();
            into.toolBar << value;
            break;
        case Action::ToolBar: into.toolBar << value; break;
        }
    });
}

void LoadInterfaceText(PlayerState &state)
{
    auto file = files::OpenTextForReading(state.programFolder, kFileName);
    // The texts are left untouched when the file cannot be opened, since clearing begins only in
    // the pass itself.
    if (!file)
        return;
    LoadInterfaceText(*file, state.text);
}

}  // namespace lumo::core
