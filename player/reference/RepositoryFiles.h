#pragma once
// The document repository of a course: the folder "\Repository" inside the course folder,
// its list of documents, and detaching (saving a copy of) a document into another folder.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace lumo::reference {

// programFolder + courseFolderName + "\Repository" (names matched without regard to case);
// the written path when the folder does not exist.
QString RepositoryFolder(const QString &courseFolder);

// A document of the repository: its name as shown, and the bytes that name the file. The two
// differ for names made on Windows in Windows-1252 bytes ("Caf\xe9.pdf" is shown "Café.pdf").
struct Document {
    QString name;
    QByteArray fileName;
};

// The plain and read-only files of the folder, by every name the folder holds (whatever its
// bytes), sorted by shown name without regard to case. Hidden files (names starting with "."),
// sub-folders, links and special files are left out. A missing folder gives an empty list.
std::vector<Document> ListDocumentFiles(const QString &folder);

// The shown names of ListDocumentFiles.
QStringList ListDocuments(const QString &folder);

// A path by which Qt and the programs it starts open the document's very file (a link to it,
// named by the shown name, where the bytes of its name are no UTF-8).
QString DocumentPath(const QString &folder, const Document &document);

enum class DetachResult { Copied, Declined, Failed };

struct DetachOutcome {
    DetachResult result = DetachResult::Failed;
    QString destination;  // the path of the copy
    QString error;        // why a copy failed, in words for the learner
};

// Copies the document of folder into destinationFolder, under its shown name. When a file of
// that name exists there, askOverwrite() decides (false: nothing is copied). The copy is
// written beside the destination and moved into place only when complete, so a failed copy
// (folder not writable, disk full) leaves an existing file as it was.
DetachOutcome DetachDocument(const QString &folder, const Document &document, const QString &destinationFolder,
                             const std::function<bool()> &askOverwrite);
// The same for the document listed under name (its shown name or the bytes of its file's name;
// else one of that name without regard to case).
DetachOutcome DetachDocument(const QString &folder, const QString &name, const QString &destinationFolder,
                             const std::function<bool()> &askOverwrite);

}  // namespace lumo::reference
