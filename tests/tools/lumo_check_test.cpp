// lumo-check run as a course author runs it, on generated program folders and a private
// settings store.
#include "platform/registry/Registry.h"
#include "platform/text/Text.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace lumo;

namespace {

// What one run of the tool left behind. The -1 stands until a run has ended normally, so it can
// match none of the exit codes the tests expect, which are 0, 1 and 2.
struct Outcome {
    int exitCode = -1;
    QByteArray out, err;
};

// The members are initialised in the order they stand in, and the later two use dir.path(), so dir
// has to stay first. Google Test makes a new fixture for each test, which gives each one an empty
// folder and a store of its own.
class LumoCheck : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::ScopedRegistry registry{dir.path()};
    QString program = dir.path() + QStringLiteral("/program");

    // ASSERT_EQ returns from this helper alone: after a failure the calling test is marked as
    // failed but runs on.
    void registerCourse(const QString &folder)
    {
        registry::Store store;
        ASSERT_EQ(store.CreateKey(QString::fromLatin1(registry::kProductKey) + u'\\' + folder), registry::Ok);
    }
    QString content(const QString &course) const { return program + u'/' + course + QStringLiteral("/Content/"); }
    // The companion has three forms: text is written as given, the default "" makes an empty file,
    // and a null QByteArray() makes none. Callers pass QByteArray() when the missing file itself
    // is what the tool should report.
    void page(const QString &course, const QString &stem, const QByteArray &rtf, const QByteArray &companion = "")
    {
        test::writeFile(content(course) + stem + QStringLiteral(".rtf"), rtf);
        if (!companion.isNull())
            test::writeFile(content(course) + stem + QStringLiteral(".txt"), companion);
    }
    // Takes the questions in plain text and stores them through ScrambleText, so the tool has to
    // unscramble the file before it can count anything.
    void questions(const QString &course, const QString &file, const QByteArray &plain)
    {
        test::writeFile(content(course) + QStringLiteral("Questions/") + file, text::ScrambleText(plain));
    }
    // A course without fault: modules 0 and 1 (a module's test is slot number + 1), the test of
    // module 0 with its questions, and a link to the first page of module 1.
    void goodCourse(const QString &course)
    {
        // A stem is 4 + 4 + 4 digits and a type: 000400010001MOD is page 4, module 1, key 0001, a
        // MOD page.
        registerCourse(course);
        page(course, "000100000001MOD", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Welcome. Read the guide now.\\par}",
             "Basics\r\nGetting started\r\n");
        // The companion asks for map.jpg while the file written next is IMAGES/Map.JPG. The course
        // must pass without a problem, so the tool has to find it without regard to case.
        page(course, "000200000002TOP", "{\\rtf1 More text.}", "Going further\r\n0\r\nmap.jpg\r\n100\r\n200\r\n");
        test::writeFile(content(course) + "IMAGES/Map.JPG", "jpeg");
        page(course, "000300000003SAT", "{\\rtf1 Test.}");
        page(course, "000400010001MOD", "{\\rtf1 The end.}", "Advanced\r\nFirst steps\r\n");
        // The first three characters are the number of questions to ask, and each ^ opens a
        // question: 002 with Q1 and Q2 gives an askCount of 2 and a questionCount of 2.
        questions(course, "Module1.txt", "002^Q1?@A@B^Q2?@C@D");
        // The link target holds a module and a key, and the module is counted one up: 0000 and
        // 0001 lead to 00010001, which is page 4, 000400010001MOD.
        test::writeFile(content(course) + "Links.txt", "Read the guide <00000001\r\n");
    }
    Outcome run(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        QProcess p;
        p.setProgram(test::binDir() + QStringLiteral("/lumo-check"));
        p.setArguments(args);
        p.setProcessEnvironment(env);
        p.start();
        Outcome r;
        // False covers a program that could not be started as well as one still running after 120
        // seconds. The early return leaves exitCode at -1.
        if (!p.waitForFinished(120000)) {
            ADD_FAILURE() << "lumo-check did not run: " << p.errorString().toStdString();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }
    // Output without a "problems" array gives an empty list too, so an empty list proves something
    // only together with a check of the exit code or of another field.
    static QStringList problems(const QJsonObject &course)
    {
        QStringList list;
        for (const QJsonValue &v : course.value("problems").toArray())
            list << v.toString();
        return list;
    }
};

}  // namespace

TEST_F(LumoCheck, ReportsTheIndexAndSlotsOfAGoodCourse)
{
    ASSERT_TRUE(QFileInfo::exists(test::binDir() + "/lumo-check")) << "build the lumo-check target first";
    goodCourse("Good_PCK");
    const Outcome r = run({"--json", program, "Good"});
    ASSERT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
    const QJsonObject c = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(c.value("pageCount").toInt(), 4);
    const QJsonArray modules = c.value("modules").toArray();
    ASSERT_EQ(modules.size(), 2);
    const QJsonObject m0 = modules[0].toObject();
    EXPECT_EQ(m0.value("number").toInt(), 0);
    EXPECT_EQ(m0.value("title").toString(), "Basics");
    EXPECT_EQ(m0.value("firstPage").toInt(), 1);
    // Two topics although there is one TOP page: the second companion line of the MOD page,
    // Getting started, is topic 0, and the TOP page adds topic 1.
    const QJsonArray topics = m0.value("topics").toArray();
    ASSERT_EQ(topics.size(), 2);
    EXPECT_EQ(topics[1].toObject(), (QJsonObject{{"number", 1}, {"title", "Going further"}, {"firstPage", 2}}));
    EXPECT_EQ(modules[1].toObject().value("number").toInt(), 1);

    // Slots: pre-test, module 1, module 2, final assessment, survey.
    const QJsonArray testSlots = c.value("slots").toArray();
    ASSERT_EQ(testSlots.size(), 5);
    EXPECT_EQ(testSlots[1].toObject(),
              (QJsonObject{{"slot", 1}, {"fileFound", true}, {"askCount", 2}, {"questionCount", 2}}));
    EXPECT_EQ(testSlots[4].toObject().value("fileFound").toBool(), false);
    EXPECT_TRUE(problems(c).isEmpty()) << problems(c).join("\n").toStdString();

    // The plain listing says the same.
    const Outcome text = run({program, "good_pck"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.out.contains("module 0 \"Basics\", first page 1")) << text.out.constData();
    EXPECT_TRUE(text.out.contains("no problem found"));
}

TEST_F(LumoCheck, ListsWhatTheAuthorShouldFix)
{
    const QString course = "Bad_PCK";
    registerCourse(course);
    page(course, "000100010001TOP", "{\\rtf1 Stray topic.}", "Stray\r\n");  // "Stray" at position 0
    // Hidden stands in a bookmark destination, which is not shown text, so the link of that name
    // must be reported. The escape 'f6 is the same Windows-1252 byte that Links.txt holds raw.
    page(course, "000200010002MOD", "{\\rtf1 {\\*\\bkmkstart Hidden}See Visible w\\'f6rds here.}", "M\r\nT\r\n");
    page(course, "000300070003PGE", "{\\rtf1 Wrong module.}", QByteArray());
    // The stem's module number is 1, so this page starts the test of slot 2 (number + 1), which
    // the tool must name as one the course does not have.
    page(course, "000400010004SAT", "{\\rtf1 Test.}", "gone.swf\r\n\r\n\r\n9\r\nx.jpg\r\n1\r\n2\r\n");
    page(course, "000600010006PGE", "{\\rtf1 After the gap.}");
    questions(course, "Module1.txt", "005^Only one?@Yes");
    questions(course, "PreTestQuestions.txt", "x^Q");
    // Line by line: a link that is fine, one hidden in a bookmark, one without the marker, one to
    // a page that is not there (0099 + 1 gives 01000001), and one whose text stands at position 0.
    test::writeFile(content(course) + "Links.txt",
                    "Visible w\xf6rds <glossary\r\nHidden <docs\r\nNo marker here\r\nGo <00990001\r\nStray <x\r\n");

    const Outcome r = run({"--json", program, "Bad"});
    ASSERT_EQ(r.exitCode, 1) << r.out.constData() << r.err.constData();
    const QStringList found = problems(QJsonDocument::fromJson(r.out).object());
    const char *expected[] = {
        "page 5 is missing: page 6 is not counted",
        "page 3 (000300070003PGE.rtf) has no companion file 000300070003PGE.txt",
        "is a TOP page",
        "page 1 (000100010001TOP.rtf) lies before the first module",
        "page 3 (000300070003PGE.rtf) has module number 7",
        "Module1.txt: asks 5 questions but holds 1",
        "PreTestQuestions.txt: the first three characters are not an ask count",
        "link text \"Hidden\" occurs on no page",
        "link text \"Stray\" stands only at the very start of a page",
        "Links.txt line 3: no \" <\"",
        "link \"Go\": no page file has 01000001",
        "page 4 (000400010004SAT.rtf) starts the test of slot 2, which the course does not have",
        "page 4: 000400010004SAT.txt names \"gone.swf\", which is not in",
        "page 4: the media line \"9\" in 000400010004SAT.txt is neither",
    };
    // Exactly one match is asked for, so a problem reported twice fails just as a missing one
    // does.
    for (const char *e : expected)
        EXPECT_TRUE(found.filter(QString::fromUtf8(e)).size() == 1) << "missing: " << e << "\nin:\n"
                                                                    << found.join("\n").toStdString();
    EXPECT_TRUE(found.filter("w\u00f6rds").isEmpty()) << "a link text on a page was reported";
}

TEST_F(LumoCheck, AllRegisteredCoursesAsOneObject)
{
    goodCourse("One_PCK");
    goodCourse("Two_PCK");
    page("Unlisted_PCK", "000100010001MOD", "{\\rtf1 x}", "M\r\nT\r\n");  // not registered
    const Outcome r = run({"--json", program});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject all = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(all.keys(), (QStringList{"One", "Two"}));
    EXPECT_EQ(all.value("Two").toObject().value("pageCount").toInt(), 4);
}

TEST_F(LumoCheck, ArgumentsAndEmptyProgramFolders)
{
    const QString empty = dir.path() + "/empty";
    test::writeFile(empty + "/readme.txt", "");
    const struct {
        QStringList args;
        int exitCode;
        const char *message;
    } cases[] = {
        {{}, 2, "usage"},
        {{"--bogus", empty}, 2, "unknown option"},
        {{empty, "a", "b"}, 2, "usage"},
        {{dir.path() + "/missing"}, 2, "no program folder"},
        {{empty, "Nothing"}, 2, "no registered course Nothing"},
        {{empty}, 1, "no registered course package"},
    };
    // Code 2 is for a wrong call, a missing folder or a course name that is not registered; code 1
    // is for a folder that exists but holds no registered course.
    for (const auto &k : cases) {
        const Outcome r = run(k.args);
        EXPECT_EQ(r.exitCode, k.exitCode) << k.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(k.message)) << r.err.constData();
    }
}

TEST_F(LumoCheck, PagesThePlayerWouldShowEmptyAreReported)
{
    // The Content folder spelled "content": the pages are read as the player reads them, so a
    // good page is fine and only the pages the player shows empty are reported.
    registerCourse("Low_PCK");
    const QString low = program + "/Low_PCK/content/";
    test::writeFile(low + "000100010001MOD.rtf", "{\\rtf1 Welcome.}");
    test::writeFile(low + "000100010001MOD.txt", "Basics\r\nStart\r\n");
    test::writeFile(low + "000200010002PGE.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}} }");
    // The link points to gone.rtf in the same folder, which is never written. The name is found,
    // so the page counts, but opening it fails.
    ASSERT_TRUE(QFile::link(low + "gone.rtf", low + "000300010003PGE.rtf"));             // a file that cannot be read
    test::writeFile(low + "000400010004PGE.rtf", "{\\rtf1{\\pict\\pngblip 89504e47}}");  // a picture only
    // Without these empty companions the tool would also report missing files, and the exact list
    // below would not match.
    for (const char *stem : {"000200010002PGE", "000300010003PGE", "000400010004PGE"})
        test::writeFile(low + stem + ".txt", "");
    const Outcome r = run({"--json", program, "Low"});
    EXPECT_EQ(r.exitCode, 1) << r.err.constData();
    const QJsonObject c = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(c.value("pageCount").toInt(), 4);
    EXPECT_EQ(problems(c),
              (QStringList{"page 2 (000200010002PGE.rtf) holds no text and no picture: the player shows an empty page",
                           "page 3 (000300010003PGE.rtf) cannot be read: the player shows an empty page"}));
}

TEST_F(LumoCheck, AbsurdMediaNumbersAreReported)
{
    goodCourse("Num_PCK");
    // Replaces the companion goodCourse wrote. The first number is negative and the second does
    // not fit in 32 bits; both must end in one report, not in a number that has wrapped round.
    test::writeFile(content("Num_PCK") + "000200000002TOP.txt",
                    "Going further\r\n0\r\nmap.jpg\r\n-100\r\n99999999999\r\n");
    const Outcome r = run({"--json", program, "Num"});
    const QStringList p = problems(QJsonDocument::fromJson(r.out).object());
    EXPECT_EQ(p,
              (QStringList{"page 2: 000200000002TOP.txt places \"map.jpg\" outside the window or larger than the page; "
                           "the player moves it into the page area"}));
}

TEST_F(LumoCheck, ReadsTheSettingsStoreWithoutChangingIt)
{
    goodCourse("Good_PCK");
    // Without LUMO_REGISTRY and without a store in the configuration folder: nothing is
    // registered, and no store is made.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With LUMO_REGISTRY gone the tool falls back to the configuration folder. HOME and
    // XDG_CONFIG_HOME name folders that do not exist, so anything created there can be seen.
    env.remove("LUMO_REGISTRY");
    env.insert("HOME", dir.path() + "/home");
    env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
    const Outcome none = run({program}, env);
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains("there is no settings store at " + dir.path().toUtf8() + "/config/LUMO/registry.db"))
        << none.err.constData();
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/config"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/home/.config"));

    // An existing store is read, and neither it nor its folder changes.
    const QString store = registry::Store::DefaultPath();
    const QString folder = QFileInfo(store).absolutePath();
    // Name, size and time of change to the millisecond. Hidden files are listed too, so a lock or
    // journal file left beside the store would show.
    const auto snapshot = [&] {
        QStringList files;
        for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
            files << f.fileName() + ":" + QString::number(f.size()) + ":"
                         + f.lastModified().toString(Qt::ISODateWithMs);
        return files;
    };
    const QStringList before = snapshot();
    const Outcome r = run({program, "Good"});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(LumoCheck, LinksOutOfThePackageAndUnbrokenLinesAreReported)
{
    goodCourse("Demo_PCK");
    test::writeFile(dir.path() + "/home/secret.txt", "{\\rtf1 secret}");
    QDir().mkpath(dir.path() + "/home/pictures");
    // A page, a picture folder and a question file leading out; a link inside is fine.
    ASSERT_TRUE(QFile::link(dir.path() + "/home/secret.txt", content("Demo_PCK") + "000700010007PGE.rtf"));
    test::writeFile(content("Demo_PCK") + "000700010007PGE.txt", "");
    // The target of a relative link counts from the folder the link lies in: three steps up from
    // Content lead through Demo_PCK and program to the test's own folder, then down to
    // home/pictures.
    ASSERT_EQ(::symlink("../../../home/pictures", QFile::encodeName(content("Demo_PCK") + "Gallery").constData()), 0);
    // This link stays inside Content, so it must not appear in the list below.
    ASSERT_EQ(::symlink("000100000001MOD.rtf", QFile::encodeName(content("Demo_PCK") + "Copy.rtf").constData()), 0);
    // A page of one word of 64 KB, and one of ordinary words.
    page("Demo_PCK", "000500010005PGE", "{\\rtf1 " + QByteArray(64 * 1024, 'x') + "}");
    page("Demo_PCK", "000600010006PGE", "{\\rtf1 " + QByteArray("Some words. ").repeated(5000) + "}");
    const Outcome r = run({"--json", program, "Demo"});
    EXPECT_EQ(r.exitCode, 1) << r.err.constData();
    const QJsonObject c = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(c.value("pageCount").toInt(), 6);  // the page linked out is missing
    EXPECT_EQ(
        problems(c),
        (QStringList{"Content/000700010007PGE.rtf is a link that leads out of the course package: the player treats it "
                     "as missing",
                     "Content/Gallery is a link that leads out of the course package: the player treats it as missing",
                     "page 5 (000500010005PGE.rtf) holds a run of 65536 characters without a space: the player breaks "
                     "it into lines every 200 characters"}))
        << r.out.constData();
}
