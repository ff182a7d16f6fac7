// lumo-report: what the learners of one course have done, for training staff, as CSV, JSON or
// a self-contained HTML page. Reads the user's own settings store, or any number of store files
// (for example collected from the machines of a training room); never writes to a store.
#include "ReportModel.h"
#include "ReportSources.h"
#include "ReportWriters.h"
#include "platform/program/ProgramInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

using namespace lumo;

namespace {

// These values are documented under "Exit status" in kHelp and may be relied on by calling
// scripts, so the two must be changed together.
enum Exit { kDone = 0, kFailed = 1, kUsage = 2, kPartial = 3 };

// Written by hand and not derived from the parser's options in main, so a new option or format has
// to be added here as well. The store lookup, exit codes and sort addresses described here are
// part of the tool's interface.
const char *const kHelp =
    "usage: lumo-report [OPTION]... COURSE\n"
    "Write what the learners of the LUMO course COURSE have done: per learner the name, the last\n"
    "page, the modules and topics visited, the best and latest score of every module test, the\n"
    "final assessment and the overall progress in percent, as the player's progress view shows it.\n"
    "\n"
    "COURSE is the course's name as the player lists it (\"Demo\"), or its package folder\n"
    "(\"Demo_PCK\"); letter case does not matter. Nothing is ever written to a settings store.\n"
    "\n"
    "Options:\n"
    "  -f, --format=FORMAT        csv, json or html; by default taken from the output file's\n"
    "                             suffix, else csv\n"
    "  -o, --output=FILE          write the report to FILE (replaced as a whole) instead of\n"
    "                             standard output\n"
    "  -p, --program-folder=DIR   the program folder that holds the course package; by default\n"
    "                             the folder the installation recorded in the first store read\n"
    "  -s, --store=ADDRESS        read the settings store at ADDRESS, a store file; repeat the\n"
    "                             option to cover several stores (for example the store files of\n"
    "                             several machines) in one report. Without it, the current user's\n"
    "                             own store is read ($LUMO_REGISTRY, else\n"
    "                             $XDG_CONFIG_HOME/LUMO/registry.db)\n"
    "\n"
    "Formats:\n"
    "  csv   one row per learner, comma-separated, UTF-8 with a byte-order mark, for spreadsheets\n"
    "  json  the course's modules and topics and every learner's progress, for other programs\n"
    "  html  one page with no outside files: a table that sorts by name or progress (also from the\n"
    "        address: report.html#sort=-percent) and a bar chart of the test scores per module\n"
    "\n"
    "A store file is read from a snapshot: the file itself is never changed, and a missing or\n"
    "damaged file is reported rather than replaced. A learner found in several stores is listed\n"
    "once per store, with the store as the learner's source.\n"
    "\n"
    "The final assessment is not graded and its answers are not stored by the player; the report\n"
    "shows it as \"not recorded\".\n"
    "\n"
    "Exit status:\n"
    "  0  the report was written\n"
    "  1  no report: the course, the program folder or every store could not be read, or the\n"
    "     output could not be written\n"
    "  2  bad arguments\n"
    "  3  the report was written, but some stores could not be read (they are named in it)\n"
    "\n"
    "Examples:\n"
    "  lumo-report Coffee_Brewing\n"
    "  lumo-report --format=html -o coffee.html --store=room1.db --store=room2.db Coffee_Brewing";

// The temporary byte array lives until the end of the full expression, so the pointer stays valid
// for the whole call. Splitting this into two statements would need a named QByteArray.
void Err(const QString &message) { program::PrintError("lumo-report", message.toLocal8Bit().constData()); }

// The returned value is used by main as the exit status.
int Usage(const QString &message) { return program::UsageHint("lumo-report", message.toLocal8Bit().constData()); }

}  // namespace

// Works in stages that each end the run on failure: arguments, stores, program folder, course,
// output. The output is not touched until the complete report is in memory, so an earlier error
// leaves an existing report file as it was.
int main(int argc, char **argv)
{
    // Comes before QCoreApplication and the parser, so help and version need neither a COURSE nor
    // valid options. A negative result means neither was asked for; anything else is the exit
    // status.
    if (const int answered = program::AnswerHelpOrVersion(argc, argv, "lumo-report", kHelp); answered >= 0)
        return answered;
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    // Makes -format=html mean the same as --format=html instead of a row of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The value name is what makes an option expect a value. The descriptions stay empty because
    // the help text comes from kHelp.
    const QCommandLineOption format({QStringLiteral("f"), QStringLiteral("format")}, QString(),
                                    QStringLiteral("FORMAT"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")}, QString(), QStringLiteral("FILE"));
    const QCommandLineOption folder({QStringLiteral("p"), QStringLiteral("program-folder")}, QString(),
                                    QStringLiteral("DIR"));
    const QCommandLineOption store({QStringLiteral("s"), QStringLiteral("store")}, QString(),
                                   QStringLiteral("ADDRESS"));
    parser.addOptions({format, output, folder, store});
    // parse() reports bad options through its result, whereas process() would print a message and
    // end the program by itself, bypassing Usage and its exit status.
    if (!parser.parse(app.arguments()))
        return Usage(parser.errorText());
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1)
        return Usage(args.isEmpty() ? QStringLiteral("which course? Name one COURSE")
                                    : QStringLiteral("one COURSE only, not %1").arg(args.join(QStringLiteral(" "))));

    // Empty when the option is not given, which later selects standard output.
    const QString outPath = parser.value(output);
    QString kind = parser.value(format).toLower();
    if (kind.isEmpty()) {
        // The suffix is the part after the last dot, in any letter case: report.HTM selects html.
        // An empty path, "-" or an unknown suffix falls back to csv.
        const QString suffix = QFileInfo(outPath).suffix().toLower();
        kind = suffix == QLatin1String("json")                                       ? QStringLiteral("json")
               : (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) ? QStringLiteral("html")
                                                                                     : QStringLiteral("csv");
    }
    // Checks an explicit --format before any store is opened. The message repeats the user's
    // spelling rather than the lower-case form.
    if (kind != QLatin1String("csv") && kind != QLatin1String("json") && kind != QLatin1String("html"))
        return Usage(QStringLiteral("unknown format %1 (csv, json or html)").arg(parser.value(format)));

    // The stores: each address once, in the order given.
    std::vector<report::ReportHive> hives;
    std::vector<report::SourceFailure> failures;
    QStringList addresses = parser.values(store);
    // Remembered before the list is filled, because the account name is passed on just for the
    // user's own store.
    const bool own = addresses.isEmpty();
    if (own)
        addresses << report::OwnStoreAddress();
    QStringList seen;
    for (const QString &address : addresses) {
        // Different spellings of one file, such as room1.db and ./room1.db or a symbolic link to
        // it, lead to the same canonical path, so its learners are not listed twice.
        // canonicalFilePath() is empty for a file that does not exist; the absolute path then
        // stands in, and the address still goes on to OpenHives. Server addresses are not file
        // paths and are compared as given.
        const QString canonical = report::IsServerAddress(address) ? address
                                  : QFileInfo(address).canonicalFilePath().isEmpty()
                                      ? QFileInfo(address).absoluteFilePath()
                                      : QFileInfo(address).canonicalFilePath();
        if (seen.contains(canonical))
            continue;
        seen << canonical;
        // The address is passed as the user gave it; the canonical form serves the comparison
        // alone. One address can yield several hives and failures side by side.
        report::OpenedSource s = report::OpenHives(address, own ? report::OwnAccountName() : QString());
        for (auto &h : s.hives)
            hives.push_back(std::move(h));
        for (auto &f : s.failures) {
            // The message has to come before the move below, which may leave the texts of f empty.
            Err(QStringLiteral("cannot read the store %1: %2").arg(f.address, f.reason));
            failures.push_back(std::move(f));
        }
    }
    // One readable store is enough to go on; the failures then show up in the exit status at the
    // end.
    if (hives.empty()) {
        Err(QStringLiteral("no store could be read; no report written"));
        return kFailed;
    }

    QString programFolder = parser.value(folder);
    if (programFolder.isEmpty()) {
        // The first store that records a folder decides, so the order of the --store options
        // matters when stores disagree.
        for (const auto &h : hives) {
            programFolder = report::ProgramFolderFromStore(*h.store);
            if (!programFolder.isEmpty())
                break;
        }
        if (programFolder.isEmpty()) {
            Err(QStringLiteral("the stores read do not record where the program is installed; "
                               "name the program folder with --program-folder"));
            return kFailed;
        }
    }
    QString error;
    // front() is valid because exactly one argument was required above. On failure the text in
    // error is the message shown.
    const std::optional<report::Course> course = report::ReadCourse(programFolder, args.front(), error);
    if (!course) {
        Err(error);
        return kFailed;
    }

    report::CourseReport r = report::BuildReport(*course, hives);
    // BuildReport sees just the hives that were opened, so the failures have to be added before a
    // writer runs; otherwise the HTML and JSON forms would not mention the missing stores.
    r.failures = failures;
    const QByteArray bytes = kind == QLatin1String("json")   ? report::WriteJson(r)
                             : kind == QLatin1String("html") ? report::WriteHtml(r)
                                                             : report::WriteCsv(r);
    if (outPath.isEmpty() || outPath == QLatin1String("-")) {
        // fwrite may do no more than fill the buffer, so an error such as a full disk can first
        // appear in fflush. Without that check the run would report success for a truncated
        // report.
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())
            || std::fflush(stdout) != 0) {
            Err(QStringLiteral("the report could not be written to standard output"));
            return kFailed;
        }
    } else {
        // QSaveFile writes to a temporary file and puts it in place of the target on commit(). If
        // opening, writing or committing fails, the temporary file is discarded and a previous
        // report stays intact.
        QSaveFile file(outPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            Err(QStringLiteral("cannot write %1: %2").arg(outPath, file.errorString()));
            return kFailed;
        }
    }
    // A report that lacks some stores is still written, but the status 3 lets a calling script
    // notice it.
    return failures.empty() ? kDone : kPartial;
}
