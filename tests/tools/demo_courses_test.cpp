// The two demo course packages of build/demo: their layout, question files, links and
// documents, and lumo-check's view of them against the course sources.
#include "platform/files/Files.h"
#include "platform/text/Text.h"
#include "support/TestSupport.h"
#include "tools/SwfReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using lumo::test::binaryDir;
using lumo::test::binDir;
using lumo::test::sourceDir;

QString DemoDir() { return binaryDir() + QStringLiteral("/demo"); }

// A file that cannot be opened reads as empty, just like an empty one, so tests that depend on a
// file check its existence or its content first.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Topic {
    QString title;
    // Counted from 1, like the page numbers in the file names.
    int firstPage;
};
struct Module {
    QString title;
    int firstPage;
    QList<Topic> topics;
};

// What the author meant: pages, modules and topics as the course source lists them.
struct CourseSource {
    QStringList kinds;  // page kinds in page order
    QList<Module> modules;
};

CourseSource ReadSource(const QString &course)
{
    CourseSource src;
    const QString text = QString::fromUtf8(
        ReadAll(sourceDir() + QStringLiteral("/demo/courses/") + course + QStringLiteral("/course.txt")));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("=== ")))
            src.kinds << line.mid(4).trimmed();
        else if (line.startsWith(QLatin1String("module: ")))
            src.modules.append({line.mid(8).trimmed(), int(src.kinds.size()), {}});
        else if (line.startsWith(QLatin1String("topic: ")) && !src.modules.isEmpty())
            src.modules.last().topics.append({line.mid(7).trimmed(), int(src.kinds.size())});
    }
    return src;
}

// Each test below runs once per course name. SetUp fills the fields anew every time, so the tests
// share no state and can run in any order.
class DemoCourse : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        course = QString::fromLatin1(GetParam());
        package = DemoDir() + QLatin1Char('/') + course + QStringLiteral("_PCK");
        content = package + QStringLiteral("/Content");
        // A fatal failure in SetUp keeps the test body from running, so a package that was not
        // built gives this one message instead of a failure for every page.
        ASSERT_TRUE(QFileInfo(content).isDir()) << "not built: " << content.toStdString();
        source = ReadSource(course);
        // The tests call first() and last() on the kinds, which needs at least one page.
        ASSERT_FALSE(source.kinds.isEmpty());
    }
    // Page 7 with "rtf" searches for "0007*.rtf". The result is a name within the content folder,
    // which callers put behind that path, and it is empty when no file matches.
    QString PageFile(int page, const QString &ext) const
    {
        return lumo::files::FindFirst(content, QStringLiteral("%1*.%2").arg(page, 4, 10, QLatin1Char('0')).arg(ext));
    }
    QString course, package, content;
    CourseSource source;
};

TEST_P(DemoCourse, IsASmallRealCourseWithEveryKindOfPage)
{
    EXPECT_GE(source.kinds.size(), 30);
    ASSERT_GE(source.modules.size(), 4);
    // The modules of lessons, each ended by its test; the last module holds the pre-test.
    const QList<Module> lessons = source.modules.mid(0, source.modules.size() - 1);
    for (const Module &m : lessons) {
        EXPECT_GE(m.topics.size(), 2) << m.title.toStdString();
        EXPECT_LE(m.topics.size(), 4) << m.title.toStdString();
    }
    EXPECT_EQ(source.kinds.first(), QStringLiteral("MOD"));
    EXPECT_EQ(source.kinds.count(QStringLiteral("PRT")), 1);
    EXPECT_EQ(source.kinds.count(QStringLiteral("SAT")), lessons.size());
    EXPECT_EQ(source.kinds.count(QStringLiteral("FIN")), 1);
    EXPECT_EQ(source.kinds.count(QStringLiteral("SUR")), 1);
    EXPECT_GT(source.kinds.indexOf(QStringLiteral("FIN")), source.kinds.lastIndexOf(QStringLiteral("SAT")));
    for (int m = 0; m < lessons.size(); ++m) {
        const int next = source.modules[m + 1].firstPage;
        EXPECT_TRUE(source.kinds.mid(source.modules[m].firstPage - 1, next - source.modules[m].firstPage)
                        .contains(QStringLiteral("SAT")));
    }
    // The end of the pre-test shows the last page, and closing its result shows page 1 (the
    // page after the last one): the pre-test lies where a learner going on from page 1 never
    // meets it again, in a module of its own after the lessons, the final assessment and the
    // survey, just before the last page, an ordinary page of the same module that starts no
    // other test. Page 2 leads on into the first module.
    const Module &check = source.modules.last();
    EXPECT_EQ(source.kinds.indexOf(QStringLiteral("PRT")), source.kinds.size() - 2);
    EXPECT_GT(check.firstPage, source.kinds.indexOf(QStringLiteral("SUR")) + 1);
    EXPECT_EQ(source.kinds.last(), QStringLiteral("PGE"));
    EXPECT_EQ(source.kinds[1], QStringLiteral("PGE"));
}

TEST_P(DemoCourse, PagesFollowThePackageLayout)
{
    for (int page = 1; page <= source.kinds.size(); ++page) {
        SCOPED_TRACE(page);
        const QString rtf = PageFile(page, QStringLiteral("rtf"));
        ASSERT_FALSE(rtf.isEmpty()) << "no page file";
        EXPECT_TRUE(rtf.contains(source.kinds[page - 1]));
        EXPECT_TRUE(ReadAll(content + QLatin1Char('/') + rtf).startsWith("{\\rtf1"));
        const QString companion = rtf.left(rtf.size() - 3) + QStringLiteral("txt");
        ASSERT_TRUE(QFileInfo::exists(content + QLatin1Char('/') + companion)) << "no companion file";
        // Every picture that a media line places exists in the images folder.
        const QStringList lines = QString::fromLatin1(ReadAll(content + QLatin1Char('/') + companion))
                                      .remove(QLatin1Char('\r'))
                                      .split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)) {
                EXPECT_TRUE(lumo::files::FileExists(content + QStringLiteral("/images/") + line)) << line.toStdString();
            }
        }
    }
    EXPECT_TRUE(PageFile(source.kinds.size() + 1, QStringLiteral("rtf")).isEmpty());
    // A module test page of module N starts the test in slot N + 1, the file Module<N+1>.txt,
    // which must be a module test slot (1 ... M), not the final assessment's.
    for (int page = 1; page <= source.kinds.size(); ++page) {
        const QString rtf = PageFile(page, QStringLiteral("rtf"));
        if (!rtf.contains(QLatin1String("SAT")))
            continue;
        const int slot = rtf.mid(4, 4).toInt() + 1;
        EXPECT_GE(slot, 1) << rtf.toStdString();
        EXPECT_LE(slot, source.modules.size()) << rtf.toStdString();
        EXPECT_TRUE(lumo::files::FileExists(content + QStringLiteral("/Questions/Module%1.txt").arg(slot)))
            << rtf.toStdString();
    }
    EXPECT_TRUE(lumo::files::FileExists(content + QStringLiteral("/images/splashScreen.jpg")));
    // The pages exercise the reader: headings, bold, lists, a table, embedded pictures.
    QByteArray all;
    for (int page = 1; page <= source.kinds.size(); ++page)
        all += ReadAll(content + QLatin1Char('/') + PageFile(page, QStringLiteral("rtf")));
    for (const char *word : {"\\b ", "\\pntext", "\\trowd", "\\pngblip", "\\fs36"})
        EXPECT_TRUE(all.contains(word)) << word;
}

TEST_P(DemoCourse, EveryTestSlotHasAScrambledQuestionFile)
{
    QStringList files{QStringLiteral("PreTestQuestions.txt")};
    // Every module of lessons has its test; the last module, the pre-test's, has none.
    for (int m = 1; m < source.modules.size(); ++m)
        files << QStringLiteral("Module%1.txt").arg(m);
    files << QStringLiteral("FinalQuestions.txt") << QStringLiteral("SurveyQuestions.txt");
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray stored = ReadAll(lumo::files::Resolve(content + QStringLiteral("/Questions/") + name));
        ASSERT_FALSE(stored.isEmpty());
        EXPECT_FALSE(stored.left(3).toInt()) << "stored in plain text";
        const QByteArray plain = lumo::text::ScrambleText(stored);
        EXPECT_EQ(plain, ReadAll(sourceDir() + QStringLiteral("/demo/courses/") + course + QStringLiteral("/Questions/")
                                 + name));
        bool ok = false;
        const int askCount = plain.left(3).toInt(&ok);
        ASSERT_TRUE(ok);
        const int questions = int(plain.count('^') + plain.count('#'));
        EXPECT_GE(questions, askCount);
        if (name.startsWith(QLatin1String("PreTest"))) {
            EXPECT_EQ(askCount, 15);
            EXPECT_GE(questions, 15);
        }
        if (name.startsWith(QLatin1String("Module"))) {
            // Single choice, multiple choice and free text, with feedback and remarks.
            EXPECT_TRUE(plain.contains('#'));
            EXPECT_TRUE(plain.contains('~'));
            EXPECT_TRUE(plain.contains('|'));
            const QString text = QString::fromLatin1(plain);
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\^[^@]*~")))) << "no free-text question";
        }
    }
}

TEST_P(DemoCourse, LinksOfEveryKindOccurOnThePagesInFileOrder)
{
    const QStringList lines = QString::fromLatin1(ReadAll(lumo::files::Resolve(content + QStringLiteral("/Links.txt"))))
                                  .remove(QLatin1Char('\r'))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    int pdf = 0, address = 0, jump = 0, window = 0, lastPage = 0;
    for (const QString &line : lines) {
        const int cut = line.indexOf(QLatin1String(" <"));
        ASSERT_GT(cut, 0);
        const QString text = line.left(cut), target = line.mid(cut + 2);
        bool number = false;
        target.toInt(&number);
        if (target.contains(QLatin1Char('.')) && target.endsWith(QLatin1String(".pdf"))) {
            ++pdf;
            EXPECT_TRUE(QFileInfo::exists(package + QStringLiteral("/Repository/") + target));
            EXPECT_TRUE(QFileInfo::exists(DemoDir() + QStringLiteral("/Repository/") + target));
        } else if (target.contains(QLatin1Char('.'))) {
            ++address;
        } else if (number) {
            ++jump;
            // Characters 1-4 name the module before the target's, 5-8 the page's link key.
            const QString key =
                QStringLiteral("%1").arg(target.left(4).toInt() + 1, 4, 10, QLatin1Char('0')) + target.mid(4);
            EXPECT_FALSE(
                lumo::files::FindFirst(content, QStringLiteral("????") + key + QStringLiteral("*.rtf")).isEmpty())
                << "jump to no page: " << target.toStdString();
        } else {
            ++window;
        }
        // The text stands on a page at or after the page of the link before it.
        int found = 0;
        for (int page = qMax(lastPage, 1); page <= source.kinds.size() && !found; ++page)
            if (ReadAll(content + QLatin1Char('/') + PageFile(page, QStringLiteral("rtf"))).contains(text.toLatin1()))
                found = page;
        EXPECT_GT(found, 0) << "link text on no page: " << text.toStdString();
        lastPage = found;
    }
    EXPECT_EQ(pdf, 1);
    EXPECT_EQ(address, 1);
    EXPECT_EQ(jump, 2);
    EXPECT_EQ(window, 1);
}

TEST_P(DemoCourse, RepositoryHoldsAPdfATextAndAPicture)
{
    const QDir repo(package + QStringLiteral("/Repository"));
    int pdfs = 0, texts = 0, pictures = 0;
    for (const QFileInfo &f : repo.entryInfoList(QDir::Files)) {
        // The first 8 bytes are enough for both signatures checked below.
        const QByteArray head = ReadAll(f.filePath()).left(8);
        if (f.suffix() == QLatin1String("pdf")) {
            ++pdfs;
            EXPECT_TRUE(head.startsWith("%PDF-")) << f.fileName().toStdString();
            // trimmed() allows for a line break after the end marker.
            EXPECT_TRUE(ReadAll(f.filePath()).trimmed().endsWith("%%EOF")) << f.fileName().toStdString();
        } else if (f.suffix() == QLatin1String("txt")) {
            ++texts;
        } else if (f.suffix() == QLatin1String("jpg")) {
            ++pictures;
            // FF D8 is the start-of-image marker that opens a JPEG file.
            EXPECT_TRUE(head.startsWith("\xFF\xD8")) << f.fileName().toStdString();
        }
    }
    EXPECT_GE(pdfs, 1);
    EXPECT_GE(texts, 1);
    EXPECT_GE(pictures, 1);
}

// lumo-check reads the built package the way the player does; with the courses registered in a
// private settings store it must find no problem and the index the source meant.
TEST_P(DemoCourse, LumoCheckFindsNoProblemAndTheIntendedIndex)
{
    const QString check = binDir() + QStringLiteral("/lumo-check");
    const QString reg = binDir() + QStringLiteral("/lumo-reg");
    if (!QFileInfo(check).isExecutable() || !QFileInfo(reg).isExecutable())
        GTEST_SKIP() << "lumo-check or lumo-reg is not built";
    QTemporaryDir tmp;
    lumo::test::ScopedRegistry store(tmp.path());
    QProcess registration;
    registration.start(QStringLiteral("/bin/sh"), {DemoDir() + QStringLiteral("/register.sh")});
    ASSERT_TRUE(registration.waitForFinished(60000));
    ASSERT_EQ(registration.exitCode(), 0) << registration.readAllStandardError().toStdString();

    QProcess p;
    p.start(check, {QStringLiteral("--json"), DemoDir(), course});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QByteArray out = p.readAllStandardOutput();
    QJsonParseError error;
    const QJsonObject report = QJsonDocument::fromJson(out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << out.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString() << p.readAllStandardError().toStdString();
    EXPECT_TRUE(report.value(QStringLiteral("problems")).toArray().isEmpty()) << out.toStdString();
    EXPECT_EQ(report.value(QStringLiteral("pageCount")).toInt(), source.kinds.size());

    const QJsonArray modules = report.value(QStringLiteral("modules")).toArray();
    ASSERT_EQ(modules.size(), source.modules.size());
    for (int m = 0; m < modules.size(); ++m) {
        const QJsonObject got = modules[m].toObject();
        const Module &want = source.modules[m];
        // Modules are numbered from 0, so that module N's test is the file Module<N+1>.txt.
        EXPECT_EQ(got.value(QStringLiteral("number")).toInt(), m);
        EXPECT_EQ(got.value(QStringLiteral("title")).toString(), want.title);
        EXPECT_EQ(got.value(QStringLiteral("firstPage")).toInt(), want.firstPage);
        const QJsonArray topics = got.value(QStringLiteral("topics")).toArray();
        ASSERT_EQ(topics.size(), want.topics.size()) << want.title.toStdString();
        for (int t = 0; t < topics.size(); ++t) {
            EXPECT_EQ(topics[t].toObject().value(QStringLiteral("number")).toInt(), t);
            EXPECT_EQ(topics[t].toObject().value(QStringLiteral("title")).toString(), want.topics[t].title);
            EXPECT_EQ(topics[t].toObject().value(QStringLiteral("firstPage")).toInt(), want.topics[t].firstPage);
        }
    }
    const QJsonArray slotList = report.value(QStringLiteral("slots")).toArray();
    ASSERT_EQ(slotList.size(), source.modules.size() + 3);
    for (const QJsonValue &slot : slotList) {
        const QJsonObject s = slot.toObject();
        if (s.value(QStringLiteral("slot")).toInt() == source.modules.size())
            continue;  // the test of the pre-test's module, which has no test page
        EXPECT_TRUE(s.value(QStringLiteral("fileFound")).toBool()) << s.value(QStringLiteral("slot")).toInt();
        EXPECT_GT(s.value(QStringLiteral("askCount")).toInt(), 0);
        EXPECT_GE(s.value(QStringLiteral("questionCount")).toInt(), s.value(QStringLiteral("askCount")).toInt());
    }
}

// The Flash page shows the movie that the build made for it: the coffee course an ActionScript 1
// movie, the tea course an ActionScript 3 one. Each tells the player its size and its page's
// module, marks the module complete when it has played, and opens the module test, the progress
// view and the glossary from its buttons.
TEST_P(DemoCourse, TheFlashPageShowsABuiltMovieThatNamesItsModule)
{
    QString movie, module;
    for (int page = 1; page <= source.kinds.size() && movie.isEmpty(); ++page) {
        const QString rtf = PageFile(page, QStringLiteral("rtf"));
        const QStringList lines =
            QString::fromLatin1(ReadAll(content + QLatin1Char('/') + rtf.left(rtf.size() - 3) + QStringLiteral("txt")))
                .remove(QLatin1Char('\r'))
                .split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.contains(QLatin1String(".swf"))) {
                movie = line;
                module = QStringLiteral("module%1").arg(rtf.mid(4, 4).toInt());
            }
        }
    }
    ASSERT_FALSE(movie.isEmpty()) << "no Flash page";
    const QString path = lumo::files::Resolve(content + QStringLiteral("/images/") + movie);
    const lumo::test::Swf swf = lumo::test::ReadSwf(ReadAll(path));
    ASSERT_TRUE(swf.valid) << path.toStdString();
    EXPECT_EQ(swf.width, 640);
    EXPECT_EQ(swf.height, 480);
    EXPECT_GE(swf.Frames(), 1);

    if (course == QLatin1String("Coffee_Brewing")) {
        EXPECT_EQ(movie, QStringLiteral("demo_avm1.swf"));
        EXPECT_GE(swf.version, 6);
        EXPECT_LE(swf.version, 8);
        const QList<QStringList> frames = lumo::test::FrameCommands(swf);
        ASSERT_GE(frames.size(), 3);
        EXPECT_EQ(frames[0], QStringList{"size 640x480"});
        EXPECT_EQ(frames[1], QStringList{"ModuleCode " + module});
        EXPECT_EQ(frames.last(), (QStringList{"compleFlag ", "stop"}));
        EXPECT_EQ(lumo::test::ButtonCommands(swf), (QStringList{"startTest 1", "progressOpen ", "glossary "}));
    } else {
        EXPECT_EQ(movie, QStringLiteral("demo_avm2.swf"));
        EXPECT_GE(swf.version, 10);
        // An ActionScript 3 movie: its attributes say so first, its code is a DoABC tag, and a
        // SymbolClass names the class that the player starts.
        ASSERT_FALSE(swf.tags.isEmpty());
        EXPECT_EQ(swf.tags.first().code, 69u);
        ASSERT_FALSE(swf.tags.first().body.isEmpty());
        EXPECT_TRUE(quint8(swf.tags.first().body[0]) & 0x08);
        EXPECT_GE(swf.Count(82), 1);
        EXPECT_GE(swf.Count(76), 1);
        QByteArray abc;
        for (const auto &t : swf.tags)
            abc += t.code == 82 ? t.body : QByteArray();
        for (const QByteArray &word : {QByteArray("fscommand"), QByteArray("flash.system"), QByteArray("size"),
                                       QByteArray("ModuleCode"), module.toLatin1(), QByteArray("startTest"),
                                       QByteArray("progressOpen"), QByteArray("glossary"), QByteArray("compleFlag")})
            EXPECT_TRUE(abc.contains(word)) << word.constData();
    }
}

// Each name stands for a source folder under demo/courses and a built package with _PCK added. A
// further course would take the ActionScript 3 branch of the Flash test, which handles every name
// but Coffee_Brewing.
INSTANTIATE_TEST_SUITE_P(BothCourses, DemoCourse, ::testing::Values("Coffee_Brewing", "Tea_Brewing"));

}  // namespace
