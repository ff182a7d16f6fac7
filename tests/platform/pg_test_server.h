#pragma once
// A private PostgreSQL server for the tests of one program: started on first use by
// scripts/pg-test-server.sh in a temporary folder (Unix socket only), prepared with
// "lumo-store init"'s tables, and stopped and removed when the program ends. Tests that need it
// begin with LUMO_NEED_PG(); without the server programs they are skipped with a message,
// unless LUMO_REQUIRE_PG=1 makes that a failure.
#include "platform/registry/Registry.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace lumo::test {

class PgTestServer {
public:
    // The running server, or nullptr (with why() set) when it cannot be started.
    static PgTestServer *Get()
    {
        static std::unique_ptr<PgTestServer> server = Start();
        return server && server->m_ok ? server.get() : nullptr;
    }
    static std::string &why()
    {
        static std::string w;
        return w;
    }

    ~PgTestServer()
    {
        Script("stop");
        std::system(("rm -rf '" + m_dir.toStdString() + "'").c_str());
    }

    QString Socket() const { return m_dir + QStringLiteral("/run"); }
    // The server's log (what it was asked to log: statements, for a role set to log them).
    QString LogFile() const { return m_dir + QStringLiteral("/log/server.log"); }
    // A libpq connection string for a role of the test database.
    QString Address(const QString &role) const
    {
        return QStringLiteral("host=%1 dbname=lumo user=%2").arg(Socket(), role);
    }
    // Runs SQL through psql as a role; its output (unaligned, tuples only) or its error;
    // ok tells which.
    QString Psql(const QString &role, const QString &sql, bool *ok = nullptr, const char *db = "lumo") const
    {
        const std::string cmd = "psql -X -q -At -v ON_ERROR_STOP=1 -h '" + Socket().toStdString() + "' -U '"
                                + role.toStdString() + "' -d " + db + " 2>&1 <<'LUMO_SQL'\n" + sql.toStdString()
                                + "\nLUMO_SQL\n";
        FILE *p = popen(cmd.c_str(), "r");
        QByteArray out;
        char buf[4096];
        size_t n;
        while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, qsizetype(n));
        const int status = p ? pclose(p) : -1;
        if (ok)
            *ok = status == 0;
        return QString::fromUtf8(out).trimmed();
    }
    // A new login role in the learners' (or the staff's) group, with a name no test used before.
    QString NewRole(const char *group = "lumo_learner")
    {
        const QString name = QStringLiteral("u%1_%2").arg(::getpid()).arg(++m_roles);
        Psql(QStringLiteral("lumo_admin"),
             QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE %2;").arg(name, QLatin1String(group)));
        return name;
    }
    bool Stop() { return Script("stop"); }
    bool Restart() { return Script("restart"); }

private:
    static std::unique_ptr<PgTestServer> Start()
    {
        auto s = std::unique_ptr<PgTestServer>(new PgTestServer);
        char tmpl[] = "/tmp/lumo-pg-XXXXXX";
        if (!mkdtemp(tmpl)) {
            why() = "no temporary folder";
            return s;
        }
        ::chmod(tmpl, 0755);
        s->m_dir = QString::fromLocal8Bit(tmpl);
        // The stores' local copies of server data go under the server's folder, never into the
        // account's own settings.
        if (!qEnvironmentVariableIsSet("LUMO_LOCAL_STORE"))
            qputenv("XDG_CONFIG_HOME", (s->m_dir + QStringLiteral("/config")).toUtf8());
        const int rc = s->ScriptStatus("start");
        if (rc == 77) {
            why() = "PostgreSQL server programs not installed (scripts/deps.sh installs postgresql-15)";
            return s;
        }
        if (rc != 0) {
            why() = "the private PostgreSQL server did not start; see " + s->m_dir.toStdString() + "/log";
            return s;
        }
        bool ok = false;
        QString message =
            s->Psql(QStringLiteral("lumo_admin"), QStringLiteral("CREATE DATABASE lumo;"), &ok, "postgres");
        if (ok && registry::PrepareServer(s->Address(QStringLiteral("lumo_admin")), message) == registry::Ok)
            s->m_ok = true;
        else
            why() = "the test database could not be prepared: " + message.toStdString();
        return s;
    }
    int ScriptStatus(const char *command) const
    {
        const std::string cmd = "sh '" + (sourceDir() + QStringLiteral("/scripts/pg-test-server.sh")).toStdString()
                                + "' " + command + " '" + m_dir.toStdString() + "' >/dev/null";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool Script(const char *command) const { return ScriptStatus(command) == 0; }

    QString m_dir;
    bool m_ok = false;
    int m_roles = 0;
};

}  // namespace lumo::test

#define LUMO_NEED_PG()                                                                                                 \
    auto *pg = ::lumo::test::PgTestServer::Get();                                                                      \
    if (!pg) {                                                                                                         \
        if (qEnvironmentVariable("LUMO_REQUIRE_PG") == QLatin1String("1"))                                             \
            FAIL() << ::lumo::test::PgTestServer::why();                                                               \
        GTEST_SKIP() << ::lumo::test::PgTestServer::why();                                                             \
    }
