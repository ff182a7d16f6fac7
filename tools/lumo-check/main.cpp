// lumo-check: looks at installed course packages the way the player reads them and lists
// what a course author should fix before shipping.
//
//   lumo-check [--json] PROGRAM_FOLDER [COURSE]
//
// Courses are the registered packages beside the player (the settings store at
// $LUMO_REGISTRY, as the player finds them), read without changing it. Exit status: 0 no problem, 1 problems found,
// 2 bad arguments.
#include "CourseCheck.h"

#include "platform/files/Files.h"
#include "platform/program/ProgramInfo.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

using namespace lumo;
using namespace lumo::core;

namespace {

const char *const kUsageText =
    "usage: lumo-check [--json] PROGRAM_FOLDER [COURSE]\n"
    "  Checks the registered course packages beside the player (settings store:\n"
    "  $LUMO_REGISTRY, read and never changed), or only COURSE. Exit status: 0 no problem, 1 problems,\n"
    "  2 bad arguments.\n";

int usage(QTextStream &err)
{
    err << kUsageText;
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (const int answered = lumo::program::AnswerHelpOrVersion(argc, argv, "lumo-check", kUsageText); answered >= 0)
        return answered;
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    bool json = false;
    QStringList positional;
    for (const QString &a : app.arguments().mid(1)) {
        if (a == QLatin1String("--json"))
            json = true;
        else if (a == QLatin1String("-h") || a == QLatin1String("--help"))
            return usage(err), 0;
        else if (a.startsWith(u'-') && a.size() > 1)
            return err << "lumo-check: unknown option " << a << "\n", usage(err);
        else
            positional << a;
    }
    if (positional.isEmpty() || positional.size() > 2)
        return usage(err);

    const QString programFolder = files::Resolve(positional[0]);
    if (programFolder.isEmpty() || !files::FolderExists(programFolder)) {
        err << "lumo-check: no program folder " << positional[0] << "\n";
        return 2;
    }
    // Read as the player reads it: nothing through a link out of its package.
    files::ConfinePackages(programFolder);
    // A checker only reads: without a store only the courses installed for every account count
    // (as for the player's first start on a fresh account), and an existing store is
    // read from a copy, so neither the store nor its folder is ever created or changed.
    const QString storePath = registry::Store::DefaultPath();
    QTemporaryDir snapshot;
    std::unique_ptr<registry::Store> store;
    if (QFileInfo(storePath).isFile()) {
        const QString copy = snapshot.filePath(QStringLiteral("registry.db"));
        bool copied = snapshot.isValid() && QFile::copy(storePath, copy);
        // Commits not yet folded into the store file live in its write-ahead log.
        if (copied && QFileInfo::exists(storePath + QStringLiteral("-wal")))
            copied = QFile::copy(storePath + QStringLiteral("-wal"), copy + QStringLiteral("-wal"));
        if (copied)
            store = std::make_unique<registry::Store>(copy);
        if (!store || !store->IsOpen()) {
            err << "lumo-check: cannot read the settings store " << registry::Store::ShownAddress(storePath) << "\n";
            return 2;
        }
    }
    std::vector<CourseEntry> courses = ScanCourses(programFolder, store.get());
    if (positional.size() == 2) {
        const QString wanted = positional[1];
        std::vector<CourseEntry> chosen;
        for (const CourseEntry &c : courses)
            if (c.name.compare(wanted, Qt::CaseInsensitive) == 0
                || c.folderName.compare(wanted, Qt::CaseInsensitive) == 0)
                chosen.push_back(c);
        if (chosen.empty()) {
            err << "lumo-check: no registered course " << wanted << " in " << programFolder
                << " (a course is a folder whose name contains \"_PCK\", registered under " << registry::kProductKey
                << "\\<folder name>)\n";
            if (!store)
                err << "lumo-check: there is no settings store at " << registry::Store::ShownAddress(storePath) << "\n";
            return 2;
        }
        courses = {chosen.front()};
    } else if (courses.empty()) {
        err << "lumo-check: no registered course package in " << programFolder
            << " (the player would say \"No course currently detected.\")\n";
        if (!store)
            err << "lumo-check: there is no settings store at " << registry::Store::ShownAddress(storePath) << "\n";
        if (json)
            out << "{}\n";
        return 1;
    }

    bool problems = false;
    QJsonObject all;
    for (const CourseEntry &c : courses) {
        const check::CourseReport report = check::CheckCourse(programFolder, c);
        problems = problems || !report.problems.isEmpty();
        if (json && positional.size() == 2)
            out << QJsonDocument(check::ToJson(report)).toJson(QJsonDocument::Indented);
        else if (json)
            all.insert(c.name, check::ToJson(report));
        else
            out << check::ToText(report);
    }
    if (json && positional.size() == 1)
        out << QJsonDocument(all).toJson(QJsonDocument::Indented);
    return problems ? 1 : 0;
}
