// lumo-setup: installs the player for a user and removes it again.
//
//   lumo-setup install DEST [--from FOLDER] [--force]
//                                                copy a program folder (default: the build's demo
//                                                folder) into DEST, write DEST/st6unst.log and
//                                                register the player and its courses; refused
//                                                while another installation is registered,
//                                                unless forced
//   lumo-setup add-course FOLDER                 copy a course package (NAME_PCK) beside the
//                                                installed player and register it
//   lumo-setup add-course --system FOLDER        the same for every account, beside the system
//                                                installation (/opt/lumo)
//   lumo-setup remove-course NAME [--keep-progress]
//                                                delete a course package and, unless kept, its
//                                                learners and progress
//   lumo-setup remove-course --system NAME       delete a course installed for every account
//                                                (each account's learners and progress stay)
//   lumo-setup uninstall [/n] LOG [--yes]        remove what the install log lists, after asking
#include "platform/files/Files.h"
#include "platform/install/Installation.h"
#include "platform/program/ProgramInfo.h"
#include "tools/lumo-setup/Setup.h"

#include <QApplication>
#include <cstdio>

namespace {

const char kUsage[] = "usage: lumo-setup install DEST [--from FOLDER] [--force]\n"
                      "       lumo-setup add-course [--system] FOLDER\n"
                      "       lumo-setup remove-course NAME [--keep-progress]\n"
                      "       lumo-setup remove-course --system NAME\n"
                      "       lumo-setup uninstall [/n] LOG [--yes]\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (const int answered = lumo::program::AnswerHelpOrVersion(argc, argv, "lumo-setup", kUsage); answered >= 0)
        return answered;
    const bool asks = argc > 1 && QByteArray(argv[1]) == "uninstall";
    const auto app = lumo::install::MakeApplication<QApplication>(argc, argv, QStringLiteral("lumo-setup"), asks);

    // Paths as the system gives them: a folder named in Windows-1252 bytes keeps its name.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << lumo::files::PathText(argv[i]);
    if (args.isEmpty())
        return Usage();
    const QString command = args.takeFirst();
    lumo::setup::Options options;
    options.from = QStringLiteral(LUMO_DEFAULT_PROGRAM_FOLDER);
    QStringList operands;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--from") && i + 1 < args.size())
            options.from = args[++i];
        else if (a == QLatin1String("--yes") || a == QLatin1String("-y"))
            options.yes = true;
        else if (a == QLatin1String("--force") && command == QLatin1String("install"))
            options.force = true;
        else if (a == QLatin1String("--keep-progress"))
            options.keepProgress = true;
        else if (a == QLatin1String("--system")
                 && (command == QLatin1String("add-course") || command == QLatin1String("remove-course")))
            options.system = true;
        else if (a.compare(QLatin1String("/n"), Qt::CaseInsensitive) == 0 && command == QLatin1String("uninstall"))
            continue;  // the uninstaller's switch for a log named on the command line
        else if (a.startsWith(QLatin1String("--")))
            return Usage();
        else
            operands << a;
    }
    if (operands.size() != 1)
        return Usage();
    if (command == QLatin1String("install"))
        return lumo::setup::Install(operands[0], options);
    if (command == QLatin1String("add-course"))
        return options.system ? lumo::setup::AddSystemCourse(operands[0]) : lumo::setup::AddCourse(operands[0]);
    if (command == QLatin1String("remove-course"))
        return lumo::setup::RemoveCourse(operands[0], options);
    if (command == QLatin1String("uninstall"))
        return lumo::setup::Uninstall(operands[0], options);
    return Usage();
}
