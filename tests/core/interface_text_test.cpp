/*
 * Checks how a text file of "-<Section>" headings and "~<Key>=value" entries becomes captions,
 * tool tips, toolbar texts and kept messages, and how those messages are used when opening a
 * document fails. The file is read in two separate passes: an early one that takes only the
 * CourseSelection section, and a full one that takes the other known sections. Most tests feed the
 * passes from a string, and one goes through the program folder. The OpenWithApplication tests
 * then pair a recording desktop, whose result code is set by hand, with a message sink that keeps
 * what was shown.
 */
#include "platform/text/Text.h"
#include "player/core/InterfaceText.h"
#include "player/core/MessageSink.h"
#include "player/core/OpenWithApplication.h"
#include "player/core/PlayerState.h"
#include "support/RecordingDesktop.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::core;
using desktop::ShowMode;
using Prop = ControlText::Property;

namespace {

// The argument is the text of the file, not its path. Each call starts from an empty
// InterfaceText, so everything in the result comes from that text.
InterfaceText FullPass(const QString &file)
{
    text::TextStream s(file);
    InterfaceText t;
    LoadInterfaceText(s, t);
    return t;
}

// The early pass returns its control texts directly and touches no InterfaceText, so kept messages
// cannot change through it.
std::vector<ControlText> EarlyPass(const QString &file)
{
    text::TextStream s(file);
    return ApplyCourseSelectionTexts(s);
}

// The property comes last here so that it can default to a caption, while ControlText itself holds
// it before the text.
ControlText Ctl(const char *w, const char *c, int i, const QString &text, Prop p = Prop::Caption)
{
    return ControlText{w, c, i, p, text};
}

// Keeps the messages shown, in order. The two questions are answered with yes and leave no trace
// in the list.
struct RecordingSink : MessageSink {
    struct Message {
        QString title, text;
        MessageIcon icon;
    };
    std::vector<Message> shown;
    void Show(const QString &text, const QString &title, MessageIcon icon) override
    {
        // Show receives the text first, but the record starts with the title, so the order is
        // swapped here.
        shown.push_back({title, text, icon});
    }
    bool AskOkCancel(const QString &, const QString &) override { return true; }
    bool AskYesNo(const QString &, const QString &) override { return true; }
};

}  // namespace

TEST(InterfaceText, FullPassSetsControlsKeptTextsAndToolbarInFileOrder)
{
    // The first ExitWrn stands before any heading and has to be dropped; the one under ErrMessages
    // is the one kept. Unknown keys are skipped one by one, while the unknown heading
    // "NotASection" also shuts out the Title below it until the next known heading.
    const InterfaceText t = FullPass("; comment line\r\n"
                                     "~<ExitWrn>=before any heading\r\n"
                                     "-<Welcome>\r\n"
                                     "~<Title>=Welcome back\r\n"
                                     "~<Switch>=switch id\r\n"
                                     "~<Title>=Welcome again\r\n"
                                     "-<Form1>\r\n"
                                     "~<Modules>=modules\r\n"
                                     "~<MenuScllUp>=scroll up\r\n"
                                     "~<Next_Btn>=next page\r\n"
                                     "~<Unknown>=ignored\r\n"
                                     "-<ErrMessages>\r\n"
                                     "~<ExitWrn>=Leave now?>Your place is kept.\r\n"
                                     "~<FNF>=File not found\r\n"
                                     "-<QuestionForm>\r\n"
                                     "~<Next_Btn>=next question\r\n"
                                     "~<Test_Results1>=You scored # in #.>Well done\r\n"
                                     "-<NotASection>\r\n"
                                     "~<Title>=ignored too\r\n"
                                     "-<About>\r\n"
                                     "~<Message>=Line one>Line two\r\n");

    // One entry per control setting, in file order. The second Title does not replace the first:
    // both stay in the list, and applying them in order lets the later one win.
    const std::vector<ControlText> expected = {
        Ctl("Welcome", "Label2", 9, "Welcome back"),
        Ctl("Welcome", "Label2", 1, "switch id"),
        Ctl("Welcome", "Label2", 9, "Welcome again"),
        Ctl("Form1", "ModLabel", -1, "modules"),
        Ctl("Form1", "MenuScrlUp", -1, "scroll up", Prop::ToolTip),
        Ctl("QuestionForm", "Label7", 5, "next question"),
        Ctl("About", "Label1", -1, "Line one\rLine two"),
    };
    // Next_Btn shows that a key has a meaning per section: under QuestionForm it sets Label7,
    // while under Form1 it is a kept text and so is missing from this list.
    EXPECT_EQ(t.controls, expected);
    // In this message, as in the About text above, ">" marks a line break and is stored as "\r".
    EXPECT_EQ(t.ExitWrn, "Leave now?\rYour place is kept.");
    EXPECT_EQ(t.Get("ExitWrn"), t.ExitWrn);
    EXPECT_EQ(t.Get("FNF"), "File not found");
    EXPECT_EQ(t.Next_Btn, "next page");  // the main window's, not the question window's
    EXPECT_EQ(t.Test_Results1, "You scored # in #.\rWell done");
    EXPECT_TRUE(t.ExitHdr.isEmpty());
    // Title sets a control in several sections but is not a kept key, so Get finds nothing, just
    // as ExitHdr stays empty when the file never sets it.
    EXPECT_TRUE(t.Get("Title").isEmpty());
    EXPECT_TRUE(t.toolBar.isEmpty());
}

// Edge cases of the file grammar, each a small file and what the full pass makes of it.
TEST(InterfaceText, GrammarEdgeCases)
{
    struct Case {
        const char *name;
        QString file;
        std::vector<ControlText> controls;
    };
    // For "~<Title>x>=y" the key ends at the first ">" and the value starts after the first "=",
    // so the "x>" between them is lost. An entry with no "=" gives its whole line as the value. A
    // malformed entry costs only itself, whereas a malformed or unknown heading closes the section
    // and so costs the entries below it. The last case has lines that end right after their
    // markers, which must not be read past their end.
    const Case cases[] = {
        {"value keeps everything after the first '='",
         "-<Help>\n~<Title>=a=b>c\n",
         {Ctl("Help", "Label2", 5, "a=b>c")}},
        {"key ends at the first '>'", "-<Help>\n~<Title>x>=y\n", {Ctl("Help", "Label2", 5, "y")}},
        {"entry without '=' takes the whole line", "-<Help>\n~<Title>\n", {Ctl("Help", "Label2", 5, "~<Title>")}},
        {"key case matters", "-<Help>\n~<title>=x\n", {}},
        {"section case matters", "-<help>\n~<Title>=x\n", {}},
        {"course selection ignored in the full pass", "-<CourseSelection>\n~<Title>=x\n", {}},
        {"known section without keys", "-<FinalPwd>\n~<Title>=x\n", {}},
        {"unknown heading ends the section", "-<Help>\n-<Other>\n~<Title>=x\n", {}},
        {"heading without '>' ends the section", "-<Help>\n-<Glossary\n~<Title>=x\n", {}},
        {"entry without '>' is skipped",
         "-<Help>\n~<Title=x\n~<Command1>=close\n",
         {Ctl("Help", "Label2", 1, "close")}},
        {"heading with '>' before the name", "->Help>\n~<Title>=x\n", {}},
        {"lines of other forms ignored", "-<Help>\n Title=x\n\n<Title>=y\n", {}},
        {"empty value", "-<Help>\n~<Title>=\n", {Ctl("Help", "Label2", 5, "")}},
        {"non-formatted value keeps '>'", "-<Help>\n~<Title>=a>b\n", {Ctl("Help", "Label2", 5, "a>b")}},
        {"lone marker characters", "-\n~\n-<\n~<\n", {}},
    };
    // Only the controls are compared; the case name tells which row failed.
    for (const Case &c : cases)
        EXPECT_EQ(FullPass(c.file).controls, c.controls) << c.name;
}

TEST(InterfaceText, ToolbarEntriesFollowFileOrderAndPpEmptiesEarlierOnes)
{
    // PP comes first here, so there is nothing before it to empty and all three texts stay.
    InterfaceText t = FullPass("-<Form1>\n~<PP>=print page\n~<CkProg>=progress\n~<Rep>=documents\n");
    EXPECT_EQ(t.toolBar, (QStringList{"print page", "progress", "documents"}));
    EXPECT_EQ(t.ToolBarCount(), 3);

    // The second PP arrives as the fourth entry. It blanks the three before it, including the
    // first PP, but keeps their places, so its own text lands at index 3 and "about" at index 4.
    t = FullPass("-<Form1>\n~<PP>=print page\n~<CkProg>=progress\n~<Rep>=documents\n~<PP>=print again\n"
                 "~<ATC>=about\n");
    EXPECT_EQ(t.toolBar, (QStringList{"", "", "", "print again", "about"}));

    // Entries from before this pass are not this pass's to empty.
    t.ResetToolBar();
    // Loading appends to the toolbar it is given. "kept" was there before the pass and survives;
    // "glossary" was added by the pass at index 1 and is blanked when PP follows at index 2.
    t.toolBar << "kept";
    text::TextStream s("-<Form1>\n~<Glossary>=glossary\n~<PP>=print\n");
    LoadInterfaceText(s, t);
    EXPECT_EQ(t.toolBar, (QStringList{"kept", "", "print"}));
    // Emptying the list is left to the caller, because no pass clears it first.
    t.ResetToolBar();
    EXPECT_EQ(t.ToolBarCount(), 0);
}

TEST(InterfaceText, EarlyPassAppliesOnlyTheCourseSelectionSection)
{
    // The section appears twice with Help in between. Both parts count, Help's Title does not, and
    // the key "Help" inside the first part is unknown there. The ">" in Label1 is kept as it is.
    const QString file = "-<CourseSelection>\n~<Title>=Pick a course\n~<Okay>=ok\n~<Help>=ignored\n"
                         "-<Help>\n~<Title>=help\n-<CourseSelection>\n~<Cancel>=cancel\n~<Label1>=a>b\n";
    const std::vector<ControlText> expected = {
        Ctl("CourseSelection", "Label2", -1, "Pick a course"),
        Ctl("CourseSelection", "OKlbl", -1, "ok"),
        Ctl("CourseSelection", "Cancellbl", -1, "cancel"),
        Ctl("CourseSelection", "Label1", -1, "a>b"),
    };
    EXPECT_EQ(EarlyPass(file), expected);
    // The same text seen by the other pass: both CourseSelection parts are skipped, so the two
    // passes never set the same control twice.
    EXPECT_TRUE(FullPass(file).controls.size() == 1);  // only Help's title
}

TEST(InterfaceText, PassesReadTheProgramFoldersFile)
{
    QTemporaryDir dir;
    PlayerState state;
    state.programFolder = dir.path();
    // A value set beforehand shows that a missing file leaves the texts as they were and does not
    // clear them.
    state.text.ExitWrn = "unchanged";
    LoadInterfaceText(state);  // no file: nothing happens
    EXPECT_EQ(state.text.ExitWrn, "unchanged");
    EXPECT_TRUE(ApplyCourseSelectionTexts(dir.path()).empty());

    // Names are matched without regard to case; the file is Windows-1252 text.
    test::writeFile(dir.path() + "/vb_text.TXT",
                    "-<CourseSelection>\r\n~<Title>=Caf\xe9\r\n-<ErrMessages>\r\n~<ExitWrn>=Quit?\r\n");
    // Both passes read this one file, and each takes only its own section: the exit question here,
    // the caption below.
    LoadInterfaceText(state);
    EXPECT_EQ(state.text.ExitWrn, "Quit?");
    const auto early = ApplyCourseSelectionTexts(dir.path());
    ASSERT_EQ(early.size(), 1u);
    // The single byte E9 has to come out as "é", which fails if the file is read as UTF-8.
    EXPECT_EQ(early[0].text, QString::fromUtf8("Café"));
}

TEST(InterfaceText, KnownSectionsAndKeptKeys)
{
    // The table of known sections is part of what the file format promises, so its size, its first
    // entry and its keys are pinned here.
    const auto &sections = KnownInterfaceTextSections();
    ASSERT_EQ(sections.size(), 15u);
    EXPECT_EQ(sections.front().name, "CourseSelection");
    EXPECT_EQ(sections.front().keys, (QStringList{"Title", "Label1", "Okay", "Cancel"}));
    int keys = 0;
    for (const auto &s : sections) {
        keys += int(s.keys.size());
        if (s.name == "FinalPwd" || s.name == "SubmitQuestion" || s.name == "frmDialog") {
            EXPECT_TRUE(s.keys.isEmpty()) << s.name.toStdString();
        }
    }
    // One term for each of the twelve sections that have keys, 100 in all, starting with the 4 of
    // CourseSelection. With the three empty sections that makes 15. Adding or removing a key means
    // changing the matching term.
    EXPECT_EQ(keys, 4 + 22 + 20 + 7 + 6 + 6 + 12 + 9 + 6 + 3 + 2 + 3);

    // Every kept key round-trips through Get and Set, and a file setting each one reaches it.
    QString file = "-<ErrMessages>\n";
    InterfaceText probe;
    // Each key gets a value of its own, so two names that led to the same field by mistake would
    // show up when one is read back.
    for (const QString &key : InterfaceText::KeptKeys()) {
        EXPECT_TRUE(probe.Set(key, key + "!")) << key.toStdString();
        EXPECT_EQ(probe.Get(key), key + "!");
    }
    // Set answers false for a name that is not kept, which is how a misspelt key can be noticed.
    EXPECT_FALSE(probe.Set("Title", "x"));
    EXPECT_EQ(InterfaceText::KeptKeys().size(), 30);
    // Writes a file with every section and every key, each key having its own name as value. A key
    // that occurs in two sections carries the same value in both, so the order of sections cannot
    // hide a wrong result.
    for (const auto &s : sections) {
        file += "-<" + s.name + ">\n";
        for (const QString &k : s.keys)
            file += "~<" + k + ">=" + k + "\n";
    }
    const InterfaceText loaded = FullPass(file);
    for (const QString &key : InterfaceText::KeptKeys())
        EXPECT_EQ(loaded.Get(key), key) << key.toStdString();
    // PP is the first toolbar key in the table, so it blanks nothing and all eight names remain.
    EXPECT_EQ(loaded.toolBar, (QStringList{"PP", "SubQuest", "CkProg", "Rep", "Glossary", "EP", "ChC", "ATC"}));
}

TEST(InterfaceText, FormatAndFillPlaceholders)
{
    // Each ">" becomes its own "\r"; two in a row give an empty line between the parts.
    EXPECT_EQ(FormatMessageText("a>b>>c"), "a\rb\r\rc");
    struct Case {
        const char *text, *values, *expected;
    };
    // The values are split at commas and put in from left to right, one for each "#". With one
    // value for two places the second "#" stays, and with three values the third is dropped.
    const Case cases[] = {
        {"You scored # in #.", "3 of 5,Module A", "You scored 3 of 5 in Module A."},
        {"You scored # in #.", "3 of 5", "You scored 3 of 5 in #."},
        {"You scored # in #.", "a,b,c", "You scored a in b."},
        {"# and #", "#,x", "# and x"},  // a value holding "#" is not filled again
        {"no placeholder", "x", "no placeholder"},
        {"#", ",", ""},
        {"a#b", "", "a#b"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FillPlaceholders(c.text, c.values), c.expected) << c.text << " / " << c.values;
}

TEST(OpenWithApplication, ResultCodesChooseTheMessage)
{
    InterfaceText text;
    text.RepyErrHdr = "Documents";
    // Every kept text is made different, so the comparison below can tell exactly which key was
    // chosen.
    for (const QString &key : InterfaceText::KeptKeys())
        text.Set(key, "text of " + key);
    // Set after the loop, because the loop writes to every kept key and the title checked below
    // has to be this one.
    text.RepyErrHdr = "Documents";

    // Codes up to 32 are failures, as with the Windows shell call that opens documents. 0 and 8
    // share the out-of-memory text, and codes without a message of their own, such as 1, 4 and 25,
    // fall back to GenericErr.
    const std::pair<int, const char *> cases[] = {
        {0, "OOM"},    {8, "OOM"},         {2, "FNF"},         {3, "PNF"},         {5, "PFAE"},  {11, "BadFormat"},
        {26, "SV"},    {27, "AsocInCmpt"}, {28, "DDETimeOut"}, {29, "DDEFail"},    {30, "Busy"}, {31, "NOAsoc"},
        {32, "DLLNF"}, {1, "GenericErr"},  {4, "GenericErr"},  {25, "GenericErr"},
    };
    // A new desktop and sink for every code, so exactly one message can be expected each time.
    for (const auto &[code, key] : cases) {
        desktop::RecordingDesktop desk;
        RecordingSink sink;
        desk.openResult = code;
        EXPECT_FALSE(OpenWithApplication(desk, sink, text, "/nowhere/doc.pdf", ShowMode::Normal, "", "", "open"));
        ASSERT_EQ(sink.shown.size(), 1u) << code;
        EXPECT_EQ(sink.shown[0].title, "Documents");
        EXPECT_EQ(sink.shown[0].text, QString("text of ") + key) << code;
        EXPECT_EQ(sink.shown[0].icon, MessageIcon::Exclamation);
    }
    // 33 is the smallest code that counts as started, next to the failure 32 in the table above.
    // As a 32-bit unsigned number -1 is 4294967295, so it counts as started too.
    for (int code : {33, 42, -1}) {  // above 32, read as unsigned
        desktop::RecordingDesktop desk;
        RecordingSink sink;
        desk.openResult = code;
        EXPECT_TRUE(OpenWithApplication(desk, sink, text, "/x/doc.pdf", ShowMode::Normal, "", "", "open"));
        EXPECT_TRUE(sink.shown.empty());
    }
}

// A failure the desktop learns only after the request was answered "started" is told with
// the same message, when it comes; "file not found" for a file that is there stays silent.
TEST(OpenWithApplication, ALateFailureIsToldWhenItComes)
{
    QTemporaryDir dir;
    // The file has to exist on disk, because the second part depends on finding it there.
    const QString doc = test::writeFile(dir.path() + "/Guide.pdf", "%PDF");
    InterfaceText text;
    text.RepyErrHdr = "Documents";
    text.Set("NOAsoc", "No application");
    text.Set("FNF", "Not found");
    desktop::RecordingDesktop desk;
    RecordingSink sink;
    ASSERT_TRUE(OpenWithApplication(desk, sink, text, doc, ShowMode::Normal, "", "", "open"));
    EXPECT_TRUE(sink.shown.empty());
    // The desktop fake reports the failure of its last request after OpenWithApplication has
    // returned true, so the message has to come from what was left behind with the request.
    ASSERT_TRUE(desk.FailLastOpenLate(desktop::kNoAssociation));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].title, "Documents");
    EXPECT_EQ(sink.shown[0].text, "No application");

    ASSERT_TRUE(OpenWithApplication(desk, sink, text, doc, ShowMode::Normal, "", "", "open"));
    ASSERT_TRUE(desk.FailLastOpenLate(desktop::kFileNotFound));
    // Still one message, the earlier one: the desktop claims that the file is missing, but it is
    // there.
    EXPECT_EQ(sink.shown.size(), 1u);
    ASSERT_TRUE(OpenWithApplication(desk, sink, text, dir.path() + "/gone.pdf", ShowMode::Normal, "", "", "open"));
    ASSERT_TRUE(desk.FailLastOpenLate(desktop::kFileNotFound));
    // Same late code, but this file really is missing, so the message is shown and the count rises
    // to 2.
    ASSERT_EQ(sink.shown.size(), 2u);
    EXPECT_EQ(sink.shown[1].text, "Not found");
}

TEST(OpenWithApplication, PassesTheRequestAndHidesExecutables)
{
    QTemporaryDir dir;
    const QString doc = test::writeFile(dir.path() + "/Repository/Guide.pdf", "%PDF");
    InterfaceText text;
    desktop::RecordingDesktop desk;
    RecordingSink sink;

    // A document keeps the mode it was asked for; this is the counterpart to the two hidden
    // requests that follow.
    EXPECT_TRUE(OpenWithApplication(desk, sink, text, doc, ShowMode::Maximized, "", "", "open"));
    EXPECT_TRUE(
        OpenWithApplication(desk, sink, text, "C:\\Tools\\setup.Exe", ShowMode::Normal, "-q", "C:\\Tools", "open"));
    // Here ".exe" stands in the middle of the name and the request is still hidden, so the name is
    // not judged by its ending alone. "setup.Exe" above shows that letter case does not matter.
    EXPECT_TRUE(OpenWithApplication(desk, sink, text, "notes.exe.txt", ShowMode::Minimized, "", "", "print"));
    ASSERT_EQ(desk.calls.size(), 3u);
    EXPECT_EQ(desk.calls[0].verb, "open");
    EXPECT_EQ(desk.calls[0].target, doc);
    EXPECT_EQ(desk.calls[0].mode, ShowMode::Maximized);
    EXPECT_EQ(desk.calls[1].mode, ShowMode::Hidden);
    EXPECT_EQ(desk.calls[1].parameters, "-q");
    EXPECT_EQ(desk.calls[1].folder, "C:\\Tools");
    EXPECT_EQ(desk.calls[2].mode, ShowMode::Hidden);
    EXPECT_EQ(desk.calls[2].verb, "print");

    // "File not found" for a file that is there after all: false, but no message.
    desk.openResult = desktop::kFileNotFound;
    // The path uses backslashes and other letter case than the disk. It still leads to Guide.pdf,
    // so the file counts as present and the failure stays silent.
    EXPECT_FALSE(OpenWithApplication(desk, sink, text, dir.path() + "\\repository\\GUIDE.pdf", ShowMode::Normal, "", "",
                                     "open"));
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_FALSE(
        OpenWithApplication(desk, sink, text, dir.path() + "/Repository/Gone.pdf", ShowMode::Normal, "", "", "open"));
    // The missing file is the only one of the two that is told, so the count is 1 and not 2.
    EXPECT_EQ(sink.shown.size(), 1u);
}
