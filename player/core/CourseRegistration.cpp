// The parts of the course scan that ask the settings store. Kept apart from CourseScan.cpp so
// that code using only the scan's rules does not need the store.
#include "platform/registry/Registry.h"
#include "platform/registry/SystemDefaults.h"
#include "player/core/CourseScan.h"

namespace lumo::core {

bool IsCourseRegistered(const registry::Store &store, const QString &folderName)
{
    if (folderName.isEmpty())
        return false;
    return store.OpenKey(QString::fromLatin1(registry::kProductKey) + u'\\' + folderName) == registry::Ok;
}

std::vector<CourseEntry> ScanCourses(const QString &programFolder, const registry::Store &store)
{
    return ScanCourses(programFolder, &store);
}

std::vector<CourseEntry> ScanCourses(const QString &programFolder, const registry::Store *store)
{
    // In the system installation's folder, its courses count for every account whose own
    // store lacks them, and for an account that has no store yet.
    const registry::SystemDefaults system = registry::SystemDefaults::Load();
    const bool systemFolder = !system.courses.isEmpty() && !programFolder.isEmpty()
                              && registry::SystemDefaults::SameFolder(programFolder, system.ProgramFolderOrDefault());
    return ScanCourses(programFolder, [&](const QString &name) {
        return (store && IsCourseRegistered(*store, name)) || (systemFolder && system.HasCourse(name));
    });
}

}  // namespace lumo::core
