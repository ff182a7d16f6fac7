// Which pages count as near a Flash page, so that the Flash player is started ahead of one and
// never for a learner who stays among text pages.
#include "player/core/ContentIndex.h"
#include "player/core/FlashPages.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::core;

namespace {

// page  kind  media
// 1     MOD   none (its titles name a ".swf": titles are not media)
// 2     PGE   none
// 3     PGE   Flash movie
// 4     SAT   none (a test page: Previous passes over it)
// 5     PGE   none
// 6     PGE   none
// 7     PGE   Director movie only
// 8     PGE   no companion file
// 9     MOD   Flash movie after its two title lines
class FlashPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString content = dir.path() + QStringLiteral("/Content/");
        const struct {
            const char *stem;
            QByteArray companion;
        } pages[] = {
            {"000100010000MOD", "Playing intro.swf\r\nWhy .swf movies\r\n"},
            {"000200010000PGE", ""},
            {"000300010000PGE", "intro.swf\r\n100\r\n200\r\n"},
            {"000400010000SAT", ""},
            {"000500010000PGE", ""},
            {"000600010000PGE", ""},
            {"000700010000PGE", "clip.dcr\r\n100\r\n200\r\n3000\r\n2000\r\n"},
            {"000800010000PGE", QByteArray()},
            {"000900020000MOD", "Module Two\r\nMovies\r\nlesson.swf\r\n\r\n\r\n"},
        };
        for (const auto &p : pages) {
            test::writeFile(content + QLatin1String(p.stem) + QStringLiteral(".rtf"), "{\\rtf1 x}");
            if (!p.companion.isNull())
                test::writeFile(content + QLatin1String(p.stem) + QStringLiteral(".txt"), p.companion);
        }
        index.listing.Open(content);
    }

    QTemporaryDir dir;
    ContentIndex index;
    static constexpr int kPages = 9;
};

TEST_F(FlashPages, APageIsAFlashPageWhenItsCompanionPlacesAMovie)
{
    for (int page = 0; page <= kPages + 1; ++page)
        EXPECT_EQ(IsFlashPage(index, page), page == 3 || page == 9) << "page " << page;
}

TEST_F(FlashPages, AFlashPageIsNearFromItselfAndOneStepAway)
{
    const struct {
        int page;
        bool near;
        const char *why;
    } cases[] = {
        {1, false, "the next page has text only"},
        {2, true, "Next leads to the Flash page"},
        {3, true, "the page itself"},
        {4, true, "Previous leads to the Flash page"},
        {5, true, "Previous passes over the test page to the Flash page"},
        {6, false, "Previous leads to a text page, Next to a Director page"},
        {7, false, "neither neighbour places a Flash movie"},
        {8, true, "Next leads to the module page with a movie"},
        {9, true, "the last page itself"},
        {0, false, "no page"},
        {10, false, "past the last page"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FlashPageNear(index, c.page, kPages), c.near) << "page " << c.page << ": " << c.why;
}

TEST_F(FlashPages, TheLastPageCountedEndsTheLookAhead)
{
    // With the course counted up to page 8, page 9 is not reached by Next.
    EXPECT_FALSE(FlashPageNear(index, 8, 8));
}

TEST_F(FlashPages, ALinkTargetLeadsToTheFirstPageOfItsModuleAndTopic)
{
    const struct {
        const char *target;
        int page;
    } cases[] = {
        {"00000000", 1},               // module 1, topic 0: the first of its pages
        {"00010000", 9},               // module 2
        {"0001000", 0},                // too short to name a topic
        {"00050000", 0},               // no such module
        {"0000000?", 0},               // wildcards never reach the search
        {"intro.pdf", 0},              // a document
        {"0001.0000", 0}, {"www", 0},  // the repository window
        {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LinkTargetPage(index, QString::fromLatin1(c.target)), c.page) << c.target;
}

// Page 7 is far from both Flash pages (3 and 9): only a jump open to the learner brings one
// ahead, and only when it lands on a Flash page.
TEST_F(FlashPages, AJumpOpenToTheLearnerBringsAFlashPageAhead)
{
    const struct {
        int page;
        std::vector<int> topics;
        const char *link;
        bool ahead;
        const char *why;
    } cases[] = {
        {7, {}, "", false, "no menu open, no link under the pointer"},
        {7, {1, 5, 7}, "", false, "the open topic menu lists text pages only"},
        {7, {1, 3}, "", true, "a topic of the open menu starts on the Flash page"},
        {7, {9}, "", true, "a module page with a movie"},
        {7, {}, "00000000", false, "the link leads to a text page"},
        {7, {}, "00010000", true, "the link leads to the module page with a movie"},
        {7, {}, "lesson.swf", false, "a document link opens no page"},
        {7, {0, 42}, "00090000", false, "topics and a link the course lacks"},
        {2, {}, "", true, "the page on show is a step away from a Flash page"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FlashPageAhead(index, c.page, kPages, JumpsAhead{c.topics, QString::fromLatin1(c.link)}), c.ahead)
            << "page " << c.page << ": " << c.why;
}

TEST(FlashPagesWithoutCourse, NothingIsNear)
{
    ContentIndex index;
    index.listing.Open(QStringLiteral("/nonexistent/Content"));
    EXPECT_FALSE(FlashPageNear(index, 1, 3));
    EXPECT_FALSE(IsFlashPage(index, 1));
}

}  // namespace
