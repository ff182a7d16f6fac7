// The settings store on a small file system of its own (a tmpfs the test mounts): an empty
// file where a store was is damage, and its backup comes back untouched; a full disk at start
// is said in one sentence, by the store and by lumo-reg, and nothing on the disk changes.
#include "platform/registry/Registry.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>
#include <utime.h>

using namespace lumo::registry;

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SmallDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small file system needs root";
        m_disk = m_tmp.path() + QStringLiteral("/disk");
        QDir().mkpath(m_disk);
        if (::mount("tmpfs", m_disk.toLocal8Bit().constData(), "tmpfs", 0, "size=1m") != 0)
            GTEST_SKIP() << "a tmpfs cannot be mounted here (" << std::strerror(errno) << ")";
        m_mounted = true;
    }
    void TearDown() override
    {
        if (m_mounted)
            ::umount2(m_disk.toLocal8Bit().constData(), MNT_DETACH);
    }
    QString Db() const { return m_disk + QStringLiteral("/registry.db"); }

    // A store with learners in it and a sound backup of it, a day and more old.
    void MakeStore()
    {
        {
            Store s(Db());
            ASSERT_TRUE(s.IsOpen());
            for (int i = 0; i < 20; ++i) {
                const QString key = QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Learner %1").arg(i);
                ASSERT_EQ(s.CreateKey(key + QStringLiteral("\\modules\\0\\Topics\\1")), Ok);
                ASSERT_EQ(s.WriteText(key, QStringLiteral("username"), QByteArray("learner ") + QByteArray::number(i)), Ok);
            }
        }
        QFile::remove(Db() + QStringLiteral(".bak"));
        { Store s(Db()); }   // the backup, now of the whole store
        ASSERT_GT(QFileInfo(Db() + QStringLiteral(".bak")).size(), 0);
        const utimbuf old{::time(nullptr) - 3 * 24 * 3600, ::time(nullptr) - 3 * 24 * 3600};
        ::utime((Db() + QStringLiteral(".bak")).toLocal8Bit().constData(), &old);
    }

    // Every file on the disk with a hash of its bytes.
    QStringList Files() const
    {
        QStringList out;
        for (const QFileInfo &f : QDir(m_disk).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
            QFile file(f.filePath());
            file.open(QIODevice::ReadOnly);
            out << f.fileName() + QLatin1Char(' ')
                       + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex());
        }
        return out;
    }
    static bool HasLearner(const Store &s, int i)
    {
        Value v;
        return s.ReadValue(QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Learner %1").arg(i),
                           QStringLiteral("username"), v) == Ok && v.text == QByteArray("learner ") + QByteArray::number(i);
    }
    void Fill()
    {
        std::system(("dd if=/dev/zero of='" + (m_disk + QStringLiteral("/filler")).toStdString() + "' bs=4k 2>/dev/null").c_str());
    }

    QTemporaryDir m_tmp;
    QString m_disk;
    bool m_mounted = false;
};

} // namespace

TEST_F(SmallDisk, AnEmptyFileWhereAStoreWasIsSetAsideAndTheBackupRestoredNotOverwritten)
{
    MakeStore();
    const QByteArray backup = ReadAll(Db() + QStringLiteral(".bak"));
    ASSERT_FALSE(QFileInfo::exists(Db() + QStringLiteral("-wal")));
    QFile::resize(Db(), 0);
    {
        Store s(Db());
        ASSERT_TRUE(s.IsOpen());
        EXPECT_TRUE(s.RecoveryMessage().contains(QStringLiteral("backup"))) << s.RecoveryMessage().toStdString();
        EXPECT_TRUE(HasLearner(s, 0));
        EXPECT_TRUE(HasLearner(s, 19));
    }
    // The empty file is kept aside; the backup is what it was.
    EXPECT_EQ(QDir(m_disk).entryList({QStringLiteral("registry.db.damaged-*")}, QDir::Files).size(), 1);
    EXPECT_EQ(ReadAll(Db() + QStringLiteral(".bak")), backup);
    Store again(Db());
    EXPECT_EQ(again.RecoveryMessage(), QString());
    EXPECT_TRUE(HasLearner(again, 7));
}

TEST_F(SmallDisk, AnEmptyStoreNeverReplacesTheBackup)
{
    MakeStore();
    const QByteArray backup = ReadAll(Db() + QStringLiteral(".bak"));
    // Every key deleted (by hand, or by a tool): the store is sound, but the backup is kept.
    {
        Store s(Db());
        ASSERT_EQ(s.DeleteTree(QStringLiteral("SOFTWARE")), Ok);
    }
    const utimbuf old{::time(nullptr) - 3 * 24 * 3600, ::time(nullptr) - 3 * 24 * 3600};
    ::utime((Db() + QStringLiteral(".bak")).toLocal8Bit().constData(), &old);
    { Store s(Db()); }
    EXPECT_EQ(ReadAll(Db() + QStringLiteral(".bak")), backup);
}

TEST_F(SmallDisk, AFullDiskAtStartIsSaidInOneSentenceAndChangesNothing)
{
    MakeStore();
    Fill();
    const QStringList before = Files();
    {
        Store s(Db());
        if (s.IsOpen()) {
            // It could be read: then a write fails, and what the store held stays.
            EXPECT_NE(s.WriteText(QStringLiteral("SOFTWARE"), QStringLiteral("x"), QByteArray(64 * 1024, 'x')), Ok);
            EXPECT_TRUE(HasLearner(s, 3));
        } else {
            const QString m = s.RecoveryMessage();
            EXPECT_TRUE(m.contains(QStringLiteral("nothing in it was changed"))) << m.toStdString();
            EXPECT_FALSE(m.contains(QStringLiteral("empty"))) << m.toStdString();
            EXPECT_EQ(m.count(QStringLiteral(". ")), 0) << m.toStdString();
        }
    }
    // lumo-reg says the same and changes nothing either.
    QProcess reg;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMO_REGISTRY"), Db());
    reg.setProcessEnvironment(env);
    reg.start(lumo::test::binDir() + QStringLiteral("/lumo-reg"),
              {QStringLiteral("add"), QStringLiteral("HKCU\\Software\\LUMO\\LUMO_Package"), QStringLiteral("/v"),
               QStringLiteral("path"), QStringLiteral("/d"), QString(100 * 1024, QLatin1Char('p')), QStringLiteral("/f")});
    ASSERT_TRUE(reg.waitForFinished(60000));
    EXPECT_NE(reg.exitCode(), 0);
    const QString said = QString::fromLocal8Bit(reg.readAllStandardError()).trimmed();
    EXPECT_EQ(said.count(QLatin1Char('\n')), 0) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("empty"))) << said.toStdString();
    EXPECT_EQ(Files(), before);
    // Room again: the store is all there.
    QFile::remove(m_disk + QStringLiteral("/filler"));
    Store s(Db());
    ASSERT_TRUE(s.IsOpen()) << s.RecoveryMessage().toStdString();
    EXPECT_EQ(s.RecoveryMessage(), QString());
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(HasLearner(s, i)) << i;
}
