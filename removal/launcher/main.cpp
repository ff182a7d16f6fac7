// LUMOREMOVE: the program the learner starts to remove the player. It copies LUMOUNIST out of
// the install folder into the temporary folder, starts that copy and ends at once, so that
// nothing of the install folder is in use while LUMOUNIST deletes it. While it runs it holds
// the "Uninstall" lock, which tells LUMOUNIST that it has not ended yet.
#include "platform/files/Files.h"
#include "removal/common/Removal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

using namespace lumo;

namespace {

// The install folder as read by GetCourseFolder, or an empty text after the user was told why.
QString GetCourseFolder()
{
    QString folder;
    if (removal::ReadInstallFolder(folder) != removal::ProductKey::Found) {
        // Without a usable "path" there is nothing to copy LUMOUNIST from: the same message as
        // a missing product key.
        removal::ShowWarning(QStringLiteral("Course not found."));
        return {};
    }
    return folder;
}

int Run()
{
    removal::HoldUninstallLock();
    const QString folder = GetCourseFolder();
    if (folder.isEmpty())
        return 1;

    const QString original = files::Resolve(files::Join(QDir::fromNativeSeparators(folder), QString::fromLatin1(removal::kDeleterProgram)));
    const QString copy = QDir(QDir::tempPath()).filePath(QString::fromLatin1(removal::kDeleterProgram));
    if (original.isEmpty()) {
        removal::ShowWarning(QStringLiteral("%1 is missing from the install folder %2.").arg(QLatin1String(removal::kDeleterProgram), folder));
        return 1;
    }
    QFile::remove(copy);
    if (!QFile::copy(original, copy)) {
        removal::ShowWarning(QStringLiteral("Could not copy %1 to %2.").arg(original, copy));
        return 1;
    }
    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner | QFile::ReadOwner);

    // Started from the temporary folder, so that the install folder is not its working folder.
    QProcess deleter;
    deleter.setProgram(copy);
    deleter.setWorkingDirectory(QDir::tempPath());
    if (!deleter.startDetached()) {
        removal::ShowWarning(QStringLiteral("Could not start %1.").arg(copy));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const auto app = removal::MakeApplication(argc, argv, QStringLiteral("LUMOREMOVE"));
    return Run();
}
