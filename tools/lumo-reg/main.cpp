// lumo-reg: looks into and changes the player's settings store (the file named by
// $LUMO_REGISTRY, else ~/.config/LUMO/registry.db), the way installers and course authors need.
// Exit status: 0 done, 1 not found or the store failed, 2 bad arguments or a bad file (nothing
// changed).
#include "RegFile.h"

#include "platform/program/ProgramInfo.h"
#include "platform/registry/Registry.h"
#include "platform/text/Text.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

using namespace lumo;
using registry::Store;

namespace {

enum Exit { kDone = 0, kFailed = 1, kUsage = 2 };

const char *const kUsageText = "usage: lumo-reg query KEY\n"
                               "       lumo-reg add KEY [/v NAME | /ve] [/t REG_SZ|REG_DWORD] [/d DATA] [/f]\n"
                               "       lumo-reg delete KEY [/v NAME | /ve] [/f]\n"
                               "       lumo-reg export KEY FILE\n"
                               "       lumo-reg import FILE\n"
                               "       lumo-reg get KEY NAME [--unscramble]\n"
                               "KEY is a key of the current user's hive, bare or after HKCU\\ or HKEY_CURRENT_USER\\.\n"
                               "The store is $LUMO_REGISTRY, else $XDG_CONFIG_HOME/LUMO/registry.db.\n";

// Writes by length, so zero bytes inside a value reach the output as well.
void Out(const QByteArray &bytes) { std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout); }

void Err(const QString &message) { std::fprintf(stderr, "lumo-reg: %s\n", message.toLocal8Bit().constData()); }

// Returns the exit status so that a caller can report and leave in one statement.
int Usage(const QString &message)
{
    Err(message);
    std::fputs(kUsageText, stderr);
    return kUsage;
}

// The command's KEY argument as a store path; false (after a message) when it is not one.
bool KeyArg(const QString &arg, QString &path)
{
    if (!reg::ToStorePath(arg, path)) {
        Err(QStringLiteral("%1 is not a key of HKEY_CURRENT_USER").arg(arg));
        return false;
    }
    // ToStorePath has cut the backslashes at both ends, so an empty part can only come from a
    // doubled one inside. The empty path is let through as the hive itself, and each command
    // decides whether it accepts that.
    if (!path.isEmpty() && path.split(QLatin1Char('\\')).contains(QString())) {
        Err(QStringLiteral("%1 has an empty key name").arg(arg));
        return false;
    }
    return true;
}

bool OpenStore(Store &store)
{
    if (store.IsOpen())
        return true;
    // The store has said why in its own sentence (a full disk, a locked file, ...), when it could.
    if (store.RecoveryMessage().isEmpty())
        Err(QStringLiteral("the settings store %1 cannot be opened").arg(Store::ShownAddress(Store::DefaultPath())));
    return false;
}

int Missing(const QString &path)
{
    Err(QStringLiteral("%1 does not exist").arg(reg::DisplayPath(path)));
    return kFailed;
}

// The options after KEY of add and delete.
struct Options {
    // Kept apart from name because /ve sets this with an empty name. For delete the difference is
    // large: with it one value goes, without it the whole key.
    bool hasName = false;
    QString name;
    QString type = QStringLiteral("REG_SZ");
    bool hasType = false;
    QString data;
    bool hasData = false;
    bool force = false;
};

// Option names are matched in any letter case, values are kept as typed. delete passes false for
// allowTypeAndData, so /t and /d end up as unknown options there. error must be empty on entry.
bool ParseOptions(const QStringList &args, bool allowTypeAndData, Options &o, QString &error)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString a = args[i].toLower();
        // Takes the following argument whatever it looks like and moves i past it, so "/v /f"
        // names a value called /f and does not set force.
        const auto next = [&](QString &into) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("%1 needs a value").arg(args[i]);
                return false;
            }
            into = args[++i];
            return true;
        };
        if (a == QLatin1String("/v")) {
            if (o.hasName || !next(o.name)) {
                // An error text is already there when next failed; if it is still empty, the name
                // was given twice.
                error = error.isEmpty() ? QStringLiteral("/v or /ve given twice") : error;
                return false;
            }
            o.hasName = true;
        } else if (a == QLatin1String("/ve")) {
            if (o.hasName) {
                error = QStringLiteral("/v or /ve given twice");
                return false;
            }
            o.hasName = true;
            o.name.clear();
        } else if (a == QLatin1String("/t") && allowTypeAndData) {
            if (!next(o.type))
                return false;
            o.type = o.type.toUpper();
            o.hasType = true;
        } else if (a == QLatin1String("/d") && allowTypeAndData) {
            if (!next(o.data))
                return false;
            o.hasData = true;
        } else if (a == QLatin1String("/f")) {
            o.force = true;
        } else {
            error = QStringLiteral("unknown option %1").arg(args[i]);
            return false;
        }
    }
    // Checked after the loop because the options may come in any order, /d before /v included.
    if ((o.hasType || o.hasData) && !o.hasName) {
        error = QStringLiteral("/t and /d need /v NAME or /ve");
        return false;
    }
    if (o.type != QLatin1String("REG_SZ") && o.type != QLatin1String("REG_DWORD")) {
        error = QStringLiteral("type %1 is not supported (REG_SZ or REG_DWORD)").arg(o.type);
        return false;
    }
    return true;
}

// A REG_DWORD given in decimal or 0x hexadecimal, within 32 bits.
bool ParseNumber(const QString &text, quint32 &out)
{
    // 0x10 and 16 give the same number. 4294967296 is one too many for 32 bits and is refused, as
    // is empty text.
    bool ok = false;
    const QString t = text.trimmed();
    const qulonglong v =
        t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toULongLong(&ok, 16) : t.toULongLong(&ok, 10);
    if (!ok || v > 0xffffffffULL)
        return false;
    out = quint32(v);
    return true;
}

// Text that Export would write as a hex list is shown as one here too, which keeps control
// characters away from the terminal.
QByteArray ShownText(const QByteArray &bytes) { return reg::IsPrintable(bytes) ? bytes : "hex:" + reg::HexList(bytes); }

// The path of an existing key spelt as its keys were created.
QString StoredSpelling(const Store &store, const QString &path)
{
    // Walks down from the hive one part at a time and compares names without regard to case. Each
    // name found becomes part of the parent for the next step: software\lumo comes out as
    // Software\LUMO if the keys were created so. A part without a match keeps its typed spelling.
    QString out;
    for (const QString &part : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        QString name, found = part;
        for (int i = 0; store.EnumKey(out, i, name) == registry::Ok; ++i)
            if (name.toCaseFolded() == part.toCaseFolded()) {
                found = name;
                break;
            }
        out = out.isEmpty() ? found : out + QLatin1Char('\\') + found;
    }
    return out;
}

int Query(Store &store, const QString &typed)
{
    // Has to come first, since StoredSpelling does not tell a missing key from a found one.
    if (store.OpenKey(typed) != registry::Ok)
        return Missing(typed);
    const QString path = StoredSpelling(store, typed);
    Out("\n" + reg::DisplayPath(path).toUtf8() + "\n");
    QString name;
    // A number is shown in both bases, so 255 reads 0xff (255), and the empty name as (Default).
    for (int i = 0; store.EnumValue(path, i, name) == registry::Ok; ++i) {
        registry::Value v;
        if (store.ReadValue(path, name, v) != registry::Ok)
            continue;
        const QByteArray shownName = name.isEmpty() ? QByteArray("(Default)") : name.toUtf8();
        if (v.type == registry::ValueType::Number)
            Out("    " + shownName + "    REG_DWORD    0x" + QByteArray::number(v.number, 16) + " ("
                + QByteArray::number(v.number) + ")\n");
        else
            Out("    " + shownName + "    REG_SZ    " + ShownText(v.text) + "\n");
    }
    Out("\n");
    // Lists only the keys directly below, each with its full path, so that a line can be passed to
    // the next query as it is.
    for (int i = 0; store.EnumKey(path, i, name) == registry::Ok; ++i)
        Out(reg::DisplayPath(path.isEmpty() ? name : path + QLatin1Char('\\') + name).toUtf8() + "\n");
    return kDone;
}

int Add(Store &store, const QString &path, const Options &o)
{
    // The hive is already there, so without a value there is nothing to add. With /v or /ve the
    // value goes to the hive itself.
    if (path.isEmpty() && !o.hasName)
        return Usage(QStringLiteral("add needs a key below the hive"));
    quint32 number = 0;
    // Done before the transaction, so a bad number changes nothing. Without /d the data is empty
    // and REG_DWORD is refused, while REG_SZ writes an empty text.
    if (o.hasName && o.type == QLatin1String("REG_DWORD") && !ParseNumber(o.data, number))
        return Usage(QStringLiteral("\"%1\" is not a 32-bit number").arg(o.data));
    // Key and value share one transaction, so that a failed value write does not leave a new,
    // empty key behind.
    const int r = store.Transaction([&](Store &s) {
        if (int c = s.CreateKey(path))
            return c;
        if (!o.hasName)
            return int(registry::Ok);
        if (o.type == QLatin1String("REG_DWORD"))
            return s.WriteNumber(path, o.name, number);
        return s.WriteText(path, o.name, o.data.toUtf8());
    });
    if (r != registry::Ok) {
        Err(QStringLiteral("could not write %1 (error %2)").arg(reg::DisplayPath(path)).arg(r));
        return kFailed;
    }
    return kDone;
}

int Delete(Store &store, const QString &path, const Options &o)
{
    if (o.hasName) {
        const int r = store.DeleteValue(path, o.name);
        // Unlike an import, where a value that is already gone counts as done, a direct delete
        // reports it.
        if (r == registry::NotFound) {
            Err(QStringLiteral("%1 has no value \"%2\"").arg(reg::DisplayPath(path), o.name));
            return kFailed;
        }
        return r == registry::Ok ? kDone : kFailed;
    }
    if (path.isEmpty())
        return Usage(QStringLiteral("the hive itself cannot be deleted"));
    if (store.OpenKey(path) != registry::Ok)
        return Missing(path);
    // Only /f takes the sub-keys along. Without it a key that has some is refused as HasSubKeys,
    // and the message points to /f.
    const int r = o.force ? store.DeleteTree(path) : store.DeleteKey(path);
    if (r == registry::HasSubKeys) {
        Err(QStringLiteral("%1 has sub-keys; give /f to delete it with them").arg(reg::DisplayPath(path)));
        return kFailed;
    }
    if (r != registry::Ok) {
        Err(QStringLiteral("could not delete %1 (error %2)").arg(reg::DisplayPath(path)).arg(r));
        return kFailed;
    }
    return kDone;
}

int Export(Store &store, const QString &path, const QString &file)
{
    QByteArray out;
    // The whole text is built in memory first, so a missing key is reported before the output file
    // is touched.
    if (reg::Export(store, path, out) != registry::Ok)
        return Missing(path);
    QSaveFile f(file);
    // QSaveFile writes to a temporary file and puts it in place only at commit, so a failure in
    // any of the three steps leaves an existing file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) {
        Err(QStringLiteral("cannot write %1: %2").arg(file, f.errorString()));
        return kFailed;
    }
    return kDone;
}

// A file that cannot be read or parsed gives kUsage, a store that refuses the changes gives
// kFailed.
int Import(Store &store, const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        Err(QStringLiteral("cannot read %1: %2").arg(file, f.errorString()));
        return kUsage;
    }
    QList<reg::Change> changes;
    QString error;
    // The whole file is parsed before the first change is applied, which is what lets the message
    // say that nothing was imported.
    if (!reg::Parse(f.readAll(), changes, error)) {
        Err(QStringLiteral("%1: %2; nothing was imported").arg(file, error));
        return kUsage;
    }
    const int r = reg::Apply(store, changes);
    if (r != registry::Ok) {
        Err(QStringLiteral("%1 could not be imported (error %2); nothing was changed").arg(file).arg(r));
        return kFailed;
    }
    return kDone;
}

int Get(Store &store, const QString &path, const QString &name, bool unscramble)
{
    registry::Value v;
    if (store.ReadValue(path, name, v) != registry::Ok) {
        Err(QStringLiteral("%1 has no value \"%2\"").arg(reg::DisplayPath(path), name));
        return kFailed;
    }
    // Meant for scripts: a number comes out in decimal only, and text as its raw bytes, not in the
    // hex form that query uses. unscramble has no effect on a number.
    if (v.type == registry::ValueType::Number)
        Out(QByteArray::number(v.number) + "\n");
    else
        Out((unscramble ? text::ScrambleText(v.text) : v.text) + "\n");
    return kDone;
}

}  // namespace

int main(int argc, char **argv)
{
    if (const int answered = lumo::program::AnswerHelpOrVersion(argc, argv, "lumo-reg", kUsageText); answered >= 0)
        return answered;
    QStringList args;
    // Turned from the terminal's encoding into QString once, here, so that everything below works
    // on Unicode.
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.isEmpty())
        return Usage(QStringLiteral("no command given"));
    // Commands work in any letter case. takeFirst also leaves only the command's own arguments in
    // args.
    const QString command = args.takeFirst().toLower();
    if (command == QLatin1String("-h") || command == QLatin1String("--help") || command == QLatin1String("/?")) {
        std::fputs(kUsageText, stdout);
        return kDone;
    }

    // Check every argument before the store is opened: a bad command changes nothing.
    QString path;
    Options o;
    QString error;
    bool unscramble = false;
    if (command == QLatin1String("import")) {
        // import is the one command without a KEY, so path stays empty for it.
        if (args.size() != 1)
            return Usage(QStringLiteral("import needs exactly one FILE"));
    } else if (command == QLatin1String("query") || command == QLatin1String("add")
               || command == QLatin1String("delete") || command == QLatin1String("export")
               || command == QLatin1String("get")) {
        if (args.isEmpty())
            return Usage(QStringLiteral("%1 needs a KEY").arg(command));
        // KEY is taken off the list, so the counts checked below concern only what follows it: a
        // FILE, a NAME or options.
        if (!KeyArg(args.takeFirst(), path))
            return kUsage;
        if (command == QLatin1String("query") && !args.isEmpty())
            return Usage(QStringLiteral("query takes only a KEY"));
        if (command == QLatin1String("export") && args.size() != 1)
            return Usage(QStringLiteral("export needs a KEY and a FILE"));
        if (command == QLatin1String("get")) {
            // Recognised only as the last argument. It is removed before the count, so "get KEY
            // --unscramble" is refused for want of a NAME.
            if (!args.isEmpty() && args.last() == QLatin1String("--unscramble")) {
                unscramble = true;
                args.removeLast();
            }
            if (args.size() != 1)
                return Usage(QStringLiteral("get needs a KEY and a value NAME"));
        }
        // ParseOptions fills o and error here; for the other commands o keeps its defaults and is
        // not used.
        if ((command == QLatin1String("add") || command == QLatin1String("delete"))
            && !ParseOptions(args, command == QLatin1String("add"), o, error))
            return Usage(error);
    } else {
        return Usage(QStringLiteral("unknown command %1").arg(command));
    }

    // Constructed only now, so a command refused above never reaches the settings store.
    Store store;
    if (!OpenStore(store))
        return kFailed;
    if (command == QLatin1String("query"))
        return Query(store, path);
    if (command == QLatin1String("add"))
        return Add(store, path, o);
    if (command == QLatin1String("delete"))
        return Delete(store, path, o);
    if (command == QLatin1String("export"))
        return Export(store, path, args.first());
    if (command == QLatin1String("get"))
        return Get(store, path, args.first(), unscramble);
    // Only import can get this far, since unknown commands were refused above; args holds exactly
    // its one FILE.
    return Import(store, args.first());
}
