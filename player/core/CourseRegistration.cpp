// The parts of the course scan that ask the settings store. Kept apart from CourseScan.cpp so
// that code using only the scan's rules does not need the store.
#include "platform/registry/Registry.h"
#include "player/core/CourseScan.h"

namespace lumo {

bool IsCourseRegistered(const registry::Store &store, const QString &folderName)
{
    if (folderName.isEmpty())
        return false;
    return store.OpenKey(QString::fromLatin1(registry::kProductKey) + u'\\' + folderName) == registry::Ok;
}

std::vector<CourseEntry> ScanCourses(const QString &programFolder, const registry::Store &store)
{
    return ScanCourses(programFolder, [&store](const QString &name) { return IsCourseRegistered(store, name); });
}

} // namespace lumo
