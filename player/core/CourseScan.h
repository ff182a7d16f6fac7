#pragma once
// Start-up logic without windows: the program folder, the scan for installed course packages
// beside the player, page-number padding and the page count of the open course.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace lumo::registry {
class Store;
}

namespace lumo::core {

struct PlayerState;
struct ContentIndex;

// One course package found by the scan.
struct CourseEntry {
    QString name;        // as listed: the folder name without its last four characters
    QString folderName;  // the folder's real name ("Demo_PCK")
};

// Sets programFolder to the given folder, or to the running program's folder when empty;
// one trailing separator is removed (the root "/" becomes the empty text, so that
// programFolder + "\Demo_PCK" still names "/Demo_PCK").
void SetProgramFolder(PlayerState &state, const QString &folder = {});

// Whether the course's key (product key + "\" + folder name) exists in the settings store.
bool IsCourseRegistered(const registry::Store &store, const QString &folderName);

// The course packages of the program folder: the sub-folders whose name contains "_PCK"
// (case ignored) and that isRegistered accepts, sorted by listed name without regard to case.
std::vector<CourseEntry> ScanCourses(const QString &programFolder,
                                     const std::function<bool(const QString &)> &isRegistered);
// The same, registered in the given settings store, or (in the system installation's folder)
// installed for every account.
std::vector<CourseEntry> ScanCourses(const QString &programFolder, const registry::Store &store);
// The same for an account whose store may not exist yet (null): only the courses installed for
// every account count then.
std::vector<CourseEntry> ScanCourses(const QString &programFolder, const registry::Store *store);

// The folder of the course listed under this name: the first scanned course so listed, or
// the name + "_PCK" when none is.
QString CourseFolderOf(const std::vector<CourseEntry> &courses, const QString &listedName);

// The listed name of a course folder: the folder name without its last four characters.
QString CourseDisplayName(const QString &folderName);

// The page number as four digits with leading zeros (7 -> "0007"); the empty text for a
// number that does not fit in four digits or is negative.
QString PadPageNumber(int page);

// The page count of the open course: the last n of 1, 2, 3, ... for which a page file
// "NNNN*.rtf" exists before the first gap; -1 without page 1.
std::int16_t CountPages(const ContentIndex &index);

}  // namespace lumo::core
