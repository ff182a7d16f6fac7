/*
 * Builds small folder trees in temporary directories and checks how the files layer finds, lists
 * and reads what is in them, and how the text layer decodes bytes. A path in any letter case and
 * with either slash is matched to the spelling on disk, and reading, existence checks and wildcard
 * searches are expected to agree with that match. Later tests add names that are not UTF-8, links
 * that leave their package and a folder without permissions. ConfinePackages must be called before
 * the link rules apply to a program folder.
 */
#include "platform/desktop/Desktop.h"
#include "platform/desktop/SystemDesktop.h"
#include "platform/files/Files.h"
#include "platform/files/TextFiles.h"
#include "platform/text/Text.h"
#include "support/PackageBytes.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lumo;

TEST(Files, ResolvesNamesWithoutRegardToCase)
{
    QTemporaryDir dir;
    test::writeFile(dir.path() + "/Demo_PCK/Content/0001MOD.rtf", "x");
    // The answer has the spelling on disk and forward slashes, whatever the request looked like.
    EXPECT_EQ(files::Resolve(dir.path() + "\\demo_pck\\CONTENT\\0001mod.RTF"),
              dir.path() + "/Demo_PCK/Content/0001MOD.rtf");
    EXPECT_TRUE(files::FileExists(dir.path() + "/DEMO_pck/content/0001MOD.rtf"));
    EXPECT_FALSE(files::FileExists(dir.path() + "/Demo_PCK/Content"));
    EXPECT_TRUE(files::FolderExists(dir.path() + "/Demo_PCK/content"));
    // An empty string is the sign for not found, also when a folder on the way is missing.
    EXPECT_TRUE(files::Resolve(dir.path() + "/nothing/here").isEmpty());
}

TEST(Files, WildcardSearchIsCaseInsensitiveAndOrdered)
{
    QTemporaryDir dir;
    for (const char *n : {"0007b.rtf", "0007A.RTF", "00070012PGE.rtf", "0008x.rtf", "notes.txt"})
        test::writeFile(dir.path() + "/" + n, "x");
    // The digit after 0007 sorts before the letters, and A comes before b, which is why the PGE
    // file leads.
    EXPECT_EQ(files::Find(dir.path(), "0007*.rtf"), (QStringList{"00070012PGE.rtf", "0007A.RTF", "0007b.rtf"}));
    EXPECT_EQ(files::FindFirst(dir.path(), "0007*.rtf"), "00070012PGE.rtf");
    // A question mark stands for exactly one character: 0007A.RTF and 0007b.rtf fit,
    // 00070012PGE.rtf does not, and the first in order is returned.
    EXPECT_EQ(files::FindFirst(dir.path(), "0007?.rtf"), "0007A.RTF");
    // The four question marks take 0007, the literal 0012 follows, and the star takes PGE.
    EXPECT_EQ(files::FindFirst(dir.path(), "????0012*.rtf"), "00070012PGE.rtf");
    EXPECT_EQ(files::Find(dir.path(), "*.*").size(), 5);
    EXPECT_TRUE(files::FindFirst(dir.path(), "0009*.rtf").isEmpty());
    // The first star takes xx and the second takes nothing, so a star may be empty; a question
    // mark may not, as the next line shows.
    EXPECT_TRUE(files::WildcardMatch("a*b*c", "AxxBc"));
    EXPECT_FALSE(files::WildcardMatch("a?c", "ac"));
}

TEST(Text, DecodesUtf8OrWindows1252)
{
    EXPECT_EQ(text::DecodeText("caf\xc3\xa9"), QString::fromUtf8("café"));
    // A byte 0xe9 followed by a space is not valid UTF-8, so the text is read as Windows-1252,
    // where 0x80 is the euro sign.
    EXPECT_EQ(text::DecodeText("caf\xe9 \x80 \xb7"), QString::fromUtf8("café € ·"));
    EXPECT_EQ(text::ToWindows1252(QString::fromUtf8("€·é")), QByteArray("\x80\xb7\xe9"));
}

TEST(Text, ScrambleIsSelfInverseAndHidesText)
{
    // All 256 values are tried. Since a second pass gives back the first value, no two bytes can
    // share a result.
    for (int b = 0; b < 256; ++b) {
        const auto s = text::ScrambleByte(static_cast<unsigned char>(b));
        EXPECT_EQ(text::ScrambleByte(s), b);
        // Zero maps to itself and nothing else maps to zero, so scrambling neither adds nor
        // removes a zero byte.
        EXPECT_EQ(s == 0, b == 0);
        // Printable ASCII, 32 to 126, lands at 128 or above, so none of it stays readable in the
        // scrambled bytes.
        if (b >= 32 && b < 127) {
            EXPECT_GE(s, 128) << b;
        }
    }
}

TEST(Text, ReadsLinesAndCharacters)
{
    QTemporaryDir dir;
    // One ending of each kind, CR LF, LF and a lone CR, and a last line without any.
    test::writeFile(dir.path() + "/Sub/A.txt", "one\r\ntwo\nthree\rfour");
    // The leading backslash of the name does not make it absolute: it is still looked for inside
    // the folder.
    auto s = files::OpenTextForReading(dir.path() + "\\sub", "\\a.TXT");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ReadLine(), "one");
    // ReadChar and ReadLine share one position, so the next line read is the rest of this one, wo.
    EXPECT_EQ(s->ReadChar(), "t");
    EXPECT_EQ(s->ReadLine(), "wo");
    EXPECT_EQ(s->ReadLine(), "three");
    EXPECT_EQ(s->ReadLine(), "four");
    EXPECT_TRUE(s->AtEnd());
    // Reading past the end gives an empty string, just as a blank line would, so a caller has to
    // ask AtEnd to tell them apart.
    EXPECT_EQ(s->ReadLine(), "");
    EXPECT_FALSE(files::OpenTextForReading(dir.path(), "missing.txt"));
    // Makes the missing folders and an empty file, so unlike OpenTextForReading it returns a
    // stream outright and not one that may be absent.
    auto e = files::OpenTextEnsuringFile(dir.path() + "/New/Folder", "q.txt");
    EXPECT_TRUE(e.AtEnd());
    EXPECT_TRUE(files::FileExists(dir.path() + "/New/Folder/q.txt"));
}

TEST(Files, NameTablePrefersTheExactNameThenTheFirstWithoutCase)
{
    QTemporaryDir dir;
    // Many names, so lookups run through a filled table; three differ only in case.
    for (int i = 0; i < 3000; ++i)
        test::writeFile(dir.path() + QStringLiteral("/f%1.txt").arg(i), "x");
    // This needs a file system that tells letter case apart; otherwise the three names would be
    // one file and the count below would be short.
    for (const char *n : {"Read.me", "READ.ME", "read.me"})
        test::writeFile(dir.path() + "/" + n, n);
    const auto l = files::ListFolder(dir.path());
    ASSERT_TRUE(l);
    EXPECT_EQ(l->entries.size(), 3003u);
    const auto nameOf = [&](const QString &n) {
        // Lookup returns an index into entries, negative when no name fits.
        const int at = l->Lookup(n);
        return at < 0 ? QString() : l->entries[std::size_t(at)].name;
    };
    EXPECT_EQ(nameOf("read.me"), "read.me");
    EXPECT_EQ(nameOf("Read.me"), "Read.me");
    EXPECT_EQ(nameOf("rEAD.mE"), "READ.ME");  // first in case-insensitive order, ties by code points
    EXPECT_EQ(nameOf("F2999.TXT"), "f2999.txt");
    // The numbered names run from f0 to f2999, so this is the first one that is not there.
    EXPECT_EQ(nameOf("f3000.txt"), "");
    // No file is spelled READ.me, so Resolve falls back to the same first match as the table.
    EXPECT_EQ(files::Resolve(dir.path() + "/READ.me"), dir.path() + "/READ.ME");
}

TEST(Files, ReadFileResolvesAndReadsOnlyRegularFiles)
{
    QTemporaryDir dir;
    test::writeFile(dir.path() + "/Pkg/Content/Page.rtf", "0123456789");
    EXPECT_EQ(files::ReadFile(dir.path() + "\\pkg\\CONTENT\\page.RTF"), QByteArray("0123456789"));
    // The second argument caps the bytes read: a longer file gives its beginning and is not an
    // error.
    EXPECT_EQ(files::ReadFile(dir.path() + "/Pkg/Content/Page.rtf", 4), QByteArray("0123"));
    // A missing file gives nullopt and not empty bytes, so it cannot be mistaken for an empty
    // file.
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
    test::writeFile(dir.path() + "/Pkg/Later.txt", "b");
    // A name the kept listing lacks is looked for again once the folder has changed.
    EXPECT_EQ(files::Resolve(dir.path() + "/pkg/LATER.TXT"), dir.path() + "/Pkg/Later.txt");
    // Letter case is ignored in the order too: by code points the L of Later.txt would come before
    // a.
    EXPECT_EQ(files::Find(dir.path() + "/pkg", "*.txt"), (QStringList{"a.txt", "Later.txt"}));
}

namespace {

void WriteBytes(const QByteArray &path, const QByteArray &content)
{
    // A fatal assertion leaves only this helper; the calling test carries on after the failure is
    // noted.
    ASSERT_TRUE(test::WriteBytesFile(path, content)) << path.constData();
}

}  // namespace

TEST(Files, NamesKeepTheirBytesAndMatchTheirDecodedForm)
{
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    // One folder holds a name in Windows-1252 bytes and one in UTF-8, so the encoding has to be
    // settled name by name.
    WriteBytes(base + "/Caf\xe9_PCK/Content/pic\xe9.png", "windows-1252");
    WriteBytes(base + "/Caf\xe9_PCK/Content/na\xc3\xafve.png", "utf-8");
    const QString folder = dir.path() + QString::fromUtf8("/Café_PCK/Content");
    // Listed, compared and found by the decoded name, in any letter case, opened by the bytes.
    EXPECT_EQ(files::Find(dir.path(), "*", files::EntryKind::Folders), QStringList{QString::fromUtf8("Café_PCK")});
    EXPECT_EQ(files::Find(folder, "*.png"),
              (QStringList{QString::fromUtf8("naïve.png"), QString::fromUtf8("picé.png")}));
    EXPECT_EQ(files::ReadFile(folder + QString::fromUtf8("\\PICÉ.PNG")), QByteArray("windows-1252"));
    EXPECT_EQ(files::ReadFile(dir.path() + QString::fromUtf8("/CAFÉ_pck/content/NAÏVE.png")), QByteArray("utf-8"));
    EXPECT_TRUE(files::FileExists(folder + QString::fromUtf8("/picé.png")));
    const QString real = files::Resolve(folder + QString::fromUtf8("/Picé.png"));
    // The path text from Resolve still leads to the exact bytes on disk, which opening needs;
    // ShownName turns the same text into readable letters.
    EXPECT_EQ(files::PathBytes(real), base + "/Caf\xe9_PCK/Content/pic\xe9.png");
    EXPECT_EQ(files::ShownName(real), dir.path() + QString::fromUtf8("/Café_PCK/Content/picé.png"));
    // A path text fed back opens the same file.
    EXPECT_EQ(files::ReadFile(real), QByteArray("windows-1252"));
    // The samples are bytes that are not UTF-8, a valid é followed by stray bytes, and plain
    // ASCII. Each must come back unchanged, or a listed file could not be opened.
    for (const QByteArray &bytes : {QByteArray("a\xe9\x80z"), QByteArray("\xc3\xa9\xff\xc3"), QByteArray("plain")})
        EXPECT_EQ(files::PathBytes(files::PathText(bytes)), bytes);
    test::RemoveInsideByBytes(base);
}

TEST(Files, NothingResolvesOutsideItsPackage)
{
    QTemporaryDir dir;
    const QString program = dir.path() + "/program";
    const QString outside = dir.path() + "/outside";
    test::writeFile(outside + "/secret.txt", "secret");
    test::writeFile(outside + "/Shared_PCK/Content/page.rtf", "shared");
    test::writeFile(program + "/Demo_PCK/Content/real.rtf", "inside");
    test::writeFile(program + "/Demo_PCK/Repository/notes.txt", "notes");
    test::writeFile(program + "/Other_PCK/Content/other.rtf", "other");
    // Links are judged by this program folder from here on, so the call precedes every read below.
    files::ConfinePackages(program);
    const QByteArray content = QFile::encodeName(program + "/Demo_PCK/Content");
    const auto link = [&](const QByteArray &target, const QByteArray &name) {
        ASSERT_EQ(::symlink(target.constData(), (content + '/' + name).constData()), 0) << name.constData();
    };
    // Where a link ends decides, not how it is written. The sibling link stays in the program
    // folder but enters another package and is refused; the one to Repository stays in Demo_PCK
    // and is allowed, as is an absolute link to the package's own file.
    link(QFile::encodeName(outside + "/secret.txt"), "0001absolute.rtf");
    // From Content, three steps up pass Demo_PCK and program and reach the temporary folder that
    // holds outside.
    link("../../../outside/secret.txt", "0002relative.rtf");
    link("../../Other_PCK/Content/other.rtf", "0003sibling.rtf");
    link(QFile::encodeName(outside), "images");
    link("real.rtf", "0004same.rtf");
    link("../Repository/notes.txt", "0005up.rtf");
    link(QFile::encodeName(program + "/Demo_PCK/Content/real.rtf"), "0006own.rtf");
    // A link to itself never reaches a file; it has to count as missing and must not be followed
    // for ever.
    link("0007loop.rtf", "0007loop.rtf");
    // The program folder's own entries may be links: the installation's layout.
    ASSERT_EQ(::symlink(QFile::encodeName(outside + "/Shared_PCK").constData(),
                        QFile::encodeName(program + "/Shared_PCK").constData()),
              0);

    // A null read marks a path that must be refused; otherwise it is the content expected.
    const struct {
        const char *name;
        const char *read;
    } cases[] = {
        {"0001absolute.rtf", nullptr},  {"0002relative.rtf", nullptr}, {"0003sibling.rtf", nullptr},
        {"images/secret.txt", nullptr}, {"0007loop.rtf", nullptr},     {"0004same.rtf", "inside"},
        {"0005up.rtf", "notes"},        {"0006own.rtf", "inside"},
    };
    for (const auto &c : cases) {
        const QString path = program + "/demo_pck/content/" + c.name;
        const auto bytes = files::ReadFile(path);
        EXPECT_EQ(bytes.has_value(), c.read != nullptr) << c.name;
        // The optional is looked into only when it holds bytes; a missing value has already failed
        // the check above.
        if (c.read && bytes)
            EXPECT_EQ(*bytes, QByteArray(c.read)) << c.name;
        EXPECT_EQ(files::FileExists(path), c.read != nullptr) << c.name;
    }
    // A link out is missing from the folder's listing too; a folder behind one lists nothing.
    EXPECT_EQ(files::Find(program + "/Demo_PCK/Content", "*.rtf"),
              (QStringList{"0004same.rtf", "0005up.rtf", "0006own.rtf", "real.rtf"}));
    EXPECT_FALSE(files::FolderExists(program + "/Demo_PCK/Content/images"));
    EXPECT_TRUE(files::Find(program + "/Demo_PCK/Content/images", "*.*").isEmpty());
    EXPECT_EQ(files::ReadFile(program + "/shared_pck/CONTENT/page.rtf"), QByteArray("shared"));
    // A relative path to the same files is held to the same rules.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_EQ(files::ReadFile("program/Demo_PCK/Content/0002relative.rtf"), std::nullopt);
    EXPECT_EQ(files::ReadFile("program/Demo_PCK/Content/0004same.rtf"), QByteArray("inside"));
    QDir::setCurrent(before);
    // Outside a program folder made known, links are followed as before.
    EXPECT_EQ(files::ReadFile(outside + "/Shared_PCK/Content/page.rtf"), QByteArray("shared"));
}

// Runs check as an account without privileges (as root, in a child that becomes nobody), since
// root may read any folder. Its result, or -1 when the child could not run.
int AsUnprivileged(const std::function<int()> &check)
{
    if (::geteuid() != 0)
        return check();
    // Privileges are dropped in a child because a process that has given up root cannot take it
    // back, and later tests may need it.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: once the user is no longer root, changing the group is not
        // permitted. _exit leaves without running the exit handlers and buffered output copied
        // from the parent.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        ::_exit(check());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    // An exit status holds 8 bits, so check must return 0 to 255, and not 100, which stands for a
    // failed change of account.
    return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
}

TEST(Files, AFolderThatMayNotBeReadReportsTheAccessNotAMissingFile)
{
    QTemporaryDir dir;
    // QTemporaryDir makes its folder for the owner only; without this the unprivileged child would
    // be stopped here and not at Repository.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    test::writeFile(dir.path() + "/Demo_PCK/Repository/guide.pdf", "%PDF");
    const QByteArray repository = QFile::encodeName(dir.path() + "/Demo_PCK/Repository");
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path() + "/Demo_PCK").constData(), 0755), 0);
    // With no permissions left, Repository can be neither listed nor entered. They are given back
    // after the check so that the temporary folder can be removed.
    ASSERT_EQ(::chmod(repository.constData(), 0), 0);
    const int code = AsUnprivileged(
        [&] { return desktop::detail::CheckDocument(dir.path() + "/demo_pck/REPOSITORY/Guide.pdf", nullptr); });
    ::chmod(repository.constData(), 0755);
    EXPECT_EQ(code, desktop::kAccessDenied);
    // A folder that is not there still says so.
    EXPECT_EQ(desktop::detail::CheckDocument(dir.path() + "/Demo_PCK/Nothing/guide.pdf", nullptr),
              desktop::kPathNotFound);
}
