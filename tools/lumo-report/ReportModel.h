#pragma once
// What lumo-report tells about one course: the course's modules and topics (from its content
// index) and, per learner of every hive read, the progress the player stored, read the way the
// player reads it and summed up the way its progress view does.
#include "ReportSources.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace lumo::core {
struct PlayerState;
}

namespace lumo::report {

struct CourseTopic {
    int number = 0;  // 0-based within its module
    QString title;
};

struct CourseModule {
    int number = 0;
    QString title;
    int firstPage = 0;
    std::vector<CourseTopic> topics;
};

struct CourseInfo {
    QString name;        // as listed ("Demo")
    QString folderName;  // the package folder's real name ("Demo_PCK")
    QString programFolder;
    int pageCount = 0;
    std::vector<CourseModule> modules;
    int TopicCount() const;
};

// One module test result as stored: the results text, one "1" or "0" per graded question.
struct Score {
    int correct = 0;
    int questions = 0;
    int percent = 0;  // the test engine's own score percent
    QString text;     // "3 of 4"
};

struct ModuleProgress {
    bool visited = false;            // the learner has a progress record for the module
    std::vector<int> topicsVisited;  // topic numbers, in course order
    int taken = 0;                   // tests taken ("taken"; -1 is a module marked complete by a movie)
    bool complete = false;           // "complete" is "T"
    std::optional<Score> best;       // only when a test was taken, as the progress view shows
    std::optional<Score> latest;
};

struct LearnerReport {
    QString owner;                  // the hive the learner was read from
    QString key;                    // the learner key (the name given at registration)
    QString name;                   // the display name, unscrambled
    bool progressRecorded = false;  // the learner has stored progress in this course
    int lastPage = 0;
    QString lastPageModule;               // title of the module of the last page
    QString lastPageTopic;                // title of the topic of the last page
    std::vector<ModuleProgress> modules;  // parallel to CourseInfo::modules
    QStringList otherRecords;             // progress records of modules the course no longer has
    int modulesVisited = 0;
    int topicsVisited = 0;
    int percent = 0;  // the progress view's overall percent
    // The final assessment is not graded and its answers are not stored by the player: there
    // is never a result to report, and the report says so.
    bool finalAssessmentRecorded = false;
    // Set when the store marks that this learner's saves from several machines were merged.
    std::optional<QString> mergedSaves;
};

struct CourseReport {
    CourseInfo course;
    QString generatedAt;  // UTC, ISO 8601
    QStringList owners;   // every hive read, in the order given
    std::vector<SourceFailure> failures;
    std::vector<LearnerReport> learners;  // by name, then owner
};

// An open course: what the report tells of it, and the player's own state record with the
// course's content index, through which learners and progress are read.
struct Course {
    CourseInfo info;
    std::shared_ptr<core::PlayerState> state;
};

// The course package of that name in the program folder (name matched without regard to case;
// "Demo" and "Demo_PCK" both name Demo_PCK) with its modules and topics. nullopt with error set
// when the folder or the course cannot be found.
std::optional<Course> ReadCourse(const QString &programFolder, const QString &courseName, QString &error);

// The program folder the product key's "path" names in the store, or empty.
QString ProgramFolderFromStore(const registry::Store &store);

// Reads every learner of the course from every hive; nothing is written to any store.
CourseReport BuildReport(const Course &course, const std::vector<ReportHive> &hives);

// Where the store marks that a learner's saves from several machines were merged, the note to
// show; nullopt when it marks nothing. Stores of this build keep no such mark.
std::optional<QString> ReadMergeNote(const registry::Store &store, const QString &learnerKeyPath);

}  // namespace lumo::report
