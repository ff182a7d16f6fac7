// The content index built from small generated course folders, and its lookups.
#include "player/core/ContentIndex.h"
#include "player/core/CourseScan.h"
#include "player/core/PlayerState.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace lumo;
using namespace lumo::core;
using namespace lumo::core::ModuleInfo;

namespace {

// A course "T_PCK" in a temporary program folder.
class Course {
public:
    explicit Course(const QString &contentFolder = QStringLiteral("Content")) : contentName(contentFolder)
    {
        state.programFolder = dir.path();
        state.courseFolderName = QStringLiteral("\\T_PCK");
        QDir().mkpath(content());
    }
    QString content() const { return dir.path() + QStringLiteral("/T_PCK/") + contentName; }
    // The page file and, unless companion is null, its companion file.
    void page(const QString &stem, const QByteArray &companion = QByteArray(""))
    {
        test::writeFile(content() + u'/' + stem + QStringLiteral(".rtf"), "{\\rtf1 x}");
        if (!companion.isNull())
            test::writeFile(content() + u'/' + stem + QStringLiteral(".txt"), companion);
    }
    void open()
    {
        core::ModuleInfo::ResetCourseTables(state);
        state.pageCount = CountPages(state.content);
    }
    const ContentIndex &index() const { return state.content; }

    QTemporaryDir dir;
    QString contentName;
    PlayerState state;
};

// Two modules: pages 1 MOD, 2 PGE, 3 TOP, 4 PGE (module 1); 5 MOD (module 2), 6 SAT.
void twoModules(Course &c)
{
    // A MOD companion gives the module title on its first line and the title of the module's first
    // topic on its second. This one ends its lines with CR LF and page 5 with LF alone, so both
    // endings are exercised.
    c.page("000100010001MOD", "Basics\r\nGetting started\r\n0\r\npic.jpg\r\n10\r\n20\r\n");
    // The empty companion matters: a page without one would end the index here and hide the pages
    // after it.
    c.page("000200010002PGE");
    // A TOP companion gives its topic title on the first line, not the second.
    c.page("000300010003TOP", "Going further\n");
    c.page("000400010004PGE");
    c.page("000500020001MOD", "Advanced\nFirst steps\n");
    c.page("000600020002SAT");
    c.open();
}

}  // namespace

TEST(ContentIndex, BuildsModulesAndTopicsFromCompanionFiles)
{
    Course c;
    twoModules(c);
    const ContentIndex &ix = c.index();
    EXPECT_EQ(c.state.pageCount, 6);
    // moduleUpper is the highest index, not a count: 1 for two modules, -1 for none.
    ASSERT_EQ(ix.moduleUpper, 1);
    ASSERT_EQ(ix.modules.size(), 2u);

    const ModuleEntry &m0 = ix.modules[0];
    EXPECT_EQ(m0.number, 1);
    EXPECT_EQ(m0.title, "Basics");
    EXPECT_EQ(m0.firstPage, 1);
    EXPECT_EQ(m0.position, 0);
    ASSERT_EQ(m0.topics.size(), 2u);
    // Topic 0 comes from the MOD page itself, so it shares the module's first page; the TOP page 3
    // then adds topic 1.
    EXPECT_EQ(m0.topics[0].number, 0);
    EXPECT_EQ(m0.topics[0].title, "Getting started");
    EXPECT_EQ(m0.topics[0].firstPage, 1);
    EXPECT_EQ(m0.topics[1].number, 1);
    EXPECT_EQ(m0.topics[1].title, "Going further");
    EXPECT_EQ(m0.topics[1].firstPage, 3);

    const ModuleEntry &m1 = ix.modules[1];
    EXPECT_EQ(m1.number, 2);
    EXPECT_EQ(m1.title, "Advanced");
    EXPECT_EQ(m1.firstPage, 5);
    EXPECT_EQ(m1.position, 1);
    ASSERT_EQ(m1.topics.size(), 1u);
    EXPECT_EQ(m1.topics[0].title, "First steps");
}

TEST(ContentIndex, LookupsByPageModuleAndTopic)
{
    Course c;
    twoModules(c);
    const ContentIndex &ix = c.index();

    EXPECT_EQ(PageFileName(ix, 3), "000300010003TOP.rtf");
    EXPECT_EQ(CompanionFileName(ix, 3), "000300010003TOP.txt");
    EXPECT_EQ(CompanionNameOf("000300010003TOP.rtf"), "000300010003TOP.txt");
    // The module named by the page's own file, not the current one.
    const struct {
        int page;
        const char *topic;
    } topicOfPage[] = {
        {1, "Getting started"},
        {2, "Getting started"},
        {3, "Going further"},
        {4, "Going further"},
        {5, "First steps"},
        {6, "First steps"},
        {7, ""},
        {0, ""},
        {-3, ""},
    };
    for (const auto &t : topicOfPage)
        EXPECT_EQ(TopicTitleOfPage(ix, t.page), QString::fromUtf8(t.topic)) << "page " << t.page;

    EXPECT_EQ(ModuleIndexOf(ix, 2), 1);
    EXPECT_EQ(ModuleIndexOf(ix, 9), 0);  // unknown module numbers fall back to the first
    EXPECT_EQ(ModuleNumberAt(ix, 1), 2);
    EXPECT_EQ(ModuleNumberAt(ix, 5), 0);
    EXPECT_EQ(ModuleTitle(ix, 2), "Advanced");
    EXPECT_EQ(ModuleTitle(ix, 9), "Basics");

    EXPECT_EQ(ModuleFirstPage(ix, -1), 0);
    EXPECT_EQ(ModuleFirstPage(ix, 0), 1);
    EXPECT_EQ(ModuleFirstPage(ix, 1), 5);
    EXPECT_EQ(ModuleFirstPage(ix, ix.moduleUpper + 1), ix.moduleUpper);

    EXPECT_EQ(TopicFirstPage(ix, 1, 1), 3);
    EXPECT_EQ(TopicFirstPage(ix, 2, 0), 5);
    EXPECT_EQ(TopicFirstPage(ix, 2, 1), 0);
    EXPECT_EQ(TopicFirstPage(ix, 1, -1), 0);
    EXPECT_EQ(TopicIndexOf(ix, 1, "Going further"), 1);
    EXPECT_EQ(TopicIndexOf(ix, 1, "going further"), -1);  // case matters
    EXPECT_EQ(TopicIndexOf(ix, 2, "Going further"), -1);

    EXPECT_EQ(CurrentModuleName(ix, "module2"), "module2");
    EXPECT_EQ(CurrentModuleName(ix, ""), "module1");
}

TEST(ContentIndex, PageKindsIgnoreCaseButTheIndexDoesNot)
{
    Course c;
    c.page("000100010001MOD", "One\nIntro\n");
    c.page("000200010002mod", "Not a module\n");
    c.page("000300010003top", "Not a topic\n");
    c.page("000400010004sat");
    c.open();
    // The lower-case "mod" and "top" pages open no module and add no topic, yet IsPageKind below
    // still recognises page 2 as MOD.
    EXPECT_EQ(c.index().moduleUpper, 0);
    EXPECT_EQ(c.index().modules[0].topics.size(), 1u);
    EXPECT_TRUE(IsPageKind(c.index(), 2, "MOD"));
    EXPECT_TRUE(IsPageKind(c.index(), 4, "SAT"));
    EXPECT_FALSE(IsPageKind(c.index(), 4, "PGE"));
    EXPECT_FALSE(IsPageKind(c.index(), 9, "SAT"));
    EXPECT_EQ(PageKindOfName("000300010003top.rtf"), PageKind::TOP);
    EXPECT_EQ(PageKindOfName("0003000100030.rtf"), PageKind::None);
}

TEST(ContentIndex, DuplicateTopicTitlesGiveTheLowerIndex)
{
    Course c;
    c.page("000100010001MOD", "M\nSame\n");
    c.page("000200010002TOP", "Other\n");
    c.page("000300010003TOP", "Same\n");
    c.open();
    // The titles are Same, Other, Same at indexes 0, 1 and 2, so a search by title cannot reach
    // index 2.
    EXPECT_EQ(TopicIndexOf(c.index(), 1, "Same"), 0);
    EXPECT_EQ(TopicIndexOf(c.index(), 1, "Other"), 1);
}

TEST(ContentIndex, MalformedPackagesFallBackWithoutFailing)
{
    struct Case {
        const char *what;
        std::vector<std::pair<QString, QByteArray>> pages;  // null companion: none
        int pageCount;
        int moduleUpper;
        std::vector<int> moduleFirstPages;
    };
    const std::vector<Case> cases = {
        {"no pages at all", {}, -1, -1, {}},
        {"no page 1", {{"000200010002MOD", "M\nT\n"}}, -1, -1, {}},
        {"page 1 without companion", {{"000100010001MOD", QByteArray()}, {"000200010002MOD", "M\nT\n"}}, 2, -1, {}},
        {"a companion gap ends the index, not the page count",
         {{"000100010001MOD", "A\na\n"}, {"000200010002PGE", QByteArray()}, {"000300020003MOD", "B\nb\n"}},
         3,
         0,
         {1}},
        {"the page count stops at the first gap",
         {{"000100010001MOD", "A\na\n"}, {"000200010002PGE", ""}, {"000400020003MOD", "B\nb\n"}},
         2,
         0,
         {1}},
        {"a TOP page before any module starts nothing",
         {{"000100010001TOP", "stray\n"}, {"000200010002MOD", "A\na\n"}, {"000300010003TOP", "t\n"}},
         3,
         0,
         {2}},
        {"empty companion files give empty titles", {{"000100010001MOD", ""}, {"000200010002TOP", ""}}, 2, 0, {1}},
    };
    for (const Case &k : cases) {
        Course c;
        for (const auto &[stem, companion] : k.pages)
            c.page(stem, companion);
        c.open();
        const ContentIndex &ix = c.index();
        SCOPED_TRACE(k.what);
        EXPECT_EQ(c.state.pageCount, k.pageCount);
        EXPECT_EQ(ix.moduleUpper, k.moduleUpper);
        ASSERT_GE(ix.modules.size(), 1u);
        for (std::size_t i = 0; i < k.moduleFirstPages.size(); ++i)
            EXPECT_EQ(ix.modules[i].firstPage, k.moduleFirstPages[i]);
        // Lookups on any page, present or not, answer without failing.
        for (int p = -1; p <= 5; ++p) {
            (void)TopicTitleOfPage(ix, p);
            (void)ModuleTitle(ix, p);
            (void)TopicFirstPage(ix, p, p);
            (void)TopicIndexOf(ix, p, "x");
            (void)ModuleFirstPage(ix, p);
            (void)ResumePage(ix, p);
        }
    }
}

TEST(ContentIndex, TopicsJoinTheNewestModuleAndEmptyTitlesStayEmpty)
{
    Course c;
    c.page("000100010001MOD", "");
    c.page("000200010002TOP", "");
    c.open();
    const ModuleEntry &m = c.index().modules[0];
    EXPECT_EQ(m.title, "");
    // A topic with an empty title still takes its place. The size and first page prove it, since
    // the empty title alone would look like the answer for an unknown page.
    ASSERT_EQ(m.topics.size(), 2u);
    EXPECT_EQ(m.topics[1].firstPage, 2);
    EXPECT_EQ(TopicTitleOfPage(c.index(), 2), "");
}

TEST(ContentIndex, NamesAreMatchedWithoutRegardToCase)
{
    Course c(QStringLiteral("CONTENT"));
    // Written directly because page() always gives lower-case extensions.
    test::writeFile(c.content() + "/000100070001MOD.RTF", "{\\rtf1 x}");
    test::writeFile(c.content() + "/000100070001MOD.Txt", "Seven\nIntro\n");
    // Two page files for one number: the first in case-insensitive order is the page.
    test::writeFile(c.content() + "/0002b00070002PGE.rtf", "");
    // Written after the "b" file, so the expected name below cannot come from creation order.
    test::writeFile(c.content() + "/0002A00070002PGE.rtf", "");
    c.open();
    EXPECT_EQ(c.state.pageCount, 2);
    EXPECT_EQ(c.index().moduleUpper, 0);
    // The number is read from the file name, so the only module, at index 0, has number 7.
    EXPECT_EQ(c.index().modules[0].number, 7);
    EXPECT_EQ(PageFileName(c.index(), 2), "0002A00070002PGE.rtf");
}

TEST(ContentIndex, TheFolderIsListedOncePerOpening)
{
    // Lookups answer from the listing taken at the opening; the next opening sees the change.
    Course c;
    c.page("000100010001MOD", "A\na\n");
    c.open();
    c.page("000200010002PGE");
    QFile::remove(c.content() + "/000100010001MOD.rtf");
    // The deleted file is still named and the new page 2 is not, because both answers come from
    // the earlier listing.
    EXPECT_EQ(PageFileName(c.index(), 1), "000100010001MOD.rtf");
    EXPECT_EQ(PageFileName(c.index(), 2), "");
    c.open();
    EXPECT_EQ(PageFileName(c.index(), 1), "");
    // Page 2 is found although page 1 is gone: a name lookup does not depend on an unbroken run of
    // pages from 1.
    EXPECT_EQ(PageFileName(c.index(), 2), "000200010002PGE.rtf");
}

TEST(ContentIndex, ResumePageAfterSignIn)
{
    Course c;
    c.page("000100010001MOD", "A\na\n");
    c.page("000200010002PRT");
    c.page("000300010003PGE");
    c.page("000400010004sat");
    c.page("000500010005PGE");
    c.page("000600010006FIN");
    c.page("000700010007SUR");
    c.open();
    const struct {
        int last, resume;
    } cases[] = {{1, 1}, {2, 3}, {3, 3}, {4, 5}, {6, 1}, {7, 1}, {50, 50}};
    for (const auto &k : cases)
        EXPECT_EQ(ResumePage(c.index(), k.last), k.resume) << "last page " << k.last;
}

TEST(ContentIndex, NumbersAndModuleNames)
{
    const struct {
        const char *text;
        int value;
    } numbers[] = {{"0012", 12}, {"0000", 0}, {"", 0}, {"ab12", 0}, {"12ab", 12}, {" 7", 7}, {"-003", -3}};
    for (const auto &n : numbers)
        EXPECT_EQ(LeadingNumber(QString::fromUtf8(n.text)), n.value) << n.text;
    EXPECT_EQ(ModuleNumberOf("module12"), 12);
    EXPECT_EQ(ModuleNumberOf("module"), 0);
    EXPECT_EQ(ModuleNameOfPageFile("000300120001PGE.rtf"), "module12");
    EXPECT_EQ(ModuleNameOfPageFile("00"), "module0");
    EXPECT_EQ(ModuleNameOfPageFile(""), "");
}
