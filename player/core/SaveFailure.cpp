#include "player/core/SaveFailure.h"

#include "platform/registry/Registry.h"
#include "player/core/MessageSink.h"
#include "player/core/Services.h"

#include <QFileInfo>
#include <sys/statvfs.h>
#include <unistd.h>

namespace lumo::core::ModuleInfo {

namespace {

// Less room than this on the store's file system is taken for a full disk: a save of even a
// large progress list writes far less.
constexpr qint64 kRoomForASave = 1024 * 1024;

}  // namespace

QString SaveFailureReason(const registry::Store &store, const QString &address)
{
    if (store.IsServer()) {
        // Away from the server, a save goes to this computer's copy: both failed.
        return store.IsOnline() ? QStringLiteral("the server refused it")
                                : QStringLiteral("the server cannot be reached and this computer's copy of it "
                                                 "cannot be written either");
    }
    const QFileInfo file(address);
    const QByteArray folder = QFile::encodeName(file.absolutePath());
    struct statvfs fs {};
    const bool known = !address.isEmpty() && ::statvfs(folder.constData(), &fs) == 0;
    // Read-only first: a read-only file system may count no free room at all.
    if ((known && (fs.f_flag & ST_RDONLY))
        || (file.exists() && ::access(QFile::encodeName(file.absoluteFilePath()).constData(), W_OK) != 0))
        return QStringLiteral("the file it is kept in is read-only");
    if (known && qint64(fs.f_bavail) * qint64(fs.f_frsize) < kRoomForASave)
        return QStringLiteral("the disk is full");
    if (!store.IsOpen())
        return QStringLiteral("the file it is kept in could not be opened");
    return QString();
}

QString SaveFailureSentence(const QString &reason)
{
    if (reason.isEmpty())
        return QStringLiteral("Your progress could not be saved because the file it is kept in did not accept it.");
    return QStringLiteral("Your progress could not be saved because %1.").arg(reason);
}

bool SaveOrAsk(const Services &services, SaveMoment moment, const std::function<int()> &save)
{
    const QString giveUp =
        QString::fromLatin1(moment == SaveMoment::ChangingCourse ? kSaveOpenWithout : kSaveEndWithout);
    for (;;) {
        if (save() == registry::Ok)
            return true;
        if (!services.messages)
            return false;
        const QString reason = services.store ? SaveFailureReason(*services.store, services.storeAddress) : QString();
        if (!services.messages->AskRetry(SaveFailureSentence(reason), QString::fromLatin1(kProgramTitle),
                                         QString::fromLatin1(kSaveTryAgain), giveUp))
            return false;
    }
}

}  // namespace lumo::core::ModuleInfo
