// lumo-report, run as a program on stores filled through the player's own learner and progress
// code: the values of its CSV and JSON reports, its percentages against the progress view's for
// the same learners, several stores in one report, stores it must not change, its errors, and
// its HTML page in a real browser (headless Chromium).
#include "platform/pg_test_server.h"
#include "platform/registry/Registry.h"
#include "player/assessment/ProgressView.h"
#include "player/assessment/TestEngine.h"
#include "player/core/ContentIndex.h"
#include "player/core/PlayerState.h"
#include "player/core/ProgressStore.h"
#include "player/learners/LearnerStore.h"
#include "support/RunProgram.h"
#include "support/SampleCourse.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace lumo;
using namespace lumo::assessment;
using namespace lumo::core;
using registry::Store;

namespace {

// LUMO_BIN_DIR wins when it holds text. An empty variable counts the same as an unset one, and
// then the program is looked for in the test support's own binary folder.
QString ReportProgram()
{
    QString dir = qEnvironmentVariable("LUMO_BIN_DIR");
    if (dir.isEmpty())
        dir = test::binDir();
    return dir + QStringLiteral("/lumo-report");
}

// A file that can't be opened gives an empty array, which never equals the 32-byte digest of a
// file that was read. A store that vanished between two calls therefore shows up as a difference,
// just as a changed one does.
QByteArray FileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// RFC 4180 rows: quoted fields may hold commas, quotes (doubled) and line breaks.
std::vector<QStringList> ParseCsv(const QString &text)
{
    // One pass over the characters, with `quoted` telling whether commas and line ends are data or
    // separators. For example, `"a""b, c",d` followed by CR LF gives one row of two fields: `a"b,
    // c` and `d`.
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // The doubled quote has to be tested before the single one, or the first of the pair
            // would end the field. The length check keeps the look-ahead inside the text, and the
            // extra step forward skips the second quote.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            // Only the pair CR LF ends a row. A lone CR or LF outside quotes falls through to the
            // last branch and becomes part of the field.
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            row << field;
            field.clear();
            rows.push_back(row);
            row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // This picks up a last row that has no line end. After a text that ends in CR LF both `field`
    // and `row` are empty, so no empty extra row appears, and the row count is the number of
    // terminated lines.
    if (!field.isEmpty() || !row.isEmpty())
        rows.push_back(row << field);
    return rows;
}

// The player's state for the sample course, as the player has it once the course is open.
struct OpenCourse {
    PlayerState state;
    explicit OpenCourse(const QString &programFolder, const QString &course = QStringLiteral("Demo"))
    {
        // Both names must be set before ResetCourseTables, which is handed nothing but the state.
        // The folder name carries a leading backslash: "Demo" becomes "\Demo_PCK".
        state.programFolder = programFolder;
        state.courseFolderName = QStringLiteral("\\") + course + QStringLiteral("_PCK");
        core::ModuleInfo::ResetCourseTables(state);
    }

    // Registers a learner the way the registration window does.
    void Register(Store &store, const QString &first, const QString &last)
    {
        // The new learner stays the current one in `state`, and Study and SaveProfile then save
        // for that learner without being given a name. So the order is Register first, then that
        // learner's visits, then the next Register. A failed ASSERT here leaves only this helper;
        // the caller goes on, with the test marked as failed.
        ASSERT_EQ(learners::UserInfo::SetNewLearner(state, first, last, first + QStringLiteral("@example.org")), 0);
        ASSERT_EQ(learners::UserInfo::SaveNewLearner(state, store), 0);
    }

    // A visit: module made current, topics marked, module test results recorded, then saved,
    // as page display, the test engine and the exit button do.
    struct Step {
        // A borrowed pointer: the characters must stay alive until Study has returned. String
        // literals do so by themselves; a name built at run time needs an owner in the calling
        // code.
        const char *module;
        std::vector<int> topics;
        std::vector<const char *> results;
    };
    void Study(Store &store, int lastPage, const std::vector<Step> &steps)
    {
        // One OpenCourse serves several learners in turn, so the marks of the one before are
        // cleared first. Without this, a learner with one topic would also be saved with the
        // topics of the learner registered earlier.
        core::ModuleInfo::ResetProgress(state.progress);
        for (const Step &s : steps) {
            core::ModuleInfo::MakeModuleCurrent(state.progress, QString::fromLatin1(s.module));
            for (int t : s.topics)
                core::ModuleInfo::MarkTopicVisited(state.progress, QString::fromLatin1(s.module), std::int16_t(t));
            // Results go into record 0 without naming a module, so they depend on
            // MakeModuleCurrent having been called for this step. Their order matters too: the
            // last one recorded is reported as the latest score.
            for (const char *r : s.results)
                QFileParser::RecordModuleResult(state.progress.records[0], QString::fromLatin1(r));
        }
        state.currentPage = std::int16_t(lastPage);
        ASSERT_EQ(core::ModuleInfo::SaveProgress(state, store), 0);
    }

    // The progress view's percentage for a learner, from the store as the player loads it.
    int ViewPercent(Store &store, const QString &learnerKey)
    {
        // The key has to be in the state before ModulesKeyPath is asked for the path. A learner
        // who registered but never studied has no such key in the store and counts as 0 without
        // any load. The check below is an EXPECT because gtest's ASSERT macros can't be used in a
        // function that returns a value.
        state.learnerKey = learnerKey;
        core::ModuleInfo::ResetProgress(state.progress);
        if (store.OpenKey(core::ModuleInfo::ModulesKeyPath(state)) != registry::Ok)
            return 0;
        EXPECT_EQ(core::ModuleInfo::LoadProgress(state, store, nullptr), 0);
        return assessment::ModuleInfo::OverallProgressPercent(state.content, state.progress);
    }
};

// gtest builds a new fixture for each test, so each one gets its own temporary folder with freshly
// filled stores, and a test may alter them without affecting the others.
class LumoReport : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString program;  // the program folder with the sample course
    QString storeA;   // one machine's store
    QString storeB;   // another machine's store

    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(ReportProgram())) << "build lumo-report first: " << ReportProgram().toStdString();
        program = tmp.filePath(QStringLiteral("prog"));
        test::WriteSampleCourse(program, QStringLiteral("Demo"));
        storeA = tmp.filePath(QStringLiteral("machine-a.db"));
        storeB = tmp.filePath(QStringLiteral("machine-b.db"));

        // Sample course: module 1 has topics 0 "Getting started" and 1 "Details", module 2 has
        // topic 0 "Basics": 3 topics in all.
        {
            // The inner block destroys the Store before the report program is started on the same
            // file.
            Store a(storeA);
            OpenCourse c(program);
            c.Register(a, QStringLiteral("Ann"), QStringLiteral("Lee"));
            // All 3 topics of the course are visited, which makes 100 percent. The two results are
            // chosen so that best and latest differ: "1111" is 4 of 4, and the later "1101" is 3
            // of 4, or 75 percent.
            c.Study(a, 8, {{"module1", {0, 1}, {"1111", "1101"}}, {"module2", {0}, {}}});
            // The profile window changed her first name; the key keeps the registered name.
            learners::LearnerRecord renamed{QStringLiteral("Anne Lee"), QStringLiteral("Anne"), QStringLiteral("Lee"),
                                            QStringLiteral("anne@example.org"), QStringLiteral("F")};
            // This has to come before the next Register, while Ann is still the current learner in
            // the state. From here on her name "Anne Lee" and her key "Ann Lee" differ, which lets
            // the tests tell the two apart in the report.
            ASSERT_EQ(learners::UserInfo::SaveProfile(c.state, a, renamed), 0);
            // A name a spreadsheet would take for a formula, with a comma and a quote in it.
            c.Register(a, QStringLiteral("@Eve"), QStringLiteral("O\"Neil, Jr."));
            // One topic of 3, so 33 percent.
            c.Study(a, 3, {{"module1", {0}, {}}});
            // Registered, never studied.
            c.Register(a, QStringLiteral("Cy"), QStringLiteral("Park"));
        }
        {
            Store b(storeB);
            OpenCourse c(program);
            c.Register(b, QStringLiteral("Dee"), QStringLiteral("Roe"));
            // Module 1's test taken once; a record of a module the course no longer has.
            c.Study(b, 7, {{"module9", {0}, {}}, {"module1", {0}, {"10"}}, {"module2", {0}, {}}});
        }
    }

    test::ProgramResult Report(const QStringList &args, const QString &ownStore = QString())
    {
        // LUMO_REGISTRY is set on each run, so the program never falls back to the store of the
        // account running the tests. Without `ownStore` it names own.db, a file the fixture
        // doesn't create, which is also how the case of an absent own store is produced.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMO_REGISTRY"),
                   ownStore.isEmpty() ? tmp.filePath(QStringLiteral("own.db")) : ownStore);
        // A server store's local copy stays in the test's folder.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.filePath(QStringLiteral("config")));
        return test::RunProgram(ReportProgram(), args, env, 60000);
    }

    QStringList Stores(const QStringList &files) const
    {
        QStringList args;
        for (const QString &f : files)
            args << QStringLiteral("--store") << f;
        return args;
    }

    QJsonObject Json(const QStringList &extra)
    {
        // The course name goes last, after the caller's extra options. If the program fails or
        // prints no valid JSON, the result is an empty object. Later look-ups then give empty
        // values and fail their own checks instead of crashing.
        const auto r = Report(QStringList{QStringLiteral("--format=json"), QStringLiteral("-p"), program} + extra
                              + QStringList{QStringLiteral("Demo")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out).object();
    }
};

QJsonObject LearnerNamed(const QJsonObject &report, const QString &name)
{
    // The match is exact, case included, and the first one wins. ADD_FAILURE records the failure
    // but doesn't stop the test, so an empty object is returned for the caller to go on with.
    for (const QJsonValue v : report[QStringLiteral("learners")].toArray())
        if (v[QStringLiteral("name")].toString() == name)
            return v.toObject();
    ADD_FAILURE() << "no learner " << name.toStdString();
    return {};
}

TEST_F(LumoReport, JsonHoldsEveryLearnersProgressAndTheProgressViewsPercent)
{
    const QJsonObject report = Json(Stores({storeA, storeB}));
    const QJsonArray learners = report[QStringLiteral("learners")].toArray();
    ASSERT_EQ(learners.size(), 4);
    // In name order, case ignored.
    QStringList names;
    for (const QJsonValue v : learners)
        names << v[QStringLiteral("name")].toString();
    // '@' comes before the letters, so Eve leads although she was registered after Ann. The order
    // is therefore not that of registration.
    EXPECT_EQ(names, (QStringList{QStringLiteral("@Eve O\"Neil, Jr."), QStringLiteral("Anne Lee"),
                                  QStringLiteral("Cy Park"), QStringLiteral("Dee Roe")}));
    EXPECT_EQ(report[QStringLiteral("course")][QStringLiteral("topicCount")].toInt(), 3);

    const QJsonObject ann = LearnerNamed(report, QStringLiteral("Anne Lee"));
    // The key keeps the name given at registration, while the name shown comes from the changed
    // profile.
    EXPECT_EQ(ann[QStringLiteral("key")].toString(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(ann[QStringLiteral("source")].toString(), storeA);
    EXPECT_EQ(ann[QStringLiteral("lastPage")].toInt(), 8);
    EXPECT_EQ(ann[QStringLiteral("lastPageModule")].toString(), QStringLiteral("Module Two"));
    EXPECT_EQ(ann[QStringLiteral("lastPageTopic")].toString(), QStringLiteral("Basics"));
    EXPECT_EQ(ann[QStringLiteral("modulesVisited")].toInt(), 2);
    EXPECT_EQ(ann[QStringLiteral("topicsVisited")].toInt(), 3);
    const QJsonObject m1 = ann[QStringLiteral("modules")].toArray()[0].toObject();
    EXPECT_EQ(m1[QStringLiteral("topicTitlesVisited")].toArray(),
              (QJsonArray{QStringLiteral("Getting started"), QStringLiteral("Details")}));
    EXPECT_EQ(m1[QStringLiteral("testsTaken")].toInt(), 2);
    // Best and latest come from the same two results: 4 of 4 is the first attempt and 3 of 4 the
    // second, so a report that mixed up the two would fail here.
    EXPECT_EQ(m1[QStringLiteral("best")][QStringLiteral("text")].toString(), QStringLiteral("4 of 4"));
    EXPECT_EQ(m1[QStringLiteral("latest")][QStringLiteral("text")].toString(), QStringLiteral("3 of 4"));
    EXPECT_EQ(m1[QStringLiteral("latest")][QStringLiteral("percent")].toInt(), 75);
    const QJsonObject m2 = ann[QStringLiteral("modules")].toArray()[1].toObject();
    EXPECT_TRUE(m2[QStringLiteral("visited")].toBool());
    // isNull is true only for an explicit JSON null. A missing member is "undefined" in Qt and
    // would fail, so the report must write the member even where there is no score. The same holds
    // for the other isNull checks.
    EXPECT_TRUE(m2[QStringLiteral("best")].isNull()) << "no test taken, no score";
    EXPECT_FALSE(ann[QStringLiteral("finalAssessment")][QStringLiteral("recorded")].toBool());

    const QJsonObject cy = LearnerNamed(report, QStringLiteral("Cy Park"));
    // Her 0 percent alone could also mean a learner who opened the course and finished nothing.
    // The flag and the null page are what tell the two apart.
    EXPECT_FALSE(cy[QStringLiteral("progressRecorded")].toBool());
    EXPECT_TRUE(cy[QStringLiteral("lastPage")].isNull());
    const QJsonObject dee = LearnerNamed(report, QStringLiteral("Dee Roe"));
    EXPECT_EQ(dee[QStringLiteral("source")].toString(), storeB);
    EXPECT_EQ(dee[QStringLiteral("otherRecords")].toArray(), QJsonArray{QStringLiteral("module9")});
    EXPECT_EQ(dee[QStringLiteral("modules")].toArray()[0][QStringLiteral("best")][QStringLiteral("text")].toString(),
              QStringLiteral("1 of 2"));

    // The percentages are the progress view's for the same learners: 3 of 3, 1 of 3, none,
    // 2 of 3 (module 9's topic does not count).
    const std::map<QString, int> expected{{QStringLiteral("Anne Lee"), 100},
                                          {QStringLiteral("@Eve O\"Neil, Jr."), 33},
                                          {QStringLiteral("Cy Park"), 0},
                                          {QStringLiteral("Dee Roe"), 67}};
    // Each percentage is checked twice: against the progress view run on the learner's own source
    // store, and against a fixed number. The second check catches an error that the report and the
    // view might share. `source` can be opened directly because it holds the file path given with
    // --store.
    for (const QJsonValue v : learners) {
        const QString name = v[QStringLiteral("name")].toString();
        Store store(v[QStringLiteral("source")].toString());
        OpenCourse c(program);
        EXPECT_EQ(v[QStringLiteral("percent")].toInt(), c.ViewPercent(store, v[QStringLiteral("key")].toString()))
            << name.toStdString();
        EXPECT_EQ(v[QStringLiteral("percent")].toInt(), expected.at(name)) << name.toStdString();
    }
}

TEST_F(LumoReport, CsvIsOneQuotedRowPerLearnerForSpreadsheets)
{
    // No format is given, so this also pins CSV as the default for standard output. The course is
    // named in lower case and with its folder suffix, and must still be found.
    const auto r = Report(QStringList{QStringLiteral("-p"), program} + Stores({storeA, storeB})
                          + QStringList{QStringLiteral("demo_pck")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(r.out.startsWith("\xEF\xBB\xBF")) << "UTF-8 byte-order mark";
    const QString text = QString::fromUtf8(r.out.mid(3));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    const std::vector<QStringList> rows = ParseCsv(text);
    // The heading plus four learners. This and the width check below are ASSERTs because the loop
    // further down indexes into the rows and would read out of range if either were wrong.
    ASSERT_EQ(rows.size(), 5u);
    const QStringList &head = rows[0];
    for (const QStringList &row : rows)
        ASSERT_EQ(row.size(), head.size()) << row.join(u'|').toStdString();
    // Rows in name order: 1 @Eve, 2 Anne (registered as Ann), 3 Cy (never studied), 4 Dee.
    // The formula-like name keeps its text behind an apostrophe; its comma and quote survive.
    struct Expect {
        size_t row;
        const char *column;
        const char *value;
    };
    // Columns are found by heading text, not by position, so a new column doesn't break the table.
    // Some headings hold course totals: "(of 2)" is the number of modules and "(of 3)" the number
    // of topics. An empty value stands for "nothing recorded", as with Cy's last page.
    const Expect expected[] = {
        {1, "Learner", "'@Eve O\"Neil, Jr."},
        {1, "Overall percent", "33"},
        {1, "Module 1: Module One - best score", ""},
        {2, "Learner", "Anne Lee"},
        {2, "Learner key", "Ann Lee"},
        {2, "Last page", "8"},
        {2, "Modules visited (of 2)", "2"},
        {2, "Topics visited (of 3)", "3"},
        {2, "Module 1: Module One - topics visited", "Getting started; Details"},
        {2, "Module 1: Module One - tests taken", "2"},
        {2, "Module 1: Module One - best score", "4 of 4"},
        {2, "Module 1: Module One - latest score", "3 of 4"},
        {2, "Final assessment", "not recorded"},
        {2, "Overall percent", "100"},
        {3, "Learner", "Cy Park"},
        {3, "Progress recorded", "no"},
        {3, "Last page", ""},
        {4, "Overall percent", "67"},
        {4, "Progress of modules not in the course", "module9"},
    };
    for (const Expect &e : expected) {
        // indexOf gives -1 for an unknown heading; the ASSERT stops before that is used as an
        // index.
        const qsizetype column = head.indexOf(QString::fromUtf8(e.column));
        ASSERT_GE(column, 0) << e.column;
        EXPECT_EQ(rows[e.row][column], QString::fromUtf8(e.value)) << "row " << e.row << ", " << e.column;
    }
    // ParseCsv has already removed the quoting, so the written form is checked on the raw text:
    // the name is enclosed in quotes and its inner quote appears twice.
    EXPECT_TRUE(text.contains(QStringLiteral("\"'@Eve O\"\"Neil, Jr.\""))) << "quoted, quotes doubled";
}

TEST_F(LumoReport, StoresAreReadWithoutChangeAndUnreadableOnesAreNamed)
{
    // A damaged store and a missing one beside a good one; the good one named twice.
    const QString damaged = test::writeFile(tmp.filePath(QStringLiteral("damaged.db")),
                                            QByteArray("SQLite format 3\0", 16) + QByteArray(4096, '\x5a'));
    const QString missing = tmp.filePath(QStringLiteral("missing.db"));
    // The damaged file begins with SQLite's 16-byte signature, whose closing zero byte is why its
    // length is given explicitly, and goes on with filler. It can be taken for a database by its
    // first bytes but not read as one. Both hashes are taken before the program runs.
    const QByteArray before = FileHash(storeA), damagedBefore = FileHash(damaged);
    // Taken once the damaged file is written, so it is part of the expected list. Only files are
    // listed, which leaves a folder such as the program folder out of the comparison.
    const QStringList filesBefore = QDir(tmp.path()).entryList(QDir::Files);

    const auto r = Report(QStringList{QStringLiteral("--format=json"), QStringLiteral("-p"), program}
                          + Stores({storeA, damaged, missing, tmp.path() + QStringLiteral("/./machine-a.db")})
                          + QStringList{QStringLiteral("Demo")});
    // An unreadable store doesn't stop the report: the readable one is still written to standard
    // output, and the exit status alone tells the two outcomes apart from a full success.
    EXPECT_EQ(r.exitCode, 3) << "written, but not every store was read";
    EXPECT_TRUE(r.err.contains("damaged.db")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("missing.db: no such store file")) << r.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(r.out).object();
    // The "/./" in the second path spells the same file differently. If paths were compared as
    // plain text, machine A would be read twice and give 6 learners.
    EXPECT_EQ(report[QStringLiteral("learners")].toArray().size(), 3) << "machine A's learners, once";
    EXPECT_EQ(report[QStringLiteral("unreadableSources")].toArray().size(), 2);

    // Nothing was changed, created, or set aside, and the learner who never studied did not
    // get the fresh progress the player would give her.
    EXPECT_EQ(FileHash(storeA), before);
    EXPECT_EQ(FileHash(damaged), damagedBefore);
    // A reader of a store in write-ahead mode may leave SQLite's empty log and shared index.
    QStringList filesAfter = QDir(tmp.path()).entryList(QDir::Files);
    filesAfter.removeAll(QStringLiteral("machine-a.db-shm"));
    // removeAll returns how many entries it took out, so the size is looked at only when the log
    // is there. A log with content would mean that something was written, hence the demand for 0
    // bytes.
    if (filesAfter.removeAll(QStringLiteral("machine-a.db-wal"))) {
        EXPECT_EQ(QFileInfo(storeA + QStringLiteral("-wal")).size(), 0);
    }
    EXPECT_EQ(filesAfter, filesBefore);
    // The test opens the store itself only after the hashes and the file list have been compared,
    // so nothing this Store does to the file can affect those checks.
    Store a(storeA);
    EXPECT_NE(a.OpenKey(QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Cy Park\\modules")), registry::Ok);
}

TEST_F(LumoReport, OwnStoreAndTheInstalledProgramFolderAreTheDefaults)
{
    {
        // The program is later run without --program-folder and has to find the folder through
        // this "path" value. It is written with a trailing slash, so that form has to be accepted.
        Store a(storeA);
        ASSERT_EQ(a.WriteText(QString::fromLatin1(registry::kProductKey), QStringLiteral("path"),
                              QFile::encodeName(program + QLatin1Char('/'))),
                  0);
    }
    // storeA is passed as the own store through the environment and not with --store. "DEMO" must
    // match the folder Demo_PCK whatever the case, and the report must give the folder's real
    // spelling.
    const auto r = Report({QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("DEMO")}, storeA);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(report[QStringLiteral("course")][QStringLiteral("folder")].toString(), QStringLiteral("Demo_PCK"));
    EXPECT_EQ(report[QStringLiteral("learners")].toArray().size(), 3);
    // The own store's owner is the account, not a file name.
    EXPECT_FALSE(report[QStringLiteral("sources")].toArray()[0].toString().contains(QStringLiteral(".db")));

    // Written to a file, its format taken from the suffix.
    const QString out = tmp.filePath(QStringLiteral("out/report.html"));
    QDir().mkpath(QFileInfo(out).absolutePath());
    ASSERT_EQ(Report({QStringLiteral("-o"), out, QStringLiteral("Demo")}, storeA).exitCode, 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("<!DOCTYPE html>"));
}

TEST_F(LumoReport, BadArgumentsAndMissingPiecesAreRefusedClearly)
{
    // `says` is a part of the message expected on standard error, not the whole of it.
    struct Case {
        QStringList args;
        int exit;
        const char *says;
    };
    // Status 2 is for a command line that can't be understood, status 1 for a valid request that
    // can't be met. In the PostgreSQL addresses a host that starts with a slash is a folder for
    // local sockets, so no network is involved. They come in both forms PostgreSQL accepts, the
    // URI and the keyword list, and the message names just the host and database.
    const std::vector<Case> cases{
        {{}, 2, "which course"},
        {{QStringLiteral("A"), QStringLiteral("B")}, 2, "one COURSE only"},
        {{QStringLiteral("--format=pdf"), QStringLiteral("Demo")}, 2, "unknown format pdf"},
        {{QStringLiteral("--bogus"), QStringLiteral("Demo")}, 2, "bogus"},
        {{QStringLiteral("-s"), storeA, QStringLiteral("-p"), program, QStringLiteral("Physics")},
         1,
         "no course \"Physics\""},
        {{QStringLiteral("-s"), storeA, QStringLiteral("-p"), tmp.filePath(QStringLiteral("nowhere")),
          QStringLiteral("Demo")},
         1,
         "does not exist"},
        // No "path" recorded in the store: the program folder must be named.
        {{QStringLiteral("-s"), storeA, QStringLiteral("Demo")}, 1, "--program-folder"},
        {{QStringLiteral("-s"), QStringLiteral("postgresql:///lumo?host=/nonexistent-lumo-socket&user=staff"),
          QStringLiteral("Demo")},
         1,
         "cannot read the store /nonexistent-lumo-socket/lumo"},
        // A password in a store address is never shown.
        {{QStringLiteral("-s"), QStringLiteral("postgresql://ann:secret@/lumo?host=/nonexistent-lumo-socket"),
          QStringLiteral("Demo")},
         1,
         "cannot read the store /nonexistent-lumo-socket/lumo"},
        {{QStringLiteral("-s"), QStringLiteral("host=/nonexistent-lumo-socket dbname=lumo password=secret"),
          QStringLiteral("Demo")},
         1,
         "cannot read the store /nonexistent-lumo-socket/lumo"},
        // The own store does not exist: nothing is created.
        {{QStringLiteral("Demo")}, 1, "no such store file"},
    };
    for (const Case &c : cases) {
        const auto r = Report(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << c.args.join(u' ').toStdString() << ": " << r.err.toStdString();
        // Standard output must stay empty, so that a script redirecting it to a file doesn't take
        // an error text for a report.
        EXPECT_TRUE(r.out.isEmpty()) << "no report on failure";
        EXPECT_FALSE(r.err.contains("secret")) << r.err.toStdString();
    }
    // Checked after all the cases, since most of them run with own.db as the own store: none of
    // those runs may have created it.
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("own.db"))));
}

TEST_F(LumoReport, HelpAndVersion)
{
    const auto help = Report({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    // Help goes to standard output with status 0, unlike the usage errors, which go to standard
    // error with status 2. No course or store is needed for it.
    EXPECT_TRUE(help.out.startsWith("usage: lumo-report [OPTION]... COURSE\n"));
    for (const char *part :
         {"--store=ADDRESS", "--program-folder=DIR", "--format=FORMAT", "--output=FILE", "Exit status:", "Examples:"})
        EXPECT_TRUE(help.out.contains(part)) << part;

    // The version is the project's.
    QFile cmake(test::sourceDir() + QStringLiteral("/CMakeLists.txt"));
    ASSERT_TRUE(cmake.open(QIODevice::ReadOnly));
    // The version is read from the build script at run time, so raising it there needs no change
    // here. The whole output is then compared, line end included, so an extra line would fail.
    const auto m = QRegularExpression(QStringLiteral("project\\(LUMO VERSION ([0-9.]+)"))
                       .match(QString::fromUtf8(cmake.readAll()));
    ASSERT_TRUE(m.hasMatch());
    const auto version = Report({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "lumo-report (LUMO) " + m.captured(1).toUtf8() + "\n");
}

TEST_F(LumoReport, DemoCourseModulesAndPercentsAreThePlayersOwn)
{
    const QString demo = test::binaryDir() + QStringLiteral("/demo");
    const QString course = QStringLiteral("Coffee_Brewing");
    if (!QFileInfo::exists(demo + QLatin1Char('/') + course + QStringLiteral("_PCK")))
        GTEST_SKIP() << "no demo program folder at " << demo.toStdString() << " (build the target lumo_demo)";
    const QString file = tmp.filePath(QStringLiteral("demo.db"));
    OpenCourse c(demo, course);
    const ContentIndex &index = c.state.content;
    // moduleUpper is the highest module index, not the count. At least 1 means two modules or
    // more, which the use of modules[1] below depends on.
    ASSERT_GE(index.moduleUpper, 1);
    {
        // One learner in every topic of the first module with a test taken, one in every
        // other topic of every module.
        Store store(file);
        c.Register(store, QStringLiteral("Ida"), QStringLiteral("First"));
        std::vector<int> firstTopics;
        for (const TopicEntry &t : index.modules[0].topics)
            firstTopics.push_back(t.number);
        // Step keeps only a pointer, so this named array has to hold the characters until Study
        // returns.
        const QByteArray name = core::ModuleInfo::ModuleName(index.modules[0].number).toLatin1();
        // The last page lies in the second module although only the first one was studied. The
        // report must therefore work out the last module from the page number and not from the
        // topics visited. "110" gives 2 of 3.
        c.Study(store, index.modules[1].firstPage, {{name.constData(), firstTopics, {"110"}}});
        c.Register(store, QStringLiteral("Odd"), QStringLiteral("Topics"));
        std::vector<QByteArray> names;
        std::vector<OpenCourse::Step> steps;
        for (int m = 0; m <= index.moduleUpper; ++m) {
            names.push_back(core::ModuleInfo::ModuleName(index.modules[size_t(m)].number).toLatin1());
            std::vector<int> every;
            // Topics with the numbers 0 to 4, for example, would give 0, 2 and 4.
            for (const TopicEntry &t : index.modules[size_t(m)].topics)
                if (t.number % 2 == 0)
                    every.push_back(t.number);
            steps.push_back({nullptr, every, {}});
        }
        // The pointers are filled in only when `names` is complete, because growing a vector moves
        // its elements. Until then the steps hold a null module and must not be passed to Study.
        for (size_t i = 0; i < steps.size(); ++i)
            steps[i].module = names[i].constData();
        c.Study(store, 1, steps);
    }
    const auto r =
        Report({QStringLiteral("--format=json"), QStringLiteral("-p"), demo, QStringLiteral("-s"), file, course});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(r.out).object();
    const QJsonArray modules = report[QStringLiteral("course")][QStringLiteral("modules")].toArray();
    ASSERT_EQ(modules.size(), index.moduleUpper + 1);
    for (int m = 0; m <= index.moduleUpper; ++m) {
        EXPECT_EQ(modules[m][QStringLiteral("title")].toString(), index.modules[size_t(m)].title);
        EXPECT_EQ(modules[m][QStringLiteral("topics")].toArray().size(),
                  qsizetype(index.modules[size_t(m)].topics.size()));
    }
    Store store(file);
    for (const QJsonValue v : report[QStringLiteral("learners")].toArray()) {
        const int percent = v[QStringLiteral("percent")].toInt();
        EXPECT_EQ(percent, c.ViewPercent(store, v[QStringLiteral("key")].toString()));
        // Strictly between 0 and 100, so that the agreement with the progress view rests on real
        // counting and not on both giving one of the two extremes.
        EXPECT_GT(percent, 0);
        EXPECT_LT(percent, 100);
    }
    const QJsonObject ida = LearnerNamed(report, QStringLiteral("Ida First"));
    EXPECT_EQ(ida[QStringLiteral("modules")].toArray()[0][QStringLiteral("best")][QStringLiteral("text")].toString(),
              QStringLiteral("2 of 3"));
    EXPECT_EQ(ida[QStringLiteral("lastPageModule")].toString(), index.modules[1].title);
}

// --- The HTML page ---------------------------------------------------------------------------

class LumoReportPage : public LumoReport {
protected:
    QString page;
    QByteArray html;

    void SetUp() override
    {
        LumoReport::SetUp();
        // An ASSERT that fails in the base SetUp returns only from that function. Without this
        // test the code would go on to write into stores that may not be there.
        if (HasFatalFailure())
            return;
        {
            // A name that would be markup if it were not escaped.
            Store b(storeB);
            OpenCourse c(program);
            c.Register(b, QStringLiteral("<b>Bo</b>"), QStringLiteral("Ray&Co"));
            // Two of 3 topics make 67 percent, the same as Dee's, which gives the sort test a tie
            // to settle. Store B now holds two learners and the page five.
            c.Study(b, 2, {{"module1", {0, 1}, {"0111"}}});
        }
        page = tmp.filePath(QStringLiteral("report.html"));
        // The format is not named: HTML follows from the suffix of the output file.
        const auto r = Report(QStringList{QStringLiteral("-p"), program, QStringLiteral("-o"), page}
                              + Stores({storeA, storeB}) + QStringList{QStringLiteral("Demo")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        html = f.readAll();
    }

    // Chromium, or an empty text (the test then skips) when it is not installed.
    static QString Chromium()
    {
        for (const char *name : {"chromium", "chromium-browser"}) {
            const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
            if (!found.isEmpty())
                return found;
        }
        return {};
    }

    test::ProgramResult Browser(const QStringList &args)
    {
        // Each run gets an empty profile, so no setting or cache carries over from one run to the
        // next or from the user's own browser. It is removed on return, when the program has
        // ended. Chromium refuses to run as root with its sandbox on, hence --no-sandbox.
        QTemporaryDir profile;
        const QStringList common{QStringLiteral("--headless"),
                                 QStringLiteral("--no-sandbox"),
                                 QStringLiteral("--disable-gpu"),
                                 QStringLiteral("--disable-quic"),
                                 QStringLiteral("--no-first-run"),
                                 QStringLiteral("--disable-background-networking"),
                                 QStringLiteral("--disable-component-update"),
                                 QStringLiteral("--disable-sync"),
                                 QStringLiteral("--user-data-dir=") + profile.path()};
        return test::RunProgram(Chromium(), common + args, QProcessEnvironment::systemEnvironment(), 120000);
    }

    // The learners' names in the order of the table's rows in a page's DOM.
    static QStringList RowOrder(const QString &dom)
    {
        QStringList names;
        static const QRegularExpression row(QStringLiteral("<tr data-name=\"([^\"]*)\""));
        for (auto it = row.globalMatch(dom); it.hasNext();) {
            // Browsers write attribute values back with their own choice of entities.
            QString n = it.next().captured(1);
            // The ampersand is decoded last. Done first, a name that really contains "&lt;",
            // written as "&amp;lt;", would become "&lt;" and then wrongly "<".
            n.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
            n.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                .replace(QStringLiteral("&#39;"), QStringLiteral("'"));
            names << n.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        }
        return names;
    }
};

TEST_F(LumoReportPage, IsSelfContainedWithEscapedNamesAndMakesSenseWithoutScripts)
{
    const QString text = QString::fromUtf8(html);
    EXPECT_TRUE(text.contains(QStringLiteral("Content-Security-Policy")));
    // Nothing to fetch: no outside address, no linked file.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("(src|href)\\s*="))));
    // The one address let through is the SVG namespace, which identifies the markup and is not
    // fetched.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("https?://(?!www\\.w3\\.org/2000/svg)"))));
    EXPECT_FALSE(text.contains(QStringLiteral("<b>Bo</b>")));
    EXPECT_TRUE(text.contains(QStringLiteral("&lt;b&gt;Bo&lt;/b&gt; Ray&amp;Co")));
    // One chart per module, and the rows already in name order in the page as written.
    EXPECT_EQ(text.count(QStringLiteral("<svg xmlns=")), 2);
    // The rows carry the names in lower case for sorting. '<' comes before '@', and '@' before the
    // letters, which puts Bo first and Eve second.
    EXPECT_EQ(RowOrder(text),
              (QStringList{QStringLiteral("<b>bo</b> ray&co"), QStringLiteral("@eve o\"neil, jr."),
                           QStringLiteral("anne lee"), QStringLiteral("cy park"), QStringLiteral("dee roe")}));
    EXPECT_TRUE(text.contains(QStringLiteral("not recorded")));
}

TEST_F(LumoReportPage, RendersAndSortsInARealBrowser)
{
    if (Chromium().isEmpty()) {
        // By default a machine without the browser skips this test. With the variable set to 1 the
        // absence counts as a failure, so a setup meant to have the browser can't pass by
        // skipping.
        if (qEnvironmentVariable("LUMO_REQUIRE_CHROMIUM") == QLatin1String("1"))
            FAIL() << "chromium is not installed (scripts/deps.sh installs it)";
        GTEST_SKIP()
            << "chromium is not installed (scripts/deps.sh installs it); set LUMO_REQUIRE_CHROMIUM=1 to fail instead";
    }
    const QString url = QUrl::fromLocalFile(page).toString();

    // The screenshot: a picture with the table's and the charts' colours, not a blank page.
    const QString shot = tmp.filePath(QStringLiteral("report.png"));
    const auto s = Browser({QStringLiteral("--screenshot=") + shot, QStringLiteral("--window-size=1200,900"), url});
    ASSERT_EQ(s.exitCode, 0) << s.err.toStdString();
    QImage image(shot);
    ASSERT_FALSE(image.isNull()) << "no PNG at " << shot.toStdString();
    EXPECT_EQ(image.size(), QSize(1200, 900));
    // Every second pixel in both directions is sampled: 600 by 450, or 270,000 points. The bar
    // colour is matched with a tolerance of 11 per channel, to allow for smoothed edges. Its
    // lightness is about 102, so bar pixels count as ink too.
    int ink = 0, bars = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (c.lightness() < 160)
                ++ink;
            if (qAbs(c.red() - 0x99) < 12 && qAbs(c.green() - 0x33) < 12 && qAbs(c.blue() - 0x66) < 12)
                ++bars;
        }
    EXPECT_GT(ink, 2000) << "text drawn";
    EXPECT_GT(bars, 100) << "progress bars and chart bars drawn";
    // The temporary folder goes away with the test, so the picture is copied out when a path is
    // given. QFile::copy doesn't overwrite: an existing file at that path stays as it is.
    const QString keep = qEnvironmentVariable("LUMO_REPORT_SCREENSHOT");
    if (!keep.isEmpty())
        QFile::copy(shot, keep);

    // Sorted by the page's script, from the address: progress descending (ties by name), then
    // names descending.
    const auto byPercent = Browser({QStringLiteral("--dump-dom"), url + QStringLiteral("#sort=-percent")});
    ASSERT_EQ(byPercent.exitCode, 0) << byPercent.err.toStdString();
    const QString dom = QString::fromUtf8(byPercent.out);
    EXPECT_TRUE(dom.contains(QStringLiteral("data-sorted=\"-percent\""))) << "the script ran";
    // By percent this is 100, 67, 67, 33 and 0. Bo and Dee tie and stand in ascending name order,
    // although the percentages run downwards.
    EXPECT_EQ(RowOrder(dom),
              (QStringList{QStringLiteral("anne lee"), QStringLiteral("<b>bo</b> ray&co"), QStringLiteral("dee roe"),
                           QStringLiteral("@eve o\"neil, jr."), QStringLiteral("cy park")}));
    EXPECT_TRUE(dom.contains(QStringLiteral("aria-sort=\"descending\"")));
    const auto byName = Browser({QStringLiteral("--dump-dom"), url + QStringLiteral("#sort=-name")});
    ASSERT_EQ(byName.exitCode, 0);
    EXPECT_EQ(RowOrder(QString::fromUtf8(byName.out)).first(), QStringLiteral("dee roe"));
}

// On a training room's server, the staff role's report holds every learner account's hive; a
// learner's own role sees only its own.
TEST_F(LumoReport, StaffOnTheServerSeeEveryAccountsLearnersAndALearnerOnlyTheirOwn)
{
    LUMO_NEED_PG();
    test::PgTestServer &server = *pg;
    // Each role is its own account on the server. The third is made with "lumo_staff" and
    // registers no learner, so what its report shows has to come from the other two.
    const QString ann = server.NewRole(), dee = server.NewRole(), staff = server.NewRole("lumo_staff");
    {
        Store a(server.Address(ann));
        // Being open is not enough: a store that opened with a recovery message is refused too,
        // before data is put into it.
        ASSERT_TRUE(a.IsOpen() && a.RecoveryMessage().isEmpty()) << a.RecoveryMessage().toStdString();
        OpenCourse c(program);
        c.Register(a, QStringLiteral("Ann"), QStringLiteral("Lee"));
        c.Study(a, 8, {{"module1", {0, 1}, {"1111"}}});
        // As the server marks a learner whose offline and online saves met and were merged.
        ASSERT_EQ(a.WriteNumber(QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Ann Lee\\modules"),
                                QStringLiteral("merged"), 1),
                  registry::Ok);
    }
    {
        Store d(server.Address(dee));
        OpenCourse c(program);
        c.Register(d, QStringLiteral("Dee"), QStringLiteral("Roe"));
        c.Study(d, 3, {{"module1", {0}, {}}});
    }
    const QJsonObject all = Json(Stores({server.Address(staff)}));
    QStringList names;
    for (const QJsonValue v : all[QStringLiteral("learners")].toArray())
        names << v[QStringLiteral("name")].toString();
    // The test is for containing, not for an exact list, so learners of further accounts on the
    // same server would do no harm.
    EXPECT_TRUE(names.contains(QStringLiteral("Ann Lee")) && names.contains(QStringLiteral("Dee Roe")))
        << names.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(LearnerNamed(all, QStringLiteral("Ann Lee"))[QStringLiteral("lastPage")].toInt(), 8);
    // toString gives an empty text for a missing member or a number, so this asks for a text that
    // is really there. Dee, without the mark, must have an explicit null.
    EXPECT_FALSE(LearnerNamed(all, QStringLiteral("Ann Lee"))[QStringLiteral("mergedSaves")].toString().isEmpty());
    EXPECT_TRUE(LearnerNamed(all, QStringLiteral("Dee Roe"))[QStringLiteral("mergedSaves")].isNull());

    const QJsonObject own = Json(Stores({server.Address(dee)}));
    names.clear();
    for (const QJsonValue v : own[QStringLiteral("learners")].toArray())
        names << v[QStringLiteral("name")].toString();
    // Here the list must match exactly: one more name would mean that a learner's role can read
    // another account.
    EXPECT_EQ(names, QStringList{QStringLiteral("Dee Roe")});
}

}  // namespace
