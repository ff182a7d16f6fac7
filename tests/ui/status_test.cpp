/*
 * Tests the progress window on a small made-up course: filling its lists, pointing at modules,
 * jumping to a page, and the looks of its captions and buttons. Course() writes content and
 * progress records into a PlayerState, and a Status built on that state shows them. Clear_Form and
 * then FillProgressView must run before rows are pointed at, unless ShowModal opens the window.
 * ShowModal blocks until the window closes, so those tests queue their input with a zero timer
 * beforehand. RecordingJumps takes the place of the player and keeps the jumps asked for.
 */
#include "platform/widgets/Skin.h"
#include "platform/widgets/Twips.h"
#include "player/assessment/windows/Status.h"
#include "player/core/PlayerState.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::assessment;
using namespace lumo::core;

namespace {

// Keeps each call as one text in the order received, so comparing a single list checks which calls
// came, with what arguments and in what sequence.
struct RecordingJumps : ProgressJumpHost {
    QStringList calls;
    void SetReturnPoint() override { calls << "return"; }
    void MakeModuleCurrent(const QString &name) override { calls << "current " + name; }
    void GoToPage(int page) override { calls << QStringLiteral("page %1").arg(page); }
};

// Three modules of 3, 4 and 3 topics; module i starts on page 10 * i, its topic k on 10 * i + k.
void Course(PlayerState &state)
{
    state.content.modules.clear();
    const int topics[] = {3, 4, 3};
    for (int i = 0; i < 3; ++i) {
        ModuleEntry m;
        m.number = i + 1;
        m.title = QStringLiteral("Module %1").arg(i + 1);
        m.firstPage = 10 * (i + 1);
        // The position counts from 0 while number and title count from 1, and the pages follow the
        // count from 1: the last module has position 2, number 3 and pages 30 to 32.
        m.position = static_cast<std::int16_t>(i);
        m.topics.clear();
        for (int k = 0; k < topics[i]; ++k)
            m.topics.push_back({k, QStringLiteral("Topic %1.%2").arg(i + 1).arg(k), 10 * (i + 1) + k});
        state.content.modules.push_back(m);
    }
    // An upper value is the last index, not a count: 2 for the three modules here, and 1 for the
    // two progress records below.
    state.content.moduleUpper = 2;
    state.text.Of = "of";
    // Module 2 is current and tested; module 1 was made current but never tested.
    ProgressRecord two = core::ModuleInfo::NewProgressRecord("module2");
    // Visited topics are topic numbers held as text after an empty first entry, so this module has
    // topics 0 and 3 visited. Topic 1 of the other record brings the course to three visits.
    two.topics = {"", "0", "3"};
    two.taken = "2";
    // One character for each question, of which the ones are counted: 1101 must show as "3 of 4"
    // and 1111 as "4 of 4".
    two.currentTest = "1101";
    two.highestTest = "1111";
    ProgressRecord one = core::ModuleInfo::NewProgressRecord("module1");
    one.topics = {"", "1"};
    // The records stand in another order than the modules. A lookup by index instead of by name
    // would give the first module the scores of the second, and the tests below would fail.
    state.progress.records = {two, one};
    state.progress.progressUpper = 1;
}

}  // namespace

TEST(Status, FillsModulesAndTheCoursePercentage)
{
    PlayerState state;
    Course(state);
    Status status(state);
    status.Clear_Form();
    status.FillProgressView();
    QTableWidget *modules = status.MSFlexGrid1_0;
    // ASSERT rather than EXPECT, because item() returns null for a row that does not exist and the
    // lines below dereference it.
    ASSERT_EQ(modules->rowCount(), 3);
    EXPECT_EQ(modules->item(0, 0)->text(), "Module 1");
    EXPECT_EQ(modules->item(0, 0)->foreground().color(), widgets::Bgr(0x00663399));
    EXPECT_FALSE(modules->item(0, 0)->font().bold());
    // The third module has no progress record, so it must be bold and lack the colour of the
    // first. The bold may come from the item or from the font of the whole grid; either will do.
    EXPECT_TRUE(modules->item(2, 0)->font().bold() || modules->font().bold());
    EXPECT_NE(modules->item(2, 0)->foreground().color(), widgets::Bgr(0x00663399));
    // 3 of 10 topics visited.
    EXPECT_EQ(status.OverallProgressPercent(), 30);
    EXPECT_EQ(status.ccrpProgressBar1->value(), 30);
    EXPECT_EQ(status.ccrpProgressBar1->text(), "30%");
    // Filling the view points at no module yet, so the topic list and the score box stay empty
    // until a row is pointed at.
    EXPECT_EQ(status.MSFlexGrid1_1->rowCount(), 0);
    EXPECT_TRUE(status.Text1->text().isEmpty());
}

TEST(Status, PointingShowsTheTopicsAndScoresOfThatModuleOnce)
{
    PlayerState state;
    Course(state);
    Status status(state);
    status.Clear_Form();
    status.FillProgressView();

    status.PointAtModuleRow(1);
    EXPECT_EQ(status.HoveredRow(), 1);
    // The first box shows the highest test and the second the current one. Their scores differ in
    // Course() so that swapped boxes would be noticed.
    EXPECT_EQ(status.Text1->text(), "4 of 4");
    EXPECT_EQ(status.Text2->text(), "3 of 4");
    QTableWidget *topics = status.MSFlexGrid1_1;
    ASSERT_EQ(topics->rowCount(), 4);
    EXPECT_EQ(topics->item(3, 0)->text(), "Topic 2.3");
    // Topic 0 is among the visited ones of this module and topic 1 is not, so only the first of
    // these two rows has the visited colour.
    EXPECT_EQ(topics->item(0, 0)->foreground().color(), widgets::Bgr(0x00663399));
    EXPECT_NE(topics->item(1, 0)->foreground().color(), widgets::Bgr(0x00663399));
    EXPECT_EQ(status.MSFlexGrid1_0->currentRow(), 1);
    // The highlight colour depends on the module pointed at: this one for a module with a record,
    // another one further down for the third module, which has none.
    EXPECT_EQ(status.MSFlexGrid1_0->palette().color(QPalette::Highlight), widgets::Bgr(0x0099CCCC));

    // Pointing at the same row again changes nothing, even what was edited meanwhile.
    status.Text1->setText("x");
    status.PointAtModuleRow(1);
    EXPECT_EQ(status.Text1->text(), "x");

    // A module made current but never tested shows "--"; an unvisited one too.
    status.PointAtModuleRow(0);
    EXPECT_EQ(status.Text1->text(), "--");
    EXPECT_EQ(status.Text2->text(), "--");
    status.PointAtModuleRow(2);
    EXPECT_EQ(status.Text1->text(), "--");
    EXPECT_EQ(status.MSFlexGrid1_0->palette().color(QPalette::Highlight), widgets::Bgr(0x00B5F7F2));
    EXPECT_EQ(status.MSFlexGrid1_1->rowCount(), 3);

    // Below the last row: nothing.
    status.PointAtModule(status.MSFlexGrid1_0->rowHeight(0) * 5 + 2);
    // Five row heights plus 2 lies past the three rows, so the row pointed at before stays. A
    // height of 2 falls inside the first row and gives row 0.
    EXPECT_EQ(status.HoveredRow(), 2);
    status.PointAtModule(2);
    EXPECT_EQ(status.HoveredRow(), 0);

    // The next opening starts from a clear form.
    status.Clear_Form();
    EXPECT_EQ(status.HoveredRow(), -1);
    EXPECT_EQ(status.MSFlexGrid1_1->rowCount(), 0);
    EXPECT_TRUE(status.Text1->text().isEmpty());
}

TEST(Status, DoubleClickOnATopicJumpsAndCloses)
{
    PlayerState state;
    Course(state);
    Status status(state);
    RecordingJumps jumps;
    status.jumps = &jumps;
    QStringList sounds;
    status.playSound = [&](const QString &s) { sounds << s; };

    bool shownWhilePointing = false;
    // Queued before ShowModal and run by its event loop, so the code inside finds the window
    // already open.
    QTimer::singleShot(0, &status, [&] {
        shownWhilePointing = status.isVisible();
        // No module pointed at: a double-click on the (empty) topic grid is ignored.
        status.TopicDoubleClicked(0);
        status.PointAtModuleRow(2);
        status.TopicDoubleClicked(1);
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Hides the window after 20 seconds, so that a double-click that fails to close it ends in
    // failed checks instead of a test that hangs.
    QObject::connect(&watchdog, &QTimer::timeout, &status, [&] { status.hide(); });
    watchdog.start(20000);
    status.ShowModal();
    EXPECT_TRUE(shownWhilePointing);
    EXPECT_FALSE(status.isVisible());
    // The return point has to be set before the module and page change, or it would record the
    // place jumped to. Row 1 of the third module is page 30 + 1.
    EXPECT_EQ(jumps.calls, QStringList({"return", "current module3", "page 31"}));
    EXPECT_EQ(status.HoveredRow(), -1);

    // A module double-click goes to its first page; Close just closes.
    jumps.calls.clear();
    QTimer::singleShot(0, &status, [&] { status.ModuleDoubleClicked(0); });
    status.ShowModal();
    EXPECT_EQ(jumps.calls, QStringList({"return", "current module1", "page 10"}));

    jumps.calls.clear();
    QTimer::singleShot(0, &status, [&] { status.Prog_Cancel->released(); });
    status.ShowModal();
    EXPECT_TRUE(jumps.calls.isEmpty());
    EXPECT_FALSE(status.isVisible());
    // The list is never cleared between the three openings, so it also shows that neither
    // double-click played a sound through this callback; only Close did.
    EXPECT_EQ(sounds, QStringList({"\\clickfast.wav"}));
}

// Score captions of two words fit beside their boxes.
TEST(Status, ScoreCaptionsFitBesideTheirBoxes)
{
    PlayerState state;
    Status status(state);
    status.ApplyText("Label3", "Best score");
    status.ApplyText("Label4", "Latest score");
    for (const char *name : {"Label1_3", "Label1_4"}) {
        auto *caption = status.findChild<QLabel *>(name);
        ASSERT_TRUE(caption);
        EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->text())) << name;
        // geometry() is relative to the parent widget, so these two edges can be compared only
        // while caption and box have the same parent.
        EXPECT_LE(caption->geometry().right(), status.Text1->geometry().left()) << name;
    }
}

// A picture of the progress view with a module pointed at, for review: set LUMO_SCREENSHOT_DIR
// (and LUMO_SKIN_FOLDER for the skin) and run under Xvfb.
TEST(Status, ScreenForReview)
{
    const QString out = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "LUMO_SCREENSHOT_DIR not set";
    // The folder is set before the window is built, so that its pictures can come from that skin.
    if (qEnvironmentVariableIsSet("LUMO_SKIN_FOLDER"))
        widgets::Skin::SetProgramFolder(qEnvironmentVariable("LUMO_SKIN_FOLDER"));
    PlayerState state;
    Course(state);
    Status status(state);
    const struct {
        const char *key, *text;
    } texts[] = {{"Label1", "Check your progress"},
                 {"Label2", "Module test scores"},
                 {"Label3", "Best:"},
                 {"Label4", "Last:"},
                 {"Label5", "Course progress"},
                 {"Label6", "visited"},
                 {"Label7", "not yet visited"},
                 {"Label8", "Key"},
                 {"ModStatus", "Modules"},
                 {"TopStatus", "Topics"},
                 {"Command1", "close"},
                 {"Command2", "help"}};
    for (const auto &t : texts)
        status.ApplyText(t.key, t.text);
    status.Clear_Form();
    status.FillProgressView();
    // show() returns at once, unlike ShowModal, so the row can be pointed at and the picture taken
    // right here.
    status.show();
    status.PointAtModuleRow(1);
    EXPECT_TRUE(status.grab().save(out + "/status_module_pointed.png"));
}

TEST(Status, ButtonHoverLooks)
{
    PlayerState state;
    Status status(state);
    // No course is needed, as the button looks do not depend on progress. Each move must light its
    // own button and put the one lit before back to rest; a move over the background puts back the
    // last.
    status.Prog_Cancel->mouseMoved();
    EXPECT_EQ(status.Prog_Cancel->PictureName(), "GL_CloseOn.jpg");
    EXPECT_EQ(status.Prog_Cancel->GetLabelLook(), widgets::LabelLook::Hover);
    status.Prog_Help->mouseMoved();
    EXPECT_EQ(status.Prog_Help->PictureName(), "PC_helpOn.jpg");
    EXPECT_EQ(status.Prog_Cancel->GetLabelLook(), widgets::LabelLook::Rest);
    EXPECT_EQ(status.Prog_Cancel->PictureName(), "GL_CloseOff.jpg");
    status.backgroundMouseMoved();
    EXPECT_EQ(status.Prog_Help->PictureName(), "PC_helpOff.jpg");
    EXPECT_EQ(status.Prog_Help->GetLabelLook(), widgets::LabelLook::Rest);
}

// The lists by keyboard: Up and Down in the modules point at a module as the mouse does (its
// scores and topics show), Enter goes to it; in the topics, Down moves and Enter goes there.
TEST(Status, ModulesAndTopicsByKeyboard)
{
    PlayerState state;
    Course(state);
    Status status(state);
    RecordingJumps jumps;
    status.jumps = &jumps;
    // A mask test, so a wider policy that includes Tab, such as Qt::StrongFocus, passes too.
    EXPECT_TRUE(status.MSFlexGrid1_0->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(status.MSFlexGrid1_1->focusPolicy() & Qt::TabFocus);

    QTimer::singleShot(0, &status, [&] {
        // From no row at all, the six keys lead to rows 0, 1, 0, 1, 2 and 2: the last press stays
        // on the final module instead of wrapping round.
        QTest::keyClick(status.MSFlexGrid1_0, Qt::Key_Down);  // the first module
        QTest::keyClick(status.MSFlexGrid1_0, Qt::Key_Down);
        QTest::keyClick(status.MSFlexGrid1_0, Qt::Key_Up);
        QTest::keyClick(status.MSFlexGrid1_0, Qt::Key_Down);
        QTest::keyClick(status.MSFlexGrid1_0, Qt::Key_Down);
        QTest::keyClick(status.MSFlexGrid1_0, Qt::Key_Down);  // no fourth module
        EXPECT_EQ(status.HoveredRow(), 2);
        EXPECT_EQ(status.MSFlexGrid1_1->rowCount(), 3) << "the third module's topics";
        status.MSFlexGrid1_1->setFocus(Qt::TabFocusReason);
        // Starting on topic 0, one Down reaches topic 1, so Return must ask for page 31.
        status.MSFlexGrid1_1->setCurrentCell(0, 0);
        QTest::keyClick(status.MSFlexGrid1_1, Qt::Key_Down);
        QTest::keyClick(status.MSFlexGrid1_1, Qt::Key_Return);
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &status, [&] { status.hide(); });
    watchdog.start(20000);
    status.ShowModal();
    EXPECT_EQ(jumps.calls, QStringList({"return", "current module3", "page 31"}));

    jumps.calls.clear();
    QTimer::singleShot(0, &status, [&] {
        // A single Down reaches the first module only if the last opening left no row pointed at;
        // had row 2 been kept, Return would not lead to page 10.
        QTest::keyClick(status.MSFlexGrid1_0, Qt::Key_Down);
        QTest::keyClick(status.MSFlexGrid1_0, Qt::Key_Return);
    });
    status.ShowModal();
    EXPECT_EQ(jumps.calls, QStringList({"return", "current module1", "page 10"}));
}
