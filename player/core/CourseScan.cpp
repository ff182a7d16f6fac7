/*
 * Finds the player's own folder and the course packages in a program folder, and converts between
 * course names, folder names and page numbers. SetProgramFolder stores the folder in the state; a
 * scan lists the sub-folders of the folder it is given, and CourseFolderOf leads from a listed
 * name back to its folder. The page count reads the content listing, so the course has to be
 * opened before it.
 */
#include "player/core/CourseScan.h"

#include "platform/files/Files.h"
#include "player/core/ContentIndex.h"
#include "player/core/PlayerState.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace lumo::core {

void SetProgramFolder(PlayerState &state, const QString &folder)
{
    QString f = folder;
    if (f.isEmpty() && QCoreApplication::instance())
        f = QCoreApplication::applicationDirPath();
    if (f.isEmpty())  // no application object yet: the folder of the running executable
        f = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
    if (f.endsWith(u'/') || f.endsWith(u'\\'))
        f.chop(1);
    state.programFolder = f;
    // Nothing the player reads from here may lead out of the package it lies in.
    files::ConfinePackages(f);
}

std::vector<CourseEntry> ScanCourses(const QString &programFolder,
                                     const std::function<bool(const QString &)> &isRegistered)
{
    std::vector<CourseEntry> courses;
    // A root program folder is kept as the empty text; list "/" then.
    const QString folder = programFolder.isEmpty() ? QStringLiteral("/") : programFolder;
    for (const QString &name : files::Find(folder, QStringLiteral("*"), files::EntryKind::Folders)) {
        if (!name.contains(QLatin1String("_PCK"), Qt::CaseInsensitive))
            continue;
        if (isRegistered && isRegistered(name))
            courses.push_back({CourseDisplayName(name), name});
    }
    // Names that differ only in case are ordered by a second, case-sensitive comparison, so the
    // result does not depend on the order of the listing.
    std::stable_sort(courses.begin(), courses.end(), [](const CourseEntry &a, const CourseEntry &b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return courses;
}

QString CourseFolderOf(const std::vector<CourseEntry> &courses, const QString &listedName)
{
    for (const CourseEntry &c : courses)
        if (c.name == listedName)
            return c.folderName;
    return listedName + QStringLiteral("_PCK");
}

QString CourseDisplayName(const QString &folderName)
{
    // QString::left returns the whole text for a negative length, so a name under four characters
    // needs the 0 to come out empty.
    return folderName.left(std::max<qsizetype>(0, folderName.size() - 4));
}

QString PadPageNumber(int page)
{
    if (page < 0 || page > 9999)
        return {};
    return QStringLiteral("%1").arg(page, 4, 10, QLatin1Char('0'));
}

std::int16_t CountPages(const ContentIndex &index)
{
    if (index.listing.PageFile(1).isEmpty())
        return -1;
    int n = 1;
    // Pages 1, 2 and 4 give 2, as the gap at 3 ends the count.
    while (n < ContentListing::kMaxPage && !index.listing.PageFile(n + 1).isEmpty())
        ++n;
    return std::int16_t(n);
}

}  // namespace lumo::core
