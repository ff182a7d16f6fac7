#pragma once
// PlayerState: the one process-wide record of the player. The application owns one instance
// and hands references to the code that needs it; nothing keeps a global copy.
// Each subsystem keeps its fields in its own struct below.
#include "player/core/Attached.h"
#include "player/core/ContentIndex.h"
#include "player/core/Hyperlinks.h"
#include "player/core/InterfaceText.h"
#include "player/core/ProgressStore.h"

#include <QString>
#include <cstdint>

// Fields of the subsystems above the core, reached with "->" (state.questions->testSlots).
namespace lumo::assessment {
struct QuestionTables;
}  // namespace lumo::assessment
namespace lumo::learners {
struct LearnerRecord;
}  // namespace lumo::learners

namespace lumo::core {

struct PlayerState {
    // Start-up and the open course.
    QString programFolder;     // folder of the running program, no trailing separator
    QString courseFolderName;  // "\" + course name + "_PCK"; empty until a course is open
    std::int16_t currentPage = 0;
    std::int16_t pageCount = 0;
    QString learnerKey;
    bool quitRequested = false;
    bool severalCourses = false;
    std::int16_t returnPage = 0;  // return point: page to go back to, 0 for none
    QString returnText;           // the Return button's tool-tip text

    ContentIndex content;                            // modules and topics of the open course
    InterfaceText text;                              // kept interface texts and toolbar entries
    Attached<assessment::QuestionTables> questions;  // the question tables of the open course, by test slot
    ProgressState progress;                          // the progress list and progressUpper
    Attached<learners::LearnerRecord> learner;       // the signed-in learner's account values
    CHyperlinks links;                               // the link collection and the links located on the page

    // Subsystem records (added by their owners):
    //   content index        -> ContentIndex content;         (player/core/ContentIndex.h)
    //   progress list        -> ProgressState progress;       (player/core/ProgressStore.h)
    //   interface text       -> InterfaceText text;           (player/core/InterfaceText.h)
    //   link collection      -> CHyperlinks links;            (player/core/Hyperlinks.h)
    //   signed-in learner    -> Attached<LearnerRecord> learner;      (player/learners/LearnerStore.h)
    //   question tables      -> Attached<QuestionTables> questions;   (player/assessment/QuestionFile.h)

    // The course folder: programFolder + courseFolderName, as a native path.
    QString CourseFolder() const;
};

}  // namespace lumo::core
