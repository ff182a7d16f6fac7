// The page companion file and the link file's lines.
#include "player/core/CompanionFile.h"
#include "player/core/LinkFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::core;
using Kind = MediaEntry::Kind;

TEST(CompanionFile, TitleLinesFollowThePageKind)
{
    const struct {
        const char *name;
        int lines;
    } cases[] = {{"000100010001MOD.rtf", 2},
                 {"000100010001mod.rtf", 2},
                 {"000300010003TOP.rtf", 1},
                 {"000200010002PGE.rtf", 0},
                 {"000600010006SAT.rtf", 0}};
    for (const auto &k : cases)
        EXPECT_EQ(CompanionTitleLines(QString::fromUtf8(k.name)), k.lines) << k.name;

    const CompanionFile mod = ParseCompanionFile("Module title\r\nFirst topic\r\n", 2);
    EXPECT_EQ(mod.title, "Module title");
    EXPECT_EQ(mod.topicTitle, "First topic");
    EXPECT_TRUE(mod.media.empty());
    const CompanionFile top = ParseCompanionFile("Topic\n3\nmap.jpg\n100\n200\n", 1);
    EXPECT_EQ(top.title, "Topic");
    ASSERT_EQ(top.media.size(), 1u);
    EXPECT_EQ(top.media[0].holder, 3);
    EXPECT_EQ(top.media[0].file, "map.jpg");
    EXPECT_EQ(top.media[0].left, 100);
    EXPECT_EQ(top.media[0].top, 200);
    EXPECT_TRUE(ParseCompanionFile("", 2).title.isEmpty());
}

TEST(CompanionFile, MediaLines)
{
    const CompanionFile f =
        ParseCompanionFile("intro.dcr\n10\n20\n300\n\n"  // Director: empty height gives 0
                           "movie.swf\n\n300\n"          // Flash: empty left line
                           "\n"                          // an empty line between entries is skipped
                           "7\nphoto.jpg\n1\n2\n"
                           "9\nnowhere.jpg\n1\n2\n"  // holder out of range: not placed
                           "x\nbad.jpg\n1\n2\n"
                           "Movie.DCR\n1\n2\n3\n",  // ".dcr" is matched with its case: a holder line
                           0);
    ASSERT_EQ(f.media.size(), 3u);
    EXPECT_EQ(f.media[0].kind, Kind::Director);
    EXPECT_EQ(f.media[0].file, "intro.dcr");
    EXPECT_EQ(f.media[0].left, 10);
    EXPECT_EQ(f.media[0].top, 20);
    EXPECT_EQ(f.media[0].width, 300);
    EXPECT_EQ(f.media[0].height, 0);
    EXPECT_EQ(f.media[1].kind, Kind::Flash);
    EXPECT_EQ(f.media[1].left, std::nullopt);
    EXPECT_EQ(f.media[1].top, 300);
    EXPECT_EQ(f.media[2].kind, Kind::Picture);
    EXPECT_EQ(f.media[2].holder, 7);
    EXPECT_EQ(f.rejected, (QStringList{"9", "x", "Movie.DCR"}));
}

TEST(CompanionFile, AnEmptyFirstMediaLinePlacesNothing)
{
    // Holder 0 is not even reached here: an empty line where the first entry should start ends the
    // media, while one between entries is skipped.
    EXPECT_TRUE(ParseCompanionFile("\n0\npic.jpg\n1\n2\n", 0).media.empty());
    EXPECT_TRUE(ParseCompanionFile("M\nT\n\n0\npic.jpg\n1\n2\n", 2).media.empty());
    // A truncated entry still gives what it has.
    const CompanionFile f = ParseCompanionFile("clip.swf", 0);
    ASSERT_EQ(f.media.size(), 1u);
    EXPECT_EQ(f.media[0].left, std::nullopt);
}

TEST(LinkFile, ParsesOneLine)
{
    const struct {
        const char *line;
        bool ok;
        const char *text, *target;
    } cases[] = {
        {"Read the guide <guide.pdf", true, "Read the guide", "guide.pdf"},
        {"See module two <00010003", true, "See module two", "00010003"},
        {"Library <docs", true, "Library", "docs"},
        {"a <b <c", true, "a", "b <c"},  // split at the first " <"
        {" <target", true, "", "target"},
        {"text <", true, "text", ""},
        {"no marker<here", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto &k : cases) {
        const auto link = ParseLinkLine(QString::fromUtf8(k.line));
        ASSERT_EQ(link.has_value(), k.ok) << k.line;
        if (link) {
            EXPECT_EQ(link->text, QString::fromUtf8(k.text));
            EXPECT_EQ(link->target, QString::fromUtf8(k.target));
        }
    }
}

TEST(CompanionFile, AbsurdPositionsAndSizesAreBoundedToThePageArea)
{
    using namespace PageArea;
    const CompanionFile f = ParseCompanionFile("big.dcr\n-5000\n99999999999\n4294967296\n-3\n"  // beyond 32 bits
                                               "edge.dcr\n0\n0\n20000\n20000\n"                 // larger than the page
                                               "fine.dcr\n10\n20\n300\n400\n"                   // kept as written
                                               "far.swf\n-2147483648\n900000\n"
                                               "near.swf\n300\n\n"  // kept; empty line stays empty
                                               "1\nfar.jpg\n123456789\n-1\n"
                                               "2\nnear.jpg\n9960\n2400\n",
                                               0);
    QStringList moved;
    const std::vector<MediaEntry> m = BoundToPageArea(f.media, &moved);
    ASSERT_EQ(m.size(), 7u);
    EXPECT_EQ(moved, (QStringList{"big.dcr", "edge.dcr", "far.swf", "far.jpg"}));
    // Every moved frame lies inside the page area.
    for (int i : {0, 1}) {
        EXPECT_GE(*m[i].left, kLeft);
        EXPECT_GE(*m[i].top, kTop);
        EXPECT_LE(*m[i].left + m[i].width, kRight);
        EXPECT_LE(*m[i].top + m[i].height, kBottom);
    }
    EXPECT_EQ(m[0].height, 0);  // a negative size shows nothing
    EXPECT_EQ(m[1].width, kWidth);
    EXPECT_EQ(m[1].height, kHeight);
    EXPECT_EQ(m[2].left, 10);
    EXPECT_EQ(m[2].width, 300);
    EXPECT_EQ(*m[3].left + kFlashOffsetLeft, kLeft);
    EXPECT_EQ(*m[3].top + kFlashOffsetTop + kFlashHeight, kBottom);
    EXPECT_EQ(m[4].left, 300);
    EXPECT_EQ(m[4].top, std::nullopt);
    EXPECT_EQ(m[5].left, kRight - 1);
    EXPECT_EQ(m[5].top, kTop);
    EXPECT_EQ(m[6].left, 9960);
    EXPECT_EQ(m[6].top, 2400);
}
