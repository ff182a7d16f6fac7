#include "player/learners/LearnerStore.h"

#include "platform/registry/Registry.h"
#include "platform/text/Text.h"
#include "player/core/PlayerState.h"

#include <limits>

namespace lumo::learners::UserInfo {

using namespace core;

using registry::Store;
using registry::Value;
using registry::ValueType;

namespace {

// The account values, in the order they are read and written.
struct Field {
    const char *name;
    QString LearnerRecord::*member;
};
const Field kFields[] = {
    {"username", &LearnerRecord::username},   {"useremail", &LearnerRecord::useremail}, {"FT", &LearnerRecord::FT},
    {"userfname", &LearnerRecord::userfname}, {"userlname", &LearnerRecord::userlname},
};

// A stored account value, as the player writes it and reads it back.
QByteArray Scramble(const QString &text) { return text::ScrambleText(text.toUtf8()); }

// The unscrambled text of a value as read; nullopt when the value is missing or not text.
// Values are read whole: the player sets no length limit on names and addresses, so no fixed
// buffer may cut them off or hide a learner from the list.
std::optional<QString> TextOf(const registry::NamedValues &key, const char *name)
{
    const Value *v = key.Find(QString::fromLatin1(name));
    if (!v || v->type != ValueType::Text)
        return std::nullopt;
    return text::DecodeText(text::ScrambleText(v->text));
}

QString LearnerKeyPath(const PlayerState &state, const QString &keyName)
{
    return CourseKeyPath(state) + QLatin1Char('\\') + keyName;
}

bool IsValidKeyName(const QString &name) { return !name.contains(QLatin1Char('\\')); }

int WriteValues(Store &s, const QString &key, const LearnerRecord &r, bool withFirstTime)
{
    for (const Field &f : kFields) {
        // Comparing member pointers lets a profile save leave out the first-time flag, so the
        // stored flag keeps its value.
        if (!withFirstTime && f.member == &LearnerRecord::FT)
            continue;
        // The first non-zero code ends the loop and is handed to the enclosing transaction.
        if (int rc = s.WriteText(key, QString::fromLatin1(f.name), Scramble(r.*f.member)))
            return rc;
    }
    return registry::Ok;
}

// Creates (or opens) the learner key and writes the values, all or nothing.
int SaveAccount(const PlayerState &state, Store &store, const LearnerRecord &r, bool withFirstTime)
{
    // An empty key name would give a path that ends in "\" right after the course key, so it is
    // refused like a name holding one.
    if (!IsValidKeyName(state.learnerKey) || state.learnerKey.isEmpty())
        return LearnerBadName;
    const QString key = LearnerKeyPath(state, state.learnerKey);
    return store.Transaction([&](Store &s) -> int {
        if (int rc = s.CreateKey(key))
            return rc;
        return WriteValues(s, key, r, withFirstTime);
    });
}

}  // namespace

QString CourseKeyPath(const PlayerState &state)
{
    return QLatin1String(registry::kProductKey) + state.courseFolderName;
}

LearnerList ListLearners(const PlayerState &state, const Store &store)
{
    LearnerList list;
    // Every learner's key with its values, read at once.
    registry::KeyBranch course;
    if (store.ReadBranch(CourseKeyPath(state), course) != registry::Ok)
        return list;
    for (const auto &learner : std::as_const(course.subKeys)) {
        if (list.count == std::numeric_limits<qint16>::max())
            break;
        if (const auto display = TextOf(learner, "username")) {
            ++list.count;
            list.displayNames << *display;
            list.keyNames << learner.name;
        }
    }
    return list;
}

std::optional<QString> FindLearnerKey(const PlayerState &state, const Store &store, const QString &displayName)
{
    const LearnerList list = ListLearners(state, store);
    // The match is case-sensitive. A display name can differ from its key name once a profile was
    // edited, since SaveProfile rewrites "username" but keeps the key, so a name must be looked up
    // here and not used as a key.
    const qsizetype i = list.displayNames.indexOf(displayName);
    if (i < 0)
        return std::nullopt;
    return list.keyNames[i];
}

int LoadLearner(PlayerState &state, const Store &store, const QString &keyName)
{
    if (!IsValidKeyName(keyName) || keyName.isEmpty())
        return LearnerNotFound;
    // The key's values, read at once.
    registry::KeyBranch learner;
    if (store.ReadBranch(LearnerKeyPath(state, keyName), learner) != registry::Ok)
        return LearnerNotFound;
    for (const Field &f : kFields)
        if (const auto value = TextOf(learner, f.name))
            (*state.learner).*f.member = *value;
    return LearnerOk;
}

int SetNewLearner(PlayerState &state, const QString &first, const QString &last, const QString &email)
{
    if (!IsValidKeyName(first) || !IsValidKeyName(last))
        return LearnerBadName;
    LearnerRecord &r = *state.learner;
    r.username = first + QLatin1Char(' ') + last;
    r.userfname = first;
    r.userlname = last;
    r.useremail = email;
    r.FT = QStringLiteral("F");
    // Key name and display name start out equal: "Ann" and "Lee" give "Ann Lee" for both.
    state.learnerKey = r.username;
    return LearnerOk;
}

int SaveNewLearner(const PlayerState &state, Store &store) { return SaveAccount(state, store, *state.learner, true); }

int SaveProfile(PlayerState &state, Store &store, const LearnerRecord &record)
{
    const int rc = SaveAccount(state, store, record, false);
    // FT is left out of the copy, in line with the false passed above, so the flag in memory is
    // not changed by a profile edit.
    LearnerRecord &r = *state.learner;
    r.username = record.username;
    r.userfname = record.userfname;
    r.userlname = record.userlname;
    r.useremail = record.useremail;
    return rc;
}

}  // namespace lumo::learners::UserInfo
