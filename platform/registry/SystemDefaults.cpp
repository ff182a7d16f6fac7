/*
 * Keeps a program folder and a list of course names in a small key=value text file. Load parses
 * the file into a plain object, and HasCourse and ProgramFolderOrDefault answer from that object
 * without touching the disk. AddCourse and RemoveCourse load the current state, change it in
 * memory and pass it to Save, which composes the whole text anew, so comments and unknown lines of
 * the old file are not carried over.
 */
#include "platform/registry/SystemDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace lumo::registry {

namespace {

QString WithoutTrailingSlash(QString path)
{
    // The size test keeps the root: "//" becomes "/", not an empty string, which would count as no
    // folder.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

}  // namespace

QString SystemDefaults::Folder()
{
    const QString dir = qEnvironmentVariable("LUMO_SYSTEM_DIR");
    return dir.isEmpty() ? QStringLiteral("/var/lib/lumo") : dir;
}

QString SystemDefaults::FilePath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("courses.conf"));
}

SystemDefaults SystemDefaults::Load(const QString &folder)
{
    SystemDefaults d;
    QFile f(FilePath(folder));
    if (!f.open(QIODevice::ReadOnly))
        return d;
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        // -1 means there is no "=", 0 an empty key.
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        // Only the key is trimmed, as blanks may belong to a folder name: "course = Tea" yields "
        // Tea".
        const QString value = QFile::decodeName(line.mid(eq + 1));
        if (value.isEmpty())
            continue;
        if (key == "course" && !value.contains(u'/') && !value.contains(u'\\'))
            d.courses << value;
        else if (key == "path")
            d.programFolder = WithoutTrailingSlash(value);
    }
    return d;
}

bool SystemDefaults::HasCourse(const QString &folderName) const
{
    return !folderName.isEmpty() && courses.contains(folderName, Qt::CaseInsensitive);
}

QString SystemDefaults::ProgramFolderOrDefault() const
{
    return programFolder.isEmpty() ? QString::fromLatin1(kSystemProgramFolder) : programFolder;
}

bool SystemDefaults::SameFolder(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    // The canonical path of a missing folder is empty; without the first test two missing folders
    // would compare equal.
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

bool SystemDefaults::AddCourse(const QString &folderName, const QString &programFolder, QString &error,
                               const QString &folder)
{
    // A line break would split the entry in two when Load reads it back, and Load drops course
    // names with a separator.
    if (folderName.isEmpty() || folderName.contains(u'/') || folderName.contains(u'\\') || folderName.contains(u'\n')
        || programFolder.contains(u'\n')) {
        error = QStringLiteral("\"%1\" cannot be listed as a course").arg(folderName);
        return false;
    }
    SystemDefaults d = Load(folder);
    d.programFolder = WithoutTrailingSlash(programFolder);
    if (!d.HasCourse(folderName))
        d.courses << folderName;
    return d.Save(error, folder);
}

bool SystemDefaults::RemoveCourse(const QString &folderName, QString &error, const QString &folder)
{
    SystemDefaults d = Load(folder);
    if (!d.HasCourse(folderName))
        return true;
    d.courses.removeIf([&](const QString &c) { return c.compare(folderName, Qt::CaseInsensitive) == 0; });
    // Save appends "/" to the folder, so an empty one would be written as "path=/" and read back
    // as the root.
    if (d.programFolder.isEmpty())
        d.programFolder = d.ProgramFolderOrDefault();
    return d.Save(error, folder);
}

bool SystemDefaults::Save(QString &error, const QString &folder) const
{
    const SystemDefaults &d = *this;
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    QByteArray text = "# Courses installed for every account of this machine, written by\n"
                      "# \"lumo-setup add-course --system\". Each account's learners and progress\n"
                      "# stay in its own settings store.\n";
    text += "path=" + QFile::encodeName(d.programFolder) + "/\n";
    for (const QString &c : d.courses)
        text += "course=" + QFile::encodeName(c) + '\n';
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so returning
    // before that leaves the old file as it was.
    QSaveFile f(FilePath(folder));
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
        error = QStringLiteral("cannot write %1: %2").arg(FilePath(folder), f.errorString());
        return false;
    }
    if (!f.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(FilePath(folder), f.errorString());
        return false;
    }
    // Every account reads this file, whatever the writer's umask.
    QFile::setPermissions(FilePath(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther);
    return true;
}

}  // namespace lumo::registry
