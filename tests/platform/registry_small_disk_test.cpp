// The settings store on a small file system of its own (a tmpfs the test mounts, or an ext4
// on a loop device that can be made to fail): an empty file where a store was is damage, and
// its backup comes back untouched; a full disk, a file another program holds locked and an
// I/O error at start are each said in one sentence, by the store and by lumo-reg, and nothing
// on the disk changes.
#include "platform/registry/Registry.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/types.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <utime.h>

#ifndef FS_IOC_SHUTDOWN
#define FS_IOC_SHUTDOWN _IOR('X', 125, __u32)
#endif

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
                ASSERT_EQ(s.WriteText(key, QStringLiteral("username"), QByteArray("learner ") + QByteArray::number(i)),
                          Ok);
            }
        }
        QFile::remove(Db() + QStringLiteral(".bak"));
        {
            Store s(Db());
        }  // the backup, now of the whole store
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
                           QStringLiteral("username"), v)
                   == Ok
               && v.text == QByteArray("learner ") + QByteArray::number(i);
    }
    void Fill()
    {
        std::system(
            ("dd if=/dev/zero of='" + (m_disk + QStringLiteral("/filler")).toStdString() + "' bs=4k 2>/dev/null")
                .c_str());
    }
    // lumo-reg adding a value to the store, started; Said() waits for it.
    void StartReg(QProcess &reg) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMO_REGISTRY"), Db());
        reg.setProcessEnvironment(env);
        reg.start(lumo::test::binDir() + QStringLiteral("/lumo-reg"),
                  {QStringLiteral("add"), QStringLiteral("HKCU\\Software\\LUMO\\LUMO_Package"), QStringLiteral("/v"),
                   QStringLiteral("path"), QStringLiteral("/d"), QString(100 * 1024, QLatin1Char('p')),
                   QStringLiteral("/f")});
    }
    // lumo-reg's words after it failed: one line, never that the store was started empty.
    static void ExpectRegRefused(QProcess &reg)
    {
        ASSERT_TRUE(reg.waitForFinished(60000));
        EXPECT_NE(reg.exitCode(), 0);
        const QString said = QString::fromLocal8Bit(reg.readAllStandardError()).trimmed();
        EXPECT_FALSE(said.isEmpty());
        EXPECT_EQ(said.count(QLatin1Char('\n')), 0) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("empty"))) << said.toStdString();
    }
    // The store's words when it could not open: one sentence saying nothing was changed.
    static void ExpectRefusal(const Store &s, const char *why)
    {
        EXPECT_FALSE(s.IsOpen());
        const QString m = s.RecoveryMessage();
        EXPECT_TRUE(m.contains(QStringLiteral("nothing in it was changed"))) << m.toStdString();
        EXPECT_TRUE(m.contains(QString::fromLatin1(why), Qt::CaseInsensitive)) << m.toStdString();
        EXPECT_FALSE(m.contains(QStringLiteral("empty"))) << m.toStdString();
        EXPECT_FALSE(m.contains(QStringLiteral("backup"))) << m.toStdString();
        EXPECT_EQ(m.count(QStringLiteral(". ")), 0) << m.toStdString();
    }
    // The store opens as it was, saying nothing, with every learner in it.
    void ExpectWhole() const
    {
        Store s(Db());
        ASSERT_TRUE(s.IsOpen()) << s.RecoveryMessage().toStdString();
        EXPECT_EQ(s.RecoveryMessage(), QString());
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(HasLearner(s, i)) << i;
    }

    QTemporaryDir m_tmp;
    QString m_disk;
    bool m_mounted = false;
};

// The small disk as an ext4 file system in an image on a loop device, which can be made to
// fail: once the kernel has shut the file system down, as it does for a disk that stopped
// working, every access to it is an I/O error. Mounted again, it shows what it last held.
class FailingDisk : public SmallDisk {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a loop device needs root";
        m_disk = m_tmp.path() + QStringLiteral("/disk");
        m_image = m_tmp.path() + QStringLiteral("/disk.img");
        QDir().mkpath(m_disk);
        if (!Run("truncate -s 8M '" + m_image + "' && mkfs.ext4 -q -F '" + m_image + "'"))
            GTEST_SKIP() << "no ext4 file system can be made here (mkfs.ext4, of e2fsprogs)";
        if (!Mount())
            GTEST_SKIP() << "a loop device cannot be mounted here";
    }
    bool Mount()
    {
        m_mounted = Run("mount -o loop '" + m_image + "' '" + m_disk + "'");
        return m_mounted;
    }
    bool Unmount()
    {
        m_mounted = ::umount2(m_disk.toLocal8Bit().constData(), 0) != 0;
        return !m_mounted;
    }
    // What the kernel does to a file system whose disk failed; what was written is on the
    // disk first, so that mounting again shows it.
    bool ShutDown() const
    {
        const int fd = ::open(m_disk.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY);
        __u32 flags = 0;  // sync, then shut down
        const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_SHUTDOWN, &flags) == 0;
        if (fd >= 0)
            ::close(fd);
        return done;
    }
    static bool Run(const QString &command)
    {
        return std::system((command + QStringLiteral(" >/dev/null 2>&1")).toLocal8Bit().constData()) == 0;
    }

    QString m_image;
};

}  // namespace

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
    {
        Store s(Db());
    }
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
            ExpectRefusal(s, "no space left on device");
        }
    }
    // lumo-reg says the same and changes nothing either.
    QProcess reg;
    StartReg(reg);
    ExpectRegRefused(reg);
    EXPECT_EQ(Files(), before);
    // Room again: the store is all there.
    QFile::remove(m_disk + QStringLiteral("/filler"));
    ExpectWhole();
}

// Another program keeps the store locked while the player and lumo-reg start: held to itself
// (nobody may even read it), or in the middle of writing (it can be read, not written).
TEST_F(SmallDisk, AFileAnotherProgramHoldsLockedIsSaidInOneSentenceAndChangesNothing)
{
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty())
        GTEST_SKIP() << "the sqlite3 program is not installed (scripts/deps.sh installs it)";
    MakeStore();
    const QStringList before = Files();
    const struct {
        const char *what;
        const char *sql;
        bool readable;
    } locks[] = {
        {"held to itself", "PRAGMA locking_mode=EXCLUSIVE;\nBEGIN EXCLUSIVE;\nSELECT 'held' FROM keys LIMIT 1;\n",
         false},
        {"in the middle of writing", "BEGIN IMMEDIATE;\nSELECT 'held' FROM keys LIMIT 1;\n", true},
    };
    for (const auto &lock : locks) {
        SCOPED_TRACE(lock.what);
        QProcess holder;
        holder.start(sqlite, {Db()});
        ASSERT_TRUE(holder.waitForStarted());
        holder.write(lock.sql);
        QByteArray out;
        while (!out.contains("held") && holder.waitForReadyRead(10000))
            out += holder.readAllStandardOutput();
        ASSERT_TRUE(out.contains("held")) << holder.readAllStandardError().toStdString();
        // lumo-reg and the player wait for the lock at the same time.
        QProcess reg;
        StartReg(reg);
        {
            Store s(Db());
            if (lock.readable) {
                ASSERT_TRUE(s.IsOpen()) << s.RecoveryMessage().toStdString();
                EXPECT_EQ(s.RecoveryMessage(), QString());
                EXPECT_TRUE(HasLearner(s, 0));
                EXPECT_TRUE(HasLearner(s, 19));
                EXPECT_NE(s.WriteText(QStringLiteral("SOFTWARE"), QStringLiteral("x"), "y"), Ok);
            } else {
                ExpectRefusal(s, "locked");
            }
        }
        ExpectRegRefused(reg);
        holder.closeWriteChannel();
        ASSERT_TRUE(holder.waitForFinished(30000));
        EXPECT_EQ(Files(), before);
        ExpectWhole();
    }
}

// The disk stops working (every access an I/O error) before the player and lumo-reg start.
TEST_F(FailingDisk, AnIoErrorAtStartIsSaidInOneSentenceAndChangesNothing)
{
    MakeStore();
    const QStringList before = Files();
    ASSERT_TRUE(ShutDown());
    {
        Store s(Db());
        ExpectRefusal(s, "input/output error");
    }
    QProcess reg;
    StartReg(reg);
    ExpectRegRefused(reg);
    // The disk mounted again holds what it held.
    ASSERT_TRUE(Unmount());
    ASSERT_TRUE(Mount());
    EXPECT_EQ(Files(), before);
    ExpectWhole();
}
