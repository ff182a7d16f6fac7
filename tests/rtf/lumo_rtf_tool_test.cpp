// The lumo-rtf tool: text, HTML and a rendered picture of a page.
#include "support/TestSupport.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;

namespace {

// Starts the lumo-rtf program as a separate process and judges it by exit code, standard output
// and the picture it writes. Pages are written to a temporary folder first, then handed over by
// path.
struct ToolRun {
    int code = -1;
    QByteArray out;
};

ToolRun Tool(const QStringList &args)
{
    QProcess p;
    p.start(test::binDir() + "/lumo-rtf", args);
    // A tool that does not start or runs past 60 seconds yields the default code -1, which matches
    // none of the codes expected below.
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), p.readAllStandardOutput()};
}

}  // namespace

TEST(LumoRtfTool, PrintsTextHtmlAndRendersPages)
{
    QTemporaryDir dir;
    const QString page =
        test::writeFile(dir.path() + "/0001PGE.rtf", "{\\rtf1\\ansi\\ansicpg1252 Caf\\'e9 {\\b bold}\\par second}");
    ToolRun r = Tool({"text", page});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(QString::fromUtf8(r.out), QString::fromUtf8("Café bold\nsecond\n"));

    r = Tool({"html", page});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains("font-weight:700;\">bold</span>")) << r.out.toStdString();

    const QString png = dir.path() + "/page.png";
    r = Tool({"png", page, png, "500"});
    EXPECT_EQ(r.code, 0);
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 500);

    // Code 1 stands for a page that cannot be read, code 2 for an unknown or absent verb.
    EXPECT_EQ(Tool({"text", dir.path() + "/missing.rtf"}).code, 1);
    EXPECT_EQ(Tool({"text", dir.path()}).code, 1);  // a folder is not a page
    EXPECT_EQ(Tool({"frobnicate", page}).code, 2);
    EXPECT_EQ(Tool({}).code, 2);
}

// The text verb starts no GUI: it works where no display platform can be loaded at all.
TEST(LumoRtfTool, TextNeedsNoDisplay)
{
    QTemporaryDir dir;
    const QString page = test::writeFile(dir.path() + "/p.rtf", "{\\rtf1 one\\par two}");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A Qt GUI application would abort at start with this platform name, so exit code 0 shows that
    // none was created.
    env.insert("QT_QPA_PLATFORM", "no-such-platform");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    p.setProcessEnvironment(env);
    p.start(test::binDir() + "/lumo-rtf", {"text", page});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardOutput(), "one\ntwo\n");
}
