// The course scan, the program folder, page numbers and the page count.
#include "player/core/CourseScan.h"
#include "player/core/PlayerState.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>

using namespace lumo;
using namespace lumo::core;

namespace {

std::vector<QString> listed(const std::vector<CourseEntry> &courses)
{
    std::vector<QString> names;
    for (const CourseEntry &c : courses)
        names.push_back(c.name);
    return names;
}

}  // namespace

TEST(CourseScan, ListsRegisteredCourseFoldersSortedByName)
{
    QTemporaryDir dir;
    for (const char *folder : {"Zeta_PCK", "Demo_PCK", "alpha_pck", "A_pck_old", "Unregistered_PCK", "Plain"})
        QDir().mkpath(dir.path() + u'/' + QString::fromUtf8(folder));
    test::writeFile(dir.path() + "/x_PCK", "a file, not a folder");
    // Key names compare without regard to case, as in the settings store.
    // "alpha_pck" is registered as ALPHA_PCK.
    const QSet<QString> keys = {"zeta_pck", "demo_pck", "alpha_pck", "a_pck_old", "x_pck", "plain"};
    const auto registered = [&](const QString &name) { return keys.contains(name.toLower()); };

    const auto courses = ScanCourses(dir.path(), registered);
    EXPECT_EQ(listed(courses), (std::vector<QString>{"A_pck", "alpha", "Demo", "Zeta"}));
    // The folder name travels with the listed name, so the course opens even when the
    // suffix is not at the end of the name.
    ASSERT_EQ(courses.size(), 4u);
    EXPECT_EQ(courses[0].folderName, "A_pck_old");
    EXPECT_EQ(courses[2].folderName, "Demo_PCK");
    EXPECT_EQ(CourseFolderOf(courses, "A_pck"), "A_pck_old");
    EXPECT_EQ(CourseFolderOf(courses, "alpha"), "alpha_pck");
    EXPECT_EQ(CourseFolderOf(courses, "Gone"), "Gone_PCK");

    EXPECT_TRUE(ScanCourses(dir.path(), [](const QString &) { return false; }).empty());
    EXPECT_TRUE(ScanCourses(dir.path() + "/missing", registered).empty());
}

TEST(CourseScan, ProgramFolderDropsOneTrailingSeparator)
{
    const struct {
        const char *given, *kept;
    } cases[] = {{"/opt/lumo", "/opt/lumo"}, {"/opt/lumo/", "/opt/lumo"}, {"/", ""}, {"C:\\", "C:"}};
    for (const auto &k : cases) {
        PlayerState s;
        SetProgramFolder(s, QString::fromUtf8(k.given));
        EXPECT_EQ(s.programFolder, QString::fromUtf8(k.kept)) << k.given;
    }
    PlayerState s;
    SetProgramFolder(s);
    EXPECT_FALSE(s.programFolder.isEmpty());
    s.courseFolderName = "\\Demo_PCK";
    SetProgramFolder(s, "/");
    EXPECT_EQ(s.CourseFolder(), "/Demo_PCK");
}

TEST(CourseScan, PadPageNumber)
{
    const struct {
        int page;
        const char *text;
    } cases[] = {{7, "0007"},    {12, "0012"}, {123, "0123"}, {4567, "4567"}, {0, "0000"},
                 {9999, "9999"}, {10000, ""},  {12345, ""},   {-5, ""}};
    for (const auto &k : cases)
        EXPECT_EQ(PadPageNumber(k.page), QString::fromUtf8(k.text)) << k.page;
}

TEST(CourseScan, CountPagesStopsAtTheFirstGap)
{
    QTemporaryDir dir;
    PlayerState s;
    s.programFolder = dir.path();
    s.courseFolderName = "\\C_PCK";
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12})
        test::writeFile(dir.path() + "/C_PCK/content/" + PadPageNumber(n) + "00010001PGE.rtf", "");
    test::writeFile(dir.path() + "/C_PCK/content/0011.txt", "");  // a companion is not a page
    core::ModuleInfo::ResetCourseTables(s);
    EXPECT_EQ(CountPages(s.content), 10);
}
