#include "player/reference/RepositoryFiles.h"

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

QStringList ListDocuments(const QString &folder)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    const QDir dir(folder);
    if (!dir.exists())
        return names;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    for (const QFileInfo &fi : entries) {
        if (fi.isSymLink() || !fi.isFile() || fi.isHidden() || fi.fileName().startsWith(QLatin1Char('.')))
            continue;
        names.append(fi.fileName());
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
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

    QFile source(files::Resolve(QDir(folder).filePath(name)));  // names matched without regard to case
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
