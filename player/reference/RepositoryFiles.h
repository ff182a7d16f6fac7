#pragma once
// The document repository of a course: the folder "\Repository" inside the course folder,
// its list of documents, and detaching (saving a copy of) a document into another folder.
#include <QString>
#include <QStringList>
#include <functional>

namespace lumo::repository {

// programFolder + courseFolderName + "\Repository" (names matched without regard to case);
// the written path when the folder does not exist.
QString RepositoryFolder(const QString &courseFolder);

// Names of the plain and read-only files of the folder, sorted without regard to case.
// Hidden files (names starting with "."), sub-folders, links and special files are left out.
// A missing folder gives an empty list.
QStringList ListDocuments(const QString &folder);

enum class DetachResult { Copied, Declined, Failed };

struct DetachOutcome {
    DetachResult result = DetachResult::Failed;
    QString destination;  // the path of the copy
    QString error;        // why a copy failed, in words for the learner
};

// Copies folder/name into destinationFolder. When a file of that name exists there,
// askOverwrite() decides (false: nothing is copied). The copy is written beside the
// destination and moved into place only when complete, so a failed copy (folder not
// writable, disk full) leaves an existing file as it was.
DetachOutcome DetachDocument(const QString &folder, const QString &name, const QString &destinationFolder,
                             const std::function<bool()> &askOverwrite);

} // namespace lumo::repository
