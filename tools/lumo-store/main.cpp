// lumo-store: the settings store's administration.
//   lumo-store init [ADDRESS]        creates or upgrades LUMO's tables, roles and rules on a
//                                    PostgreSQL server (run with an administrator's connection)
//   lumo-store copy FROM TO [--replace]  copies the account's hive from one store to another
//                                    (an SQLite file or a server address), in one transaction
//   lumo-store status [ADDRESS]      which store is used, whose hive, and whether it is reached
// ADDRESS defaults to the store the player uses ($LUMO_REGISTRY, the configuration files, or
// the SQLite file). Exit status: 0 done, 1 failed, 2 bad arguments.
#include "platform/program/ProgramInfo.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace lumo;
using registry::Store;

namespace {

// Reads the command from the first argument, checks what follows it and passes the work to the
// registry: PrepareServer for init, CopyHive for copy, a Store on the address for status.
// Arguments are checked before a Store is constructed, so bad ones end with kUsage without opening
// any. Each command's branch returns from main, so none runs on into the next.
enum Exit { kDone = 0, kFailed = 1, kUsage = 2 };

const char *const kUsageText =
    "usage: lumo-store init [ADDRESS]\n"
    "       lumo-store copy FROM TO [--replace]\n"
    "       lumo-store status [ADDRESS]\n"
    "ADDRESS is an SQLite file or a PostgreSQL address (postgresql://host/db, or \"host=... dbname=...\");\n"
    "without one, the store the player uses.\n";

const char *const kHelpText =
    "usage: lumo-store init [ADDRESS]\n"
    "       lumo-store copy FROM TO [--replace]\n"
    "       lumo-store status [ADDRESS]\n"
    "The administration of LUMO's settings store.\n"
    "\n"
    "  init [ADDRESS]        create or upgrade LUMO's tables, roles and rules on a PostgreSQL\n"
    "                        server (run with an administrator's connection)\n"
    "  copy FROM TO          copy the account's hive from one store to another in one\n"
    "                        transaction; --replace replaces a hive already in TO\n"
    "  status [ADDRESS]      which store is used, whose hive, and whether it is reached\n"
    "\n"
    "ADDRESS is an SQLite file or a PostgreSQL address (postgresql://host/db, or \"host=... dbname=...\");\n"
    "without one, the store the player uses ($LUMO_REGISTRY, else the \"store = ...\" line of\n"
    "$XDG_CONFIG_HOME/lumo/store.conf or /etc/lumo/store.conf, else\n"
    "$XDG_CONFIG_HOME/LUMO/registry.db). A password in an address is never shown.\n"
    "\n"
    "Exit status: 0 done, 1 failed, 2 bad arguments.";

// The message is an argument of the format, not the format itself, so a percent sign in an address
// prints as it stands.
void Say(FILE *to, const QString &message) { std::fprintf(to, "lumo-store: %s\n", message.toLocal8Bit().constData()); }

// Returns the exit status, so that a caller can report and leave in one statement.
int Usage(const QString &message)
{
    Say(stderr, message);
    std::fputs(kUsageText, stderr);
    return kUsage;
}

}  // namespace

int main(int argc, char **argv)
{
    // Works on the raw argv before Qt starts; a negative result means that neither was asked for
    // and the program goes on.
    if (const int answered = program::AnswerHelpOrVersion(argc, argv, "lumo-store", kHelpText); answered >= 0)
        return answered;
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return Usage(QStringLiteral("a command is needed"));
    const QString command = args.takeFirst();
    if (command == QLatin1String("init")) {
        if (args.size() > 1)
            return Usage(QStringLiteral("init takes at most one address"));
        const QString address = args.isEmpty() ? Store::DefaultPath() : args.first();
        // The default store passes through this test too, so init without an address is refused
        // when the player uses an SQLite file.
        if (!Store::IsServerAddress(address))
            return Usage(QStringLiteral("init prepares a PostgreSQL server; %1 is not a server address").arg(address));
        QString message;
        // The message is printed on success and on failure alike; the result picks the stream and
        // the exit status.
        const int r = registry::PrepareServer(address, message);
        Say(r == registry::Ok ? stdout : stderr, message);
        return r == registry::Ok ? kDone : kFailed;
    }
    if (command == QLatin1String("copy")) {
        // The option may stand anywhere after the command, and must be taken out before the count
        // below: "copy a.db --replace b.db" leaves two arguments, FROM and TO.
        const bool replace = args.removeAll(QStringLiteral("--replace")) > 0;
        if (args.size() != 2)
            return Usage(QStringLiteral("copy needs FROM and TO"));
        Store from(args[0]);
        Store to(args[1]);
        // FROM is tested first, so when neither server is reached only its message appears. SQLite
        // files are not tested here; CopyHive's result speaks for them.
        for (const Store *s : {&from, &to})
            if (s->IsServer() && !s->IsOnline())
                return Say(stderr, s->RecoveryMessage()), kFailed;
        QString message;
        const int r = registry::CopyHive(from, to, replace, message);
        if (r != registry::Ok) {
            Say(stderr, message);
            return kFailed;
        }
        // Both values go into one arg() call, so a "%2" inside an owner's name is not taken for a
        // placeholder.
        Say(stdout, QStringLiteral("copied the hive of %1 to %2")
                        .arg(from.Owner(), to.IsServer() ? to.Owner() + QStringLiteral(" on the server") : args[1]));
        return kDone;
    }
    if (command == QLatin1String("status")) {
        if (args.size() > 1)
            return Usage(QStringLiteral("status takes at most one address"));
        const QString address = args.isEmpty() ? Store::DefaultPath() : args.first();
        Store s(address);
        if (!s.IsServer()) {
            Say(stdout,
                QStringLiteral("an SQLite file (%1) of %2: %3")
                    .arg(address, s.Owner(), s.IsOpen() ? QStringLiteral("open") : QStringLiteral("cannot be opened")));
            return s.IsOpen() ? kDone : kFailed;
        }
        // An unreached server is still an answer to the question, so it goes to stdout; the exit
        // status tells the two apart.
        if (s.IsOnline())
            Say(stdout, QStringLiteral("the server, hive of %1: reached").arg(s.Owner()));
        else
            Say(stdout, s.RecoveryMessage());
        return s.IsOnline() ? kDone : kFailed;
    }
    return Usage(QStringLiteral("unknown command %1").arg(command));
}
