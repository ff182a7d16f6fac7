/*
 * Checks how a command name and argument sent by a Flash movie are turned into calls on the
 * player. HandleMovieCommand takes a host and a frame view separately; one fake plays both roles
 * and is passed twice, so calls on either end up in a single ordered log. Most tests compare that
 * log or the frame measures left behind. Sizes arrive in pixels and are applied in twips, limited
 * by where the page has placed the movie. Progress records are changed by the player's own
 * functions and not imitated.
 */
#include "player/assessment/TestEngine.h"
#include "player/core/ProgressStore.h"
#include "player/navigation/MovieCommands.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::navigation;
using namespace lumo::assessment;
using namespace lumo::core;

namespace {

// Records every call in order, the Flash frame's among them; the frame and the current module's
// record are real enough to check sizes and the complete flag.
struct FakeMovieHost : MovieHost, FlashFrameView {
    QStringList calls;
    ProgressState progress;
    // At 15 twips a pixel, a movie 320 pixels wide becomes 4800 twips.
    int twips = 15;
    // Start values that no requested size in these tests produces, so a frame still holding them
    // shows that the command changed nothing.
    int flashHeight = 4000, flashWidth = 5000, pic5Height = 111, pic5Width = 222;
    int flashLeft = 33, flashTop = 44;
    int pic5Left = 220, pic5Top = 1480;  // the page's default place (220, 940 + 240 + 300)

    void MakeModuleCurrent(const QString &m) override
    {
        // Runs the real function so that a record for the module exists afterwards, which the
        // complete-flag test reads and changes.
        core::ModuleInfo::MakeModuleCurrent(progress, m);
        calls << "MakeModuleCurrent " + m;
    }
    void StartTest(std::optional<TestKind> test) override
    {
        // An empty optional gets its own text in the log, so a call without a test kind cannot
        // pass for one that names a kind.
        calls << (!test                       ? QStringLiteral("StartTest left from before")
                  : *test == TestKind::Module ? QStringLiteral("StartTest module")
                                              : QStringLiteral("StartTest pre-test"));
    }
    void ShowRepository() override { calls << "ShowRepository"; }
    void ShowGlossary() override { calls << "ShowGlossary"; }
    void ShowProgressView() override { calls << "ShowProgressView"; }
    void FlagModuleComplete() override
    {
        QFileParser::FlagModuleComplete(progress.records[0]);
        calls << "FlagModuleComplete";
    }
    void SaveProgress() override { calls << "SaveProgress"; }
    void EndProgram() override { calls << "EndProgram"; }
    void PrintDocumentMinimized(const QString &p) override { calls << "PrintDocumentMinimized " + p; }
    int TwipsPerPixel() const override { return twips; }
    void SetFlashHeight(int t) override
    {
        flashHeight = t;
        calls << "SetFlashHeight";
    }
    void SetFlashWidth(int t) override
    {
        flashWidth = t;
        calls << "SetFlashWidth";
    }
    int FlashHeight() const override { return flashHeight; }
    int FlashWidth() const override { return flashWidth; }
    void SetPicture5Height(int t) override
    {
        pic5Height = t;
        calls << "SetPicture5Height";
    }
    void SetPicture5Width(int t) override
    {
        pic5Width = t;
        calls << "SetPicture5Width";
    }
    void MoveFlash(int l, int t) override
    {
        flashLeft = l;
        flashTop = t;
        calls << "MoveFlash";
    }
    // The left and top of this holder are where the movie begins; the room left to the page area's
    // edges is measured from here.
    int Picture5Left() const override { return pic5Left; }
    int Picture5Top() const override { return pic5Top; }
};

// The expected list is the whole log in order. An empty list says the command must make no call at
// all.
struct Case {
    const char *command;
    const char *argument;
    QStringList expected;
};

// An accepted size makes these five calls in this order; a refused one makes none of them, never a
// part.
const QStringList kResize{"SetFlashHeight", "SetFlashWidth", "SetPicture5Height", "SetPicture5Width", "MoveFlash"};

TEST(MovieCommands, EachCommandDoesItsActionsInOrder)
{
    // Names and startTest arguments are compared exactly, so " 1" does not count as "1" and gives
    // no test kind. The call is still made then, with an empty kind. Both openFile commands end in
    // the same minimized print, and size accepts x or X between its numbers but no asterisk.
    const Case cases[] = {
        {"ModuleCode", "module3", {"MakeModuleCurrent module3"}},
        {"startTest", "1", {"StartTest module"}},
        {"startTest", "2", {"StartTest pre-test"}},
        {"startTest", "3", {"StartTest left from before"}},
        {"startTest", "", {"StartTest left from before"}},
        {"startTest", " 1", {"StartTest left from before"}},
        {"repositoryOpen", "anything", {"ShowRepository"}},
        {"quit", "", {"SaveProgress", "EndProgram"}},
        {"progressOpen", "", {"ShowProgressView"}},
        {"glossary", "", {"ShowGlossary"}},
        {"compleFlag", "", {"FlagModuleComplete"}},
        {"toggleWin", "", {}},
        {"openFileMin", "C:\\Docs\\a.doc", {"PrintDocumentMinimized C:\\Docs\\a.doc"}},
        {"openFileMax", "C:\\Docs\\a.doc", {"PrintDocumentMinimized C:\\Docs\\a.doc"}},
        {"size", "320x240", kResize},
        {"size", "320X240", kResize},
        {"size", "320*240", {}},
        {"size", "", {}},
        {"size", "axb", {}},
        {"size", "-3x4", {}},
        // Names differ only in case or by a blank: nothing happens.
        {"modulecode", "module3", {}},
        {"StartTest", "1", {}},
        {"QUIT", "", {}},
        {"quit ", "", {}},
        {" glossary", "", {}},
        {"Size", "320x240", {}},
        {"openfilemin", "a.doc", {}},
        {"unknown", "x", {}},
        {"", "", {}},
    };
    for (const Case &c : cases) {
        // A new host for each row keeps the log free of calls from the row before.
        FakeMovieHost w;
        HandleMovieCommand(w, w, QString::fromUtf8(c.command), QString::fromUtf8(c.argument));
        EXPECT_EQ(w.calls, c.expected) << '"' << c.command << "\" \"" << c.argument << '"';
    }
}

TEST(MovieCommands, SizeMakesTheFrameExactlyAsLargeAsTheMovieAtItsCorner)
{
    // Blanks around the numbers are allowed here, unlike in the argument of startTest.
    for (const char *arg : {"320x240", "320X240", " 320 x 240 "}) {
        FakeMovieHost w;
        HandleMovieCommand(w, w, "size", arg);
        EXPECT_EQ(w.flashWidth, 320 * 15) << arg;
        EXPECT_EQ(w.flashHeight, 240 * 15) << arg;
        EXPECT_EQ(w.pic5Width, w.flashWidth) << arg;
        EXPECT_EQ(w.pic5Height, w.flashHeight) << arg;
        // The movie is moved to 0, 0 because its holder gets the same size and carries the
        // position on the page; the start values 33 and 44 would leave it shifted inside the
        // holder.
        EXPECT_EQ(w.flashLeft, 0) << arg;
        EXPECT_EQ(w.flashTop, 0) << arg;
    }
    // The first x decides: "12x3x4" has a height part that is not a number.
    FakeMovieHost w;
    HandleMovieCommand(w, w, "size", "12x3x4");
    // The text is split into "12" and "3x4", and the second part is no number. Width, holder and
    // position keep their start values, so a valid first part is not applied alone.
    EXPECT_EQ(w.flashWidth, 5000);
    EXPECT_EQ(w.pic5Width, 222);
    EXPECT_EQ(w.flashLeft, 33);
}

// A movie may grow to the page area's right and bottom edges (15120 and 10740 twips) from
// where the page placed it, never over the buttons below the page.
TEST(MovieCommands, SizeKeepsTheMovieInsideThePageArea)
{
    // Width and height are limited separately. At left 220 there is room for 15120 - 220 = 14900
    // twips, so 3000 pixels, or 45000 twips, are cut to that, while a height of 100 pixels stays
    // 1500. At left 180, 996 pixels are 14940 twips and just fit. From left 15300 the room would
    // be -180, which becomes 0.
    const struct {
        const char *size;
        int left, top;
        int width, height;  // twips
    } cases[] = {
        {"3000x3000", 220, 1480, 15120 - 220, 10740 - 1480},
        {"3000x100", 220, 1480, 15120 - 220, 1500},
        {"100x3000", 7000, 2000, 1500, 10740 - 2000},
        {"640x480", 220, 1480, 9600, 7200},   // fits: as asked
        {"996x617", 180, 1080, 14940, 9255},  // exactly the page area's width
        {"100x100", 15300, 10900, 0, 0},      // placed past the edges: nothing left
    };
    for (const auto &c : cases) {
        FakeMovieHost w;
        // The place has to be set before the command runs, since the limits are worked out from
        // it.
        w.pic5Left = c.left;
        w.pic5Top = c.top;
        HandleMovieCommand(w, w, "size", c.size);
        EXPECT_EQ(w.flashWidth, c.width) << c.size << " at " << c.left;
        EXPECT_EQ(w.flashHeight, c.height) << c.size << " at " << c.left;
        EXPECT_EQ(w.pic5Width, w.flashWidth) << c.size;
        EXPECT_EQ(w.pic5Height, w.flashHeight) << c.size;
    }
}

TEST(MovieCommands, ParseMovieSizeRejectsWhatIsNotTwoWholeNumbers)
{
    // Zero is a valid number here, so 0x0 is accepted. The last case below is refused because
    // 99999999999 does not fit in an int.
    ASSERT_TRUE(ParseMovieSize("0x0"));
    EXPECT_EQ(ParseMovieSize("640X480")->width, 640);
    EXPECT_EQ(ParseMovieSize("640X480")->height, 480);
    EXPECT_FALSE(ParseMovieSize("640"));
    EXPECT_FALSE(ParseMovieSize("x480"));
    EXPECT_FALSE(ParseMovieSize("640x"));
    EXPECT_FALSE(ParseMovieSize("6.5x4"));
    EXPECT_FALSE(ParseMovieSize("99999999999x4"));
}

TEST(MovieCommands, CompleFlagMarksAnUntakenModuleOnly)
{
    // The first value is the taken field before the command and the second the one after. Just "0"
    // changes, to "-1"; a module with another value keeps it.
    for (auto [taken, after] : {std::pair{"0", "-1"}, {"2", "2"}, {"-1", "-1"}}) {
        FakeMovieHost w;
        // Comes first because it puts a record for module2 at index 0, the one the flag is set on.
        HandleMovieCommand(w, w, "ModuleCode", "module2");
        w.progress.records[0].taken = taken;
        HandleMovieCommand(w, w, "compleFlag", "");
        EXPECT_EQ(w.progress.records[0].name, "module2");
        EXPECT_EQ(w.progress.records[0].taken, after) << taken;
    }
}

TEST(MovieCommands, QuitEndsEvenWhenTheSaveFails)
{
    struct Failing : FakeMovieHost {
        void SaveProgress() override
        {
            // The attempt is logged before the throw, so the log shows that saving was tried. The
            // exception must be caught inside the command handler: let out, it would fail the test
            // and EndProgram would not be reached.
            calls << "SaveProgress";
            throw std::runtime_error("store gone");
        }
    } w;
    HandleMovieCommand(w, w, "quit", "");
    EXPECT_EQ(w.calls, (QStringList{"SaveProgress", "EndProgram"}));
}

}  // namespace
