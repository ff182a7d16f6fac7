/*
 * Checks which e-mail addresses and learner names are accepted, and which result code a refusal
 * gives. Both form checks trim trailing blanks in the struct they are handed, so the tests read
 * the fields again after the call. Registration and profile share the result codes but treat blank
 * and empty fields differently.
 */
#include "player/learners/LearnerChecks.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace lumo::learners;

TEST(LearnerChecks, EmailRule)
{
    struct Case { const char *address; bool accepted; };
    const Case cases[] = {
        {"a@b.c", true},          // five characters, "@" second, "." fourth
        {"a.b@cd", true},         // first "." before the "@"
        {"ann@.lee", true},       // "." right after "@"
        {"ann@leecom.", false},   // first "." is the last character
        {"@ann.lee", false},
        {"ann.lee", false},
        {"ann@lee", false},
        {"ann @lee.com", false},
        {"ann@lee.com ", false},
        {"ann@", false},
        {".ann@lee", false},
        {"", false},
    };
    // All rows share one expectation, so the streamed address is what tells which row failed.
    for (const auto &c : cases)
        EXPECT_EQ(EmailAccepted(c.address), c.accepted) << c.address;
}

TEST(LearnerChecks, RegistrationTrimsThenRefusesLeadingBlank)
{
    Registration r{"Ann  ", "Lee ", "ann@lee.com"};
    EXPECT_EQ(CheckRegistration(r), CheckResult::Ok);
    EXPECT_EQ(r.login, "Ann");
    EXPECT_EQ(r.lastName, "Lee");

    Registration lead{" Ann", "", "ann@lee.com"};
    EXPECT_EQ(CheckRegistration(lead), CheckResult::LeadingBlank);

    Registration blanks{"   ", "", "ann@lee.com"};   // blanks only become empty and pass
    EXPECT_EQ(CheckRegistration(blanks), CheckResult::Ok);
    EXPECT_EQ(blanks.login, "");

    Registration mail{"Ann", "Lee", "annlee.com"};
    EXPECT_EQ(CheckRegistration(mail), CheckResult::BadEmail);

    // The literal's doubled backslash is a single one in the field.
    Registration slash{"Ann\\Sub", "Lee", "ann@lee.com"};
    EXPECT_EQ(CheckRegistration(slash), CheckResult::Backslash);
}

TEST(LearnerChecks, ProfileOrderDiffersFromRegistration)
{
    // Registration trims these three blanks to an empty login and accepts it. The profile check
    // answers LeadingBlank, so it must look at the start of the field before trailing blanks are
    // gone.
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
