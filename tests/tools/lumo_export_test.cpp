// lumo-export, run as a program on the demo courses and on generated ones: the files of its
// zip (read back by Python's own zip reader) and their manifest against the ADL schemas, every
// page text against what the player's page display puts into its rich-text box, the learner
// record's limit, files that must stay inside the package, and its errors.
#include "platform/registry/Registry.h"
#include "platform/widgets/RichTextBox.h"
#include "player/core/ContentIndex.h"
#include "player/core/CourseScan.h"
#include "player/core/FolderCourse.h"
#include "player/core/Hyperlinks.h"
#include "player/core/PageDisplay.h"
#include "player/core/PlayerState.h"
#include "support/GeneratedCourse.h"
#include "support/RunProgram.h"
#include "support/SampleCourse.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <sys/resource.h>

using namespace lumo;
using namespace lumo::core;

namespace {

QString ExportProgram()
{
    QString dir = qEnvironmentVariable("LUMO_BIN_DIR");
    if (dir.isEmpty())
        dir = test::binDir();
    return dir + QStringLiteral("/lumo-export");
}

QString DemoFolder() { return test::binaryDir() + QStringLiteral("/demo"); }

// A Ruffle package of a few small files, with a source map that packages leave out.
QString SmallRuffle(const QString &scratch)
{
    const QString dir = scratch + QStringLiteral("/ruffle");
    test::writeFile(dir + QStringLiteral("/ruffle.js"), "/* ruffle */");
    test::writeFile(dir + QStringLiteral("/ruffle.js.map"), "{}");
    test::writeFile(dir + QStringLiteral("/core.ruffle.0123.js"), "/* core */");
    // The length has to be given: the text starts with a NUL byte, and a QByteArray made from a
    // plain C string would end before it and be empty.
    test::writeFile(dir + QStringLiteral("/0123.wasm"), QByteArray("\0asm", 4));
    return dir;
}

// The environment of an export: an empty settings store of the test's own, no system
// installation and a Ruffle of the test's own, so nothing of the machine's installation is used.
QProcessEnvironment ExportEnvironment(const QString &scratch)
{
    // Starts from the environment of the tests, so PATH and the like stay, and insert() replaces
    // what is there. SmallRuffle runs at each call and writes the same files again, so several
    // exports can share one scratch folder. The no-system folder is named but not made here.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMO_RUFFLE_DIR"), SmallRuffle(scratch));
    env.insert(QStringLiteral("LUMO_REGISTRY"), scratch + QStringLiteral("/registry.db"));
    env.insert(QStringLiteral("LUMO_SYSTEM_DIR"), scratch + QStringLiteral("/no-system"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// The working folder is the scratch folder unless a test gives one, so a package written under its
// default name lands there and not in the folder the tests were started from. An export gets 300
// seconds.
test::ProgramResult Export(const QStringList &args, const QString &scratch, const QString &cwd = QString())
{
    return test::RunProgram(ExportProgram(), args, ExportEnvironment(scratch), 300000, cwd.isEmpty() ? scratch : cwd);
}

// Unpacks with Python's zipfile (an implementation of its own), after its CRC check of every
// entry; returns the names in the archive's order, empty when the archive is bad.
QStringList Unzip(const QString &zip, const QString &into)
{
    QProcess p;
    // testzip() reads each entry and returns the name of the first bad one or None. sys.exit with
    // a text prints it to the error output and ends with code 1, which the check below turns into
    // a test failure with that text.
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                        QStringLiteral("import sys, zipfile\n"
                                                       "z = zipfile.ZipFile(sys.argv[1])\n"
                                                       "bad = z.testzip()\n"
                                                       "if bad: sys.exit('bad entry ' + bad)\n"
                                                       "z.extractall(sys.argv[2])\n"
                                                       "print('\\n'.join(z.namelist()))\n"),
                                        zip, into});
    // ADD_FAILURE and an empty list are used because ASSERT macros cannot stand in a function that
    // returns a value. A caller that needs the files checks for the empty list.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << "python3 could not read " << zip.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The JSON of "window.LUMO_COURSE = {...};" or "LUMO_PAGE(n, {...});".
QJsonObject ScriptJson(const QString &path)
{
    // Cuts the text from the first { to the last } and parses that. For LUMO_PAGE(3, {"a":1});
    // open is 13 and close is 19, so mid(13, 7) gives {"a":1}. A file that is missing or has no
    // braces gives an empty object, in which value() finds nothing and toInt() is 0, so a caller
    // sees a wrong value and not a crash.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray s = f.readAll();
    const qsizetype open = s.indexOf('{');
    const qsizetype close = s.lastIndexOf('}');
    return open < 0 || close < open ? QJsonObject() : QJsonDocument::fromJson(s.mid(open, close - open + 1)).object();
}

// The schemas beside the shared corpus: LUMO_CORPUS_DIR/../scorm-schemas.
QString SchemaDir()
{
    const QString env = qEnvironmentVariable("LUMO_CORPUS_DIR");
    // cleanPath takes the /../ away by text, so /data/corpus gives /data/scorm-schemas even if no
    // corpus folder exists there.
    return QDir::cleanPath((env.isEmpty() ? test::corpusDir() : env) + QStringLiteral("/../scorm-schemas"));
}

// One file stands for both sets: if the SCORM 1.2 schema is there, the 2004 one is taken to be
// there too, and a missing one then shows as an xmllint error.
bool SchemasPresent() { return QFile::exists(SchemaDir() + QStringLiteral("/12/scorm12.xsd")); }

// A macro and not a function, because FAIL and GTEST_SKIP return from the function they stand in,
// and it is the test that must end. The do-while makes it one statement that takes a semicolon.
// LUMO_REQUIRE_CORPUS=1 turns the skip into a failure, for machines on which the schemas have to
// be present.
#define LUMO_NEED_SCHEMAS()                                                                                            \
    do {                                                                                                               \
        if (!SchemasPresent()) {                                                                                       \
            if (qEnvironmentVariable("LUMO_REQUIRE_CORPUS") == QLatin1String("1"))                                     \
                FAIL() << "SCORM schemas not found in " << SchemaDir().toStdString() << " (LUMO_REQUIRE_CORPUS=1)";    \
            GTEST_SKIP() << "SCORM schemas not found in " << SchemaDir().toStdString()                                 \
                         << " (set LUMO_CORPUS_DIR to the shared corpus beside them)";                                 \
        }                                                                                                              \
    } while (0)

// xmllint's verdict on a manifest: empty when valid, else its messages.
QString SchemaErrors(const QString &manifest, bool scorm12)
{
    QProcess p;
    // --nonet keeps xmllint from fetching schemas over the network, so what a schema imports has
    // to be found locally, and --noout stops it from printing the manifest.
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
             SchemaDir() + (scorm12 ? QStringLiteral("/12/scorm12.xsd") : QStringLiteral("/2004/imscp_v1p1.xsd")),
             manifest});
    // Also reached when xmllint is not installed: waitForFinished returns false for a process that
    // never started. The text is not empty, so it counts as an error and not as a valid manifest.
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    // The exit code is added so that the result is not empty even if xmllint wrote nothing, since
    // empty means valid.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromUtf8(p.readAllStandardError()) + QStringLiteral(" (exit %1)").arg(p.exitCode());
    return QString();
}

bool HaveDemo()
{
    return QFileInfo::exists(DemoFolder() + QStringLiteral("/Coffee_Brewing_PCK"))
           && QFileInfo::exists(DemoFolder() + QStringLiteral("/Tea_Brewing_PCK"));
}

// One export of a demo course, unpacked.
struct Unpacked {
    QStringList names;
    QString folder;
    int exitCode = -1;
    QByteArray err;
};

// The four exports, two courses in two formats, are made once for the suite and shared by its
// tests through static members. The tests must only read the unpacked folders, since a change made
// by one would be seen by those after it.
class DemoPackages : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Both are made before the early return, so TearDownTestSuite and Package() find real
        // objects even if the demo is not built.
        s_dir = new QTemporaryDir;
        s_packages = new std::map<std::string, Unpacked>;
        if (!HaveDemo())
            return;
        for (const char *course : {"Coffee_Brewing", "Tea_Brewing"}) {
            for (const char *format : {"scorm12", "scorm2004"}) {
                const QString zip = s_dir->filePath(QStringLiteral("%1-%2.zip").arg(course, format));
                const test::ProgramResult r =
                    Export({QStringLiteral("--format=%1").arg(format), QStringLiteral("-o"), zip,
                            QStringLiteral("--program-folder=") + DemoFolder(), QLatin1String(course)},
                           s_dir->path());
                Unpacked u;
                u.exitCode = r.exitCode;
                u.err = r.err;
                u.folder = s_dir->filePath(QStringLiteral("%1-%2").arg(course, format));
                // An export that failed is stored too, with its exit code and error text, so the
                // test that needs the package can print them.
                if (r.exitCode == 0)
                    u.names = Unzip(zip, u.folder);
                (*s_packages)[std::string(course) + "/" + format] = u;
            }
        }
    }
    static void TearDownTestSuite()
    {
        delete s_packages;
        delete s_dir;
    }
    // A skip in SetUp keeps the test body from running, so no test gets as far as asking for a
    // package that was not made.
    void SetUp() override
    {
        if (!HaveDemo())
            GTEST_SKIP() << "the demo program folder is not built in " << DemoFolder().toStdString();
    }
    // A key that is not in the map, such as a misspelt format, gets a new entry with exit code -1
    // and no names, so the first check of the test fails.
    static const Unpacked &Package(const std::string &course, const std::string &format)
    {
        return (*s_packages)[course + "/" + format];
    }
    static QTemporaryDir *s_dir;
    static std::map<std::string, Unpacked> *s_packages;
};
QTemporaryDir *DemoPackages::s_dir = nullptr;
std::map<std::string, Unpacked> *DemoPackages::s_packages = nullptr;

TEST_F(DemoPackages, HoldExactlyTheFilesOfThePackageLayoutEachListedInTheManifest)
{
    // The form a name in the package may have: lower-case letters, digits, dots, underscores and
    // hyphens for course files, four digits for a page, .png for a skin picture. Names from Ruffle
    // and scripts at the top level of lumo/ are held less tightly.
    const QRegularExpression allowed(QStringLiteral(
        "^(imsmanifest\\.xml|index\\.html|lumo/course\\.js|lumo/pages/\\d{4}\\.js|lumo/skin/[a-z0-9._-]+\\.png"
        "|lumo/files/(images|movies|pages|help|repository|documents|sounds)/[a-z0-9._-]+|lumo/ruffle/.+|lumo/[^/"
        "]+\\.(js|css))$"));
    // Besides these, the web player's own files, as its folder holds them.
    QStringList web;
    const QString webRoot = test::sourceDir() + QStringLiteral("/tools/lumo-export/web");
    for (QDirIterator it(webRoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString w = QDir(webRoot).relativeFilePath(it.next());
        // course.js and the pages are left out: a package holds its own course's data under these
        // names, so they cannot be compared byte for byte with what the web folder may hold there.
        if (w != QLatin1String("lumo/course.js") && !w.startsWith(QLatin1String("lumo/pages/")))
            web << w;
    }
    for (const char *course : {"Coffee_Brewing", "Tea_Brewing"}) {
        for (const char *format : {"scorm12", "scorm2004"}) {
            SCOPED_TRACE(std::string(course) + " " + format);
            const Unpacked &u = Package(course, format);
            ASSERT_EQ(u.exitCode, 0) << u.err.toStdString();
            ASSERT_FALSE(u.names.isEmpty());
            EXPECT_EQ(u.names.front(), QStringLiteral("imsmanifest.xml"));
            EXPECT_EQ(u.names.count(), QSet<QString>(u.names.begin(), u.names.end()).size()) << "a name twice";
            for (const QString &n : u.names)
                EXPECT_TRUE(allowed.match(n).hasMatch() || web.contains(n)) << n.toStdString();
            for (const QString &w : web) {
                QFile a(webRoot + u'/' + w), b(u.folder + u'/' + w);
                EXPECT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll())
                    << "the web player's " << w.toStdString() << " is copied as it is";
            }

            // The manifest lists every other file of the zip as the SCO's files, nothing more.
            QFile m(u.folder + QStringLiteral("/imsmanifest.xml"));
            ASSERT_TRUE(m.open(QIODevice::ReadOnly));
            const QString manifest = QString::fromUtf8(m.readAll());
            QStringList listed;
            const QRegularExpression file(QStringLiteral("<file href=\"([^\"]+)\"/>"));
            for (auto it = file.globalMatch(manifest); it.hasNext();)
                listed << it.next().captured(1);
            // mid(1) drops imsmanifest.xml, the first name, as the manifest does not list itself.
            // Both lists are sorted, so the order is free but a file missing, added or listed
            // twice still fails.
            QStringList files = u.names.mid(1);
            listed.sort();
            files.sort();
            EXPECT_EQ(listed, files);
            EXPECT_TRUE(manifest.contains(QStringLiteral("<title>%1</title>").arg(QLatin1String(course))));
            // The space after the name keeps the enclosing organizations element from being
            // counted. One organization with one item means the course is a single unit to the
            // learning system.
            EXPECT_EQ(manifest.count(QStringLiteral("<organization ")), 1);
            EXPECT_EQ(manifest.count(QStringLiteral("<item ")), 1);
            EXPECT_TRUE(manifest.contains(QStringLiteral("href=\"index.html\"")));

            // One page file per page; every picture the data names is a PNG of the zip.
            const QJsonObject c = ScriptJson(u.folder + QStringLiteral("/lumo/course.js"));
            EXPECT_EQ(c.value(QStringLiteral("scorm")).toString(), QLatin1String(format));
            EXPECT_EQ(c.value(QStringLiteral("name")).toString(), QLatin1String(course));
            const int pages = c.value(QStringLiteral("pageCount")).toInt();
            EXPECT_EQ(pages, 32);
            EXPECT_EQ(c.value(QStringLiteral("pages")).toArray().size(), pages);
            for (int n = 1; n <= pages; ++n)
                EXPECT_TRUE(u.names.contains(QStringLiteral("lumo/pages/%1.js").arg(n, 4, 10, QChar(u'0')))) << n;
            QStringList pictures;
            // pictures collects names from three sources, the skin, the pages' pictures and the
            // img elements in the pages' HTML, and is checked in one loop further down.
            for (const QJsonValue v : c.value(QStringLiteral("skin")).toObject())
                pictures << v.toString();
            EXPECT_GE(pictures.size(), 100);
            bool flash = false;
            for (const QJsonValue p : c.value(QStringLiteral("pages")).toArray())
                flash = flash || p.toObject().value(QStringLiteral("flash")).toBool();
            QStringList flashMovies;
            for (int n = 1; n <= pages; ++n) {
                const QJsonObject page =
                    ScriptJson(u.folder + QStringLiteral("/lumo/pages/%1.js").arg(n, 4, 10, QChar(u'0')));
                for (const QJsonValue p : page.value(QStringLiteral("pictures")).toArray())
                    pictures << p.toObject().value(QStringLiteral("src")).toString();
                // src is checked for each movie, Flash or not; the Flash ones are also kept,
                // because they must come a second time as scripts.
                for (const QJsonValue v : page.value(QStringLiteral("movies")).toArray()) {
                    const QString src = v.toObject().value(QStringLiteral("src")).toString();
                    EXPECT_TRUE(u.names.contains(src));
                    if (v.toObject().value(QStringLiteral("kind")).toString() == QLatin1String("flash"))
                        flashMovies << src;
                }
                const QRegularExpression img(QStringLiteral("<img src=\"([^\"]+)\" alt=\"[^\"]+\""));
                for (auto it = img.globalMatch(page.value(QStringLiteral("html")).toString()); it.hasNext();)
                    pictures << it.next().captured(1);
            }
            // Three things have to hold: the name is in the zip, Qt can decode the file, and it
            // starts with the PNG signature. The last is needed because Qt also looks at the
            // content and would open a JPEG that is merely named .png.
            for (const QString &p : pictures) {
                EXPECT_TRUE(u.names.contains(p)) << p.toStdString();
                EXPECT_FALSE(QImage(u.folder + u'/' + p).isNull()) << p.toStdString();
                QFile f(u.folder + u'/' + p);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_TRUE(f.read(8).startsWith("\x89PNG")) << p.toStdString();
            }
            for (const QJsonValue d : c.value(QStringLiteral("repository")).toArray())
                EXPECT_TRUE(u.names.contains(d.toObject().value(QStringLiteral("href")).toString()));
            EXPECT_EQ(c.value(QStringLiteral("sounds")).toObject().size(), 3);
            pictures << c.value(QStringLiteral("splash")).toString();
            for (const QJsonValue v : c.value(QStringLiteral("sounds")).toObject())
                EXPECT_TRUE(u.names.contains(v.toString())) << v.toString().toStdString();

            // Ruffle comes with a Flash course, whole but for its source maps.
            ASSERT_TRUE(flash);
            for (const char *f : {"ruffle.js", "core.ruffle.0123.js", "0123.wasm"})
                EXPECT_TRUE(u.names.contains(QStringLiteral("lumo/ruffle/") + QLatin1String(f))) << f;
            EXPECT_FALSE(u.names.contains(QStringLiteral("lumo/ruffle/ruffle.js.map")));
            // What a page opened from a folder cannot fetch comes once more as a script: Ruffle's
            // engine and each Flash movie, the same bytes; nothing else.
            ASSERT_FALSE(flashMovies.isEmpty());
            QStringList scripted;
            // chopped(3) takes .js off, which turns lumo/ruffle/0123.wasm.js into
            // lumo/ruffle/0123.wasm, the name of the file the script stands for.
            for (const QString &n : u.names)
                if (n.endsWith(QLatin1String(".wasm.js")) || n.endsWith(QLatin1String(".swf.js")))
                    scripted << n.chopped(3);
            flashMovies.removeDuplicates();
            QStringList expected = flashMovies + QStringList{QStringLiteral("lumo/ruffle/0123.wasm")};
            expected.sort();
            scripted.sort();
            EXPECT_EQ(scripted, expected);
            for (const QString &f : std::as_const(expected)) {
                QFile original(u.folder + u'/' + f), script(u.folder + u'/' + f + QStringLiteral(".js"));
                ASSERT_TRUE(original.open(QIODevice::ReadOnly) && script.open(QIODevice::ReadOnly)) << f.toStdString();
                const QByteArray text = script.readAll();
                // The script is one call, LUMO_FILE with the path and the Base64 text as its two
                // arguments. Head and tail are matched exactly, so what mid() cuts out between
                // them is the Base64 text alone.
                const QByteArray head = "LUMO_FILE(\"" + f.toUtf8() + "\", \"", tail = "\");\n";
                ASSERT_TRUE(text.startsWith(head) && text.endsWith(tail)) << f.toStdString();
                EXPECT_EQ(QByteArray::fromBase64(text.mid(head.size(), text.size() - head.size() - tail.size())),
                          original.readAll())
                    << f.toStdString();
            }
        }
    }
}

TEST_F(DemoPackages, ManifestsValidateAgainstTheAdlSchemas)
{
    LUMO_NEED_SCHEMAS();
    for (const char *course : {"Coffee_Brewing", "Tea_Brewing"}) {
        for (const bool scorm12 : {true, false}) {
            const Unpacked &u = Package(course, scorm12 ? "scorm12" : "scorm2004");
            ASSERT_FALSE(u.names.isEmpty());
            EXPECT_EQ(SchemaErrors(u.folder + QStringLiteral("/imsmanifest.xml"), scorm12), QString()) << course;
        }
    }
    // The check is real: a manifest without its resources fails it.
    QTemporaryDir dir;
    for (const bool scorm12 : {true, false}) {
        QFile m(Package("Tea_Brewing", scorm12 ? "scorm12" : "scorm2004").folder + QStringLiteral("/imsmanifest.xml"));
        ASSERT_TRUE(m.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(m.readAll());
        // The resources element may run over several lines, so the dot must match line ends too.
        // What is left is still well-formed XML, so it takes the schema to refuse it.
        text.replace(QRegularExpression(QStringLiteral("<resources>.*</resources>"),
                                        QRegularExpression::DotMatchesEverythingOption),
                     QString());
        const QString broken = test::writeFile(dir.filePath(QStringLiteral("broken.xml")), text.toUtf8());
        EXPECT_NE(SchemaErrors(broken, scorm12), QString());
    }
}

// The main window's page area as Form1 fills it: the player's RichTextBox, loaded from the
// file, the text removed in one edit.
class RichTextPageView : public PageView {
public:
    widgets::RichTextBox box;
    void ClearPage() override { box.ClearText(); }
    void LoadRichText(const QString &path) override { box.LoadFile(path); }
    void RemoveText(const QString &what) override
    {
        // The edit block is opened on the box's own document, so the removals RemoveAll makes
        // inside it count as one change to that document.
        QTextCursor edit(box.document());
        edit.beginEditBlock();
        box.RemoveAll(what);
        edit.endEditBlock();
    }
    // Movies, pictures, the header and the buttons are left empty: the check compares text and
    // links, and the text comes from LoadRichText and RemoveText.
    void ShowDirectorMovie(const QString &, int, int, int, int) override {}
    void ShowFlashMovie(const QString &, int, int) override {}
    void ShowPicture(int, const QString &, int, int) override {}
    void SetHeader(const QString &) override {}
    void SetPrevButton(bool, const QString &) override {}
    void SetNextButton(bool, const QString &) override {}
    void SetReturnButton(bool, const QString &) override {}
    void HideToolTip() override {}
};

// A computer on line: the survey page shows itself rather than the page before it.
class OnlineDesktop : public DesktopServices {
public:
    void PlaySound(const QString &) override {}
    bool IsOnline() override { return true; }
};

// The widgets of the page text check need an application; it lives as long as the tests run
// and is closed after them, as the widget tests' own main does.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv for as long as it lives, so they must
        // outlast SetUp and are static. The array ends in a null pointer, as main's does.
        static int argc = 1;
        static char name[] = "lumo_export_test";
        static char *argv[] = {name, nullptr};
        // Must come before the QApplication is built, which picks its platform then. A platform
        // set from outside is kept.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};
// Registered before main runs, so this file needs no main of its own. Google Test owns the object
// and calls its SetUp before the first test; deleting it here would delete it twice.
[[maybe_unused]] ::testing::Environment *const kApplication =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// Shows every page of the course with the player's page display on the player's rich-text
// box, with the links located on it, and compares its text and links with the exported page.
// Returns the number of links located.
int ExpectPlayersPageTexts(const QString &programFolder, const QString &course, const QString &unpacked)
{
    // The state is set up for the one course before a page is shown: the course folder name has a
    // leading backslash, \Coffee_Brewing_PCK for instance, and the pages are counted and the links
    // loaded ahead of the first ShowPage.
    PlayerState state;
    SetProgramFolder(state, programFolder);
    state.courseFolderName = QStringLiteral("\\%1_PCK").arg(course);
    FolderCourse model(state);
    model.ResetCourseTables();
    state.pageCount = std::int16_t(model.CountPages());
    state.links.LoadLinkFile(state.CourseFolder());
    OnlineDesktop online;
    Services services{state};
    services.desktop = &online;
    RichTextPageView view;
    // The area gets a function instead of a document pointer, so it can ask the box for the
    // document it has at that moment.
    DocumentLinkArea area([&view] { return view.box.document(); });
    state.links.SetRichTextBox(&area);
    PageDisplay display(services, model, view);
    // Hands the link search to the display. ShowPage is the one call made on the display before
    // the links are read below, so the search has to happen within it.
    display.SetLinkLocator([&] { state.links.LinkPostion(); });

    int linked = 0;
    // Without pages the loop would not run and the test would pass without having compared
    // anything.
    EXPECT_GT(state.pageCount, 0);
    for (int n = 1; n <= state.pageCount; ++n) {
        SCOPED_TRACE(course.toStdString() + " page " + std::to_string(n) + " " + model.PageFileName(n).toStdString());
        // Set back to 0 so that each page is shown from the same starting number, whichever page
        // came before it.
        state.currentPage = 0;
        display.ShowPage(n);
        const QJsonObject page = ScriptJson(unpacked + QStringLiteral("/lumo/pages/%1.js").arg(n, 4, 10, QChar(u'0')));
        // A missing page script gives an empty object, whose text is empty; on a page without text
        // the next comparison would then pass.
        EXPECT_FALSE(page.isEmpty());
        EXPECT_EQ(page.value(QStringLiteral("text")).toString(), view.box.Text());

        QStringList located;
        // The located links fill the slots from 0 up, so the first negative start point ends the
        // list; kSearched is the bound if no such slot comes.
        for (int s = 0; s < CHyperlinks::kSearched && state.links.GetLinkStartPoint(s) >= 0; ++s)
            located << state.links.GetLinkName(s);
        QStringList exported;
        for (const QJsonValue l : page.value(QStringLiteral("links")).toArray())
            exported << l.toObject().value(QStringLiteral("text")).toString();
        EXPECT_EQ(exported, located);
        EXPECT_EQ(page.value(QStringLiteral("html")).toString().count(QStringLiteral("class=\"lumo-link\"")),
                  located.size());
        linked += int(located.size());
    }
    // area is declared after state and so is destroyed first; without this, state.links would keep
    // a pointer to an object that is gone.
    state.links.SetRichTextBox(nullptr);
    return linked;
}

TEST_F(DemoPackages, EveryPageTextIsThePlayersPageText)
{
    for (const char *course : {"Coffee_Brewing", "Tea_Brewing"}) {
        const Unpacked &u = Package(course, "scorm12");
        ASSERT_FALSE(u.names.isEmpty());
        const int linked = ExpectPlayersPageTexts(DemoFolder(), QLatin1String(course), u.folder);
        // Two empty link lists are equal as well, so a lower bound is needed to show that links
        // were compared at all. It is asked of the coffee course alone.
        if (QLatin1String(course) == QLatin1String("Coffee_Brewing"))
            EXPECT_GE(linked, 4) << "the coffee course's pages carry its links";
    }
}

// Every file of the shared RTF corpus (tables, lists, pictures, other character sets, damaged
// files) as a page of one course: each exports, and its text is the player's.
TEST(LumoExport, EveryPageOfTheRtfCorpusExportsWithThePlayersText)
{
    const QString env = qEnvironmentVariable("LUMO_CORPUS_DIR");
    const QString corpus = QDir::cleanPath((env.isEmpty() ? test::corpusDir() : env) + QStringLiteral("/rtf"));
    QStringList rtf = QDir(corpus).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    if (rtf.isEmpty()) {
        if (qEnvironmentVariable("LUMO_REQUIRE_CORPUS") == QLatin1String("1"))
            FAIL() << "RTF corpus not found in " << corpus.toStdString() << " (LUMO_REQUIRE_CORPUS=1)";
        GTEST_SKIP() << "RTF corpus not found in " << corpus.toStdString() << " (set LUMO_CORPUS_DIR)";
    }
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("program"));
    const QString content = folder + QStringLiteral("/Corpus_PCK/Content/");
    QDir().mkpath(content);
    for (int i = 0; i < rtf.size(); ++i) {
        // The first file becomes 000100000000MOD, the module the others belong to, and the second
        // 000200000000PGE. The numbers must have no gap, because page counting ends at the first
        // missing one.
        const QString stem = QStringLiteral("%1%2")
                                 .arg(i + 1, 4, 10, QChar(u'0'))
                                 .arg(i == 0 ? QStringLiteral("00000000MOD") : QStringLiteral("00000000PGE"));
        ASSERT_TRUE(QFile::copy(corpus + u'/' + rtf[i], content + stem + QStringLiteral(".rtf")));
        test::writeFile(content + stem + QStringLiteral(".txt"), i == 0 ? "Corpus\r\nEvery file\r\n" : "");
    }
    const QString zip = dir.filePath(QStringLiteral("corpus.zip"));
    const test::ProgramResult r =
        Export({QStringLiteral("-o"), zip, QStringLiteral("--program-folder=") + folder, QStringLiteral("Corpus")},
               dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = dir.filePath(QStringLiteral("corpus"));
    ASSERT_FALSE(Unzip(zip, out).isEmpty());
    ExpectPlayersPageTexts(folder, QStringLiteral("Corpus"), out);
}

TEST_F(DemoPackages, LinksAreResolvedAtExport)
{
    const Unpacked &u = Package("Coffee_Brewing", "scorm12");
    ASSERT_FALSE(u.names.isEmpty());
    std::map<QString, QJsonObject> byTarget;
    // Collects the links by target; a target that occurs on several pages keeps the entry of the
    // last one.
    for (int n = 1; n <= 30; ++n)
        for (const QJsonValue l : ScriptJson(u.folder + QStringLiteral("/lumo/pages/%1.js").arg(n, 4, 10, QChar(u'0')))
                                      .value(QStringLiteral("links"))
                                      .toArray())
            byTarget[l.toObject().value(QStringLiteral("target")).toString()] = l.toObject();
    // "grind size topic <00000001": module 0 + 1 = 0001, key 0001: the page 0010000100001MOD.
    ASSERT_TRUE(byTarget.count(QStringLiteral("00000001")));
    EXPECT_EQ(byTarget[QStringLiteral("00000001")].value(QStringLiteral("kind")).toString(), QStringLiteral("page"));
    EXPECT_EQ(byTarget[QStringLiteral("00000001")].value(QStringLiteral("page")).toInt(), 10);
    ASSERT_TRUE(byTarget.count(QStringLiteral("CoffeeBrewingGuide.pdf")));
    const QJsonObject pdf = byTarget[QStringLiteral("CoffeeBrewingGuide.pdf")];
    EXPECT_EQ(pdf.value(QStringLiteral("kind")).toString(), QStringLiteral("document"));
    // The player opens it from the program folder's Repository: the same bytes.
    QFile a(u.folder + u'/' + pdf.value(QStringLiteral("href")).toString());
    QFile b(DemoFolder() + QStringLiteral("/Repository/CoffeeBrewingGuide.pdf"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    ASSERT_TRUE(byTarget.count(QStringLiteral("https://sca.coffee")));
    EXPECT_EQ(byTarget[QStringLiteral("https://sca.coffee")].value(QStringLiteral("kind")).toString(),
              QStringLiteral("address"));
    EXPECT_EQ(byTarget[QStringLiteral("https://sca.coffee")].value(QStringLiteral("href")).toString(),
              QStringLiteral("https://sca.coffee"));
}

// ---- generated courses ----

// suspend_data version 1 written out for the worst a learner can do: every module entered,
// every topic seen, both results as long as the test with every answer right, taken at its
// widest. An encoder of its own, so the exporter's formula is checked against the form.
int WorstCaseSuspendData(const test::CourseShape &s)
{
    // The character at place v stands for the six-bit value v: A is 0, P is 15, _ is 63.
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
    // Packs n set flags, six to a character, with the first flag in the lowest bit. Ten flags give
    // 63 and then 15, so _P; twenty give ___D. With trim, trailing A characters, which are groups
    // without a set flag, are dropped; here each group has at least one flag set, so the length
    // stays the same.
    auto bits = [&](int n, bool trim) {
        QString out;
        for (int i = 0; i < n; i += 6) {
            int v = 0;
            for (int b = 0; b < 6 && i + b < n; ++b)
                v |= 1 << b;
            out += alphabet[v];
        }
        while (trim && out.endsWith(u'A'))
            out.chop(1);
        return out;
    };
    // The count in base 36, a dot, then a flag per question: ten questions give a._P. It is not
    // trimmed, so the length is fixed by the number of questions.
    const QString result = QString::number(s.questionsAsked, 36) + u'.' + bits(s.questionsAsked, false);
    QStringList records;
    // A record of the 10-question course is for instance 0,T,___D,a._P,a._P,zzz: 21 characters and
    // the module number, where zzz is 46655. Module numbers take two digits from 36 on, so a
    // hundred records come to 2264 characters, and 99 semicolons make 2363.
    for (int m = 0; m < s.modules; ++m)
        records << QString::number(m, 36) + QStringLiteral(",T,") + bits(s.topicsPerModule, true) + u',' + result + u','
                       + result + u',' + QString::number(36 * 36 * 36 - 1, 36);
    // In front stand the version 1 and the page count in base 36. The size is in characters, which
    // equals bytes here, since the text is plain ASCII.
    return int((QStringLiteral("1|") + QString::number(test::PageCountOf(s), 36) + u'|' + records.join(u';')).size());
}

TEST(LumoExport, ARecordOfAHundredModulesOfTwentyTopicsFitsScorm12AndALargerCourseIsRefused)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("program"));
    const test::CourseShape fits{100, 20, 1, 10, 0};
    // Differs from the shape above only in the questions asked, 100 against 10. A result then
    // grows from 4 characters to 20, and there are two in each of the hundred records, which takes
    // the whole past 4096.
    const test::CourseShape tooBig{100, 20, 1, 100, 0};
    test::WriteGeneratedCourse(folder, QStringLiteral("Hundred"), fits);
    test::WriteGeneratedCourse(folder, QStringLiteral("Larger"), tooBig);

    const QString zip = dir.filePath(QStringLiteral("hundred.zip"));
    const test::ProgramResult ok =
        Export({QStringLiteral("-o"), zip, QStringLiteral("--program-folder=") + folder, QStringLiteral("Hundred")},
               dir.path());
    ASSERT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    const QStringList names = Unzip(zip, dir.filePath(QStringLiteral("hundred")));
    const QJsonObject c = ScriptJson(dir.filePath(QStringLiteral("hundred/lumo/course.js")));
    const int maxLength = c.value(QStringLiteral("record")).toObject().value(QStringLiteral("maxLength")).toInt();
    EXPECT_EQ(c.value(QStringLiteral("record")).toObject().value(QStringLiteral("limit")).toInt(), 4096);
    EXPECT_EQ(c.value(QStringLiteral("modules")).toArray().size(), 100);
    EXPECT_EQ(c.value(QStringLiteral("pageCount")).toInt(), test::PageCountOf(fits));
    // Bounded from both sides: a maxLength below the worst case would promise too much, and one
    // above 4096 would mean that the course should have been refused.
    EXPECT_GE(maxLength, WorstCaseSuspendData(fits));
    EXPECT_LE(maxLength, 4096);
    EXPECT_FALSE(names.contains(QStringLiteral("lumo/ruffle/ruffle.js"))) << "no Flash page, no Ruffle";
    // One test for each of the 100 modules plus three: the pre-test, the final assessment and the
    // survey. Index 0 is the pre-test, so index 1 is the first module's.
    EXPECT_EQ(c.value(QStringLiteral("tests")).toArray().size(), 103);
    EXPECT_EQ(c.value(QStringLiteral("tests")).toArray()[1].toObject().value(QStringLiteral("askCount")).toInt(), 10);

    // 100 questions a test: the record could outgrow SCORM 1.2's 4,096 characters.
    EXPECT_GT(WorstCaseSuspendData(tooBig), 4096);
    const QString refused = dir.filePath(QStringLiteral("larger.zip"));
    const test::ProgramResult no =
        Export({QStringLiteral("-o"), refused, QStringLiteral("--program-folder=") + folder, QStringLiteral("Larger")},
               dir.path());
    EXPECT_EQ(no.exitCode, 1);
    EXPECT_TRUE(no.err.contains("suspend_data") && no.err.contains("4096") && no.err.contains("scorm2004"))
        << no.err.toStdString();
    EXPECT_FALSE(QFile::exists(refused));
    // SCORM 2004 keeps 64,000 characters: the same course goes.
    const test::ProgramResult v2004 = Export({QStringLiteral("--format=scorm2004"), QStringLiteral("-o"), refused,
                                              QStringLiteral("--program-folder=") + folder, QStringLiteral("Larger")},
                                             dir.path());
    EXPECT_EQ(v2004.exitCode, 0) << v2004.err.toStdString();
    Unzip(refused, dir.filePath(QStringLiteral("larger")));
    EXPECT_GE(ScriptJson(dir.filePath(QStringLiteral("larger/lumo/course.js")))
                  .value(QStringLiteral("record"))
                  .toObject()
                  .value(QStringLiteral("maxLength"))
                  .toInt(),
              WorstCaseSuspendData(tooBig));
}

TEST(LumoExport, FilesAreFoundWithoutRegardToCaseByTheirBytesAndNeverOutsideThePackage)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("program"));
    const QString course = test::WriteSampleCourse(folder, QStringLiteral("Sample"));
    // The companion file names pic.jpg and ..\..\secret.jpg; the package holds PIC.JPG in IMAGES.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QDir().mkpath(course + QStringLiteral("/Content/IMAGES"));
    ASSERT_TRUE(picture.save(course + QStringLiteral("/Content/IMAGES/PIC.JPG"), "JPG"));
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/secret.jpg"), "JPG"));
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("outside.jpg")), "JPG"));
    // A movie that is a link to a file outside the package is not taken either.
    ASSERT_TRUE(
        QFile::link(dir.filePath(QStringLiteral("outside.jpg")), course + QStringLiteral("/Content/IMAGES/movie.swf")));

    // A document named in Windows-1252 bytes, and a second course whose Repository is a link
    // to a folder outside its package.
    QDir().mkpath(course + QStringLiteral("/repository"));
    {
        // The name is built as bytes: encodeName handles the folder, and the raw E9 byte follows,
        // which is not valid UTF-8 before a dot. std::fopen takes the bytes as they are, whereas a
        // QFile opened by a QString would encode the name again. The hex escape ends at the dot,
        // which is no hex digit.
        const QByteArray name = QFile::encodeName(course + QStringLiteral("/repository/")) + "Caf\xe9.pdf";
        FILE *f = std::fopen(name.constData(), "wb");
        ASSERT_TRUE(f);
        std::fputs("%PDF-1.4 cafe", f);
        std::fclose(f);
    }
    const QString other = test::WriteSampleCourse(folder, QStringLiteral("Other"));
    QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
    test::writeFile(dir.filePath(QStringLiteral("elsewhere/private.txt")), "not for the package");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), other + QStringLiteral("/Repository")));

    const QString zip = dir.filePath(QStringLiteral("sample.zip"));
    const test::ProgramResult r =
        Export({QStringLiteral("-o"), zip, QStringLiteral("--program-folder=") + folder, QStringLiteral("sample")},
               dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = dir.filePath(QStringLiteral("sample"));
    const QStringList names = Unzip(zip, out);
    const QJsonObject page3 = ScriptJson(out + QStringLiteral("/lumo/pages/0003.js"));
    const QJsonArray pictures = page3.value(QStringLiteral("pictures")).toArray();
    ASSERT_EQ(pictures.size(), 1) << QJsonDocument(page3).toJson().toStdString();
    const QJsonObject p = pictures[0].toObject();
    EXPECT_EQ(p.value(QStringLiteral("src")).toString(), QStringLiteral("lumo/files/images/pic.png"));
    EXPECT_EQ(p.value(QStringLiteral("left")).toInt(), 1500);
    EXPECT_EQ(p.value(QStringLiteral("top")).toInt(), 2250);
    // Sizes on a page count 15 units to the pixel, so 40 by 30 pixels become 600 by 450.
    EXPECT_EQ(p.value(QStringLiteral("width")).toInt(), 40 * 15);
    EXPECT_EQ(p.value(QStringLiteral("height")).toInt(), 30 * 15);
    EXPECT_EQ(QImage(out + QStringLiteral("/lumo/files/images/pic.png")).size(), QSize(40, 30));

    const QJsonArray movies =
        ScriptJson(out + QStringLiteral("/lumo/pages/0002.js")).value(QStringLiteral("movies")).toArray();
    // The movie keeps its entry and its place on the page, with an empty src, while nothing of
    // outside.jpg is packed.
    ASSERT_EQ(movies.size(), 1);
    EXPECT_EQ(movies[0].toObject().value(QStringLiteral("src")).toString(), QString());
    EXPECT_EQ(movies[0].toObject().value(QStringLiteral("left")).toInt(), 220);
    EXPECT_EQ(movies[0].toObject().value(QStringLiteral("top")).toInt(), 540);
    for (const QString &n : names)
        EXPECT_FALSE(n.startsWith(QStringLiteral("lumo/files/movies/")) || n.contains(QStringLiteral("secret")))
            << n.toStdString();
    EXPECT_TRUE(r.err.contains("movie.swf")) << "the missing movie is named: " << r.err.toStdString();

    const QJsonArray documents =
        ScriptJson(out + QStringLiteral("/lumo/course.js")).value(QStringLiteral("repository")).toArray();
    ASSERT_EQ(documents.size(), 1);
    // The name shown keeps the accent, decoded from the E9 byte; the path in the package is
    // reduced to plain lower-case letters.
    EXPECT_EQ(documents[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Caf\u00e9.pdf"));
    EXPECT_EQ(documents[0].toObject().value(QStringLiteral("href")).toString(),
              QStringLiteral("lumo/files/repository/cafe.pdf"));
    QFile cafe(out + QStringLiteral("/lumo/files/repository/cafe.pdf"));
    ASSERT_TRUE(cafe.open(QIODevice::ReadOnly));
    EXPECT_EQ(cafe.readAll(), QByteArray("%PDF-1.4 cafe"));

    const QString otherZip = dir.filePath(QStringLiteral("other.zip"));
    const test::ProgramResult o =
        Export({QStringLiteral("-o"), otherZip, QStringLiteral("--program-folder=") + folder, QStringLiteral("Other")},
               dir.path());
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    for (const QString &n : Unzip(otherZip, dir.filePath(QStringLiteral("other"))))
        EXPECT_FALSE(n.contains(QStringLiteral("private"))) << n.toStdString();
    EXPECT_TRUE(o.err.contains("outside")) << o.err.toStdString();

    // Middle dots are gone from the text, as on screen.
    EXPECT_EQ(ScriptJson(out + QStringLiteral("/lumo/pages/0008.js")).value(QStringLiteral("text")).toString(),
              QStringLiteral("Middle dots gone."));
}

TEST(LumoExport, TheProgramFolderTheInstallationRecordedAndTheDefaultOutputName)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("program"));
    test::WriteSampleCourse(folder, QStringLiteral("Sample"));
    {
        // The block closes the store before the exporter opens the same file, which
        // ExportEnvironment names in LUMO_REGISTRY. It also makes the bytes read into storeBefore
        // the final ones.
        registry::Store store(dir.filePath(QStringLiteral("registry.db")));
        ASSERT_EQ(store.CreateKey(QString::fromLatin1(registry::kProductKey)), 0);
        ASSERT_EQ(store.WriteText(QString::fromLatin1(registry::kProductKey), QStringLiteral("path"),
                                  QFile::encodeName(folder + u'/')),
                  0);
    }
    const QString cwd = dir.filePath(QStringLiteral("work"));
    QDir().mkpath(cwd);
    const QByteArray storeBefore = [&] {
        QFile f(dir.filePath(QStringLiteral("registry.db")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Neither a program folder nor an output is given: the folder comes from the store and the
    // package goes to the working folder. The course name loses its _PCK, so the file is
    // Sample.zip.
    const test::ProgramResult r = Export({QStringLiteral("Sample_PCK")}, dir.path(), cwd);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(cwd + QStringLiteral("/Sample.zip")));
    QFile after(dir.filePath(QStringLiteral("registry.db")));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), storeBefore) << "the store is only read";
}

TEST(LumoExport, ClearErrorsAndExitStatus)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("program"));
    test::WriteSampleCourse(folder, QStringLiteral("Sample"));
    test::writeFile(dir.filePath(QStringLiteral("a-file")), "not a folder");
    const QString pf = QStringLiteral("--program-folder=") + folder;
    // says is a piece of text the error output must hold; an empty one is found in any output.
    struct Case {
        const char *what;
        QStringList args;
        int exit;
        const char *says;
    };
    // Code 2 stands for a call that is wrong in itself, known from the arguments alone; code 1 for
    // a well-formed call that fails on the course, a folder or the output.
    const Case cases[] = {
        {"help", {QStringLiteral("--help")}, 0, ""},
        {"version", {QStringLiteral("--version")}, 0, ""},
        {"no course", {pf}, 2, "which course"},
        {"two courses", {pf, QStringLiteral("A"), QStringLiteral("B")}, 2, "one COURSE only"},
        {"unknown format",
         {pf, QStringLiteral("--format=scorm3"), QStringLiteral("Sample")},
         2,
         "unknown format scorm3"},
        {"unknown option", {pf, QStringLiteral("--colour"), QStringLiteral("Sample")}, 2, "colour"},
        {"unknown course", {pf, QStringLiteral("Wine")}, 1, "no course \"Wine\""},
        {"missing program folder",
         {QStringLiteral("--program-folder=") + dir.filePath(QStringLiteral("none")), QStringLiteral("Sample")},
         1,
         "does not exist"},
        {"no recorded installation", {QStringLiteral("Sample")}, 1, "--program-folder"},
        {"output in a file",
         {pf, QStringLiteral("-o"), dir.filePath(QStringLiteral("a-file/out.zip")), QStringLiteral("Sample")},
         1,
         "cannot write"},
        {"output a folder", {pf, QStringLiteral("-o"), dir.path(), QStringLiteral("Sample")}, 1, "is a folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const test::ProgramResult r = Export(c.args, dir.path());
        EXPECT_EQ(r.exitCode, c.exit) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        if (c.exit == 0)
            EXPECT_TRUE(r.out.startsWith(c.args.front() == QLatin1String("--help") ? "usage: lumo-export"
                                                                                   : "lumo-export (LUMO) "));
    }
    // Nothing was left behind by the failures.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    left.removeAll(QStringLiteral("a-file"));
    left.removeAll(QStringLiteral("registry.db"));
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

TEST(LumoExport, AFlashCourseWithoutRuffleIsWrittenAndTheExitStatusSaysSo)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("program"));
    test::WriteSampleCourse(folder, QStringLiteral("Sample"));  // page 2 plays a Flash movie
    // The exporter alone in a folder of its own: no Ruffle beside it, none named.
    const QString exporter = dir.filePath(QStringLiteral("tool/bin/lumo-export"));
    QDir().mkpath(dir.filePath(QStringLiteral("tool/bin")));
    // Copied away from the build folder, because the exporter may look for Ruffle near its own
    // place and the build could hold one there.
    ASSERT_TRUE(QFile::copy(ExportProgram(), exporter));
    QProcessEnvironment env = ExportEnvironment(dir.path());
    env.remove(QStringLiteral("LUMO_RUFFLE_DIR"));
    const QString zip = dir.filePath(QStringLiteral("sample.zip"));
    const test::ProgramResult r = test::RunProgram(
        exporter, {QStringLiteral("-o"), zip, QStringLiteral("--program-folder=") + folder, QStringLiteral("Sample")},
        env);
    // Code 3 is kept apart from 1: the package exists and can be unpacked, but its Flash pages
    // have no player.
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Ruffle")) << r.err.toStdString();
    const QStringList names = Unzip(zip, dir.filePath(QStringLiteral("sample")));
    EXPECT_TRUE(names.contains(QStringLiteral("lumo/pages/0002.js")));
    for (const QString &n : names)
        EXPECT_FALSE(n.startsWith(QStringLiteral("lumo/ruffle/"))) << n.toStdString();
}

TEST(LumoExport, AWriteThatFailsHalfwayLeavesTheOldPackageAndNoPartOfTheNewOne)
{
    if (!HaveDemo())
        GTEST_SKIP() << "the demo program folder is not built in " << DemoFolder().toStdString();
    QTemporaryDir dir;
    // A folder for the output alone, so the listing at the end shows anything the exporter left
    // beside the package.
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const QString zip = out + QStringLiteral("/coffee.zip");
    test::writeFile(zip, "the package of yesterday");

    // Files may not grow beyond 1 MiB: the writes fail (EFBIG) in the middle of the package.
    QProcess p;
    p.setProcessEnvironment(ExportEnvironment(dir.path()));
    // Runs in the child between fork and exec. An ignored signal and a resource limit both survive
    // exec, so they hold in the exporter and leave the tests alone. Going past the limit raises
    // SIGXFSZ, which would kill the process; ignored, it makes the write return EFBIG, which the
    // exporter has to handle.
    p.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_IGN);
        // 1 << 20 is 1048576 bytes, set as both the soft and the hard limit, so an ordinary
        // process cannot raise it again.
        const rlimit limit{1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(ExportProgram(), {QStringLiteral("-o"), zip, QStringLiteral("--program-folder=") + DemoFolder(),
                              QStringLiteral("Coffee_Brewing")});
    ASSERT_TRUE(p.waitForFinished(300000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("cannot write"));
    QFile old(zip);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the package of yesterday"));
    // Hidden files are listed as well, since a part-written file may have a name that begins with
    // a dot.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("coffee.zip")});
}

}  // namespace
