// The learner store: listing, lookup, registration, profile changes, scrambled values.
#include "player/learners/LearnerStore.h"

#include "platform/registry/Registry.h"
#include "platform/text/Text.h"
#include "player/core/PlayerState.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::core;
using namespace lumo::learners;
using namespace lumo::learners::UserInfo;
using registry::Store;

namespace {

// Equals the fixed part of the path followed by the course folder name from the state; the tests
// use it to look at the store directly, without going through the learner functions.
const QString kCourse = QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK");

// Fixture with an empty store in a temporary folder. tmp is declared before store, so the folder
// exists when the database file is created and is removed only after the store is closed.
class LearnerStoreTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    Store store{tmp.path() + QStringLiteral("/registry.db")};
    PlayerState state;

    // The folder name carries its own leading backslash, because it is joined directly to the
    // fixed part of the path.
    void SetUp() override { state.courseFolderName = QStringLiteral("\\Demo_PCK"); }

    // Registering takes two steps: the first fills the learner and the key name in the state, the
    // second writes them to the store. Afterwards the state holds the learner registered last, and
    // SaveProfile in later tests works on that one.
    void Register(const QString &first, const QString &last, const QString &email)
    {
        ASSERT_EQ(SetNewLearner(state, first, last, email), LearnerOk);
        ASSERT_EQ(SaveNewLearner(state, store), LearnerOk);
    }
    // Returns the bytes as stored, still scrambled. A failed read is reported here as a test
    // failure and the caller goes on.
    QByteArray Raw(const QString &key, const QString &name)
    {
        registry::Value v;
        EXPECT_EQ(store.ReadValue(kCourse + QLatin1Char('\\') + key, name, v), registry::Ok) << name.toStdString();
        return v.text;
    }
};

}  // namespace

// Before the first registration the course has no key at all; that is an empty list and not an
// error.
TEST_F(LearnerStoreTest, NoCourseKeyListsNobody)
{
    const LearnerList list = ListLearners(state, store);
    EXPECT_EQ(list.count, 0);
    EXPECT_TRUE(list.displayNames.isEmpty());
    EXPECT_EQ(FindLearnerKey(state, store, QStringLiteral("Ann Lee")), std::nullopt);
}

TEST_F(LearnerStoreTest, RegistrationWritesEveryValueScrambled)
{
    Register(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("ann@example.org"));
    // The key name is the first name, a blank and the last name.
    EXPECT_EQ(state.learnerKey, QStringLiteral("Ann Lee"));
    ASSERT_EQ(store.OpenKey(kCourse + QStringLiteral("\\Ann Lee")), registry::Ok);

    const std::pair<const char *, const char *> expected[] = {
        {"username", "Ann Lee"},          {"userfname", "Ann"}, {"userlname", "Lee"},
        {"useremail", "ann@example.org"}, {"FT", "F"},
    };
    for (const auto &[name, text] : expected) {
        const QByteArray raw = Raw(QStringLiteral("Ann Lee"), QString::fromLatin1(name));
        EXPECT_NE(raw, QByteArray(text)) << name;
        EXPECT_FALSE(raw.contains(QByteArray(text).left(3))) << name;  // nothing readable
        // Scrambling is its own inverse: applying it to the stored bytes gives the plain text
        // back, so one function serves for writing and reading.
        EXPECT_EQ(text::ScrambleText(raw), QByteArray(text)) << name;
    }

    // A new state needs the course folder name before loading, as the path is built from it. The
    // key is found in lower case too, yet the loaded name is "Ann Lee", because it comes from the
    // stored value and not from the argument.
    PlayerState other;
    other.courseFolderName = state.courseFolderName;
    ASSERT_EQ(LoadLearner(other, store, QStringLiteral("ann lee")), LearnerOk);
    EXPECT_EQ(*other.learner, (LearnerRecord{"Ann Lee", "Ann", "Lee", "ann@example.org", "F"}));
}

TEST_F(LearnerStoreTest, ListingSkipsKeysWithoutUsernameAndKeepsStoreOrder)
{
    Register(QStringLiteral("Zoe"), QStringLiteral("Ng"), QString());
    store.CreateKey(kCourse + QStringLiteral("\\stray"));
    store.CreateKey(kCourse + QStringLiteral("\\numeric"));
    // A username that is a number and not text counts as missing, so this key is skipped just like
    // the one without any value.
    store.WriteNumber(kCourse + QStringLiteral("\\numeric"), QStringLiteral("username"), 5);
    Register(QStringLiteral("Ann"), QStringLiteral("Lee"), QString());

    const LearnerList list = ListLearners(state, store);
    EXPECT_EQ(list.count, 2);
    // "Zoe" comes before "Ann" because the list follows the order in which the keys were created
    // and is not sorted.
    EXPECT_EQ(list.displayNames, (QStringList{"Zoe Ng", "Ann Lee"}));
    EXPECT_EQ(list.keyNames, (QStringList{"Zoe Ng", "Ann Lee"}));
}

TEST_F(LearnerStoreTest, ProfileChangeKeepsTheKey)
{
    Register(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("a@x"));
    LearnerRecord changed{"Anne Lee", "Anne", "Lee", "anne@x", "ignored"};
    // The new values go under the key already in the state, "Ann Lee", although the learner is now
    // shown as "Anne Lee". The FT value passed in is not taken over; the earlier "F" stays.
    ASSERT_EQ(SaveProfile(state, store, changed), LearnerOk);
    EXPECT_EQ(*state.learner, (LearnerRecord{"Anne Lee", "Anne", "Lee", "anne@x", "F"}));
    EXPECT_EQ(text::ScrambleText(Raw(QStringLiteral("Ann Lee"), QStringLiteral("FT"))), QByteArray("F"));

    const LearnerList list = ListLearners(state, store);
    EXPECT_EQ(list.displayNames, QStringList{"Anne Lee"});
    // From here on the shown name and the key name differ, so a learner picked from the list has
    // to be turned into a key by this lookup.
    EXPECT_EQ(FindLearnerKey(state, store, QStringLiteral("Anne Lee")), QStringLiteral("Ann Lee"));
    EXPECT_EQ(FindLearnerKey(state, store, QStringLiteral("anne lee")), std::nullopt);  // exact match
    // No second key may appear under the new name, since everything stored below the old key would
    // be left behind.
    EXPECT_EQ(store.OpenKey(kCourse + QStringLiteral("\\Anne Lee")), registry::NotFound);
}

TEST_F(LearnerStoreTest, SameDisplayNameFindsTheFirstListed)
{
    Register(QStringLiteral("Ann"), QStringLiteral("Lee"), QString());
    Register(QStringLiteral("Bob"), QStringLiteral("Lee"), QString());
    // The state still holds Bob from the call above, so his record changes while his key stays
    // "Bob Lee". Two learners now show the same name, and the lookup can only reach the one listed
    // first.
    SaveProfile(state, store, LearnerRecord{"Ann Lee", "Ann", "Lee", "", ""});  // Bob renames himself
    EXPECT_EQ(FindLearnerKey(state, store, QStringLiteral("Ann Lee")), QStringLiteral("Ann Lee"));
    EXPECT_EQ(ListLearners(state, store).count, 2);
}

TEST_F(LearnerStoreTest, RegisteringAnExistingNameReplacesValuesAndKeepsProgress)
{
    Register(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("old@x"));
    const QString modules = kCourse + QStringLiteral("\\Ann Lee\\modules");
    // A subkey below the learner, as kept for progress. It has to outlive a second registration,
    // so saving may overwrite values but must not delete the key first.
    store.CreateKey(modules);
    store.WriteNumber(modules, QStringLiteral("lastpage"), 9);
    Register(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("new@x"));
    EXPECT_EQ(text::ScrambleText(Raw(QStringLiteral("Ann Lee"), QStringLiteral("useremail"))), QByteArray("new@x"));
    registry::Value v;
    EXPECT_EQ(store.ReadValue(modules, QStringLiteral("lastpage"), v), registry::Ok);
    // Still one learner: the second registration reused the key, and the subkey "modules" is not
    // listed as a person.
    EXPECT_EQ(ListLearners(state, store).count, 1);
}

TEST_F(LearnerStoreTest, BackslashInANameIsRefused)
{
    state.learnerKey = QStringLiteral("Previous");
    state.learner->username = QStringLiteral("Previous");
    const std::pair<const char *, const char *> names[] = {{"A\\nn", "Lee"}, {"Ann", "L\\ee"}, {"\\", ""}};
    // A refused name must leave the state untouched, so the key and the record are compared after
    // each attempt. The backslash is caught in the first name, in the last name and standing
    // alone.
    for (const auto &[first, last] : names) {
        EXPECT_EQ(SetNewLearner(state, QString::fromUtf8(first), QString::fromUtf8(last), QString()), LearnerBadName);
        EXPECT_EQ(state.learnerKey, QStringLiteral("Previous"));
        EXPECT_EQ(state.learner->username, QStringLiteral("Previous"));
    }
    // A key name set some other way is refused at saving too; nothing is created.
    state.learnerKey = QStringLiteral("Ann\\Lee");
    // As a path, "Ann\\Lee" would mean a key Lee inside a key Ann. The refusal comes before
    // anything is written, so even the course key is absent.
    EXPECT_EQ(SaveNewLearner(state, store), LearnerBadName);
    EXPECT_EQ(store.OpenKey(kCourse), registry::NotFound);
    EXPECT_EQ(LoadLearner(state, store, QStringLiteral("Ann\\Lee")), LearnerNotFound);
}

TEST_F(LearnerStoreTest, LoadingKeepsFieldsTheStoreLacks)
{
    // Every field is filled beforehand, so the test can tell a field that was kept from one that
    // was loaded.
    state.learner = LearnerRecord{"Old", "O", "Ld", "o@x", "T"};
    EXPECT_EQ(LoadLearner(state, store, QStringLiteral("Nobody")), LearnerNotFound);
    EXPECT_EQ(state.learner->username, QStringLiteral("Old"));

    const QString key = kCourse + QStringLiteral("\\Partial");
    store.CreateKey(key);
    // Stored scrambled because loading unscrambles it; plain text here would come back unreadable.
    store.WriteText(key, QStringLiteral("username"), text::ScrambleText("Part Ial"));
    store.WriteNumber(key, QStringLiteral("useremail"), 3);  // not text: ignored
    ASSERT_EQ(LoadLearner(state, store, QStringLiteral("Partial")), LearnerOk);
    // Only the username was stored as text. The other four fields still hold the previous
    // learner's values, so loading does not clear the record first.
    EXPECT_EQ(*state.learner, (LearnerRecord{"Part Ial", "O", "Ld", "o@x", "T"}));
}

TEST_F(LearnerStoreTest, LongAndNonAsciiNamesSurvive)
{
    // The name is also the key name, so the length and the non-Latin characters test the key path
    // as well as the values.
    const QString longFirst(300, QLatin1Char('x'));
    Register(longFirst, QStringLiteral("Ørsted-Müller 李"), QStringLiteral("e@x"));
    const LearnerList list = ListLearners(state, store);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.displayNames.first(), longFirst + QStringLiteral(" Ørsted-Müller 李"));
    PlayerState other;
    other.courseFolderName = state.courseFolderName;
    // Loads by the key name from the list, which shows that the name survives the way from the
    // store and back into a lookup.
    ASSERT_EQ(LoadLearner(other, store, list.keyNames.first()), LearnerOk);
    EXPECT_EQ(*other.learner, *state.learner);

    // A value written by an older player in the Windows code page still reads back.
    const QString key = kCourse + QStringLiteral("\\Legacy");
    store.CreateKey(key);
    // The lone byte E9 is not valid UTF-8, so the reader has to take it as "é" from the code page
    // for this lookup to succeed.
    store.WriteText(key, QStringLiteral("username"), text::ScrambleText("Ren\xE9 Roy"));
    EXPECT_EQ(FindLearnerKey(state, store, QStringLiteral("René Roy")), QStringLiteral("Legacy"));
}
