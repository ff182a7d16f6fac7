// LUMOUNIST: started by LUMOREMOVE from the temporary folder. Waits until LUMOREMOVE has ended,
// runs the setup tool's uninstaller on the installation's log and, when the uninstaller removed
// the player, deletes what is left of the install folder and the product key with every
// course's learners and progress. Before anything is deleted it makes sure the folder is an
// installation: never a root, the home folder or a folder above them, and never a folder
// without the install log and the player.
#include "platform/files/Files.h"
#include "platform/install/Installation.h"
#include "platform/program/ProgramInfo.h"
#include "platform/registry/Registry.h"
#include "removal/common/Removal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cstdio>

using namespace lumo;

namespace {

// Lets events run for ms milliseconds (the hidden window's Timer1).
void WaitWithEvents(int ms)
{
    QEventLoop loop;
    QTimer Timer1;
    Timer1.setSingleShot(true);
    QObject::connect(&Timer1, &QTimer::timeout, &loop, &QEventLoop::quit);
    Timer1.start(ms);
    loop.exec();
}

// The uninstaller's command line: $LUMO_UNINSTALLER (a program with its first arguments) if
// set, else "lumo-setup uninstall" found on the PATH, in the install folder or beside the
// original of this program; then "/n" and the install log.
QStringList UninstallerCommand(const QString &folder, const QString &log)
{
    QStringList command = QProcess::splitCommand(qEnvironmentVariable("LUMO_UNINSTALLER"));
    if (command.isEmpty()) {
        const QString name = QStringLiteral("lumo-setup");
        QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty()) {
            const QString original =
                QFileInfo(QDir(folder).filePath(QString::fromLatin1(removal::kDeleterProgram))).canonicalFilePath();
            QStringList places{folder};
            if (!original.isEmpty())
                places << QFileInfo(original).absolutePath();
            program = QStandardPaths::findExecutable(name, places);
        }
        if (program.isEmpty())
            return {};
        command << program << QStringLiteral("uninstall");
    }
    command << QStringLiteral("/n") << log;
    return command;
}

// ExecCmd: runs the command line with this program's standard channels and waits, without a
// time limit, until it ends. Its exit code is not used.
bool ExecCmd(const QStringList &command)
{
    QProcess process;
    process.setProgram(command.first());
    process.setArguments(command.mid(1));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start();
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    return true;
}

int Run()
{
    QString folder;
    switch (install::ReadInstallFolder(folder)) {
    case install::ProductKey::Missing: removal::ShowWarning(QStringLiteral("Course not located.")); return 1;
    case install::ProductKey::NoPath: return 1;
    case install::ProductKey::Found: break;
    }

    // Wait until LUMOREMOVE (the holder of the "Uninstall" lock) has gone, then one second more.
    while (removal::IsUninstallLockHeld()) {
        QCoreApplication::processEvents();
        QThread::msleep(100);
    }
    WaitWithEvents(1000);

    // The folder as checked, held open from here on: whatever becomes of its path while the
    // uninstaller waits for the user, nothing is deleted except through this handle.
    QString installFolder;
    files::FolderHandle handle;
    if (const QString why = install::NotAnInstallationReason(folder, installFolder, handle); !why.isEmpty()) {
        removal::ShowWarning(QStringLiteral("Nothing was removed: %1.").arg(why));
        return 1;
    }
    const QString log = files::Resolve(files::Join(installFolder, QString::fromLatin1(install::kInstallLog)));
    const QByteArray player(install::kPlayerProgram);

    const QStringList command = UninstallerCommand(installFolder, log);
    if (command.isEmpty() || !ExecCmd(command)) {
        removal::ShowWarning(
            command.isEmpty()
                ? QStringLiteral("The uninstaller lumo-setup was not found; nothing was removed.")
                : QStringLiteral("Could not start the uninstaller %1; nothing was removed.").arg(command.first()));
        return 1;
    }
    files::ClearListingCache();

    // The uninstaller may have waited for the user without limit: the folder must still be the
    // one checked, at the same path, reached through no link (or be deleted whole).
    const bool gone = handle.IsDeleted();
    if (!gone && !handle.StillAtPath()) {
        removal::ShowWarning(
            QStringLiteral(
                "The install folder %1 was moved or replaced while the uninstaller ran; nothing more was deleted.")
                .arg(installFolder));
        return 1;
    }
    if (handle.Has(player, true)) {
        // Cancelled or failed: the player is still there, nothing is deleted.
        std::fprintf(stderr,
                     "LUMOUNIST: the player in %s was not removed (the uninstall was cancelled or failed); nothing was "
                     "deleted.\n",
                     qPrintable(installFolder));
        return 1;
    }

    // What the uninstaller left (learners' files, folders it did not create), then the folder
    // itself. Links are removed as links, never followed.
    const bool contents = handle.RemoveContents();
    const bool self = gone || (contents && handle.RemoveSelf());

    registry::Store store;
    const bool key = store.DeleteTree(QString::fromLatin1(registry::kProductKey)) == registry::Ok
                     || store.OpenKey(QString::fromLatin1(registry::kProductKey)) != registry::Ok;
    if (!self || !key) {
        removal::ShowWarning(
            !self ? QStringLiteral("The player was removed, but some files of %1 could not be deleted.")
                        .arg(installFolder)
                  : QStringLiteral("The player was removed, but its settings could not be deleted from %1.")
                        .arg(registry::Store::DefaultPath()));
        return 1;
    }
    return 0;
}

// Removes this program's own copy and its private folder when it runs from one.
void RemoveOwnCopy()
{
    const QString program = QCoreApplication::applicationFilePath();
    if (!removal::IsPrivateCopy(program))
        return;
    QFile::remove(program);
    QDir().rmdir(QFileInfo(program).absolutePath());
}

}  // namespace

int main(int argc, char **argv)
{
    const int answered = program::AnswerHelpOrVersion(
        argc, argv, "LUMOUNIST",
        "usage: LUMOUNIST\n"
        "Started by LUMOREMOVE: runs the uninstaller on the installed player's log and, when it\n"
        "removed the player, deletes the rest of the install folder and the player's settings\n"
        "with every course's learners and progress. Takes no arguments.\n",
        program::Arguments::None);
    if (answered >= 0)
        return answered;
    const auto app = install::MakeApplication<QApplication>(argc, argv, QStringLiteral("LUMOUNIST"));
    const int code = Run();
    RemoveOwnCopy();
    return code;
}
