// The program users run, LUMO_pack, carries no test automation: neither the script hook's code
// (its symbols) nor its step keywords or the variable that names a script. The scripted build
// of the same player is the control: it holds all of them, so the checks can see them.
#include "support/RunProgram.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

const char *const kScriptMarks[] = {"LUMO_SCRIPT", "expect-page", "movie-click",         "movie-painted",
                                    "grab-window", "expect-text", "unknown script step", "script step failed"};

QByteArray ReadProgram(const char *name)
{
    QFile f(lumo::test::binDir() + "/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The demangled names of the program's symbols, by nm.
QByteArray Symbols(const char *name)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    return lumo::test::RunProgram("nm", {"-C", lumo::test::binDir() + "/" + name}, env).out;
}

TEST(ShippedProgram, HoldsNoScriptStepsWhileTheScriptedBuildDoes)
{
    const QByteArray shipped = ReadProgram("LUMO_pack");
    const QByteArray scripted = ReadProgram("LUMO_pack_scripted");
    ASSERT_FALSE(shipped.isEmpty()) << "build LUMO_pack";
    ASSERT_FALSE(scripted.isEmpty()) << "build LUMO_pack_scripted";
    for (const char *mark : kScriptMarks) {
        EXPECT_FALSE(shipped.contains(mark)) << mark;
        EXPECT_TRUE(scripted.contains(mark)) << mark;
    }
}

TEST(ShippedProgram, HasNoSymbolOfTheScriptHook)
{
    if (QStandardPaths::findExecutable("nm").isEmpty())
        GTEST_SKIP() << "nm (binutils) is not installed";
    const QByteArray shipped = Symbols("LUMO_pack");
    const QByteArray scripted = Symbols("LUMO_pack_scripted");
    ASSERT_TRUE(shipped.contains("lumo::app::Application::Start")) << "nm gave no symbols";
    EXPECT_FALSE(shipped.contains("lumo::app::Script")) << "the script hook is in LUMO_pack";
    EXPECT_TRUE(scripted.contains("lumo::app::Script::Load"));
}

}  // namespace
