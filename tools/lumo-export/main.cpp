// lumo-export: one course package as a SCORM package (SCORM 1.2 or SCORM 2004 4th edition) that
// plays in a browser and in any learning management system. Reads the program folder and the
// course package the way the player does; never writes to a settings store.
#include "CourseExport.h"

#include "ReportModel.h"
#include "ReportSources.h"
#include "platform/movies/FlashLoader.h"
#include "platform/program/ProgramInfo.h"
#include "platform/registry/SystemDefaults.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>

#include <cstdio>

using namespace lumo;

namespace {

// kFailed means that no package was made; kPartial means that it was written and only its Flash
// pages are affected, so scripts can tell the two apart.
enum Exit { kDone = 0, kFailed = 1, kUsage = 2, kPartial = 3 };

// The options and exit statuses here repeat what main parses and returns, so a change there needs
// one here too.
const char *const kHelp =
    "usage: lumo-export [OPTION]... COURSE\n"
    "Write the LUMO course COURSE as one SCORM package (a zip file) that any learning management\n"
    "system (Moodle and others) can load, and that also plays unpacked from a folder in a browser.\n"
    "\n"
    "COURSE is the course's name as the player lists it (\"Demo\"), or its package folder\n"
    "(\"Demo_PCK\"); letter case does not matter. Nothing is ever written to a settings store.\n"
    "\n"
    "Options:\n"
    "      --format=FORMAT        scorm12 (the default) or scorm2004 (4th edition)\n"
    "  -o, --output=FILE          write the package to FILE (replaced as a whole only once it is\n"
    "                             complete); by default COURSE.zip in the current folder\n"
    "  -p, --program-folder=DIR   the program folder that holds the course package; by default\n"
    "                             the folder the installation recorded (the user's settings store,\n"
    "                             else the system installation)\n"
    "\n"
    "The package holds imsmanifest.xml, the web player (index.html and lumo/), the course's pages\n"
    "converted once (text, tables, pictures), its tests, glossary, repository documents, skin\n"
    "pictures, interface texts and, when a page plays a Flash movie, the Ruffle emulator\n"
    "(LUMO_RUFFLE_DIR, else the ruffle folder of the program folder or of the build).\n"
    "\n"
    "The learner's progress is kept in the LMS's suspend_data. SCORM 1.2 keeps at most 4,096\n"
    "characters: a course whose record could need more is refused (export it as scorm2004).\n"
    "\n"
    "Exit status:\n"
    "  0  the package was written\n"
    "  1  no package: the course or the program folder could not be found, the course's record\n"
    "     cannot fit the LMS, or the output could not be written\n"
    "  2  bad arguments\n"
    "  3  the package was written, but its Flash pages will not play (no Ruffle found)\n"
    "\n"
    "Examples:\n"
    "  lumo-export Coffee_Brewing\n"
    "  lumo-export --format=scorm2004 -o tea.zip --program-folder=/opt/lumo Tea_Brewing\n";

void Err(const QString &message) { program::PrintError("lumo-export", message.toLocal8Bit().constData()); }

int Usage(const QString &message) { return program::UsageHint("lumo-export", message.toLocal8Bit().constData()); }

// The program folder the installation recorded: the user's store ("path" of the product key),
// else the system installation's file. Both are only read.
QString RecordedProgramFolder()
{
    // The first hive that names a folder wins, and the system's defaults are loaded only when none
    // does. The result may still be empty, which main reports as an error.
    report::OpenedSource own = report::OpenHives(report::OwnStoreAddress());
    for (const report::ReportHive &h : own.hives) {
        const QString folder = report::ProgramFolderFromStore(*h.store);
        if (!folder.isEmpty())
            return folder;
    }
    const registry::SystemDefaults system = registry::SystemDefaults::Load();
    return system.programFolder;
}

// Qt's note that XDG_RUNTIME_DIR is unset (a shell without a desktop session) tells the user of
// this tool nothing: it is dropped, every other message goes on as Qt would print it.
void Messages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only the start of the message is compared, so whatever Qt adds after it does not matter.
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char **argv)
{
    // Answered before the application object exists, so asking for help needs no Qt platform
    // plugin. A negative result means that neither was asked for and the run goes on.
    if (const int answered = program::AnswerHelpOrVersion(argc, argv, "lumo-export", kHelp); answered >= 0)
        return answered;
    // Installed ahead of QGuiApplication so that messages from its construction pass through the
    // filter too.
    qInstallMessageHandler(Messages);
    // Pictures and page texts are laid out without any window: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so the variable has to be set before it.
    // A platform the user has set already is kept.
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    // A word after a single dash is read as a long option: -format=scorm2004 means the same as
    // --format=scorm2004, while -o FILE still works.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("FORMAT"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")}, QString(), QStringLiteral("FILE"));
    const QCommandLineOption folder({QStringLiteral("p"), QStringLiteral("program-folder")}, QString(),
                                    QStringLiteral("DIR"));
    parser.addOptions({format, output, folder});
    // parse only reports a bad option, where process would print its own text and end the program;
    // this way the error goes out through Usage.
    if (!parser.parse(app.arguments()))
        return Usage(parser.errorText());
    const QStringList args = parser.positionalArguments();
    // A course name with a space has to be quoted: Coffee Brewing without quotes arrives as two
    // arguments and is refused, with both words in the message.
    if (args.size() != 1)
        return Usage(args.isEmpty() ? QStringLiteral("which course? Name one COURSE")
                                    : QStringLiteral("one COURSE only, not %1").arg(args.join(QStringLiteral(" "))));

    exporter::ExportRequest request;
    // Lower-cased, so SCORM2004 works as well. An empty --format= counts as set and is refused as
    // unknown, it does not fall back to scorm12.
    const QString kind = parser.isSet(format) ? parser.value(format).toLower() : QStringLiteral("scorm12");
    if (kind == QLatin1String("scorm12"))
        request.version = exporter::ScormVersion::Scorm12;
    else if (kind == QLatin1String("scorm2004"))
        request.version = exporter::ScormVersion::Scorm2004;
    else
        return Usage(QStringLiteral("unknown format %1 (scorm12 or scorm2004)").arg(parser.value(format)));
    // The output path is chosen further down by isSet, not by whether the value is empty, so an
    // empty name would be used as the path if it were let through.
    if (parser.isSet(output) && parser.value(output).isEmpty())
        return Usage(QStringLiteral("--output needs a file name"));

    // An option that was not given yields an empty string, so --program-folder= with nothing after
    // it also leads to the recorded folder.
    request.programFolder = parser.value(folder);
    if (request.programFolder.isEmpty()) {
        request.programFolder = RecordedProgramFolder();
        if (request.programFolder.isEmpty()) {
            Err(QStringLiteral("no installation of the player is recorded (neither in your settings store nor "
                               "for the system); name the program folder with --program-folder"));
            return kFailed;
        }
    }
    request.course = args.front();
    // A relative --program-folder is resolved against the current folder before the lookup.
    request.ruffleFolder = movies::RuffleFolder(QFileInfo(request.programFolder).absoluteFilePath());

    QString error;
    // No value means failure, and error then holds the sentence to print.
    std::optional<exporter::ExportedCourse> course = exporter::BuildPackage(request, error);
    if (!course) {
        Err(error);
        return kFailed;
    }
    // The default name is the built course's own name, not the argument as typed, so it is known
    // only after BuildPackage.
    const QString outPath = parser.isSet(output) ? parser.value(output) : course->name + QStringLiteral(".zip");
    // Catches an --output that names a folder, and a folder that happens to be called like the
    // default zip file, before any writing starts.
    if (QFileInfo(outPath).isDir()) {
        Err(QStringLiteral("cannot write %1: it is a folder").arg(outPath));
        return kFailed;
    }
    qint64 bytes = 0;
    if (!exporter::WritePackage(*course, request.version, outPath, error, &bytes)) {
        Err(error);
        return kFailed;
    }
    // Warnings come out only once the package is written, and they do not change the exit status.
    for (const QString &w : course->warnings)
        Err(QStringLiteral("warning: ") + w);
    // The C locale writes the byte count alike for every user's language settings. The casts to
    // int match the %d in the format.
    std::printf("%s: %s, %d pages, %d files, %s bytes\n", outPath.toLocal8Bit().constData(),
                request.version == exporter::ScormVersion::Scorm12 ? "SCORM 1.2" : "SCORM 2004 4th edition",
                course->course.value(QStringLiteral("pageCount")).toInt(), int(course->files.Files().size()) + 1,
                QLocale::c().toString(bytes).toLocal8Bit().constData());
    // Flash pages with Ruffle included, or no Flash at all, give 0; only Flash without Ruffle
    // gives 3.
    return course->hasFlash && !course->ruffleIncluded ? kPartial : kDone;
}
