// Which course folders the settings store registers.
#include "platform/registry/Registry.h"
#include "player/core/CourseScan.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace lumo;
using namespace lumo::core;

// Registers keys in a temporary settings store and checks that a course counts only when its key
// lies under the product key. The folder scan is then held to the same rule.
TEST(CourseRegistration, AFolderCountsOnlyWithItsKey)
{
    QTemporaryDir dir;
    // Set up before the store, which is opened without a path of its own.
    test::ScopedRegistry scoped(dir.path());
    registry::Store store;
    ASSERT_TRUE(store.IsOpen());
    const QString product = QString::fromLatin1(registry::kProductKey);
    ASSERT_EQ(store.CreateKey(product + "\\Demo_PCK"), registry::Ok);
    ASSERT_EQ(store.CreateKey("SOFTWARE\\Other\\Elsewhere_PCK"), registry::Ok);

    EXPECT_TRUE(IsCourseRegistered(store, "Demo_PCK"));
    EXPECT_TRUE(IsCourseRegistered(store, "DEMO_pck"));  // key names ignore case
    EXPECT_FALSE(IsCourseRegistered(store, "Elsewhere_PCK"));
    EXPECT_FALSE(IsCourseRegistered(store, "Missing_PCK"));
    EXPECT_FALSE(IsCourseRegistered(store, ""));

    const QString program = dir.path() + "/program";
    // All three folders exist on disk, so only the lack of a key under the product can keep two of
    // them out of the list.
    for (const char *folder : {"Demo_PCK", "Elsewhere_PCK", "Missing_PCK"})
        QDir().mkpath(program + u'/' + QString::fromUtf8(folder));
    const auto courses = ScanCourses(program, store);
    ASSERT_EQ(courses.size(), 1u);
    EXPECT_EQ(courses[0].name, "Demo");
    EXPECT_EQ(courses[0].folderName, "Demo_PCK");
}
