#pragma once
// A fixture for end-to-end tests: the player and lumo-reg run as separate processes on a
// program folder inside a temporary folder, with a settings store of the test's own.
//
// A test fills `program` with courses, calls InstallPlayer() (the scripted player, copied in as
// LUMO_pack), registers its courses with Reg() and runs the player with a script of steps (see
// player/app/Script.h).
#include "support/RunProgram.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lumo::test {

class PlayerSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        program = dir.path() + QStringLiteral("/program");
        QDir().mkpath(program);
        env = PlayerEnvironment(dir.path() + QStringLiteral("/registry.db"));
    }

    // The demo program folder the build makes (cmake --build build --target lumo_demo).
    static QString DemoFolder() { return binaryDir() + QStringLiteral("/demo"); }

    // Copies the demo program folder into the program folder with only the course packages
    // named (without its players and removal programs: InstallPlayer puts the scripted player in).
    void CopyDemo(const QStringList &courses)
    {
        const QStringList entries = QDir(DemoFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &name : entries) {
            const QFileInfo entry(DemoFolder() + QLatin1Char('/') + name);
            if (entry.isDir() && name.endsWith(QLatin1String("_PCK")) && !courses.contains(name))
                continue;
            if (name == QLatin1String("LUMO_pack") || name == QLatin1String("LUMOREMOVE")
                || name == QLatin1String("LUMOUNIST"))
                continue;
            const QString target = program + QLatin1Char('/') + name;
            ASSERT_TRUE(entry.isDir() ? CopyTree(entry.filePath(), target) : QFile::copy(entry.filePath(), target))
                << name.toStdString();
        }
    }

    // Links the demo program folder's files into the program folder with one course package
    // only (so no course list comes first), without its players; true when every link is made.
    bool LinkDemo(const QString &course)
    {
        for (const QFileInfo &entry : QDir(DemoFolder()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            const QString name = entry.fileName();
            if (name == QLatin1String("LUMO_pack") || (name.endsWith(QLatin1String("_PCK")) && name != course))
                continue;
            if (!QFile::link(entry.absoluteFilePath(), program + QLatin1Char('/') + name))
                return false;
        }
        return true;
    }

    // The page number of a course's first page of a kind ("SAT" the first module's test), from
    // the names of its page files ("PPPPMMMMKKKKSAT.rtf").
    int FirstPageOfKind(const QString &course, const QString &kind) const
    {
        const QStringList pages =
            QDir(program + QLatin1Char('/') + course + QStringLiteral("/Content"))
                .entryList({QLatin1Char('*') + kind + QStringLiteral(".rtf")}, QDir::Files, QDir::Name);
        return pages.isEmpty() ? 0 : pages.first().left(4).toInt();
    }

    // Copies a folder tree; false on the first file that cannot be copied.
    static bool CopyTree(const QString &from, const QString &to)
    {
        QDir().mkpath(to);
        QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString target = to + path.mid(from.size());
            if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target))
                return false;
        }
        return true;
    }

    // Copies the built scripted player into the program folder as LUMO_pack.
    void InstallPlayer() { ASSERT_TRUE(test::InstallPlayer(program)); }

    using Result = ProgramResult;

    Result Run(const QString &exe, const QStringList &args, const QProcessEnvironment &e)
    {
        return RunProgram(exe, args, e);
    }

    Result Reg(const QStringList &args) { return Run(binDir() + QStringLiteral("/lumo-reg"), args, env); }

    // Runs the player on a script of steps, one a line.
    Result Player(const QByteArray &steps)
    {
        const QString script = writeFile(dir.path() + QStringLiteral("/script.txt"), steps);
        QProcessEnvironment e = env;
        e.insert(QStringLiteral("LUMO_SCRIPT"), script);
        return Run(program + QStringLiteral("/LUMO_pack"), {}, e);
    }

    QByteArray Get(const QString &key, const QString &name, bool unscramble = false)
    {
        QStringList args{QStringLiteral("get"), key, name};
        if (unscramble)
            args << QStringLiteral("--unscramble");
        return Reg(args).out.trimmed();
    }

    // The stored progress record of a module of Ann Lee's: its key below her modules key of the
    // course key, found by its name (records move within the list as she changes modules).
    QString RecordOf(const QString &courseKey, const QString &moduleName)
    {
        const QString modules = courseKey + QStringLiteral("\\Ann Lee\\modules");
        for (int i = 0; i < 10; ++i)
            if (Get(modules + QLatin1Char('\\') + QString::number(i), QStringLiteral("name")) == moduleName.toUtf8())
                return modules + QLatin1Char('\\') + QString::number(i);
        return {};
    }

    // A first-time learner, Ann Lee, registers; the course opens on page 1.
    static constexpr const char *kRegisterAnn = "click Here_Btn_5\n"
                                                "type LoginBox Ann\n"
                                                "type LastNameBox Lee\n"
                                                "type EMailBox ann@example.org\n"
                                                "click SignIn_Btn\n"
                                                "expect-page 1\n";

    QTemporaryDir dir;
    QString program;
    QProcessEnvironment env;
};

}  // namespace lumo::test
