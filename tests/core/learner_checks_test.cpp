/*
 * Checks the rules that names and mail addresses must pass before a learner is registered or a
 * profile is changed, and the message that belongs to each refusal. CheckRegistration and
 * CheckProfile trim the record they are given and return a CheckResult, which RefusalMessage turns
 * into text, title and icon. The two checks differ in when they trim and in whether an empty field
 * is allowed.
 */
#include "player/learners/LearnerChecks.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace lumo::learners;

TEST(LearnerChecks, EmailRule)
{
    struct Case {
        const char *address;
        bool accepted;
    };
    // The rule looks at the first "." only, and it may stand on either side of the "@". In
    // "a.b@cd" it comes before the "@" and passes, in ".ann@lee" it is the first character and
    // fails. A blank anywhere, in the middle or at the end, is refused.
    const Case cases[] = {
        {"a@b.c", true},         // five characters, "@" second, "." fourth
        {"a.b@cd", true},        // first "." before the "@"
        {"ann@.lee", true},      // "." right after "@"
        {"ann@leecom.", false},  // first "." is the last character
        {"@ann.lee", false},     {"ann.lee", false}, {"ann@lee", false},  {"ann @lee.com", false},
        {"ann@lee.com ", false}, {"ann@", false},    {".ann@lee", false}, {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EmailAccepted(c.address), c.accepted) << c.address;
}

TEST(LearnerChecks, RegistrationTrimsThenRefusesLeadingBlank)
{
    // The check changes the record it is given: trailing blanks are gone from it afterwards, so
    // the caller saves the trimmed names.
    Registration r{"Ann  ", "Lee ", "ann@lee.com"};
    EXPECT_EQ(CheckRegistration(r), CheckResult::Ok);
    EXPECT_EQ(r.login, "Ann");
    EXPECT_EQ(r.lastName, "Lee");

    Registration lead{" Ann", "", "ann@lee.com"};
    EXPECT_EQ(CheckRegistration(lead), CheckResult::LeadingBlank);

    // Trimming runs before the test for a leading blank. "   " is already empty by then, and
    // registration accepts an empty name.
    Registration blanks{"   ", "", "ann@lee.com"};  // blanks only become empty and pass
    EXPECT_EQ(CheckRegistration(blanks), CheckResult::Ok);
    EXPECT_EQ(blanks.login, "");

    Registration mail{"Ann", "Lee", "annlee.com"};
    EXPECT_EQ(CheckRegistration(mail), CheckResult::BadEmail);

    // A backslash separates the parts of a key path in the store, and the learner's name becomes
    // one part of such a path.
    Registration slash{"Ann\\Sub", "Lee", "ann@lee.com"};
    EXPECT_EQ(CheckRegistration(slash), CheckResult::Backslash);
}

TEST(LearnerChecks, ProfileOrderDiffersFromRegistration)
{
    // Here the leading blank is looked for before trimming, so the same three blanks that
    // registration accepts are refused. Profiles also refuse an empty last name or address.
    Profile blanks{"   ", "Lee", "a@b.c"};
    EXPECT_EQ(CheckProfile(blanks), CheckResult::LeadingBlank);
    Profile empty{"Ann", "", "a@b.c"};
    EXPECT_EQ(CheckProfile(empty), CheckResult::EmptyField);
    Profile noMail{"Ann", "Lee", ""};
    EXPECT_EQ(CheckProfile(noMail), CheckResult::EmptyField);
    Profile ok{"Anne  ", "Lee ", "a@b.c"};
    EXPECT_EQ(CheckProfile(ok), CheckResult::Ok);
    EXPECT_EQ(ok.firstName, "Anne");
    EXPECT_EQ(ok.lastName, "Lee");
    Profile slash{"Anne", "Le\\e", "a@b.c"};
    EXPECT_EQ(CheckProfile(slash), CheckResult::Backslash);
}

// One table tells every refusal, to both windows: the kept messages by key, the rest as they stand.
TEST(LearnerChecks, EachRefusalHasItsMessage)
{
    using Icon = lumo::core::MessageIcon;
    // Puts the key in angle brackets in place of a real text, so the table shows which messages
    // are looked up and which are fixed wording.
    const auto keyed = [](const QString &key) { return "<" + key + ">"; };
    const struct {
        CheckResult result;
        QString text, title;
        Icon icon;
    } cases[] = {
        {CheckResult::LeadingBlank, "<LoginPreceedingSpcErr>", "<LoginErrHdr>", Icon::Exclamation},
        {CheckResult::BadEmail, "<EmailAddErr>", "<EmailAddHdr>", Icon::Exclamation},
        {CheckResult::Backslash, "A name cannot contain the character \"\\\". Please choose another name.",
         "<LoginErrHdr>", Icon::Exclamation},
        {CheckResult::EmptyField, "error", "LUMO", Icon::None},
    };
    for (const auto &c : cases) {
        const auto refusal = RefusalMessage(c.result, keyed);
        // Stops the test when there is no refusal, since the lines below read through the
        // optional.
        ASSERT_TRUE(refusal) << int(c.result);
        EXPECT_EQ(refusal->text, c.text);
        EXPECT_EQ(refusal->title, c.title);
        EXPECT_EQ(refusal->icon, c.icon) << int(c.result);
    }
    // An accepted record has no message, so callers can test the result itself.
    EXPECT_FALSE(RefusalMessage(CheckResult::Ok, keyed));
}
