#pragma once
// A private world for running the setup tool and the removal programs as processes: a settings
// store, a temporary folder, a runtime folder (where the "Uninstall" lock lives) and a home
// folder of their own, all inside one temporary folder.
#include "platform/files/FileNames.h"
#include "platform/registry/Registry.h"
#include "support/PackageBytes.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumo::test {

struct Ran {
    int code = -1;
    QString out, err;
};

class Installation {
public:
    Installation()
    {
        for (const char *sub : {"tmp", "run", "home"})
            QDir().mkpath(Path(QString::fromLatin1(sub)));
        // The lock's file, as any earlier run leaves it, so that listings do not see it appear.
        writeFile(Path(QStringLiteral("run/Uninstall")), {});
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("LUMO_REGISTRY"), Path(QStringLiteral("registry.db")));
        m_env.insert(QStringLiteral("TMPDIR"), Path(QStringLiteral("tmp")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("run")));
        m_env.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env.insert(QStringLiteral("LUMO_UNINSTALLER"),
                     Program(QStringLiteral("lumo-setup")) + QStringLiteral(" uninstall --yes"));
    }

    // Names in Windows-1252 bytes are beyond QTemporaryDir's own clean-up: removed here by bytes.
    ~Installation() { RemoveInsideByBytes(QFile::encodeName(m_root.path())); }

    QString Path(const QString &name) const { return m_root.path() + QLatin1Char('/') + name; }
    static QString Program(const QString &name)
    {
        QString bin = qEnvironmentVariable("LUMO_BIN_DIR");
        return (bin.isEmpty() ? binDir() : bin) + QLatin1Char('/') + name;
    }
    QProcessEnvironment &Env() { return m_env; }
    registry::Store Store() const { return registry::Store(Path(QStringLiteral("registry.db"))); }

    Ran Run(const QString &program, const QStringList &args = {}, const QByteArray &input = {}) const
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.setWorkingDirectory(m_root.path());
        p.start(program.contains(QLatin1Char('/')) ? program : Program(program), args);
        Ran r;
        if (!p.waitForStarted(60000))
            return r;
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(300000);
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // A small program folder: the three programs (LUMO_pack a stand-in script), a program-folder
    // file and two course packages.
    QString MakeProgramFolder(const QString &name = QStringLiteral("source"))
    {
        const QString src = Path(name);
        writeFile(src + QStringLiteral("/LUMO_pack"), "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(src + QStringLiteral("/LUMO_pack"),
                              QFile::permissions(src + QStringLiteral("/LUMO_pack")) | QFile::ExeOwner);
        for (const char *program : {"LUMOREMOVE", "LUMOUNIST"})
            QFile::copy(Program(QString::fromLatin1(program)), src + QLatin1Char('/') + QString::fromLatin1(program));
        writeFile(src + QStringLiteral("/VB_Text.txt"), "[CourseSelection]\n");
        writeFile(src + QStringLiteral("/Coffee_PCK/Content/0001MOD.rtf"), "{\\rtf1 Coffee}");
        writeFile(src + QStringLiteral("/Tea_PCK/Content/0001MOD.rtf"), "{\\rtf1 Tea}");
        return src;
    }

    // Installs a program folder into "inst" and gives the install folder.
    QString Install(const QString &from)
    {
        const QString dest = Path(QStringLiteral("inst"));
        const Ran r =
            Run(QStringLiteral("lumo-setup"), {QStringLiteral("install"), dest, QStringLiteral("--from"), from});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return dest;
    }

    // Every file and folder below folder, with the target of each link, for before/after checks
    // (the settings store's files left out).
    static QStringList Listing(const QString &folder)
    {
        QStringList all;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (it.fileName().startsWith(QLatin1String("registry.db")))
                continue;  // the settings store and its journal come and go
            all << it.filePath()
                       + (it.fileInfo().isSymLink() ? QStringLiteral(" -> ") + it.fileInfo().symLinkTarget()
                                                    : QString());
        }
        all.sort();
        return all;
    }

    // The copies of LUMOUNIST that LUMOREMOVE made in private folders (LUMOUNIST.XXXXXX) of the
    // runtime or temporary folder.
    QStringList DeleterCopies() const
    {
        QStringList copies;
        for (const char *base : {"run", "tmp"})
            for (const QString &folder :
                 QDir(Path(QLatin1String(base))).entryList({QStringLiteral("LUMOUNIST.*")}, QDir::Dirs | QDir::Hidden))
                copies << Path(QLatin1String(base)) + QLatin1Char('/') + folder;
        return copies;
    }

    // The processes running a copy of LUMOUNIST from such a private folder (the copy may already
    // be deleted: the process keeps running it).
    QList<int> DeleterProcesses() const
    {
        QList<int> pids;
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            if (pid.toInt() <= 0)
                continue;
            const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
            for (const char *base : {"run", "tmp"})
                if (exe.startsWith(Path(QLatin1String(base)) + QStringLiteral("/LUMOUNIST.")))
                    pids << pid.toInt();
        }
        return pids;
    }

    // Waits (generously) until no copy of LUMOUNIST runs any more.
    bool WaitForDeleter() const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (!DeleterProcesses().isEmpty()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

private:
    QTemporaryDir m_root;
    QProcessEnvironment m_env;
};

// Holds the "Uninstall" lock of a runtime folder the way LUMOREMOVE does, until Release.
class LockHolder {
public:
    explicit LockHolder(const QString &runtimeFolder)
    {
        m_fd = ::open(QFile::encodeName(runtimeFolder + QStringLiteral("/Uninstall")).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_SH);
    }
    ~LockHolder() { Release(); }
    void Release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace lumo::test
