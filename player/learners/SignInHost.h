#pragma once
// What the sign-in windows ask of the rest of the player. The course session implements it;
// tests fake it. The windows keep their own control behaviour; every rule of the learner store,
// the course start and the messages' texts lives behind this interface.
#include "player/core/MessageSink.h"

#include <QString>
#include <QStringList>

namespace lumo::learners {

struct LearnerListing {
    QStringList displayNames;  // in the store's order
    QStringList keyNames;
};

class SignInHost {
public:
    virtual ~SignInHost() = default;

    virtual void PlayClick() = 0;                           // "\clickfast.wav", without waiting
    virtual QString Message(const QString &key) const = 0;  // a kept text of "ErrMessages"
    virtual core::MessageBoxes &Messages() = 0;

    virtual LearnerListing ListLearners() = 0;
    // "" when no learner has that display name.
    virtual QString FindLearnerKey(const QString &displayName) = 0;
    // learnerKey = key, load the account, start the course at the resume page and show the
    // progress view modally; returns when the learner has closed it.
    virtual void SignIn(const QString &key) = 0;
    // Registers and starts the course at page 1; a learner registered again keeps the progress
    // stored for them.
    virtual void Register(const QString &login, const QString &lastName, const QString &email) = 0;
    // Writes the profile of the signed-in learner.
    virtual void SaveProfile(const QString &firstName, const QString &lastName, const QString &email) = 0;
};

}  // namespace lumo::learners
