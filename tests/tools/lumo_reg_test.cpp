// lumo-reg, run as a program against a private store: query, add, delete, get, export and
// import in ".reg" form, and the refusal of bad arguments and bad files with nothing changed.
#include "platform/registry/Registry.h"
#include "platform/text/Text.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;
using registry::Store;

namespace {

// What one run of the program left behind. A status of -1 means there is no exit code to compare:
// the program was not there, ran too long or crashed. The tool's own codes checked below are 0, 1
// and 2, so such a run cannot pass for one of them.
struct Outcome {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Gives each test a temporary folder of its own, so stores and ".reg" files do not carry over from
// one test to the next.
class LumoReg : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString storePath() const { return tmp.path() + QStringLiteral("/registry.db"); }

    // Runs the tool to its end and collects its output. With no store named it works on
    // storePath(), the file that Fill and DumpFile are given directly; the import test names a
    // second one.
    Outcome reg(const QStringList &args, const QString &store = QString()) const
    {
        QString program = qEnvironmentVariable("LUMO_BIN_DIR");
        // LUMO_BIN_DIR lets the same tests run against programs in another folder; without it the
        // folder from test::binDir() is used.
        if (program.isEmpty())
            program = test::binDir();
        program += QStringLiteral("/lumo-reg");
        Outcome r;
        if (!QFileInfo::exists(program)) {
            ADD_FAILURE() << "build lumo-reg first: " << program.toStdString();
            return r;
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child finds its store through this variable alone, so it has to be in the
        // environment before start().
        env.insert(QStringLiteral("LUMO_REGISTRY"), store.isEmpty() ? storePath() : store);
        p.setProcessEnvironment(env);
        p.start(program, args);
        // Also false when the process could not be started. A child still running is killed and
        // waited for, so that it is gone before p is destroyed.
        if (!p.waitForFinished(60000)) {
            ADD_FAILURE() << "lumo-reg did not finish";
            p.kill();
            p.waitForFinished();
            return r;
        }
        // After a crash exitCode() has no meaning, so a crash is turned into -1.
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }
};

// Every key, value name, type and content below path, in listing order.
QStringList Dump(const Store &s, const QString &path = QString())
{
    QStringList lines;
    QString name;
    for (int i = 0; s.EnumValue(path, i, name) == registry::Ok; ++i) {
        registry::Value v;
        s.ReadValue(path, name, v);
        lines << path + QStringLiteral(" | ") + name + QStringLiteral(" = ")
                     + (v.type == registry::ValueType::Number
                            ? QStringLiteral("dword ") + QString::number(v.number)
                            : QStringLiteral("text ") + QString::fromLatin1(v.text.toHex()));
    }
    for (int i = 0; s.EnumKey(path, i, name) == registry::Ok; ++i) {
        const QString sub = path.isEmpty() ? name : path + QLatin1Char('\\') + name;
        lines << sub;
        lines += Dump(s, sub);
    }
    return lines;
}

// The Store lives only for this call, so the test holds no open store when it next runs the tool.
QStringList DumpFile(const QString &path)
{
    Store s(path);
    return Dump(s);
}

// The learner's key as Store takes it, without a hive name. The tool accepts this form too,
// besides HKCU and HKEY_CURRENT_USER in front.
const QString kLearner = QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Ann Lee");

// Writes values that are hard to carry through a text file, beside plain ones. The store is closed
// on return, before the tool opens it.
void Fill(const QString &path)
{
    Store s(path);
    // Topics\3 gets no values, so a round trip must also keep a key that is empty.
    s.CreateKey(kLearner + QStringLiteral("\\modules\\0\\Topics\\3"));
    s.WriteText(QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package"), QStringLiteral("path"), "C:\\Program Files\\LUMO");
    // Scrambled bytes are expected in the export as hex, not as a quoted string.
    s.WriteText(kLearner, QStringLiteral("username"), text::ScrambleText("Ann Lee"));
    s.WriteText(kLearner, QStringLiteral("FT"), text::ScrambleText("F"));
    // Quotes and a backslash in both name and content, since the file form must escape them in
    // both places.
    s.WriteText(kLearner, QStringLiteral("quote \"and\" back\\slash"), "say \"hi\" \\ there");
    s.WriteText(kLearner, QStringLiteral("empty"), "");
    s.WriteText(kLearner, QStringLiteral("utf8"), "Zo\xC3\xAB \xE2\x82\xAC");
    // The length is given because the content has a zero byte: a, tab, b, line feed, c, zero, d
    // make 7. Without it the text would end after c.
    s.WriteText(kLearner, QStringLiteral("control"), QByteArray("a\tb\nc\0d", 7));
    // An empty name is the key's default value, written as @ in the file.
    s.WriteText(kLearner, QString(), "the default value");
    s.WriteNumber(kLearner + QStringLiteral("\\modules"), QStringLiteral("lastpage"), 10);
    // The largest number that 32 bits hold.
    s.WriteNumber(kLearner + QStringLiteral("\\modules"), QStringLiteral("big"), 0xffffffffu);
    s.WriteText(kLearner + QStringLiteral("\\modules\\0"), QStringLiteral("name"), "module1");
}

}  // namespace

TEST_F(LumoReg, ExportThenImportGivesBackTheSameKeysAndValues)
{
    Fill(storePath());
    const QStringList before = DumpFile(storePath());
    const QString file = tmp.path() + QStringLiteral("/all.reg");
    Outcome r = reg({QStringLiteral("export"), QStringLiteral("HKCU\\SOFTWARE"), file});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray exported = f.readAll();
    EXPECT_TRUE(exported.startsWith("Windows Registry Editor Version 5.00\r\n"));
    EXPECT_TRUE(exported.contains(
        "[HKEY_CURRENT_USER\\SOFTWARE\\LUMO\\LUMO_Package]\r\n\"path\"=\"C:\\\\Program Files\\\\LUMO\"\r\n"));
    EXPECT_TRUE(exported.contains("\"lastpage\"=dword:0000000a\r\n"));
    EXPECT_TRUE(exported.contains("\"quote \\\"and\\\" back\\\\slash\"=\"say \\\"hi\\\" \\\\ there\""));
    EXPECT_TRUE(exported.contains("\"username\"=hex:" + QByteArray(text::ScrambleText("Ann Lee").toHex(','))));
    EXPECT_TRUE(exported.contains("@=\"the default value\""));

    // Into a fresh store, and over the same store (which changes nothing).
    const QString fresh = tmp.path() + QStringLiteral("/fresh.db");
    r = reg({QStringLiteral("import"), file}, fresh);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(DumpFile(fresh), before);
    ASSERT_EQ(reg({QStringLiteral("import"), file}).status, 0);
    EXPECT_EQ(DumpFile(storePath()), before);
}

TEST_F(LumoReg, BadArgumentsAndBadFilesChangeNothing)
{
    Fill(storePath());
    const QStringList before = DumpFile(storePath());
    const QString good =
        QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\New]\r\n\"a\"=\"1\"\r\n");
    struct FileCase {
        const char *what;
        QByteArray content;
    };
    const FileCase files[] = {
        {"no version line", "[HKEY_CURRENT_USER\\New]\r\n\"a\"=\"1\"\r\n"},
        {"empty file", ""},
        {"value before a section", "Windows Registry Editor Version 5.00\r\n\"a\"=\"1\"\r\n"},
        {"other hive", "Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\X]\r\n"},
        {"bare section", "Windows Registry Editor Version 5.00\r\n[SOFTWARE\\X]\r\n"},
        {"unclosed quote", good.toUtf8() + "\"b\"=\"oops\r\n"},
        {"unknown escape", good.toUtf8() + "\"b\"=\"C:\\path\"\r\n"},
        {"bad hex byte", good.toUtf8() + "\"b\"=hex:c1,xyz\r\n"},
        {"too long dword", good.toUtf8() + "\"b\"=dword:123456789\r\n"},
        {"unsupported type", good.toUtf8() + "\"b\"=hex(2):41,00\r\n"},
        {"text after the value", good.toUtf8() + "\"b\"=\"x\" y\r\n"},
        {"unclosed section", good.toUtf8() + "[HKEY_CURRENT_USER\\Y\r\n"},
        {"empty key name", "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\a\\\\b]\r\n"},
    };
    for (const FileCase &c : files) {
        SCOPED_TRACE(c.what);
        const QString file = test::writeFile(tmp.path() + QStringLiteral("/bad.reg"), c.content);
        const Outcome r = reg({QStringLiteral("import"), file});
        EXPECT_EQ(r.status, 2);
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_EQ(DumpFile(storePath()), before);
    }

    const QList<QStringList> calls = {
        {},
        {"frob"},
        {"query"},
        {"query", "HKLM\\SOFTWARE"},
        {"query", "a", "b"},
        {"add"},
        {"add", "K", "/v"},
        {"add", "K", "/v", "n", "/t", "REG_BINARY", "/d", "00"},
        {"add", "K", "/d", "x"},
        {"add", "K", "/v", "n", "/t", "REG_DWORD", "/d", "4294967296"},
        {"add", "K", "/v", "n", "/t", "REG_DWORD", "/d", "ten"},
        {"add", "K\\\\L"},
        {"add", "K", "/x"},
        {"delete", "K", "/t", "REG_SZ"},
        {"delete", "HKCU"},
        {"export", "SOFTWARE"},
        {"import"},
        {"import", "/no/such/file.reg"},
        {"get", "SOFTWARE"},
        {"get", "SOFTWARE", "a", "b"},
    };
    for (const QStringList &args : calls) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Outcome r = reg(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_FALSE(r.err.isEmpty());
    }
    EXPECT_EQ(DumpFile(storePath()), before);
}

TEST_F(LumoReg, AddQueryGetAndDelete)
{
    const QString key = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Ann Lee");
    ASSERT_EQ(reg({"add", key, "/v", "username", "/d", "Ann Lee"}).status, 0);
    ASSERT_EQ(reg({"add", key + "\\modules", "/v", "lastpage", "/t", "REG_DWORD", "/d", "0x1F"}).status, 0);
    {
        Store s(storePath());
        s.WriteText(kLearner, QStringLiteral("userfname"), text::ScrambleText("Ann"));
    }

    Outcome r = reg({"query", "hkcu\\software\\lumo\\lumo_package\\demo_pck\\ANN LEE"});
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.contains("    username    REG_SZ    Ann Lee\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("    userfname    REG_SZ    hex:" + text::ScrambleText("Ann").toHex(',')));
    EXPECT_TRUE(r.out.contains("Ann Lee\\modules\n"));

    struct GetCase {
        QStringList args;
        int status;
        QByteArray out;
    };
    const GetCase gets[] = {
        {{"get", kLearner, "USERNAME"}, 0, "Ann Lee\n"},
        {{"get", kLearner, "userfname", "--unscramble"}, 0, "Ann\n"},
        {{"get", kLearner, "userfname"}, 0, text::ScrambleText("Ann") + "\n"},
        {{"get", kLearner + "\\modules", "lastpage"}, 0, "31\n"},
        {{"get", kLearner, "useremail"}, 1, ""},
        {{"get", "SOFTWARE\\nothing", "x"}, 1, ""},
    };
    for (const GetCase &g : gets) {
        SCOPED_TRACE(g.args.join(QLatin1Char(' ')).toStdString());
        r = reg(g.args);
        EXPECT_EQ(r.status, g.status);
        EXPECT_EQ(r.out, g.out);
    }

    EXPECT_EQ(reg({"query", "SOFTWARE\\nothing"}).status, 1);
    EXPECT_EQ(reg({"delete", key, "/v", "nothing"}).status, 1);
    EXPECT_EQ(reg({"delete", key, "/v", "username"}).status, 0);
    EXPECT_EQ(reg({"get", key, "username"}).status, 1);
    // A key with sub-keys goes only with /f.
    EXPECT_EQ(reg({"delete", key}).status, 1);
    EXPECT_EQ(reg({"get", key + "\\modules", "lastpage"}).status, 0);
    EXPECT_EQ(reg({"delete", key, "/f"}).status, 0);
    EXPECT_EQ(reg({"query", key}).status, 1);
    EXPECT_EQ(reg({"query", "SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK"}).status, 0);
    EXPECT_EQ(reg({"delete", "SOFTWARE\\nothing"}).status, 1);
}

TEST_F(LumoReg, ImportDeletesWhatTheFileSaysAndReadsOtherForms)
{
    Fill(storePath());
    // UTF-16 with a byte-order mark (as Windows' editor writes it), continued hex lines,
    // a deleting section and a deleted value.
    const QString text =
        QStringLiteral("Windows Registry Editor Version 5.00\r\n"
                       "; a comment\r\n"
                       "[-HKEY_CURRENT_USER\\SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Ann Lee\\modules]\r\n"
                       "[HKCU\\SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK\\Ann Lee]\r\n"
                       "\"FT\"=-\r\n"
                       "\"long\"=hex:41,42,\\\r\n"
                       "  43\r\n"
                       "\"Zoë\"=\"Zoë\"\r\n");
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    const QString file = test::writeFile(tmp.path() + QStringLiteral("/u16.reg"), utf16);
    const Outcome r = reg({QStringLiteral("import"), file});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();

    Store s(storePath());
    EXPECT_EQ(s.OpenKey(kLearner + QStringLiteral("\\modules")), registry::NotFound);
    registry::Value v;
    EXPECT_EQ(s.ReadValue(kLearner, QStringLiteral("FT"), v), registry::NotFound);
    ASSERT_EQ(s.ReadValue(kLearner, QStringLiteral("long"), v), registry::Ok);
    EXPECT_EQ(v.text, QByteArray("ABC"));
    ASSERT_EQ(s.ReadValue(kLearner, QStringLiteral("zoË"), v), registry::Ok);
    EXPECT_EQ(v.text, QByteArray("Zo\xC3\xAB"));
    EXPECT_EQ(s.ReadValue(kLearner, QStringLiteral("username"), v), registry::Ok);
}
