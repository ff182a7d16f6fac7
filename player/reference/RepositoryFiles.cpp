/*
 * Lists the documents in a course's repository folder and copies a chosen one to a folder of the
 * user's. Each document carries two names: the bytes the file system holds, used to open it, and a
 * display text, used for sorting, messages and the name of the copy. A copy asked for by text is
 * first looked up in a fresh listing, then takes the same path as one picked from the list. That
 * path checks the names, settles overwriting, opens the source and writes through a temporary
 * file, so an existing destination is replaced only once the copy is complete.
 */
#include "player/reference/RepositoryFiles.h"

#include "platform/files/FileNames.h"
#include "platform/files/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumo::reference {

// When the joined path resolves to nothing, it is returned as written, so the result is not proof
// that the folder exists.
QString RepositoryFolder(const QString &courseFolder)
{
    const QString written = files::Join(courseFolder, QStringLiteral("\\Repository"));
    const QString real = files::Resolve(written);
    return real.isEmpty() ? written : real;
}

// An empty folder name and a failed listing both give an empty list; the caller cannot tell them
// from a folder without documents.
std::vector<Document> ListDocumentFiles(const QString &folder)
{
    std::vector<Document> documents;
    std::vector<files::DirEntry> entries;
    // Listed by bytes: Qt's own listing turns a name that is no UTF-8 into a text that names
    // no file, and such a document would vanish from the list.
    if (folder.isEmpty() || !files::ListEntries(files::PathBytes(folder), entries))
        return documents;
    for (const files::DirEntry &e : entries) {
        if (e.kind != files::NodeKind::File || e.name.startsWith('.'))
            continue;
        documents.push_back({files::DisplayName(e.name), e.name});
    }
    std::sort(documents.begin(), documents.end(), [](const Document &a, const Document &b) {
        // Case is ignored first, then breaks ties, so "b", "a", "A" sort as "A", "a", "b". Names
        // that display alike fall back to their bytes, which keeps the order independent of the
        // directory's.
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        if (c != 0)
            return c < 0;
        return a.name != b.name ? a.name < b.name : a.fileName < b.fileName;
    });
    return documents;
}

QStringList ListDocuments(const QString &folder)
{
    QStringList names;
    for (const Document &d : ListDocumentFiles(folder))
        names.append(d.name);
    return names;
}

QString DocumentPath(const QString &folder, const Document &document)
{
    return files::OpenablePath(files::JoinBytes(files::PathBytes(folder), document.fileName));
}

DetachOutcome DetachDocument(const QString &folder, const QString &name, const QString &destinationFolder,
                             const std::function<bool()> &askOverwrite)
{
    // The name as listed from the folder names the file as it stands (it may hold "\", made
    // on Linux); only a name that is not listed is matched without regard to case.
    const std::vector<Document> documents = ListDocumentFiles(folder);
    const QByteArray bytes = files::PathBytes(name);
    // With "A.txt" and "a.txt" both listed, "a.txt" finds itself here; "A.TXT" fails here and the
    // second search takes "A.txt", the first in list order.
    auto found = std::find_if(documents.begin(), documents.end(),
                              [&](const Document &d) { return d.fileName == bytes || d.name == name; });
    if (found == documents.end())
        found = std::find_if(documents.begin(), documents.end(),
                             [&](const Document &d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
    if (found == documents.end()) {
        DetachOutcome out;
        out.error = QStringLiteral("The document \"%1\" could not be read: it is not there.").arg(name);
        return out;
    }
    return DetachDocument(folder, *found, destinationFolder, askOverwrite);
}

// Failures fill error and leave result at its initial value; only a refusal and a finished copy
// set result.
DetachOutcome DetachDocument(const QString &folder, const Document &document, const QString &destinationFolder,
                             const std::function<bool()> &askOverwrite)
{
    DetachOutcome out;
    const QString &name = document.name;
    // The names come from the list, never a path: keep them inside both folders.
    auto plain = [](const QString &n) {
        return !n.isEmpty() && !n.contains(QLatin1Char('/')) && n != QLatin1String("..") && n != QLatin1String(".");
    };
    if (!plain(name) || !plain(files::PathText(document.fileName))) {
        out.error = QStringLiteral("The document name is not valid.");
        return out;
    }
    out.destination = QDir(destinationFolder).filePath(name);
    // Without a callback an existing file counts as declined. The question comes before the source
    // is opened, so a yes can still end in an error.
    if (QFileInfo::exists(out.destination) && !(askOverwrite && askOverwrite())) {
        out.result = DetachResult::Declined;
        return out;
    }

    // Read as every file of a package is: by the bytes of its name, never behind a link out of
    // the package, a pipe never waited on.
    const int fd =
        files::OpenPath(files::JoinBytes(files::PathBytes(folder), document.fileName), O_RDONLY | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Saved before later calls can change errno. It means something only when opening or fstat
        // failed, so the wrong file type is told apart by fd first.
        const int error = errno;
        const bool gone = fd < 0 && (error == ENOENT || error == EXDEV || error == ELOOP);
        const QString why = fd >= 0 ? QStringLiteral("it is not a document.")
                            : gone  ? QStringLiteral("it is not there.")
                                    : QString::fromLocal8Bit(std::strerror(error));
        if (fd >= 0)
            ::close(fd);
        out.error = QStringLiteral("The document \"%1\" could not be read: %2").arg(name, why);
        return out;
    }
    QFile source;
    // From here source owns the descriptor and closes it on every return.
    if (!source.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        out.error = QStringLiteral("The document \"%1\" could not be read: %2").arg(name, source.errorString());
        return out;
    }
    QSaveFile target(out.destination);
    // Where no temporary file can be created, opening fails instead of writing straight into the
    // destination.
    target.setDirectWriteFallback(false);
    if (!target.open(QIODevice::WriteOnly)) {
        out.error = QStringLiteral("The copy could not be saved in \"%1\": %2")
                        .arg(QDir::toNativeSeparators(destinationFolder), target.errorString());
        return out;
    }
    QByteArray chunk;
    // A file of 2.5 MiB takes three reads. An empty chunk means the end or a read error, hence the
    // check after the loop.
    while (!(chunk = source.read(1 << 20)).isEmpty()) {
        if (target.write(chunk) != chunk.size()) {
            // Taken before cancelWriting, which sets an error text of its own.
            const QString why = target.errorString();
            target.cancelWriting();
            out.error = QStringLiteral("The copy could not be saved in \"%1\": %2")
                            .arg(QDir::toNativeSeparators(destinationFolder), why);
            return out;
        }
    }
    if (source.error() != QFileDevice::NoError) {
        target.cancelWriting();
        out.error = QStringLiteral("The document \"%1\" could not be read: %2").arg(name, source.errorString());
        return out;
    }
    if (!target.commit()) {
        out.error = QStringLiteral("The copy could not be saved in \"%1\": %2")
                        .arg(QDir::toNativeSeparators(destinationFolder), target.errorString());
        return out;
    }
    out.result = DetachResult::Copied;
    return out;
}

}  // namespace lumo::reference
