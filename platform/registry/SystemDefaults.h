#pragma once
// Courses installed for every account of the machine. A system installation (the Debian
// package, or "lumo-setup add-course --system") registers its courses in one small read-only
// file instead of the installing account's settings store; the player treats a course listed
// there as registered when the account's own store lacks its key. Learners and progress stay in
// each account's own store.
//
// The file is <folder>/courses.conf, the folder being $LUMO_SYSTEM_DIR, else /var/lib/lumo:
//
//   # comment
//   path=/opt/lumo/
//   course=Coffee_PCK
//   course=Tea_PCK
#include <QString>
#include <QStringList>

namespace lumo::registry {

// The program folder of the system installation when the file names none.
inline constexpr const char *kSystemProgramFolder = "/opt/lumo";

struct SystemDefaults {
    QString programFolder;  // the "path" line, without a trailing "/"; empty when absent
    QStringList courses;    // course package folder names, as written

    static QString Folder();  // $LUMO_SYSTEM_DIR, else /var/lib/lumo
    static QString FilePath(const QString &folder = Folder());

    // The defaults as the file holds them; empty when there is no file or it cannot be read.
    // Lines it does not know are skipped.
    static SystemDefaults Load(const QString &folder = Folder());

    // Whether the course package folder is listed, letter case ignored as in the store.
    bool HasCourse(const QString &folderName) const;
    // The program folder named by the file, else kSystemProgramFolder.
    QString ProgramFolderOrDefault() const;
    // Whether two paths name the same existing folder (links resolved).
    static bool SameFolder(const QString &a, const QString &b);

    // Adds the course (when not listed yet) and sets the program folder, then replaces the file
    // whole, readable by every account. On failure the old file stays and error says why.
    static bool AddCourse(const QString &folderName, const QString &programFolder, QString &error,
                          const QString &folder = Folder());
    // Takes the course off the list (letter case ignored); nothing to do when it is not listed.
    // On failure the old file stays and error says why.
    static bool RemoveCourse(const QString &folderName, QString &error, const QString &folder = Folder());

private:
    // Replaces the file whole with these defaults, readable by every account.
    bool Save(QString &error, const QString &folder) const;
};

}  // namespace lumo::registry
