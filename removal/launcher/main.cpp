// LUMOREMOVE: the program the learner starts to remove the player. It copies LUMOUNIST out of
// the install folder into a private temporary folder, starts that copy and ends at once, so that
// nothing of the install folder is in use while LUMOUNIST deletes it. While it runs it holds
// the "Uninstall" lock, which tells LUMOUNIST that it has not ended yet.
#include "platform/files/Files.h"
#include "platform/install/Installation.h"
#include "platform/program/ProgramInfo.h"
#include "removal/common/Removal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

using namespace lumo;

namespace {

// The install folder as read by GetCourseFolder, or an empty text after the user was told why.
QString GetCourseFolder()
{
    QString folder;
    if (install::ReadInstallFolder(folder) != install::ProductKey::Found) {
        // Without a usable "path" there is nothing to copy LUMOUNIST from: the same message as
        // a missing product key.
        removal::ShowWarning(QStringLiteral("Course not found."));
        return {};
    }
    return folder;
}

// Removes the copy and its private folder (a copy that never ran).
void RemoveCopy(const QString &copy)
{
    QFile::remove(copy);
    QDir().rmdir(QFileInfo(copy).absolutePath());
}

int Run()
{
    removal::HoldUninstallLock();
    const QString folder = GetCourseFolder();
    if (folder.isEmpty())
        return 1;

    const QString original =
        files::Resolve(files::Join(QDir::fromNativeSeparators(folder), QString::fromLatin1(removal::kDeleterProgram)));
    if (original.isEmpty()) {
        removal::ShowWarning(QStringLiteral("%1 is missing from the install folder %2.")
                                 .arg(QLatin1String(removal::kDeleterProgram), folder));
        return 1;
    }
    // A folder of this user's own, made new for this copy: no other account can have prepared
    // a file or a link at the copy's path. LUMOUNIST removes the copy and the folder when done.
    const QString privateFolder = removal::MakePrivateCopyFolder();
    if (privateFolder.isEmpty()) {
        removal::ShowWarning(QStringLiteral("Could not make a private temporary folder for %1.")
                                 .arg(QLatin1String(removal::kDeleterProgram)));
        return 1;
    }
    const QString copy = QDir(privateFolder).filePath(QString::fromLatin1(removal::kDeleterProgram));
    if (!QFile::copy(original, copy)) {
        removal::ShowWarning(QStringLiteral("Could not copy %1 to %2.").arg(original, copy));
        RemoveCopy(copy);
        return 1;
    }
    QFile::setPermissions(copy, QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);

    // Started from its private folder, so that the install folder is not its working folder.
    if (::isatty(STDIN_FILENO)) {
        // On a terminal the shell waits for the answer: this process becomes LUMOUNIST, whose
        // question is asked on the terminal and whose exit code the shell receives. The lock is
        // let go with the change (its descriptor closes on exec), and nothing of the install
        // folder stays in use.
        const QByteArray program = QFile::encodeName(copy);
        if (::chdir(QFile::encodeName(privateFolder).constData()) == 0) {
            char *const args[] = {const_cast<char *>(removal::kDeleterProgram), nullptr};
            ::execv(program.constData(), args);
        }
        removal::ShowWarning(QStringLiteral("Could not start %1.").arg(copy));
        RemoveCopy(copy);
        return 1;
    }
    QProcess deleter;
    deleter.setProgram(copy);
    deleter.setWorkingDirectory(privateFolder);
    if (!deleter.startDetached()) {
        removal::ShowWarning(QStringLiteral("Could not start %1.").arg(copy));
        RemoveCopy(copy);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    const int answered = program::AnswerHelpOrVersion(
        argc, argv, "LUMOREMOVE",
        "usage: LUMOREMOVE\n"
        "Removes the installed player with its courses, learners and progress, after the\n"
        "uninstaller's question. On a terminal it waits for the answer and exits non-zero when\n"
        "nothing was removed. Takes no arguments.\n",
        program::Arguments::None);
    if (answered >= 0)
        return answered;
    const auto app = install::MakeApplication<QApplication>(argc, argv, QStringLiteral("LUMOREMOVE"));
    return Run();
}
