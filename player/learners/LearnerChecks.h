#pragma once
// The input checks of registration and the profile window, as plain logic, and what the sign-in
// windows tell the learner when a check refuses.
#include "player/core/MessageSink.h"

#include <QString>

#include <functional>
#include <optional>

namespace lumo::learners {

// Drops blanks from the end, one at a time, while the last character is a blank.
QString TrimTrailingBlanks(const QString &text);

// The e-mail rule: with p the position of the first "@", d that of the first "." (1-based, 0 when
// absent) and n the length, the address is refused when p = 0, d = 0, it holds a blank, p = 1,
// p = n, d = 1 or d = n. Nothing else is examined.
bool EmailAccepted(const QString &address);

// A name that would turn the learner's key into nested keys ("\" separates key names).
bool NameMakesNestedKey(const QString &name);

enum class CheckResult {
    Ok,
    LeadingBlank,  // "LoginPreceedingSpcErr" / "LoginErrHdr"
    BadEmail,      // "EmailAddErr" / "EmailAddHdr"
    Backslash,     // a name holding "\" is refused
    EmptyField,    // the profile's literal "error"
};

// Registration: trailing blanks go from login and last name (written back), then a leading
// blank is refused, then the e-mail rule.
struct Registration {
    QString login, lastName, email;
};
CheckResult CheckRegistration(Registration &r);

// Profile: a leading blank is refused before trailing blanks go, so a field of blanks only is
// refused; an empty field gives the "error" message.
struct Profile {
    QString firstName, lastName, email;
};
CheckResult CheckProfile(Profile &p);

class SignInHost;

// The message box that tells a refusal: its text, title and icon. A leading blank and a refused
// e-mail address are told in the kept messages of the interface text file ("LoginErrHdr" over
// "LoginPreceedingSpcErr", "EmailAddHdr" over "EmailAddErr"), looked up through message; a "\"
// in a name under "LoginErrHdr"; an empty profile field is the plain "error" under the
// program's title. Nothing for Ok.
struct Refusal {
    QString text, title;
    core::MessageIcon icon = core::MessageIcon::Exclamation;
};
std::optional<Refusal> RefusalMessage(CheckResult result, const std::function<QString(const QString &key)> &message);

// Shows the refusal through the host's message boxes; true when the check refused.
bool TellRefusal(SignInHost &host, CheckResult result);

}  // namespace lumo::learners
