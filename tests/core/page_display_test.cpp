/*
 * Shows pages of a small sample course written to a temporary folder and checks what reaches the
 * window, the sound player, the message boxes and the test starter. PageDisplay reads the course
 * through FolderCourse and keeps the current and return pages in the shared PlayerState, where the
 * tests read and sometimes preset them. Fakes stand in for the window and services and record what
 * they are asked. Of the sample's ten pages, 6 is a module test and 9 the survey, and many
 * expected page numbers follow from that.
 */
#include "platform/files/Files.h"
#include "player/core/FolderCourse.h"
#include "player/core/PageDisplay.h"
#include "player/core/PlayerState.h"
#include "support/SampleCourse.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace lumo;
using namespace lumo::core;

namespace {

// Records what page display asks of the window; the page text is the file's bytes.
struct FakeView : PageView {
    QString text, header, prevPicture, nextPicture, returnPicture;
    // Previous and return start out opposite to what page 1 and a jump should give, so a call that
    // is not made shows up as a wrong value.
    bool prevEnabled = true, nextEnabled = true, returnEnabled = false, tipHidden = false;
    QString flash, director;
    // The -1 means never placed, which keeps a real 0, such as the height read from an empty line,
    // apart from no call.
    int flashLeft = -1, flashTop = -1, directorHeight = -1;
    std::map<int, QString> pictures;
    int clears = 0;

    // Header and buttons are left alone; they have setters of their own. The counter lets a test
    // prove that a page was not drawn again.
    void ClearPage() override
    {
        text.clear();
        flash.clear();
        director.clear();
        pictures.clear();
        ++clears;
    }
    void LoadRichText(const QString &path) override
    {
        QFile f(path);
        // RTF writes the middle dot as the escape \'b7. It is turned into the character here so
        // that RemoveText, which looks for the character, has something to find. If the file
        // cannot be opened, the text stays as ClearPage left it.
        if (f.open(QIODevice::ReadOnly))
            text = QString::fromLatin1(f.readAll()).replace(QStringLiteral("\\'b7"), QString(QChar(0xB7)));
    }
    void RemoveText(const QString &what) override { text.remove(what); }
    void ShowDirectorMovie(const QString &path, int, int, int, int height) override
    {
        director = path;
        directorHeight = height;
    }
    void ShowFlashMovie(const QString &path, int left, int top) override
    {
        flash = path;
        flashLeft = left;
        flashTop = top;
    }
    // Pictures are kept by holder number, so a second one for the same holder replaces the first.
    void ShowPicture(int holder, const QString &path, int, int) override { pictures[holder] = path; }
    void SetHeader(const QString &t) override { header = t; }
    void SetPrevButton(bool e, const QString &p) override
    {
        prevEnabled = e;
        prevPicture = p;
    }
    void SetNextButton(bool e, const QString &p) override
    {
        nextEnabled = e;
        nextPicture = p;
    }
    void SetReturnButton(bool e, const QString &p) override
    {
        returnEnabled = e;
        returnPicture = p;
    }
    void HideToolTip() override { tipHidden = true; }
};

struct FakeDesktop : DesktopServices {
    QStringList sounds;
    bool online = true;
    void PlaySound(const QString &name) override { sounds << name; }
    bool IsOnline() override { return online; }
};

struct FakeMessages : MessageBoxes {
    QStringList shown;
    // Title and text are joined with a bar, title first, so one string checks both.
    void Show(const QString &text, const QString &title, Icon) override { shown << title + QStringLiteral("|") + text; }
    bool AskOkCancel(const QString &, const QString &) override { return false; }
    bool AskYesNo(const QString &, const QString &) override { return false; }
};

struct FakeTexts : InterfaceTexts {
    // Gives back the key in angle brackets, so a test sees which text was asked for without
    // needing an interface text file.
    QString Kept(const QString &key) const override { return QStringLiteral("<") + key + QStringLiteral(">"); }
};

struct FakeTests : TestStartHost {
    std::vector<TestKind> started;
    void StartTest(TestKind k) override { started.push_back(k); }
};

class PageDisplayTest : public ::testing::Test {
protected:
    // The order matters: the files must exist and the state must name their folder before the
    // course tables are reset, and the pages are counted from those tables.
    void SetUp() override
    {
        test::WriteSampleCourse(dir.path());
        state.programFolder = dir.path();
        state.courseFolderName = QStringLiteral("\\Demo_PCK");
        course.ResetCourseTables();
        state.pageCount = std::int16_t(course.CountPages());
        display.SetTestStartHost(&tests);
    }

    QTemporaryDir dir;
    PlayerState state;
    FakeView view;
    FakeDesktop desktop;
    FakeMessages messages;
    FakeTexts texts;
    FakeTests tests;
    // Holds references and pointers to the members above, and course and display are built from it
    // and from state. Members are built in declaration order, so these three stay last.
    Services services{state, nullptr, &desktop, &messages, &texts};
    FolderCourse course{state};
    PageDisplay display{services, course, view};
};

}  // namespace

TEST(PadPageNumber, PadsToFourDigitsAndRejectsLonger)
{
    EXPECT_EQ(PadPageNumber(7), "0007");
    EXPECT_EQ(PadPageNumber(12), "0012");
    EXPECT_EQ(PadPageNumber(4567), "4567");
    // A number of more than four digits gives an empty text and is not cut short.
    EXPECT_EQ(PadPageNumber(12345), "");
}

TEST_F(PageDisplayTest, ShowsPageWithHeaderAndButtonStates)
{
    ASSERT_EQ(state.pageCount, 10);
    display.ShowPage(1);
    EXPECT_EQ(view.header, "Module One:  Getting started");
    EXPECT_TRUE(view.text.contains("Page one"));
    EXPECT_FALSE(view.prevEnabled);
    EXPECT_EQ(view.prevPicture, "\\backdis.jpg");
    EXPECT_TRUE(view.nextEnabled);
    EXPECT_EQ(view.nextPicture, "\\nextOff.jpg");

    display.ShowPage(10);
    EXPECT_EQ(view.header, "Module Two:  Basics");
    EXPECT_TRUE(view.text.contains("Last page"));  // shown although its companion file is missing
    EXPECT_TRUE(view.prevEnabled);
    EXPECT_FALSE(view.nextEnabled);
    EXPECT_EQ(view.nextPicture, "\\nextDis.jpg");
}

TEST_F(PageDisplayTest, NextOnLastAndPreviousOnFirstDoNothing)
{
    display.ShowPage(1);
    desktop.sounds.clear();
    // An equal count afterwards shows that the page was not even redrawn, which the page number
    // alone would not tell.
    const int clears = view.clears;
    display.PreviousPage();
    EXPECT_EQ(state.currentPage, 1);
    EXPECT_EQ(view.clears, clears);
    EXPECT_TRUE(desktop.sounds.isEmpty());

    display.ShowPage(10);
    display.NextPage();
    EXPECT_EQ(state.currentPage, 10);
    EXPECT_TRUE(desktop.sounds.isEmpty());

    display.PreviousPage();  // page 9 is the survey: passed over
    EXPECT_EQ(state.currentPage, 8);
    EXPECT_EQ(desktop.sounds, QStringList{"\\clickfast.wav"});
}

TEST_F(PageDisplayTest, OutOfRangePagesShowPageOne)
{
    display.ShowPage(5);
    // Page 5 is shown before each bad number, so ending on page 1 must come from that call and not
    // from where the test already was.
    display.ShowPage(0);
    EXPECT_EQ(state.currentPage, 1);
    display.ShowPage(5);
    display.ShowPage(state.pageCount + 1);
    EXPECT_EQ(state.currentPage, 1);
    EXPECT_TRUE(view.text.contains("Page one"));
}

TEST_F(PageDisplayTest, GoingBackSkipsTestPagesAndStartsNoTest)
{
    display.ShowPage(7);
    // Page 6 is a test, so going back from 7 passes over it to 5. Going forward from 5 stops on 6
    // and starts the test.
    display.PreviousPage();
    EXPECT_EQ(state.currentPage, 5);
    EXPECT_TRUE(view.text.contains("Page five"));
    EXPECT_TRUE(tests.started.empty());

    display.NextPage();
    EXPECT_EQ(state.currentPage, 6);
    ASSERT_EQ(tests.started.size(), 1u);
    EXPECT_EQ(tests.started[0], TestKind::Module);
}

TEST_F(PageDisplayTest, BackwardSkipStopsAtPageOne)
{
    // Only test pages below: the skip ends on page 1 and shows it.
    QFile::rename(dir.path() + "/Demo_PCK/Content/000100010000MOD.rtf",
                  dir.path() + "/Demo_PCK/Content/000100010000PRT.rtf");
    QFile::rename(dir.path() + "/Demo_PCK/Content/000200010000PGE.rtf",
                  dir.path() + "/Demo_PCK/Content/000200010000SAT.rtf");
    course.ResetCourseTables();  // the folder is listed once per opening
    display.ShowPage(3);
    // Drops whatever was started on the way to page 3, so the check below covers the backward step
    // alone. Page 1 is a test page here too, and it is shown without starting its test.
    tests.started.clear();
    display.PreviousPage();
    EXPECT_EQ(state.currentPage, 1);
    EXPECT_TRUE(tests.started.empty());
}

TEST_F(PageDisplayTest, SurveyNeedsAConnection)
{
    display.ShowPage(8);
    desktop.online = false;
    display.NextPage();
    // The connection is checked before the page changes: the learner stays on page 8, gets the
    // warning, and no survey starts. Once online, the same step goes through.
    EXPECT_EQ(messages.shown, QStringList{"<ConnHdr>|<ConnectionWrn>"});
    EXPECT_EQ(state.currentPage, 8);
    EXPECT_TRUE(tests.started.empty());

    desktop.online = true;
    display.NextPage();
    EXPECT_EQ(state.currentPage, 9);
    ASSERT_EQ(tests.started.size(), 1u);
    EXPECT_EQ(tests.started[0], TestKind::Survey);
}

TEST_F(PageDisplayTest, CompanionFilePlacesMedia)
{
    display.ShowPage(2);
    EXPECT_TRUE(view.flash.endsWith("/Content/images/movie.swf"));
    EXPECT_EQ(view.flashLeft, 220);
    EXPECT_EQ(view.flashTop, 540);

    // Picture 0 is placed; holder 9 and a name leaving the images folder are not.
    display.ShowPage(3);
    // Page 2 had a movie; clearing the page before loading the next one is what removes it.
    EXPECT_TRUE(view.flash.isEmpty());
    // Reading a missing key with [] would add an empty entry to the map, so the size is checked
    // first.
    ASSERT_EQ(view.pictures.size(), 1u);
    EXPECT_TRUE(view.pictures[0].endsWith("/Content/images/pic.jpg"));

    // An empty height line gives 0.
    display.ShowPage(8);
    EXPECT_TRUE(view.director.endsWith("/Content/images/clip.dcr"));
    EXPECT_EQ(view.directorHeight, 0);
}

TEST_F(PageDisplayTest, MiddleDotsAreRemoved)
{
    display.ShowPage(8);
    EXPECT_TRUE(view.text.contains("Middle dots gone."));
    EXPECT_FALSE(view.text.contains(QChar(0xB7)));
}

TEST_F(PageDisplayTest, TopicsAreMarkedOnceAndModulesMadeCurrent)
{
    // Pages 3 and 4 are visited twice, yet each topic is listed once in the single record of
    // module1.
    for (int p : {1, 2, 3, 4, 3, 4})
        display.ShowPage(p);
    ASSERT_EQ(course.Progress().size(), 1u);
    EXPECT_EQ(course.Progress()[0].name, "module1");
    EXPECT_EQ(course.Progress()[0].topics, (QStringList{"0", "1"}));

    display.ShowPage(7);
    display.ShowPage(3);
    // Returning to module1 adds no third record; it is found again and stands at index 0.
    ASSERT_EQ(course.Progress().size(), 2u);
    EXPECT_EQ(course.Progress()[0].name, "module1");
    EXPECT_EQ(course.Progress()[1].name, "module2");
    EXPECT_EQ(course.Progress()[1].topics, QStringList{"0"});
}

TEST_F(PageDisplayTest, GoToJumpSetsReturnPointAndReturnGoesBack)
{
    display.ShowPage(2);
    display.JumpToPage("00010012");
    EXPECT_EQ(state.currentPage, 7);
    EXPECT_EQ(state.returnPage, 2);
    // The text describes page 2, where the learner came from, and not the target page 7.
    EXPECT_EQ(state.returnText, "Return to: Module 1 - Topic 1: Getting started");
    EXPECT_TRUE(view.returnEnabled);
    EXPECT_EQ(view.returnPicture, "\\ReturnButtonOff.jpg");

    display.ReturnToPoint();
    EXPECT_EQ(state.currentPage, 2);
    EXPECT_EQ(state.returnPage, 0);
    EXPECT_FALSE(view.returnEnabled);
    EXPECT_EQ(view.returnPicture, "\\ReturnButtonDisabled.jpg");
    EXPECT_TRUE(view.tipHidden);
}

TEST_F(PageDisplayTest, UnknownGoToTargetsChangeNothing)
{
    display.ShowPage(2);
    // Asterisk and question marks must be taken as plain characters: if they worked as file
    // patterns, "0001*" could match a page of the course.
    for (const char *target : {"00090012", "0001????", "0001*", "abcd0012", ""}) {
        // Emptied for each target, so that each one has to bring up its own message.
        messages.shown.clear();
        display.JumpToPage(target);
        EXPECT_EQ(messages.shown, QStringList{"Go to error|Unknown Go to error"}) << target;
        EXPECT_EQ(state.currentPage, 2);
        EXPECT_EQ(state.returnPage, 0);
    }
}

TEST_F(PageDisplayTest, SignInResumesAtTheRightPage)
{
    state.learnerKey = "L1";
    display.StartCourseAfterSignIn();  // first time: page 1
    EXPECT_EQ(state.currentPage, 1);
    EXPECT_EQ(view.header, "Module One:  Getting started");

    // A plain page is resumed as it is. Page 6 is a test, so the learner continues on 7 and no
    // test starts at sign-in. Leaving off at the survey, page 9, leads back to page 1.
    struct Case {
        int last;
        int resume;
    } cases[] = {{5, 5}, {6, 7}, {9, 1}};
    for (const Case &c : cases) {
        state.currentPage = std::int16_t(c.last);
        course.SaveProgress();
        // Wiped after saving, so the page resumed below must come from the stored progress and not
        // from memory.
        state.currentPage = 0;
        tests.started.clear();
        display.StartCourseAfterSignIn();
        EXPECT_EQ(state.currentPage, c.resume) << c.last;
        EXPECT_TRUE(tests.started.empty()) << c.last;
    }
}

TEST_F(PageDisplayTest, OnePageCourseDisablesBothButtons)
{
    // Overrides the ten pages counted in SetUp. Page 1 is then both the first and the last, so
    // both limits apply at once.
    state.pageCount = 1;
    display.ShowPage(1);
    EXPECT_FALSE(view.prevEnabled);
    EXPECT_FALSE(view.nextEnabled);
}
