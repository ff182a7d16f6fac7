/*
 * Checks the names and e-mail address a learner typed and turns the first failed check into a
 * message. CheckRegistration and CheckProfile trim the caller's struct in place and return a
 * CheckResult, which RefusalMessage maps to text and TellRefusal shows through the host. The order
 * of the tests decides which message appears when several fields are wrong.
 */
#include "player/learners/LearnerChecks.h"

#include "player/learners/SignInHost.h"

#include <QCoreApplication>

namespace lumo::learners {

QString TrimTrailingBlanks(const QString &text)
{
    QString s = text;
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

bool EmailAccepted(const QString &address)
{
    const qsizetype n = address.size();
    const qsizetype p = address.indexOf(u'@') + 1;
    const qsizetype d = address.indexOf(u'.') + 1;
    if (p == 0 || d == 0)
        return false;
    if (address.contains(u' '))
        return false;
    if (p == 1 || p == n || d == 1 || d == n)
        return false;
    return true;
}

bool NameMakesNestedKey(const QString &name) { return name.contains(u'\\'); }

CheckResult CheckRegistration(Registration &r)
{
    r.login = TrimTrailingBlanks(r.login);
    if (r.login.startsWith(u' '))
        return CheckResult::LeadingBlank;
    r.lastName = TrimTrailingBlanks(r.lastName);
    if (r.lastName.startsWith(u' '))
        return CheckResult::LeadingBlank;
    if (NameMakesNestedKey(r.login) || NameMakesNestedKey(r.lastName))
        return CheckResult::Backslash;
    // The address is not trimmed, so even a trailing blank in it is refused.
    if (!EmailAccepted(r.email))
        return CheckResult::BadEmail;
    return CheckResult::Ok;
}

CheckResult CheckProfile(Profile &p)
{
    // The first name is finished before the last name is looked at. With "Ann " and an empty last
    // name the result is EmptyField, yet p.firstName is already "Ann".
    for (QString *field : {&p.firstName, &p.lastName}) {
        if (field->isEmpty())
            return CheckResult::EmptyField;
        if (field->startsWith(u' '))
            return CheckResult::LeadingBlank;
        *field = TrimTrailingBlanks(*field);
    }
    if (NameMakesNestedKey(p.firstName) || NameMakesNestedKey(p.lastName))
        return CheckResult::Backslash;
    if (p.email.isEmpty())
        return CheckResult::EmptyField;
    if (!EmailAccepted(p.email))
        return CheckResult::BadEmail;
    return CheckResult::Ok;
}

std::optional<Refusal> RefusalMessage(CheckResult result, const std::function<QString(const QString &key)> &message)
{
    switch (result) {
    case CheckResult::LeadingBlank:
        return Refusal{message(QStringLiteral("LoginPreceedingSpcErr")), message(QStringLiteral("LoginErrHdr"))};
    case CheckResult::Backslash:
        return Refusal{
            QCoreApplication::translate("lumo::learners::LearnerChecks",
                                        "A name cannot contain the character \"\\\". Please choose another name."),
            message(QStringLiteral("LoginErrHdr"))};
    case CheckResult::BadEmail:
        return Refusal{message(QStringLiteral("EmailAddErr")), message(QStringLiteral("EmailAddHdr"))};
    case CheckResult::EmptyField:
        return Refusal{QStringLiteral("error"), QString::fromLatin1(core::kProgramTitle), core::MessageIcon::None};
    case CheckResult::Ok: break;
    }
    return std::nullopt;
}

bool TellRefusal(SignInHost &host, CheckResult result)
{
    // Capturing host by reference is enough, since the lookup is used only during this call.
    const auto refusal = RefusalMessage(result, [&host](const QString &key) { return host.Message(key); });
    if (!refusal)
        return false;
    host.Messages().Show(refusal->text, refusal->title, refusal->icon);
    return true;
}

}  // namespace lumo::learners
