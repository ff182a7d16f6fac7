// The settings store: keys and values, names without regard to case, listing order, deletion
// rules, transactions, several handles on one file, recovery of a damaged file.
#include "platform/registry/Registry.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace lumo::registry;

namespace {

// Each test gets a new fixture object, and so a folder of its own that no other test has touched.
// Within a test, handles opened on dbPath() work on the same file, which is how several tests look
// at one store from two sides.
class StoreTest : public ::testing::Test {
protected:
    // Destroyed after the locals of the test body, so the Store handles are closed before the
    // folder is removed.
    QTemporaryDir tmp;
    // Neither sub nor dir exists at the start, so the first Store opened on this path has to make
    // both.
    QString dbPath() const { return tmp.path() + QStringLiteral("/sub/dir/registry.db"); }
};

// Every name a listing gives, from index 0 until it fails.
QStringList List(const Store &s, const QString &path, int (Store::*enumerate)(const QString &, int, QString &) const)
{
    // The enumerating method comes in as a member pointer, so one loop serves keys and values
    // alike. The loop ends at the first result other than Ok: a missing key gives an empty list
    // just as an empty key does, and a test that must tell them apart checks the result code
    // itself.
    QStringList names;
    QString n;
    for (int i = 0; (s.*enumerate)(path, i, n) == Ok; ++i)
        names << n;
    return names;
}

// An empty path stands for the hive itself, and the listing then gives the top-level keys.
QStringList SubKeys(const Store &s, const QString &path) { return List(s, path, &Store::EnumKey); }
QStringList ValueNames(const Store &s, const QString &path) { return List(s, path, &Store::EnumValue); }

QStringList DamagedFiles(const QString &folder)
{
    // The pattern also matches a journal or a backup that was set aside, so the count covers more
    // than the database file. Sub-folders are not searched: the folder has to be the one that
    // directly holds registry.db.
    return QDir(folder).entryList({QStringLiteral("registry.db.damaged-*")}, QDir::Files);
}

}  // namespace

TEST_F(StoreTest, CreateKeyMakesEveryMissingKeyAndNamesIgnoreCase)
{
    Store s(dbPath());
    ASSERT_TRUE(s.IsOpen());
    EXPECT_TRUE(QFileInfo::exists(dbPath()));  // folders were created
    EXPECT_EQ(s.RecoveryMessage(), QString());

    EXPECT_EQ(s.OpenKey(QStringLiteral("SOFTWARE\\LUMO")), NotFound);
    // One call makes all four levels; the loop below then opens several of them.
    EXPECT_EQ(s.CreateKey(QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK")), Ok);
    // Besides other spellings, the list has a path with one separator at each end, which is
    // accepted, and the empty path, which opens the hive.
    for (const char *p :
         {"SOFTWARE", "software\\lumo", "Software\\LUMO\\lumo_package\\DEMO_pck", "\\SOFTWARE\\LUMO\\", ""})
        EXPECT_EQ(s.OpenKey(QString::fromUtf8(p)), Ok) << p;
    // Opening an existing key in another case creates nothing and keeps the first spelling.
    EXPECT_EQ(s.CreateKey(QStringLiteral("software\\lumo\\lumo_package")), Ok);
    EXPECT_EQ(SubKeys(s, QStringLiteral("software\\lumo")), QStringList{QStringLiteral("LUMO_Package")});
    EXPECT_EQ(SubKeys(s, QStringLiteral("software")), QStringList{QStringLiteral("LUMO")});
    // Non-ASCII names fold too.
    EXPECT_EQ(s.CreateKey(QStringLiteral("K\\Ärger")), Ok);
    // Ä and ä differ outside ASCII, so a comparison that folds only A to Z, such as SQLite's own
    // NOCASE, would answer NotFound here.
    EXPECT_EQ(s.OpenKey(QStringLiteral("k\\ärger")), Ok);
}

TEST_F(StoreTest, MalformedPathsFail)
{
    Store s(dbPath());
    // Once the C++ escapes are read, these are a\\b, \\a and a\\: two separators in a row, which
    // leave an empty name in the middle, at the front or at the end. A single one at either end is
    // allowed, as the test above shows.
    for (const char *p : {"a\\\\b", "\\\\a", "a\\\\"})
        EXPECT_NE(s.CreateKey(QString::fromUtf8(p)), Ok) << p;
    // The good part of a bad path must not be left behind: no key "a" was made before the call
    // failed.
    EXPECT_EQ(SubKeys(s, QString()), QStringList());
    EXPECT_NE(s.DeleteTree(QString()), Ok);  // the hive itself stays
}

TEST_F(StoreTest, SubKeysAndValuesAreListedInCreationOrder)
{
    Store s(dbPath());
    // The names are chosen so that creation order differs from sorting by text and from sorting by
    // number; 10 comes before 9, and the capital C sits between b and a.
    for (const char *k : {"b", "C", "a", "10", "9"})
        ASSERT_EQ(s.CreateKey(QStringLiteral("root\\") + QString::fromUtf8(k)), Ok);
    const QStringList order{"b", "C", "a", "10", "9"};
    EXPECT_EQ(SubKeys(s, QStringLiteral("root")), order);
    QString n;
    // Five keys have the indexes 0 to 4, so 5 is the first one past the end. A negative index gets
    // the same answer, while a missing key answers NotFound, so a caller can tell the end of a
    // list from no list.
    EXPECT_EQ(s.EnumKey(QStringLiteral("root"), 5, n), NoMoreItems);
    EXPECT_EQ(s.EnumKey(QStringLiteral("root"), -1, n), NoMoreItems);
    EXPECT_EQ(s.EnumKey(QStringLiteral("missing"), 0, n), NotFound);

    // Rewriting a value keeps its place and its first spelling.
    s.WriteText(QStringLiteral("root"), QStringLiteral("Zeta"), "1");
    s.WriteNumber(QStringLiteral("root"), QStringLiteral("alpha"), 1);
    // The third write finds Zeta under another case and changes it in place, so two values are
    // listed, not three.
    s.WriteText(QStringLiteral("root"), QStringLiteral("ZETA"), "2");
    EXPECT_EQ(ValueNames(s, QStringLiteral("root")), (QStringList{"Zeta", "alpha"}));

    // Listing index 0 and deleting it walks through every sub-key.
    QStringList walked;
    // The index stays 0 because each deletion moves the remaining keys down by one. Counting up
    // instead would delete b, a and 9 and skip C and 10. The ASSERT inside matters too: if a
    // deletion failed, the same key would come back at index 0 for ever.
    while (s.EnumKey(QStringLiteral("root"), 0, n) == Ok) {
        walked << n;
        ASSERT_EQ(s.DeleteKey(QStringLiteral("root\\") + n), Ok);
    }
    EXPECT_EQ(walked, order);
}

TEST_F(StoreTest, ValuesReadBackExactly)
{
    Store s(dbPath());
    const QString k = QStringLiteral("SOFTWARE\\LUMO");
    ASSERT_EQ(s.CreateKey(k), Ok);

    struct Case {
        const char *name;
        QByteArray bytes;
    };
    QByteArray all;
    // Every byte from 0 to 255 once, so a store that ends text at a zero or converts it to another
    // encoding is caught.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // The lengths are given where the bytes need it: without the 3, QByteArray would stop at the
    // zero and hold just "a". The high bytes are not valid UTF-8, so a trip through QString would
    // change them. The last case has an empty name, which is a value like the others.
    const Case cases[] = {
        {"empty", QByteArray("")},
        {"plain", QByteArray("Ann Lee")},
        {"high bytes", QByteArray("\xC1\xEE\xEE\xFF\x80", 5)},
        {"inner zero", QByteArray("a\0b", 3)},
        {"every byte", all},
        {"", QByteArray("default value")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(s.WriteText(k, QString::fromUtf8(c.name), c.bytes), Ok);
        Value v;
        // Reading under the upper-case name checks in the same step that value names ignore case.
        ASSERT_EQ(s.ReadValue(k, QString::fromUtf8(c.name).toUpper(), v), Ok);
        EXPECT_EQ(v.type, ValueType::Text);
        EXPECT_EQ(v.text, c.bytes);
    }

    // The numbers lie on both sides of the sign bit: 0x7fffffff is the largest signed 32-bit
    // value, and 0xffffffff would come back as -1 if it were handled as signed and then widened.
    // Each round overwrites the same value, so the read must give the newest one.
    for (quint32 n : {0u, 1u, 0x7fffffffu, 0x80000000u, 0xffffffffu}) {
        ASSERT_EQ(s.WriteNumber(k, QStringLiteral("lastpage"), n), Ok);
        Value v;
        ASSERT_EQ(s.ReadValue(k, QStringLiteral("LastPage"), v), Ok);
        EXPECT_EQ(v.type, ValueType::Number);
        EXPECT_EQ(v.number, n);
    }
    // A value may change type.
    ASSERT_EQ(s.WriteText(k, QStringLiteral("lastpage"), "7"), Ok);
    Value v;
    ASSERT_EQ(s.ReadValue(k, QStringLiteral("lastpage"), v), Ok);
    EXPECT_EQ(v.type, ValueType::Text);

    EXPECT_EQ(s.ReadValue(k, QStringLiteral("nothing"), v), NotFound);
    EXPECT_EQ(s.ReadValue(QStringLiteral("no\\key"), QStringLiteral("x"), v), NotFound);
    // A write needs its key to exist already. It answers NotFound and leaves nothing behind,
    // unlike CreateKey, which makes the missing levels.
    EXPECT_EQ(s.WriteText(QStringLiteral("no\\key"), QStringLiteral("x"), "y"), NotFound);
    EXPECT_EQ(s.OpenKey(QStringLiteral("no")), NotFound);  // writing creates no key

    EXPECT_EQ(s.DeleteValue(k, QStringLiteral("PLAIN")), Ok);
    EXPECT_EQ(s.ReadValue(k, QStringLiteral("plain"), v), NotFound);
    EXPECT_EQ(s.DeleteValue(k, QStringLiteral("plain")), NotFound);
}

TEST_F(StoreTest, ReadBufferHoldsTheTextAndItsTerminator)
{
    Store s(dbPath());
    const QString k = QStringLiteral("k");
    s.CreateKey(k);
    struct Case {
        int length;
        int maxChars;
        int result;
    };
    // The limit counts the terminating zero, so a text of n bytes needs n + 1. With a limit of
    // 255, 254 bytes fit exactly (254 + 1 = 255) and 255 do not (256). An empty text still needs
    // 1, and a limit of 0 means no limit, which is why 5000 bytes pass.
    const Case cases[] = {
        {254, 255, Ok}, {255, 255, MoreData}, {511, 512, Ok}, {512, 512, MoreData}, {5000, 0, Ok}, {0, 1, Ok},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        s.WriteText(k, QStringLiteral("v"), QByteArray(c.length, 'x'));
        Value v;
        EXPECT_EQ(s.ReadValue(k, QStringLiteral("v"), v, c.maxChars), c.result);
        // The type is filled in even when the answer is MoreData, so a caller can learn what the
        // value is before reading it with more room.
        EXPECT_EQ(v.type, ValueType::Text);
        if (c.result == Ok) {
            EXPECT_EQ(v.text.size(), c.length);
        }
    }
    // Numbers are not limited by the buffer.
    s.WriteNumber(k, QStringLiteral("n"), 5);
    Value v;
    EXPECT_EQ(s.ReadValue(k, QStringLiteral("n"), v, 1), Ok);
}

TEST_F(StoreTest, DeleteKeyOnlyWithoutSubKeysDeleteTreeEverything)
{
    Store s(dbPath());
    s.CreateKey(QStringLiteral("p\\c\\g"));
    s.WriteText(QStringLiteral("p\\c"), QStringLiteral("v"), "x");
    EXPECT_EQ(s.DeleteKey(QStringLiteral("P")), HasSubKeys);
    EXPECT_EQ(s.DeleteKey(QStringLiteral("p\\c")), HasSubKeys);
    // A refused deletion must change nothing, so the lowest key is still there.
    EXPECT_EQ(s.OpenKey(QStringLiteral("p\\c\\g")), Ok);
    EXPECT_EQ(s.DeleteKey(QStringLiteral("p\\C\\G")), Ok);
    EXPECT_EQ(s.DeleteKey(QStringLiteral("p\\c\\g")), NotFound);
    EXPECT_EQ(s.DeleteKey(QStringLiteral("p\\c")), Ok);  // values do not hold a key

    s.CreateKey(QStringLiteral("p\\c\\g\\h"));
    s.WriteNumber(QStringLiteral("p\\c\\g"), QStringLiteral("n"), 3);
    // DeleteTree takes the named key along with all that is under it; the parent p stays.
    EXPECT_EQ(s.DeleteTree(QStringLiteral("p\\c")), Ok);
    EXPECT_EQ(s.OpenKey(QStringLiteral("p\\c")), NotFound);
    EXPECT_EQ(s.OpenKey(QStringLiteral("p")), Ok);
    EXPECT_EQ(s.DeleteTree(QStringLiteral("p\\c")), NotFound);
    // A key made again under the old name starts empty.
    s.CreateKey(QStringLiteral("p\\c\\g"));
    Value v;
    // The old p\c\g held n = 3. Finding it here would mean the deletion had left values behind for
    // a new key to pick up.
    EXPECT_EQ(s.ReadValue(QStringLiteral("p\\c\\g"), QStringLiteral("n"), v), NotFound);
    EXPECT_EQ(SubKeys(s, QStringLiteral("p\\c\\g")), QStringList());
}

TEST_F(StoreTest, TransactionIsAllOrNothing)
{
    Store s(dbPath());
    // Builds a callback that always writes the same key and value and differs only in what it
    // returns, so the returned code alone decides whether the writes stay.
    const auto writeTwo = [](int result) {
        return [result](Store &st) {
            st.CreateKey(QStringLiteral("t\\a"));
            st.WriteText(QStringLiteral("t\\a"), QStringLiteral("v"), "1");
            return result;
        };
    };
    // The callback's own code is handed back to the caller, and t, the parent made on the way, is
    // undone as well.
    EXPECT_EQ(s.Transaction(writeTwo(NotFound)), NotFound);
    EXPECT_EQ(s.OpenKey(QStringLiteral("t")), NotFound);
    // What is thrown is an int, not a std::exception, and it must still end as Failed rather than
    // leave Transaction. The next call shows that the handle can start and commit a transaction
    // afterwards.
    EXPECT_EQ(s.Transaction([](Store &) -> int { throw 1; }), Failed);
    EXPECT_EQ(s.Transaction(writeTwo(Ok)), Ok);
    Value v;
    EXPECT_EQ(s.ReadValue(QStringLiteral("t\\a"), QStringLiteral("v"), v), Ok);

    // A nested transaction that fails undoes only its own writes.
    EXPECT_EQ(s.Transaction([](Store &st) {
        // This write relies on t, which the committed transaction above made.
        st.WriteText(QStringLiteral("t"), QStringLiteral("outer"), "o");
        st.Transaction([](Store &in) {
            in.CreateKey(QStringLiteral("t\\inner"));
            return int(Failed);
        });
        // The outer callback ignores the inner result and returns Ok, so its own write is
        // committed although the nested part was undone.
        return int(Ok);
    }),
              Ok);
    EXPECT_EQ(s.ReadValue(QStringLiteral("t"), QStringLiteral("outer"), v), Ok);
    EXPECT_EQ(s.OpenKey(QStringLiteral("t\\inner")), NotFound);
}

TEST_F(StoreTest, TwoHandlesOnOneFileSeeEachOther)
{
    Store a(dbPath());
    Store b(dbPath());
    ASSERT_TRUE(a.IsOpen());
    ASSERT_TRUE(b.IsOpen());
    a.CreateKey(QStringLiteral("x\\y"));
    // This write makes handle a find x\y once, so anything it kept about that key is out of date
    // after b deletes it.
    a.WriteText(QStringLiteral("x\\y"), QStringLiteral("v"), "old");
    // b replaces the key by a new one of the same name; a must write into the new key.
    EXPECT_EQ(b.DeleteTree(QStringLiteral("x")), Ok);
    EXPECT_EQ(a.OpenKey(QStringLiteral("x\\y")), NotFound);
    EXPECT_EQ(b.CreateKey(QStringLiteral("x\\y")), Ok);
    EXPECT_EQ(a.WriteText(QStringLiteral("x\\y"), QStringLiteral("v"), "new"), Ok);
    Value v;
    ASSERT_EQ(b.ReadValue(QStringLiteral("X\\Y"), QStringLiteral("V"), v), Ok);
    // Read through b, the value shows that a wrote into the key b made, not into the deleted one.
    EXPECT_EQ(v.text, QByteArray("new"));
}

TEST_F(StoreTest, StoreThatCannotBeOpenedAnswersEveryCallWithFailure)
{
    // A file where the store's folder would be.
    lumo::test::writeFile(tmp.path() + QStringLiteral("/blocker"), "x");
    // The path treats a regular file as a folder, so the folder cannot be made, whatever rights
    // the test runs with.
    Store s(tmp.path() + QStringLiteral("/blocker/registry.db"));
    EXPECT_FALSE(s.IsOpen());
    Value v;
    QString n;
    EXPECT_NE(s.CreateKey(QStringLiteral("a")), Ok);
    EXPECT_NE(s.OpenKey(QStringLiteral("")), Ok);
    EXPECT_NE(s.WriteText(QStringLiteral(""), QStringLiteral("a"), "b"), Ok);
    EXPECT_NE(s.ReadValue(QStringLiteral(""), QStringLiteral("a"), v), Ok);
    EXPECT_NE(s.EnumKey(QStringLiteral(""), 0, n), Ok);
    // The callback returns Ok, yet the transaction must not: without an open store there is
    // nothing to commit.
    EXPECT_NE(s.Transaction([](Store &) { return int(Ok); }), Ok);
    // The file in the way still has its single byte, so the failed opening did not replace it.
    EXPECT_EQ(QFile(tmp.path() + QStringLiteral("/blocker")).size(), 1);
}

TEST_F(StoreTest, DamagedFileIsMovedAsideAndTheBackupRestored)
{
    const QString bak = dbPath() + QStringLiteral(".bak");
    {
        Store s(dbPath());
        s.CreateKey(QStringLiteral("kept"));
        s.WriteText(QStringLiteral("kept"), QStringLiteral("v"), "from backup");
    }
    EXPECT_TRUE(QFileInfo::exists(bak));  // made when the first handle opened (then empty)
    // The backup made at the first opening lacks the value. With it gone, the next opening makes a
    // new one that holds "from backup".
    QFile::remove(bak);
    {
        Store s(dbPath());
    }  // the backup of the day, now with the value
    ASSERT_TRUE(QFileInfo::exists(bak));
    {
        Store s(dbPath());
        // Written after the backup was made, so this text is lost with the damaged file. Reading
        // "from backup" further down therefore proves where the restored data came from.
        s.WriteText(QStringLiteral("kept"), QStringLiteral("v"), "after backup");
    }
    // The whole file is overwritten while no handle is open, and the bytes are kept in a variable
    // to compare with the file set aside.
    const QByteArray garbage(8192, '\x5a');
    lumo::test::writeFile(dbPath(), garbage);

    Store s(dbPath());
    ASSERT_TRUE(s.IsOpen());
    EXPECT_TRUE(s.RecoveryMessage().contains(QStringLiteral("backup"))) << s.RecoveryMessage().toStdString();
    Value v;
    ASSERT_EQ(s.ReadValue(QStringLiteral("kept"), QStringLiteral("v"), v), Ok);
    EXPECT_EQ(v.text, QByteArray("from backup"));
    // The damaged file is kept, byte for byte.
    const QStringList aside = DamagedFiles(QFileInfo(dbPath()).absolutePath());
    ASSERT_EQ(aside.size(), 1);
    QFile f(QFileInfo(dbPath()).absolutePath() + QLatin1Char('/') + aside.first());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), garbage);
    // Said once: the next handle finds a sound store.
    Store again(dbPath());
    EXPECT_EQ(again.RecoveryMessage(), QString());
}

TEST_F(StoreTest, DamagedFileWithoutBackupStartsEmpty)
{
    struct Case {
        const char *what;
        QByteArray content;
    };
    // An SQLite file begins with these 15 characters and a zero byte, which the constructor leaves
    // out and the next line adds. This content gets past a check of the signature and fails on
    // what follows, while the other case already fails on the signature.
    QByteArray badPages("SQLite format 3");
    badPages.append('\0');
    badPages.append(QByteArray(4096 * 3, '\x11'));
    const Case cases[] = {{"not a database", QByteArray(3000, 'q')}, {"damaged header", badPages}};
    for (const Case &c : cases) {
        for (const bool damagedBackup : {false, true}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(damagedBackup ? "with a damaged backup" : "without a backup");
            // A new folder for each of the four combinations, so the count of files set aside
            // starts from zero.
            QTemporaryDir dir;
            const QString path = dir.path() + QStringLiteral("/registry.db");
            lumo::test::writeFile(path, c.content);
            // SQLite looks for a rollback journal under this name beside the database, so it has
            // to move away together with the damaged file and not meet the new one.
            lumo::test::writeFile(path + QStringLiteral("-journal"), "j");
            if (damagedBackup)
                lumo::test::writeFile(path + QStringLiteral(".bak"), c.content);
            Store s(path);
            ASSERT_TRUE(s.IsOpen());
            EXPECT_TRUE(s.RecoveryMessage().contains(QStringLiteral("empty")));
            EXPECT_EQ(SubKeys(s, QString()), QStringList());
            EXPECT_EQ(s.CreateKey(QStringLiteral("new")), Ok);
            // The file and its journal are kept, and the damaged backup too.
            const QStringList aside = DamagedFiles(dir.path());
            // Two files are the database and its journal; the damaged backup makes the third.
            EXPECT_EQ(aside.size(), damagedBackup ? 3 : 2) << aside.join(QLatin1Char(' ')).toStdString();
            // A sound backup of the new store replaces the damaged one.
            EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".bak")));
        }
    }
}

// The variables are tried in a fixed order: LUMO_REGISTRY gives the whole file path,
// XDG_CONFIG_HOME the folder above LUMO, and HOME the folder above .config. Each step removes the
// variable that would win before it sets the next.
TEST(StoreLocation, DefaultPathFollowsTheEnvironment)
{
    const QByteArray oldReg = qgetenv("LUMO_REGISTRY"), oldXdg = qgetenv("XDG_CONFIG_HOME"), oldHome = qgetenv("HOME");
    qputenv("LUMO_REGISTRY", "/tmp/x/reg.db");
    EXPECT_EQ(Store::DefaultPath(), QStringLiteral("/tmp/x/reg.db"));
    qunsetenv("LUMO_REGISTRY");
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(Store::DefaultPath(), QStringLiteral("/tmp/cfg/LUMO/registry.db"));
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", "/tmp/home");
    EXPECT_EQ(Store::DefaultPath(), QStringLiteral("/tmp/home/.config/LUMO/registry.db"));
    qputenv("LUMO_REGISTRY", oldReg);
    qputenv("XDG_CONFIG_HOME", oldXdg);
    qputenv("HOME", oldHome);
    if (oldXdg.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(StoreTest, ListingInsideATransactionFollowsItsOwnChanges)
{
    Store s(dbPath());
    const QString a = QStringLiteral("a");
    EXPECT_EQ(s.Transaction([&](Store &t) {
        t.CreateKey(QStringLiteral("a\\1"));
        t.CreateKey(QStringLiteral("a\\2"));
        // Listing before the deletion gives the store a chance to remember the sub-keys, so the
        // next listing would show a stale "1" if that memory were not updated.
        EXPECT_EQ(SubKeys(t, a), (QStringList{"1", "2"}));
        t.DeleteKey(QStringLiteral("a\\1"));
        EXPECT_EQ(SubKeys(t, a), QStringList{"2"});
        // The capital A must lead to the existing key a, so 3 joins 2 in the same list.
        t.CreateKey(QStringLiteral("A\\3\\x"));
        EXPECT_EQ(SubKeys(t, a), (QStringList{"2", "3"}));
        // The nested part both adds a key and deletes a tree, then fails. Undoing it has to take 4
        // away and bring 3 back with its sub-key x, in what the store remembers as well as in the
        // file.
        t.Transaction([](Store &in) {
            in.CreateKey(QStringLiteral("a\\4"));
            in.DeleteTree(QStringLiteral("a\\3"));
            return int(Failed);
        });
        EXPECT_EQ(SubKeys(t, a), (QStringList{"2", "3"}));
        EXPECT_EQ(t.OpenKey(QStringLiteral("a\\3\\X")), Ok);
        EXPECT_EQ(t.OpenKey(QStringLiteral("a\\4")), NotFound);
        t.DeleteTree(QStringLiteral("a\\3"));
        EXPECT_EQ(t.OpenKey(QStringLiteral("a\\3\\x")), NotFound);
        return int(Ok);
    }),
              Ok);
    // After the commit just 2 is left: 1 and 3 were deleted by the outer callback, and 4 was
    // undone.
    EXPECT_EQ(SubKeys(s, a), QStringList{"2"});
}

// What a transaction remembers of the keys it walked, made and deleted answers as the file
// does: a key made under one that was there before, names folded beyond ASCII, and a key made
// after a deletion (it may take the deleted key's id) starting without the old one's values or
// sub-keys.
TEST_F(StoreTest, TransactionsRememberOnlyWhatTheFileHolds)
{
    Store s(dbPath());
    ASSERT_EQ(s.CreateKey(QStringLiteral("p\\old\\deep")), Ok);
    ASSERT_EQ(s.WriteText(QStringLiteral("p\\old"), QStringLiteral("v"), "1"), Ok);
    // The two paths spell their parents differently but name the same ones, so x and y are
    // sub-keys of a single key.
    const QString x = QStringLiteral("p\\new\\Ärger\\x"), y = QStringLiteral("P\\NEW\\ärger\\y");
    // Run three times: inside the transaction, on the same handle after the commit, and on a new
    // handle that has only the file to go by. The answers must be the same each time.
    const auto check = [&](Store &t) {
        Value v;
        EXPECT_EQ(t.OpenKey(QStringLiteral("p\\NEW\\äRGER")), Ok);
        EXPECT_EQ(t.OpenKey(QStringLiteral("\\p\\old\\DEEP\\")), Ok);
        EXPECT_EQ(t.OpenKey(x), NotFound);
        // y is made right after x was deleted. If it took over x's id, a leftover value "gone" or
        // sub-key c would show up here.
        EXPECT_EQ(t.ReadValue(y, QStringLiteral("v"), v), NotFound);
        EXPECT_EQ(SubKeys(t, y), QStringList());
        EXPECT_EQ(SubKeys(t, QStringLiteral("p\\new\\ärger")), QStringList{"y"});
        EXPECT_EQ(SubKeys(t, QStringLiteral("p")), (QStringList{"old", "new"}));
        EXPECT_EQ(t.ReadValue(QStringLiteral("P\\Old"), QStringLiteral("V"), v), Ok);
        EXPECT_EQ(v.text, "1");
    };
    EXPECT_EQ(s.Transaction([&](Store &t) {
        EXPECT_EQ(t.CreateKey(x + QStringLiteral("\\c")), Ok);
        EXPECT_EQ(t.OpenKey(QStringLiteral("P\\NEW\\ärger\\X\\C")), Ok);
        // x gets a value and a sub-key, and both are read back before the deletion, so the store
        // has had every chance to remember them.
        EXPECT_EQ(t.WriteText(x, QStringLiteral("v"), "gone"), Ok);
        Value v;
        EXPECT_EQ(t.ReadValue(x, QStringLiteral("v"), v), Ok);
        EXPECT_EQ(SubKeys(t, x), QStringList{"c"});
        EXPECT_EQ(t.DeleteTree(x), Ok);
        EXPECT_EQ(t.CreateKey(y), Ok);
        check(t);
        return int(Ok);
    }),
              Ok);
    check(s);
    Store again(dbPath());
    check(again);
}

// What one handle's transactions remember from one to the next is dropped as soon as another
// handle has written to the file: keys deleted and made again (with other ids), sub-keys and
// values added meanwhile.
TEST_F(StoreTest, ATransactionSeesWhatAnotherHandleWroteSinceTheLast)
{
    Store a(dbPath());
    Store b(dbPath());
    const QString key = QStringLiteral("x\\y");
    // Runs the given steps in a transaction on a and commits them. The checks inside use EXPECT,
    // since ASSERT returns without a value and does not compile in a callback that returns int.
    const auto inTransaction = [&](const std::function<void(Store &)> &fn) {
        EXPECT_EQ(a.Transaction([&](Store &t) {
            fn(t);
            return int(Ok);
        }),
                  Ok);
    };
    inTransaction([&](Store &t) {
        EXPECT_EQ(t.CreateKey(key + QStringLiteral("\\1")), Ok);
        EXPECT_EQ(t.WriteText(key, QStringLiteral("v"), "a"), Ok);
        EXPECT_EQ(SubKeys(t, key), QStringList{"1"});
    });
    ASSERT_EQ(b.DeleteTree(QStringLiteral("x")), Ok);
    // These three keys are made before x\y exists again, so that it gets another id than the one a
    // saw.
    ASSERT_EQ(b.CreateKey(QStringLiteral("other\\keys\\first")), Ok);
    ASSERT_EQ(b.CreateKey(key + QStringLiteral("\\2")), Ok);
    ASSERT_EQ(b.WriteText(key, QStringLiteral("w"), "b"), Ok);
    inTransaction([&](Store &t) {
        Value v;
        // v belonged to the deleted key and w was written by b into the new one, so a must find
        // only w.
        EXPECT_EQ(t.ReadValue(key, QStringLiteral("v"), v), NotFound);
        EXPECT_EQ(t.ReadValue(key, QStringLiteral("w"), v), Ok);
        EXPECT_EQ(SubKeys(t, key), QStringList{"2"});
        EXPECT_EQ(t.OpenKey(key + QStringLiteral("\\1")), NotFound);
        EXPECT_EQ(t.WriteText(key, QStringLiteral("v"), "a again"), Ok);
    });
    Value v;
    ASSERT_EQ(b.ReadValue(key, QStringLiteral("v"), v), Ok);
    // Reading through b confirms that the last write went into the key now in the file, not to a
    // remembered id.
    EXPECT_EQ(v.text, "a again");
}
