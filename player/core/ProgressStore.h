#pragma once
// The per-learner progress of a course: one record per module entered, kept in memory while the
// course is open and written to the settings store only by SaveProgress.
//
// Store layout (below the current user's hive; C = courseFolderName, L = learnerKey):
//   SOFTWARE\LUMO\LUMO_Package + C + "\" + L + "\modules"       "lastpage" (32-bit number)
//     "\" + i               (i = 0, 1, ... the record's position) "name", "complete",
//                                                                "current test", "highest test", "taken"
//       "\Topics\" + k      one empty key per visited topic index k
//
// Nothing here knows the content index: operations that need a module or topic take it as an
// argument, and the first visit of a learner is handed back to the caller (FirstVisit).
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace lumo::registry {
class Store;
}

namespace lumo::core {

struct PlayerState;

// One module's progress; every field is text as it is stored.
struct ProgressRecord {
    QString name;                   // "module" + number; empty in the empty record of a fresh list
    QString complete;               // "F" or "T"
    QString currentTest;            // latest results text, "-1" while there is none
    QString highestTest;            // best results text, "-1" while there is none
    QString taken;                  // number of tests taken, in decimal
    QStringList topics{QString()};  // visited topic indices in decimal; one "" when none

    bool operator==(const ProgressRecord &) const = default;
};

// The progress list. records[0] is the current module's; progressUpper is the index of the
// last record and always equals records.size() - 1.
struct ProgressState {
    QList<ProgressRecord> records{ProgressRecord{}};
    int progressUpper = 0;
};

namespace ModuleInfo {

// The buffer the progress values are read into (characters, terminator included).
inline constexpr int kProgressValueBuffer = 512;

// A record with the first values: complete "F", tests "-1", taken "0", one empty topic entry.
ProgressRecord NewProgressRecord(const QString &moduleName);

// The list of a freshly opened course: one empty record.
void ResetProgress(ProgressState &progress);

// Moves the record of moduleName to position 0 (swapping it with the record there) and clears
// its completion mark; a module without a record gets a new one (in the empty record of a fresh
// list, else appended). Nothing changes when it is already at position 0.
void MakeModuleCurrent(ProgressState &progress, const QString &moduleName);

// Adds topic to the visited topics of the record named currentModuleName (position 0 when no
// record has that name), once.
void MarkTopicVisited(ProgressState &progress, const QString &currentModuleName, std::int16_t topic);

// "SOFTWARE\LUMO\LUMO_Package" + courseFolderName + "\" + learnerKey + "\modules".
QString ModulesKeyPath(const PlayerState &state);

// What LoadProgress asks of the player for a learner without stored progress: make the module
// of page 1 current, show page 1 and mark the topic of page 1 visited (page display does all
// three through ShowPage).
using FirstVisit = std::function<void(PlayerState &)>;

// Reads the signed-in learner's progress into state.progress and the last page into
// state.currentPage (1 when the stored page is missing, 0 or less, or beyond a 16-bit page
// number). A learner without stored progress gets fresh progress: firstVisit runs, the list is
// saved, and loaded again. Returns 0, or the store's failure when even that save failed (the
// list in memory is then the fresh one).
int LoadProgress(PlayerState &state, registry::Store &store, const FirstVisit &firstVisit);

// Writes "lastpage" and every record of the list, as one transaction: the store holds the old
// list or the new one, never a mix. Returns 0 or the store's failure; on a failure the store
// still holds the list saved before, and the caller tells the learner (SaveFailure.h).
int SaveProgress(const PlayerState &state, registry::Store &store);

// Deletes every sub-key of keyPath (and what lies below them); nothing when the key is missing.
// Returns 0, or the failure that stopped it.
int DeleteSubkeys(registry::Store &store, const QString &keyPath);

}  // namespace ModuleInfo
}  // namespace lumo::core
