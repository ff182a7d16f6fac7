/*
 * Turns a course package and a set of opened stores into the data of a progress report. ReadCourse
 * finds the package, loads its content index into a fresh PlayerState and copies modules and
 * topics into a CourseInfo. BuildReport then works through that same PlayerState, pointing it at
 * one learner after another, loading the stored progress and copying the results into a
 * LearnerReport. A Course must therefore come from ReadCourse before any report is built, and its
 * state holds one learner at a time.
 */
#include "ReportModel.h"

#include "platform/files/Files.h"
#include "platform/registry/ProgressMerge.h"
#include "platform/text/Text.h"
#include "player/assessment/ProgressView.h"
#include "player/assessment/TestEngine.h"
#include "player/core/ContentIndex.h"
#include "player/core/CourseScan.h"
#include "player/core/PlayerState.h"
#include "player/core/ProgressStore.h"
#include "player/learners/LearnerStore.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace lumo::report {

using namespace core;
using namespace assessment;

namespace MI = ::lumo::core::ModuleInfo;

int CourseInfo::TopicCount() const
{
    int n = 0;
    for (const CourseModule &m : modules)
        n += int(m.topics.size());
    return n;
}

namespace {

const QString kOf = QStringLiteral("of");

// Turns a results text with one digit per question into a Score: "1101" gives 4 questions, 3 of
// them correct, and the text "3 of 4". A dash anywhere in the text, not just a leading one, means
// no score.
std::optional<Score> ScoreOf(const QString &results)
{
    // "-1" (no test yet) or nothing at all: no score to show.
    if (results.isEmpty() || results.contains(u'-'))
        return std::nullopt;
    Score s;
    s.correct = QFileParser::CountCorrect(results);
    s.questions = int(results.size());
    s.percent = QFileParser::ScorePercent(results);
    s.text = QFileParser::ScoreText(results, kOf);
    return s;
}

QString WithoutPckSuffix(const QString &name)
{
    // The 4 is the length of "_PCK". The suffix matches in either case and the rest keeps its
    // spelling, so "Demo_pck" gives "Demo".
    return name.endsWith(QLatin1String("_PCK"), Qt::CaseInsensitive) ? name.left(name.size() - 4) : name;
}

}  // namespace

std::optional<Course> ReadCourse(const QString &programFolder, const QString &courseName, QString &error)
{
    if (!QFileInfo(programFolder).isDir()) {
        error = QStringLiteral("the program folder %1 does not exist").arg(programFolder);
        return std::nullopt;
    }
    // Trimmed before the suffix is cut, so that "Demo_PCK " with a trailing blank still becomes
    // "Demo".
    const QString wanted = WithoutPckSuffix(courseName.trimmed());
    // Every package of the folder counts, registered or not: the stores read may be other
    // machines' stores, each with its own registrations.
    const std::vector<CourseEntry> courses = ScanCourses(programFolder, [](const QString &) { return true; });
    // Points into courses, so that vector must stay unchanged for as long as found is used.
    const CourseEntry *found = nullptr;
    for (const CourseEntry &c : courses) {
        // A folder without the suffix is passed over even if its name equals the wanted one; the
        // first match in scan order wins.
        if (c.folderName.endsWith(QLatin1String("_PCK"), Qt::CaseInsensitive)
            && QString::compare(WithoutPckSuffix(c.folderName), wanted, Qt::CaseInsensitive) == 0) {
            found = &c;
            break;
        }
    }
    // An empty wanted name is refused even after a match, since a folder called just "_PCK" would
    // compare equal to it.
    if (!found || wanted.isEmpty()) {
        QStringList names;
        for (const CourseEntry &c : courses)
            names << c.name;
        error = names.isEmpty() ? QStringLiteral("no course package in %1").arg(programFolder)
                                : QStringLiteral("no course \"%1\" in %2 (courses there: %3)")
                                      .arg(courseName, programFolder, names.join(QStringLiteral(", ")));
        return std::nullopt;
    }

    Course course;
    // Held by shared pointer, which lets BuildReport change the state through a const Course.
    course.state = std::make_shared<PlayerState>();
    PlayerState &state = *course.state;
    // The program folder and the course folder name have to be in place before ResetCourseTables,
    // and the content index is read only after it.
    SetProgramFolder(state, QFileInfo(programFolder).absoluteFilePath());
    state.courseFolderName = QLatin1Char('\\') + found->folderName;
    MI::ResetCourseTables(state);
    state.pageCount = CountPages(state.content);

    CourseInfo &info = course.info;
    info.name = found->name;
    info.folderName = found->folderName;
    info.programFolder = state.programFolder;
    // A negative page count is reported as 0.
    info.pageCount = std::max<int>(0, state.pageCount);
    const ContentIndex &index = state.content;
    // moduleUpper is the last valid index, not a count: 2 means three modules and -1 means none.
    // The second test keeps the loop inside the vector.
    for (int i = 0; i <= index.moduleUpper && i < int(index.modules.size()); ++i) {
        const ModuleEntry &m = index.modules[size_t(i)];
        CourseModule cm{m.number, m.title, m.firstPage, {}};
        for (const TopicEntry &t : m.topics)
            cm.topics.push_back({t.number, t.title});
        info.modules.push_back(std::move(cm));
    }
    return course;
}

QString ProgramFolderFromStore(const registry::Store &store)
{
    registry::Value v;
    if (store.ReadValue(QString::fromLatin1(registry::kProductKey), QStringLiteral("path"), v, 512) != registry::Ok
        || v.type != registry::ValueType::Text)
        return QString();
    QString path = QFile::decodeName(v.text).trimmed();
    // Cuts trailing separators of either kind, so "/opt/lumo//" becomes "/opt/lumo"; the size test
    // leaves a lone "/" as it is.
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

std::optional<QString> ReadMergeNote(const registry::Store &store, const QString &learnerKeyPath)
{
    // A server store marks a learner whose offline and online saves were merged; both raw saves
    // stay on the server for staff to look at.
    if (registry::WasMerged(store, learnerKeyPath))
        return QStringLiteral("saves from several machines merged; the raw saves are kept on the server");
    return std::nullopt;
}

// Fills everything but failures, which is left empty here. Each hive must hold a store, as the
// pointer is dereferenced unchecked. The course's shared state is overwritten along the way, so
// two reports on the same Course must not run at once.
CourseReport BuildReport(const Course &course, const std::vector<ReportHive> &hives)
{
    CourseReport report;
    report.course = course.info;
    report.generatedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    PlayerState &state = *course.state;
    const ContentIndex &index = state.content;

    for (const ReportHive &hive : hives) {
        // Added before any learner is read, so a hive without learners is still named in the
        // report.
        report.owners << hive.owner;
        registry::Store &store = *hive.store;
        const learners::LearnerList list = learners::UserInfo::ListLearners(state, store);
        // Names and keys are parallel lists; the shorter one sets the limit.
        for (int i = 0; i < list.displayNames.size() && i < list.keyNames.size(); ++i) {
            LearnerReport l;
            l.owner = hive.owner;
            l.key = list.keyNames[i];
            l.name = list.displayNames[i];
            // Sized even for a learner without progress, so that index m means the same module
            // here and in the course.
            l.modules.resize(report.course.modules.size());
            // Must precede the path and loading calls below: they are handed only the state, not
            // the learner.
            state.learnerKey = l.key;
            l.mergedSaves = ReadMergeNote(store, learners::UserInfo::CourseKeyPath(state) + QLatin1Char('\\') + l.key);

            // Only stored progress is read: a learner who never studied the course has none,
            // and reading must not give them the fresh progress the player would save.
            MI::ResetProgress(state.progress);
            // Otherwise the previous learner's page could show up as this learner's last page.
            state.currentPage = 0;
            if (store.OpenKey(MI::ModulesKeyPath(state)) == registry::Ok) {
                // LoadProgress writes only for a learner without a modules key, checked above;
                // the hive is a snapshot or a read-only view in any case.
                l.progressRecorded = MI::LoadProgress(state, store, nullptr) == registry::Ok;
            }
            if (l.progressRecorded) {
                const ProgressState &progress = state.progress;
                l.lastPage = state.currentPage;
                const QString file = MI::PageFileName(index, l.lastPage);
                if (!file.isEmpty()) {
                    l.lastPageModule = MI::ModuleTitle(index, MI::ModuleNumberOfPageFile(file));
                    l.lastPageTopic = MI::TopicTitleOfPage(index, l.lastPage);
                }
                QStringList known;
                for (size_t m = 0; m < report.course.modules.size(); ++m) {
                    const CourseModule &cm = report.course.modules[m];
                    const QString name = MI::ModuleName(cm.number);
                    // Noted before the record is looked up, so known covers the whole course,
                    // visited or not.
                    known << name;
                    const ProgressRecord *r = ::lumo::assessment::ModuleInfo::FindProgressRecord(progress, name);
                    if (!r)
                        continue;
                    ModuleProgress &mp = l.modules[m];
                    mp.visited = true;
                    ++l.modulesVisited;
                    for (const CourseTopic &t : cm.topics) {
                        if (::lumo::assessment::ModuleInfo::IsTopicVisited(*r, t.number)) {
                            mp.topicsVisited.push_back(t.number);
                            ++l.topicsVisited;
                        }
                    }
                    // A stored -1 stays negative, so such a module can be complete and yet show no
                    // scores.
                    mp.taken = MI::LeadingNumber(r->taken);
                    mp.complete = r->complete == QLatin1String("T");
                    // As the progress view: scores only once a test was taken.
                    if (mp.taken > 0) {
                        mp.best = ScoreOf(r->highestTest);
                        mp.latest = ScoreOf(r->currentTest);
                    }
                }
                // What is left belongs to no module of the course; each such name is listed once.
                for (const ProgressRecord &r : progress.records)
                    if (!r.name.isEmpty() && !known.contains(r.name) && !l.otherRecords.contains(r.name))
                        l.otherRecords << r.name;
                l.percent = ::lumo::assessment::ModuleInfo::OverallProgressPercent(index, progress);
            }
            // Learners without progress are added too, with progressRecorded false and zero
            // counts.
            report.learners.push_back(std::move(l));
        }
    }
    // Leaves no learner's key or progress behind in the shared state.
    state.learnerKey.clear();
    MI::ResetProgress(state.progress);

    // Names are compared without case first, then exactly, then by owner: "Anna" and "anna" stand
    // together, "Anna" first whatever the owners. Full ties keep the order in which they were
    // read.
    std::stable_sort(report.learners.begin(), report.learners.end(),
                     [](const LearnerReport &a, const LearnerReport &b) {
                         if (int c = QString::compare(a.name, b.name, Qt::CaseInsensitive))
                             return c < 0;
                         if (int c = QString::compare(a.name, b.name))
                             return c < 0;
                         return QString::compare(a.owner, b.owner) < 0;
                     });
    return report;
}

}  // namespace lumo::report
