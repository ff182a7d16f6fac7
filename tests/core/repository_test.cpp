// The repository's document list and detaching a document into another folder.
#include "player/reference/RepositoryFiles.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace lumo::repository;
using lumo::test::writeFile;

namespace {

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(RepositoryList, SortedWithoutRegardToCase)
{
    QTemporaryDir tmp;
    for (const char *n : {"b.pdf", "A.doc", "c.txt"})
        writeFile(tmp.path() + QLatin1Char('/') + QLatin1String(n), "x");
    EXPECT_EQ(ListDocuments(tmp.path()), (QStringList{"A.doc", "b.pdf", "c.txt"}));
}

TEST(RepositoryList, HiddenFilesFoldersAndLinksLeftOutReadOnlyKept)
{
    QTemporaryDir tmp;
    writeFile(tmp.path() + "/.hidden.doc", "x");
    writeFile(tmp.path() + "/Sub/inner.doc", "x");
    const QString ro = writeFile(tmp.path() + "/readonly.pdf", "x");
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile::link("/etc/hostname", tmp.path() + "/outside.txt");
    EXPECT_EQ(ListDocuments(tmp.path()), QStringList{"readonly.pdf"});
}

TEST(RepositoryList, MissingFolderGivesEmptyList)
{
    QTemporaryDir tmp;
    EXPECT_TRUE(ListDocuments(tmp.path() + "/nothing").isEmpty());
    EXPECT_TRUE(ListDocuments(QString()).isEmpty());
}

TEST(RepositoryList, FolderFoundWithoutRegardToCase)
{
    QTemporaryDir tmp;
    writeFile(tmp.path() + "/Demo_PCK/REPOSITORY/Form.pdf", "x");
    const QString folder = RepositoryFolder(tmp.path() + "/Demo_PCK");
    EXPECT_EQ(ListDocuments(folder), QStringList{"Form.pdf"});
}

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
    std::function<bool()> Answer(bool yes)
    {
        return [this, yes] { ++asked; return yes; };
    }
};

TEST_F(Detach, CopiesWithoutAskingWhenNew)
{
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
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    writeFile(dest + "/Form.pdf", "old");
    QFile::setPermissions(dest, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const DetachOutcome out = DetachDocument(repo, "Form.pdf", dest, Answer(true));
    QFile::setPermissions(dest, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(out.result, DetachResult::Failed);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(Read(dest + "/Form.pdf"), "old");
    EXPECT_EQ(QDir(dest).entryList(QDir::Files | QDir::Hidden), QStringList{"Form.pdf"});
}

TEST_F(Detach, MissingDestinationFolderOrSourceReported)
{
    const DetachOutcome noFolder = DetachDocument(repo, "Form.pdf", tmp.path() + "/gone", Answer(true));
    EXPECT_EQ(noFolder.result, DetachResult::Failed);
    EXPECT_FALSE(noFolder.error.isEmpty());
    const DetachOutcome noSource = DetachDocument(repo, "Missing.pdf", dest, Answer(true));
    EXPECT_EQ(noSource.result, DetachResult::Failed);
    EXPECT_FALSE(QFileInfo::exists(dest + "/Missing.pdf"));
}

} // namespace
