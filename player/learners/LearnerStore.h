#pragma once
// The learner accounts of a course, kept in the settings store below the course key
// (SOFTWARE\LUMO\LUMO_Package + courseFolderName). Every learner is a sub-key named by the
// display name given at registration; its values hold the account, each scrambled with
// lumo::text::ScrambleText so that no name or address is stored readable. Nothing is cached:
// every listing reads the store again.
//
// Text is stored as UTF-8 bytes before scrambling and read back with lumo::text::DecodeText
// (valid UTF-8 as UTF-8, anything else as Windows-1252), so any name survives the round trip.
#include <QString>
#include <QStringList>
#include <optional>

namespace lumo::core {
struct PlayerState;
}
namespace lumo::registry {
class Store;
}

namespace lumo::learners {

// One account. The key name is not part of it (PlayerState::learnerKey holds it).
struct LearnerRecord {
    QString username;   // display name: first name + " " + last name
    QString userfname;  // first name (the login name typed at registration)
    QString userlname;  // last name
    QString useremail;  // e-mail address
    QString FT;         // first-time flag, "F" when the account is created

    bool operator==(const LearnerRecord &) const = default;
};

// The learners of a course in the store's listing order. displayNames[i] and keyNames[i]
// belong together (0-based); count is their number.
struct LearnerList {
    qint16 count = 0;
    QStringList displayNames;
    QStringList keyNames;
};

namespace UserInfo {

// The message LoadLearner's caller shows when the learner key is missing.
inline constexpr const char *kUserNotFoundText = "User Name No Found";
inline constexpr const char *kUserNotFoundTitle = "Sign In Error";

enum LearnerResult : int {
    LearnerOk = 0,
    LearnerNotFound = 2,  // no such learner key (same value as registry::NotFound)
    // A first or last name holding "\": the key name would become a path of nested keys.
    LearnerBadName = 1001,
};

// SOFTWARE\LUMO\LUMO_Package + courseFolderName.
QString CourseKeyPath(const core::PlayerState &state);

// Every sub-key of the course key that has a text "username"; none when the course key is
// missing.
LearnerList ListLearners(const core::PlayerState &state, const registry::Store &store);

// The key name of the first listed learner whose display name is exactly displayName.
std::optional<QString> FindLearnerKey(const core::PlayerState &state, const registry::Store &store,
                                      const QString &displayName);

// Reads the account of learner key keyName into state.learner (values missing or not text
// leave their field as it was). LearnerNotFound when the key is missing: the caller shows
// kUserNotFoundText and the record stays as it was.
int LoadLearner(core::PlayerState &state, const registry::Store &store, const QString &keyName);

// Fills state.learner for a learner about to register and makes its key current; writes
// nothing. LearnerBadName (and nothing changed) when first or last holds "\".
int SetNewLearner(core::PlayerState &state, const QString &first, const QString &last, const QString &email);

// Creates the current learner's key (or opens it when it exists: registering a name again
// replaces that account's values and keeps its progress) and writes all five values, at once.
// LearnerBadName when the key name holds "\"; otherwise 0 or the store's failure.
int SaveNewLearner(const core::PlayerState &state, registry::Store &store);

// Writes display name, first and last name and e-mail of record to the current learner's key
// (never "FT", never a new key name) and copies them into state.learner, even when the store
// could not be written. Returns 0 or the store's failure.
int SaveProfile(core::PlayerState &state, registry::Store &store, const LearnerRecord &record);

}  // namespace UserInfo
}  // namespace lumo::learners
