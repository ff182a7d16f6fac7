/*
 * Drives CHyperlinks over the text of a real page in a QTextDocument, from locating link names to
 * hovering and clicking them. A link passes through a fixed sequence: SetLink, Add or LoadLinkFile
 * supplies names and targets, LinkPostion finds the names in the document, MouseOverPosition
 * selects one, and Click acts on the selected name. The outcome is read from recording fakes for
 * the desktop, the messages and the pointer, and from the player state shared with the page
 * display. The last test replaces the fake desktop with the real one and a small script that
 * writes down what it is asked to open.
 */
#include "platform/desktop/SystemDesktop.h"
#include "player/core/FolderCourse.h"
#include "player/core/Hyperlinks.h"
#include "player/core/PageDisplay.h"
#include "player/core/PlayerState.h"
#include "rtf/Corpus.h"
#include "support/CourseFakes.h"
#include "support/RecordingDesktop.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::core;

namespace {

// Text documents measure fonts, which needs a GUI application (offscreen in the tests).
void EnsureGuiApplication()
{
    // Qt takes argc by reference and keeps argv, so all three have to outlive the application,
    // which is never deleted here. Static storage gives them that lifetime.
    static int argc = 1;
    static char name[] = "hyperlinks_test";
    static char *argv[] = {name, nullptr};
    // Qt allows one application object per process, and every test's SetUp comes through here, so
    // only the first call creates it.
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
}

// A real page: the plain text of a corpus document.
QString CorpusPageText()
{
    QFile f(test::RtfCorpusDir() + QStringLiteral("/reference/dr_sample_lo.lo.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The byte order mark has to go, or "Lorem" would sit at position 1 and the test about the
    // first character would lose its case.
    QString t = QString::fromUtf8(f.readAll());
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    // A document counts a paragraph break as one position. With "\r\n" left in, every offset that
    // At() takes from this string would run ahead of the document by one for each line above it.
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Fixture with a sample course opened on page 3 and the corpus text in a separate document that
// the links search. The state, the messages and the page display come from CourseHarness.
class HyperlinksTest : public ::testing::Test, protected test::CourseHarness {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        LUMO_NEED_RTF_CORPUS();
        page = CorpusPageText();
        ASSERT_FALSE(page.isEmpty()) << "corpus text missing";
        ASSERT_TRUE(page.startsWith(QStringLiteral("Lorem ipsum")));
        document.setPlainText(page);

        test::WriteSampleCourse(dir.path());
        OpenCourse(dir.path(), QStringLiteral("Demo"));
        // Page 3 is the starting point that the page link test later expects to find in
        // returnPage.
        pages.ShowPage(3);

        links.SetRichTextBox(&area);
        // The texts go in as a pointer, so a message set in state.text afterwards is still the one
        // shown; the last test relies on this when it sets FNF after SetActions.
        links.SetActions(LinkActions{&desktop, &messages, &state.text, state.programFolder,
                                     [this](const QString &t) { pages.JumpToPage(t); }, [this] { ++repositoryShown; }});
    }

    // Searches the corpus text, not the document, so its answers stop matching once a test puts
    // other text into the document. A word that is absent gives -1.
    int At(const QString &word, int from = 0) const { return int(page.indexOf(word, from)); }
    void Hover(int position) { links.MouseOverPosition(position); }

    QString page;
    QTextDocument document;
    // One entry for each time the area reports the pointer, true over a link; the length therefore
    // shows how often it was reported.
    std::vector<bool> pointer;
    // Holds the address of document and writes to pointer, so it is declared after both and
    // destroyed before them.
    DocumentLinkArea area{&document, [this](bool on) { pointer.push_back(on); }};
    CHyperlinks links;

    QTemporaryDir dir;
    desktop::RecordingDesktop desktop;
    int repositoryShown = 0;
};

}  // namespace

TEST_F(HyperlinksTest, LocatesLinksInFileOrderOnlyAndNeverAtTheFirstCharacter)
{
    // "Lorem" opens the page (position 0); "Curabitur" comes after "Praesent" on the page, so
    // "Praesent", listed later, is not searched before it.
    links.SetLink({"Lorem", "Curabitur", "Praesent", "Integer"}, {"a", "b", "c", "d"});
    // The search moves forward only. "Lorem" at 0 is not taken, "Curabitur" is found, "Praesent"
    // lies behind it and is passed over, and "Integer" is found further on. Located names fill the
    // slots without gaps, so slot 0 is "Curabitur" and slot 1 "Integer".
    links.LinkPostion();
    ASSERT_EQ(At("Lorem"), 0);
    ASSERT_LT(At("Praesent"), At("Curabitur"));

    EXPECT_EQ(links.GetLinkName(0), "Curabitur");
    EXPECT_EQ(links.GetLinkStartPoint(0), At("Curabitur"));
    // The end point is one past the last of the nine letters.
    EXPECT_EQ(links.GetLinkEndPoint(0), At("Curabitur") + 9);
    EXPECT_EQ(links.GetLinkName(1), "Integer");
    // Four names were given but two were located, so slot 2 is unused and answers -1.
    EXPECT_EQ(links.GetLinkStartPoint(2), -1);

    // Located text is blue and underlined; the text around it is not.
    QTextCursor c(&document);
    // A cursor's charFormat describes the character before it, hence the + 1 to read the first
    // letter of the word.
    c.setPosition(At("Curabitur") + 1);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(0, 0, 255));
    EXPECT_TRUE(c.charFormat().fontUnderline());
    c.setPosition(At("Praesent") + 1);
    EXPECT_FALSE(c.charFormat().fontUnderline());

    // Another page relocates from scratch.
    document.setPlainText(QStringLiteral("x Integer"));
    // The leading "x " puts "Integer" at 2, since a name at 0 would not be found. The old
    // positions are dropped: slot 0 now holds "Integer" and slot 1 is empty again.
    links.LinkPostion();
    EXPECT_EQ(links.GetLinkName(0), "Integer");
    EXPECT_EQ(links.GetLinkStartPoint(1), -1);
}

TEST_F(HyperlinksTest, PointerFollowsTheLinkIncludingTheCharacterAfterIt)
{
    links.SetLink({"Curabitur"}, {"docs"});
    links.LinkPostion();
    // For nine letters, ten positions count as the link: start to start + 9 inclusive. The table
    // tests both edges from each side, the page's first character and -1, a position outside the
    // text.
    const int start = At("Curabitur"), after = start + 9;
    struct Case {
        int position;
        bool link;
    } cases[] = {{start - 1, false}, {start, true}, {after, true}, {after + 1, false}, {0, false}, {-1, false}};
    for (const Case &k : cases) {
        Hover(k.position);
        EXPECT_EQ(links.CurrentLink(), k.link ? "Curabitur" : "") << k.position;
    }
    // The pointer changes only when the name under the mouse changes.
    EXPECT_EQ(pointer, (std::vector<bool>{false, true, false}));
    Hover(start);
    // Click takes no position and uses the name left by the last hover. Over the link it runs the
    // "docs" action; after Hover(0) no name is current, so the second click leaves the count at 1.
    links.Click();
    EXPECT_EQ(repositoryShown, 1);
    Hover(0);
    links.Click();
    EXPECT_EQ(repositoryShown, 1);
}

TEST_F(HyperlinksTest, EachTargetKindDoesItsAction)
{
    QDir().mkpath(dir.path() + QStringLiteral("/Repository"));
    test::WriteSampleFile(dir.path() + QStringLiteral("/Repository/guide.pdf"), "%PDF-1.4");
    // The names are listed in page order because the search never goes back; checking slot 4 for
    // "Nullam" proves that all five were located, so slot numbers equal list indexes.
    links.SetLink({"Curabitur", "Integer", "Maecenas", "Vestibulum", "Nullam"},
                  {"guide.pdf", "www.example.com/page.HTML", "00010012", "docs", "00050099"});
    links.LinkPostion();
    ASSERT_EQ(links.GetLinkName(4), "Nullam");

    // The hover has to come between locating and clicking, since it is what makes the slot's name
    // current.
    auto click = [&](int slot) {
        links.LinkPostion();
        Hover(links.GetLinkStartPoint(slot));
        links.Click();
    };

    click(0);
    auto opens = desktop.CallsOf("Open");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].verb, "open");
    EXPECT_TRUE(opens[0].target.endsWith(QStringLiteral("Repository/guide.pdf"))) << opens[0].target.toStdString();

    click(1);
    opens = desktop.CallsOf("Open");
    ASSERT_EQ(opens.size(), 2u);
    // A web address is passed on as written, with the verb "Open" instead of the "open" used for a
    // repository document. The upper-case "HTML" shows that the ending may be in either case.
    EXPECT_EQ(opens[1].verb, "Open");
    EXPECT_EQ(opens[1].target, "www.example.com/page.HTML");
    EXPECT_EQ(opens[1].mode, desktop::ShowMode::Normal);

    // A page link: characters 1-4 plus one and 5-8 name the file "????00020012*.rtf" (page 7).
    click(2);
    EXPECT_EQ(state.currentPage, 7);
    // The jump remembers the page it left, the one shown in SetUp, and enables the return button.
    EXPECT_EQ(state.returnPage, 3);
    EXPECT_TRUE(pageView.returnEnabled);
    EXPECT_EQ(pageView.returnPicture, "\\ReturnButtonOff.jpg");

    click(3);
    EXPECT_EQ(repositoryShown, 1);

    // "00050099" becomes "00060099" by the same rule, and no page has that name. The message
    // appears as title, bar, text, and the page stays at 7.
    click(4);
    EXPECT_EQ(messages.shown, QStringList({"Go to error|Unknown Go to error"}));
    EXPECT_EQ(state.currentPage, 7);
    EXPECT_EQ(desktop.CallsOf("Open").size(), 2u);
}

TEST_F(HyperlinksTest, RepositoryDocumentsStayInsideTheRepositoryFolder)
{
    // The target climbs two folders up, so the click must end before any request reaches the
    // desktop.
    links.SetLink({"Curabitur"}, {"../../outside.pdf"});
    links.LinkPostion();
    Hover(At("Curabitur"));
    links.Click();
    EXPECT_TRUE(desktop.CallsOf("Open").empty());

    // A missing document is reported in the configured words.
    desktop.openResult = desktop::kFileNotFound;
    state.text.FNF = QStringLiteral("File not found");
    CHyperlinks other;
    other.SetRichTextBox(&area);
    // This second set of links shares the area but gets empty page and repository callbacks, as a
    // document target needs neither.
    other.SetActions(LinkActions{&desktop, &messages, &state.text, state.programFolder, {}, {}});
    other.SetLink({"Integer"}, {"missing.pdf"});
    other.LinkPostion();
    other.MouseOverPosition(At("Integer"));
    other.Click();
    // The counts cover both clicks: the one open request and the one message belong to
    // "missing.pdf", so the outside target caused neither.
    EXPECT_EQ(desktop.CallsOf("Open").size(), 1u);
    EXPECT_EQ(messages.shown.size(), 1);
}

TEST_F(HyperlinksTest, LinkFileAddsLinesInOrderAfterEarlierCourses)
{
    const QString content = dir.path() + QStringLiteral("/Demo_PCK/Content/Links.txt");
    // A line is text, "<" and target. The blank line and the one without "<" are skipped, and "A
    // <b <c" is split at its first "<", leaving "b <c" as the target.
    test::WriteSampleFile(content, "Read the guide <guide.pdf\r\n\r\nno target here\r\nLibrary <docs\r\nA <b <c\r\n");
    links.SetLink({"Earlier"}, {"x"});
    links.LoadLinkFile(state.CourseFolder());
    ASSERT_EQ(links.Count(), 4);
    // Items are numbered from 1. "Earlier" is item 1 because loading appends to the links already
    // set, and the blank before "<" is trimmed from the text.
    EXPECT_EQ(links.Item(2)->LinkText(), "Read the guide");
    EXPECT_EQ(links.Item(2)->LinkURL(), "guide.pdf");
    EXPECT_EQ(links.Item(4)->LinkText(), "A");
    EXPECT_EQ(links.Item(4)->LinkURL(), "b <c");
    EXPECT_EQ(links.GetAllLinkName(), "Earlier x\r\nRead the guide guide.pdf\r\nLibrary docs\r\nA b <c\r\n");

    CHyperlinks none;
    // A course folder without a link file adds nothing and is no error.
    none.LoadLinkFile(dir.path() + QStringLiteral("/Nowhere_PCK"));
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(HyperlinksTest, AddWritesTheLinkIntoTheAreaAndKeysFindIt)
{
    document.clear();
    // The arguments are text, target and key. The text goes into the document followed by one
    // blank, and the key finds or removes the link later.
    links.Add(QStringLiteral("Help"), QStringLiteral("docs"), QStringLiteral("h"));
    EXPECT_EQ(document.toPlainText(), "Help ");
    QTextCursor c(&document);
    c.setPosition(2);
    EXPECT_TRUE(c.charFormat().fontUnderline());
    ASSERT_NE(links.Item(QStringLiteral("h")), nullptr);
    links.Remove(QStringLiteral("h"));
    EXPECT_EQ(links.Count(), 0);
    EXPECT_EQ(links.Item(1), nullptr);
}

// Targets as the courses write them, opened by the real desktop (a stand-in for gio records
// what it is asked to open) while the player runs in a folder that is not its program folder.
TEST_F(HyperlinksTest, DocumentTargetsOpenInTheProgramFolderWhereverThePlayerRuns)
{
    const QString record = dir.path() + QStringLiteral("/opened.txt");
    // The script appends its second argument, the target after gio's own command word, to the
    // record as one line per request.
    const QString gio = test::writeFile(dir.path() + QStringLiteral("/gio"),
                                        "#!/bin/sh\nprintf '%s\\n' \"$2\" >> '" + QFile::encodeName(record) + "'\n");
    QFile::setPermissions(gio, QFile::permissions(gio) | QFileDevice::ExeOwner);
    desktop::DesktopTools tools;
    tools.gio = gio;
    desktop::SystemDesktop system(tools);
    links.SetActions(
        LinkActions{&system, &messages, &state.text, state.programFolder, {}, [this] { ++repositoryShown; }});
    state.text.FNF = QStringLiteral("File not found");
    state.text.PNF = QStringLiteral("Path not found");
    const QString notes = test::writeFile(dir.path() + QStringLiteral("/Repository/notes.txt"), "notes");
    const QString guide = test::writeFile(dir.path() + QStringLiteral("/Guide.pdf"), "%PDF-1.4");

    QTemporaryDir elsewhere;
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    // A decoy under the same relative path: if the target were resolved against the current
    // folder, this file would be opened and the record would show it.
    test::writeFile(elsewhere.path() + QStringLiteral("/Repository/notes.txt"), "the wrong notes");

    const QStringList texts = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta"};
    document.setPlainText("x " + texts.join(' '));
    // The first two targets differ from the disk in separator or letter case and must still open.
    // "Repository\\gone.txt" has its folder but no file, "Nowhere\\x.doc" lacks even the folder,
    // which gives the two different messages. The last four run the repository action.
    links.SetLink(texts, {"Repository\\notes.txt", "guide.PDF", "Repository\\gone.txt", "Nowhere\\x.doc", "inf", "-inf",
                          "+inf", "nan"});
    links.LinkPostion();
    for (int slot = 0; slot < texts.size(); ++slot) {
        ASSERT_EQ(links.GetLinkName(slot), texts[slot]);
        Hover(links.GetLinkStartPoint(slot));
        links.Click();
    }

    // The opener runs on its own: wait for what it recorded.
    QStringList opened;
    // Stops as soon as two lines are recorded, and gives up after 400 rounds of at least 10 ms
    // each, so a failed start ends in a failed comparison and not in a hang.
    for (int i = 0; i < 400 && opened.size() < 2; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
        QFile f(record);
        if (f.open(QIODevice::ReadOnly))
            opened = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // The current folder belongs to the whole process, and elsewhere is deleted when the test
    // ends, so it is put back before the results are compared.
    QDir::setCurrent(started);
    EXPECT_EQ(opened, QStringList({notes, guide}));
    EXPECT_EQ(messages.shown, QStringList({"|File not found", "|Path not found"}));
    // Digits name a page; "inf", "nan" and their signed forms are no number.
    EXPECT_EQ(repositoryShown, 4);
}
