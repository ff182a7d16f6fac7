#pragma once
// Runs a program of the build to its end, as the end-to-end tests drive the player and lumo-reg.
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace lumo::test {

struct ProgramResult {
    int exitCode = -1;  // -2: crashed; -1: timed out (killed)
    QByteArray out, err;
};

inline ProgramResult RunProgram(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                                int timeoutMs = 120000, const QString &workingDirectory = QString())
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    p.start(program, args);
    ProgramResult r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = "timed out: " + p.readAllStandardError();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Puts the built player into a program folder as LUMO_pack, in place of one already there; false
// when it cannot. The player of the tests is LUMO_pack_scripted (the program users run plus the
// steps of LUMO_SCRIPT), so that a test can drive it.
inline bool InstallPlayer(const QString &programFolder)
{
    const QString exe = programFolder + QStringLiteral("/LUMO_pack");
    QFile::remove(exe);
    return QFile::copy(binDir() + QStringLiteral("/LUMO_pack_scripted"), exe)
           && QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The environment of a player run: this process's, with its own settings store, offscreen,
// without traces.
inline QProcessEnvironment PlayerEnvironment(const QString &registryFile)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMO_REGISTRY"), registryFile);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("LUMO_TRACE"));
    return env;
}

}  // namespace lumo::test
