#pragma once
// When the progress list cannot be saved: the learner is told in one sentence what failed and
// chooses to try again or to go on without saving. A failed save is never taken for done, and
// a failed save leaves the list stored before it as it was (ProgressStore.h).
#include <QString>
#include <functional>

namespace lumo::registry {
class Store;
}

namespace lumo::core {

struct Services;

namespace ModuleInfo {

// What the learner is about to do when the list is saved; it gives the second button its words.
enum class SaveMoment { Leaving, ChangingCourse };

inline constexpr char kSaveTryAgain[] = "Try again";
inline constexpr char kSaveEndWithout[] = "End without saving";
inline constexpr char kSaveOpenWithout[] = "Open without saving";

// Why the store did not take a save, as the end of a sentence ("the disk is full"), learned
// from the store and from the file system it lies on; address is where the store lives (its
// file, or a server's address). Empty when nothing tells.
QString SaveFailureReason(const registry::Store &store, const QString &address);

// The sentence the learner reads: "Your progress could not be saved because " + reason + ".".
QString SaveFailureSentence(const QString &reason);

// Runs save until it returns 0; after each failure the learner is asked (title: the program's)
// whether to try again. True when the list was saved; false when the learner chose to go on
// without saving, or when there is nobody to ask.
bool SaveOrAsk(const Services &services, SaveMoment moment, const std::function<int()> &save);

}  // namespace ModuleInfo
}  // namespace lumo::core
