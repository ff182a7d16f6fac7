#include "player/reference/RepositoryFiles.h"

#include "platform/files/FileNames.h"
#include "platform/files/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace lumo::repository {

QString RepositoryFolder(const QString &courseFolder)
{
    const QString written = files::Join(courseFolder, QStringLiteral("\\Repository"));
    const QString real = files::Resolve(written);
    return real.isEmpty() ? written : real;
}

std::vector<Document> ListDocumentFiles(const QString &folder)
{
    std::vector<Document> documents;
    std::vector<files::DirEntry> entries;
    // Listed by bytes: Qt's own listing turns a name that is no UTF-8 into a text that names
    // no file, and such a document would vanish from the list.
    if (folder.isEmpty() || !files::ListEntries(QFile::encodeName(folder), entries))
        return documents;
    for (const files::DirEntry &e : entries) {
        if (e.kind != files::NodeKind::File || e.name.startsWith('.'))
            continue;
        documents.push_back({files::DisplayName(e.name), e.name});
    }
    std::sort(documents.begin(), documents.end(), [](const Document &a, const Document &b) {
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
    return files::OpenablePath(files::JoinBytes(QFile::encodeName(folder), document.fileName));
}

DetachOutcome DetachDocument(const QString &folder, const QString &name, const QString &destinationFolder,
                             const std::function<bool()> &askOverwrite)
{
    DetachOutcome out;
    // The name comes from the list, never a path: keep it inside both folders.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") || name == QLatin1String(".")) {
        out.error = QStringLiteral("The document name is not valid.");
        return out;
    }
    out.destination = QDir(destinationFolder).filePath(name);
    if (QFileInfo::exists(out.destination) && !(askOverwrite && askOverwrite())) {
        out.result = DetachResult::Declined;
        return out;
    }

    // The name as listed from the folder names the file as it stands (it may hold "\", made
    // on Linux); only a name that is not there is matched without regard to case.
    const QString listed = QDir(folder).filePath(name);
    QFile source(QFileInfo::exists(listed) ? listed : files::Resolve(listed));
    if (!source.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("The document \"%1\" could not be read: %2").arg(name, source.errorString());
        return out;
    }
    QSaveFile target(out.destination);
    target.setDirectWriteFallback(false);
    if (!target.open(QIODevice::WriteOnly)) {
        out.error = QStringLiteral("The copy could not be saved in \"%1\": %2")
                        .arg(QDir::toNativeSeparators(destinationFolder), target.errorString());
        return out;
    }
    QByteArray chunk;
    while (!(chunk = source.read(1 << 20)).isEmpty()) {
        if (target.write(chunk) != chunk.size()) {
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

} // namespace lumo::repository
