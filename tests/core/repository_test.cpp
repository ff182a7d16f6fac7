// The repository's document list and detaching a document into another folder.
#include "player/reference/RepositoryFiles.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lumo::reference;
using lumo::test::writeFile;

namespace {

// Gives back the marker "<missing>" when the file cannot be opened, so an absent file never
// compares equal to an empty one and a failed check shows which of the two it met.
QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(RepositoryList, SortedWithoutRegardToCase)
{
    QTemporaryDir tmp;
    // The files are made in the order b, A, c, so the expected order cannot come from the order of
    // creation.
    for (const char *n : {"b.pdf", "A.doc", "c.txt"})
        writeFile(tmp.path() + QLatin1Char('/') + QLatin1String(n), "x");
    EXPECT_EQ(ListDocuments(tmp.path()), (QStringList{"A.doc", "b.pdf", "c.txt"}));
}

TEST(RepositoryList, HiddenFilesFoldersAndLinksLeftOutReadOnlyKept)
{
    QTemporaryDir tmp;
    writeFile(tmp.path() + "/.hidden.doc", "x");
    // This file lies one level down and would be listed if the search went into subfolders; the
    // expected list has neither it nor "Sub" itself.
    writeFile(tmp.path() + "/Sub/inner.doc", "x");
    const QString ro = writeFile(tmp.path() + "/readonly.pdf", "x");
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // The link carries an ordinary document name, so it is being a link, not its ending, that
    // keeps it off the list.
    QFile::link("/etc/hostname", tmp.path() + "/outside.txt");
    EXPECT_EQ(ListDocuments(tmp.path()), QStringList{"readonly.pdf"});
}

// Writes a file named by raw bytes (a name that may be no UTF-8), as a folder from Windows holds.
void WriteBytesNamed(const QByteArray &path, const QByteArray &content)
{
    // The POSIX call takes the bytes as they are. A QString could not carry a lone \xe9 through
    // Qt's name encoding, so QFile cannot make such a file.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, content.constData(), content.size()), content.size());
    ::close(fd);
}

// Names as Windows wrote them in Windows-1252 bytes are listed, shown decoded, and opened by
// their real bytes; UTF-8 names are shown as they are.
TEST(RepositoryList, NamesInAnyEncodingListedDecodedAndOpenable)
{
    QTemporaryDir tmp;
    // The folder goes through Qt's encoding once, and the raw names are then appended to it as
    // bytes.
    const QByteArray dir = QFile::encodeName(tmp.path());
    // A byte \xe9 followed by "." is not valid UTF-8, so the name has to be read as Windows-1252,
    // where it is é. The next name spells é as \xc3\xa9, which is valid UTF-8 and must not be
    // decoded a second time.
    WriteBytesNamed(dir + "/Caf\xe9.pdf", "cafe 1252");
    WriteBytesNamed(dir + "/r\xc3\xa9sum\xc3\xa9.txt", "resume utf8");
    WriteBytesNamed(dir + "/\x80uro \x93quoted\x94.doc", "euro");
    WriteBytesNamed(dir + "/b.doc", "b");
    WriteBytesNamed(dir + "/.hidden\xe9", "h");

    const std::vector<Document> docs = ListDocumentFiles(tmp.path());
    QStringList shown;
    for (const Document &d : docs)
        shown << d.name;
    EXPECT_EQ(shown, (QStringList{"b.doc", QStringLiteral("Caf\u00e9.pdf"), QStringLiteral("r\u00e9sum\u00e9.txt"),
                                  QStringLiteral("\u20acuro \u201cquoted\u201d.doc")}));
    EXPECT_EQ(ListDocuments(tmp.path()), shown);

    // "row" is the place in the sorted list above; "samePath" tells whether folder plus shown name
    // is already the path to open.
    const struct {
        int row;
        QByteArray bytes;
        QByteArray content;
        bool samePath;
    } cases[] = {
        {0, "b.doc", "b", true},
        {1, "Caf\xe9.pdf", "cafe 1252", false},
        {2, "r\xc3\xa9sum\xc3\xa9.txt", "resume utf8", true},
        {3, "\x80uro \x93quoted\x94.doc", "euro", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.constData());
        // Stops before the indexing below if the list came out shorter than expected.
        ASSERT_LT(size_t(c.row), docs.size());
        EXPECT_EQ(docs[c.row].fileName, c.bytes);
        const QString path = DocumentPath(tmp.path(), docs[c.row]);
        EXPECT_EQ(Read(path), c.content);
        // A name Qt can carry is opened in place; another through a link named as shown.
        EXPECT_EQ(path == tmp.path() + QLatin1Char('/') + docs[c.row].name, c.samePath) << path.toStdString();
        EXPECT_EQ(QFileInfo(path).fileName(), docs[c.row].name);
    }
}

TEST(RepositoryList, MissingFolderGivesEmptyList)
{
    // A folder that does not exist and a null path both count as an empty repository, not as an
    // error.
    QTemporaryDir tmp;
    EXPECT_TRUE(ListDocuments(tmp.path() + "/nothing").isEmpty());
    EXPECT_TRUE(ListDocuments(QString()).isEmpty());
}

TEST(RepositoryList, FolderFoundWithoutRegardToCase)
{
    QTemporaryDir tmp;
    writeFile(tmp.path() + "/Demo_PCK/REPOSITORY/Form.pdf", "x");
    // Only the course folder is passed in. On a case-sensitive file system the result must carry
    // the spelling found on disk, "REPOSITORY", or the listing below would be empty.
    const QString folder = RepositoryFolder(tmp.path() + "/Demo_PCK");
    EXPECT_EQ(ListDocuments(folder), QStringList{"Form.pdf"});
}

// Each test starts with one document in repo and an empty dest; "asked" counts how often the
// overwrite question was put.
class Detach : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString repo, dest;
    int asked = 0;
    void SetUp() override
    {
        repo = tmp.path() + "/repo";
        dest = tmp.path() + "/dest";
        writeFile(repo + "/Form.pdf", "new content");
        QDir().mkpath(dest);
    }
    // The callback holds "this", so it must not outlive the fixture. It counts before it answers,
    // and the count runs on over several calls in one test.
    std::function<bool()> Answer(bool yes)
    {
        return [this, yes] {
            ++asked;
            return yes;
        };
    }
};

TEST_F(Detach, CopiesWithoutAskingWhenNew)
{
    // The answer is no, so a needless question would show both in the count and as a declined
    // copy.
    const DetachOutcome out = DetachDocument(repo, "Form.pdf", dest, Answer(false));
    EXPECT_EQ(out.result, DetachResult::Copied);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Read(dest + "/Form.pdf"), "new content");
}

TEST_F(Detach, ExistingFileAsksNoLeavesItYesOverwrites)
{
    writeFile(dest + "/Form.pdf", "old");
    EXPECT_EQ(DetachDocument(repo, "Form.pdf", dest, Answer(false)).result, DetachResult::Declined);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Read(dest + "/Form.pdf"), "old");
    EXPECT_EQ(DetachDocument(repo, "Form.pdf", dest, Answer(true)).result, DetachResult::Copied);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Read(dest + "/Form.pdf"), "new content");
}

TEST_F(Detach, FolderNotWritableReportedAndNothingChanges)
{
    // Root is not held back by permission bits, so the refusal this test needs would not happen.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    writeFile(dest + "/Form.pdf", "old");
    // Without write permission on the folder no entry can be added, renamed or removed, while
    // Form.pdf itself can still be written. Failed is therefore expected even though overwriting
    // in place would be possible.
    QFile::setPermissions(dest, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const DetachOutcome out = DetachDocument(repo, "Form.pdf", dest, Answer(true));
    // Restored before the checks, so the temporary folder can be removed whatever they find.
    QFile::setPermissions(dest, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(out.result, DetachResult::Failed);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(Read(dest + "/Form.pdf"), "old");
    // Hidden files are included, so a temporary copy left behind under a dotted name would show
    // too.
    EXPECT_EQ(QDir(dest).entryList(QDir::Files | QDir::Hidden), QStringList{"Form.pdf"});
}

TEST_F(Detach, MissingDestinationFolderOrSourceReported)
{
    const DetachOutcome noFolder = DetachDocument(repo, "Form.pdf", tmp.path() + "/gone", Answer(true));
    EXPECT_EQ(noFolder.result, DetachResult::Failed);
    EXPECT_FALSE(noFolder.error.isEmpty());
    const DetachOutcome noSource = DetachDocument(repo, "Missing.pdf", dest, Answer(true));
    EXPECT_EQ(noSource.result, DetachResult::Failed);
    // A missing source must not leave an empty file under its name in the destination.
    EXPECT_FALSE(QFileInfo::exists(dest + "/Missing.pdf"));
}

}  // namespace
