#pragma once
// A tiny file system of a test's own: a tmpfs mounted (as root) on an empty folder, that the
// test fills to the last byte and empties again. Where mounting is not allowed (not root, or
// a container without the right), Mounted() is false and Why() says why; the test then skips.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace lumo::test {

class TinyDisk {
public:
    // Mounts a tmpfs of sizeKib KiB on mountPoint (made when missing), open to every account.
    TinyDisk(const QString &mountPoint, int sizeKib) : m_root(mountPoint)
    {
        QDir().mkpath(mountPoint);
        if (::geteuid() != 0) {
            m_why = QStringLiteral("mounting a tiny file system needs root");
            return;
        }
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=%1k,mode=1777").arg(sizeKib), QStringLiteral("tmpfs"), mountPoint});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0) {
            m_why = QStringLiteral("mount -t tmpfs is not allowed here: ")
                    + QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
            return;
        }
        m_mounted = true;
    }
    ~TinyDisk()
    {
        if (!m_mounted)
            return;
        QProcess umount;
        umount.start(QStringLiteral("umount"), {QStringLiteral("-l"), m_root});
        umount.waitForFinished(10000);
    }
    TinyDisk(const TinyDisk &) = delete;
    TinyDisk &operator=(const TinyDisk &) = delete;

    bool Mounted() const { return m_mounted; }
    QString Why() const { return m_why; }
    QString Path(const QString &name) const { return m_root + QLatin1Char('/') + name; }

    // Writes a filler file until the file system has no room left (the last write fails with
    // "no space"); true when it is full.
    bool Fill()
    {
        const int fd =
            ::open(QFile::encodeName(Path(QStringLiteral("filler"))).constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd < 0)
            return false;
        bool full = false;
        for (int chunk : {1 << 20, 64 << 10, 4096, 512, 1}) {
            const QByteArray data(chunk, 'x');
            for (;;) {
                const ssize_t n = ::write(fd, data.constData(), size_t(data.size()));
                if (n == ssize_t(data.size()))
                    continue;
                full = n >= 0 || errno == ENOSPC;
                break;
            }
        }
        ::close(fd);
        return full;
    }
    // Removes the filler: the room it took is free again.
    bool MakeRoom() { return QFile::remove(Path(QStringLiteral("filler"))); }

private:
    QString m_root;
    QString m_why;
    bool m_mounted = false;
};

}  // namespace lumo::test
