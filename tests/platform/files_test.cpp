/*
 * Builds small folder trees on disk and checks that files and text are found, read and decoded as
 * expected. Each test that touches the disk has its own temporary folder, removed when the test
 * ends, so no names carry over between tests. Paths are asked for with the wrong case or with
 * backslashes, and the answer must be the spelling on disk. The text checks cover byte decoding, a
 * reversible byte scramble and a reader that moves through a file.
 */
#include "platform/files/Files.h"
#include "platform/text/Text.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace lumo;

TEST(Files, ResolvesNamesWithoutRegardToCase)
{
    QTemporaryDir dir;
    test::writeFile(dir.path() + "/Demo_PCK/Content/0001MOD.rtf", "x");
    EXPECT_EQ(files::Resolve(dir.path() + "\\demo_pck\\CONTENT\\0001mod.RTF"),
              dir.path() + "/Demo_PCK/Content/0001MOD.rtf");
    EXPECT_TRUE(files::FileExists(dir.path() + "/DEMO_pck/content/0001MOD.rtf"));
    EXPECT_FALSE(files::FileExists(dir.path() + "/Demo_PCK/Content"));
    EXPECT_TRUE(files::FolderExists(dir.path() + "/Demo_PCK/content"));
    // A path that leads nowhere gives an empty string, not the path that was asked for.
    EXPECT_TRUE(files::Resolve(dir.path() + "/nothing/here").isEmpty());
}

TEST(Files, WildcardSearchIsCaseInsensitiveAndOrdered)
{
    QTemporaryDir dir;
    for (const char *n : {"0007b.rtf", "0007A.RTF", "00070012PGE.rtf", "0008x.rtf", "notes.txt"})
        test::writeFile(dir.path() + "/" + n, "x");
    // The fifth characters 0, A and b decide the order, whatever order the files were written in.
    EXPECT_EQ(files::Find(dir.path(), "0007*.rtf"), (QStringList{"00070012PGE.rtf", "0007A.RTF", "0007b.rtf"}));
    EXPECT_EQ(files::FindFirst(dir.path(), "0007*.rtf"), "00070012PGE.rtf");
    // A question mark takes exactly one character, so 00070012PGE.rtf drops out and 0007A.RTF
    // comes before 0007b.rtf.
    EXPECT_EQ(files::FindFirst(dir.path(), "0007?.rtf"), "0007A.RTF");
    EXPECT_EQ(files::FindFirst(dir.path(), "????0012*.rtf"), "00070012PGE.rtf");
    EXPECT_EQ(files::Find(dir.path(), "*.*").size(), 5);
    EXPECT_TRUE(files::FindFirst(dir.path(), "0009*.rtf").isEmpty());
    EXPECT_TRUE(files::WildcardMatch("a*b*c", "AxxBc"));
    EXPECT_FALSE(files::WildcardMatch("a?c", "ac"));
}

TEST(Text, DecodesUtf8OrWindows1252)
{
    EXPECT_EQ(text::DecodeText("caf\xc3\xa9"), QString::fromUtf8("café"));
    // The byte e9 followed by a space is not valid UTF-8, so the text is read as Windows-1252,
    // where 80 is the euro sign.
    EXPECT_EQ(text::DecodeText("caf\xe9 \x80 \xb7"), QString::fromUtf8("café € ·"));
    EXPECT_EQ(text::ToWindows1252(QString::fromUtf8("€·é")), QByteArray("\x80\xb7\xe9"));
}

TEST(Text, ScrambleIsSelfInverseAndHidesText)
{
    for (int b = 0; b < 256; ++b) {
        const auto s = text::ScrambleByte(static_cast<unsigned char>(b));
        EXPECT_EQ(text::ScrambleByte(s), b);
        EXPECT_EQ(s == 0, b == 0);
        // Printable ASCII, 32 to 126, must land at 128 or above, so no scrambled character still
        // reads as ASCII.
        if (b >= 32 && b < 127) {
            EXPECT_GE(s, 128) << b;
        }
    }
}

TEST(Text, ReadsLinesAndCharacters)
{
    QTemporaryDir dir;
    // Mixes all three line endings and leaves the last line without one.
    test::writeFile(dir.path() + "/Sub/A.txt", "one\r\ntwo\nthree\rfour");
    auto s = text::OpenTextForReading(dir.path() + "\\sub", "\\a.TXT");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ReadLine(), "one");
    // Takes the t of "two", so the next ReadLine returns only the rest, "wo".
    EXPECT_EQ(s->ReadChar(), "t");
    EXPECT_EQ(s->ReadLine(), "wo");
    EXPECT_EQ(s->ReadLine(), "three");
    EXPECT_EQ(s->ReadLine(), "four");
    EXPECT_TRUE(s->AtEnd());
    // Reading past the end gives the same empty text as a blank line; only AtEnd tells them apart.
    EXPECT_EQ(s->ReadLine(), "");
    EXPECT_FALSE(text::OpenTextForReading(dir.path(), "missing.txt"));
    // Neither New/Folder nor q.txt exists yet; the call creates both, and the new file is empty.
    auto e = text::OpenTextEnsuringFile(dir.path() + "/New/Folder", "q.txt");
    EXPECT_TRUE(e.AtEnd());
    EXPECT_TRUE(text::FileExists(dir.path() + "/New/Folder/q.txt"));
}

TEST(Files, NameTablePrefersTheExactNameThenTheFirstWithoutCase)
{
    QTemporaryDir dir;
    // Many names, so lookups run through a filled table; three differ only in case.
    for (int i = 0; i < 3000; ++i)
        test::writeFile(dir.path() + QStringLiteral("/f%1.txt").arg(i), "x");
    // These stay three separate files only on a file system that tells case apart; elsewhere the
    // count of 3003 fails.
    for (const char *n : {"Read.me", "READ.ME", "read.me"})
        test::writeFile(dir.path() + "/" + n, n);
    const auto l = files::ListFolder(dir.path());
    ASSERT_TRUE(l);
    EXPECT_EQ(l->entries.size(), 3003u);
    const auto nameOf = [&](const QString &n) {
        const int at = l->Lookup(n);
        return at < 0 ? QString() : l->entries[std::size_t(at)].name;
    };
    EXPECT_EQ(nameOf("read.me"), "read.me");
    EXPECT_EQ(nameOf("Read.me"), "Read.me");
    EXPECT_EQ(nameOf("rEAD.mE"), "READ.ME");  // first in case-insensitive order, ties by code points
    EXPECT_EQ(nameOf("F2999.TXT"), "f2999.txt");
    // The names run from f0 to f2999, so this is the first number missing.
    EXPECT_EQ(nameOf("f3000.txt"), "");
    EXPECT_EQ(files::Resolve(dir.path() + "/READ.me"), dir.path() + "/READ.ME");
}

TEST(Files, ReadFileResolvesAndReadsOnlyRegularFiles)
{
    QTemporaryDir dir;
    test::writeFile(dir.path() + "/Pkg/Content/Page.rtf", "0123456789");
    EXPECT_EQ(files::ReadFile(dir.path() + "\\pkg\\CONTENT\\page.RTF"), QByteArray("0123456789"));
    // The second argument caps the bytes read: 4 of the 10.
    EXPECT_EQ(files::ReadFile(dir.path() + "/Pkg/Content/Page.rtf", 4), QByteArray("0123"));
    EXPECT_EQ(files::ReadFile(dir.path() + "/pkg/content/none.rtf"), std::nullopt);
    EXPECT_EQ(files::ReadFile(dir.path() + "/pkg/content"), std::nullopt);  // a folder
    // A pipe in a package is not read, and reading it does not wait for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path() + "/Pkg/Content/Pipe.rtf").constData(), 0600), 0);
    EXPECT_EQ(files::ReadFile(dir.path() + "/pkg/content/pipe.rtf"), std::nullopt);
}

TEST(Files, NamesAddedAfterAListingAreFound)
{
    QTemporaryDir dir;
    test::writeFile(dir.path() + "/Pkg/a.txt", "a");
    EXPECT_FALSE(files::Resolve(dir.path() + "/pkg/A.TXT").isEmpty());  // lists Pkg
    // Must come after the first Resolve, or the listing would already hold this name and the test
    // would prove nothing.
    test::writeFile(dir.path() + "/Pkg/Later.txt", "b");
    // A name the kept listing lacks is looked for again once the folder has changed.
    EXPECT_EQ(files::Resolve(dir.path() + "/pkg/LATER.TXT"), dir.path() + "/Pkg/Later.txt");
    // Sorting by code points would put Later.txt first, since L is 76 and a is 97.
    EXPECT_EQ(files::Find(dir.path() + "/pkg", "*.txt"), (QStringList{"a.txt", "Later.txt"}));
}
