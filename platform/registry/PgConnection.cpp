#include "platform/registry/PgConnection_p.h"

#include <vector>

namespace lumo::registry {

PgConnection::PgConnection(const QString &address, int connectSeconds)
{
    const QByteArray addr = address.toUtf8();
    const QByteArray timeout = QByteArray::number(connectSeconds);
    // Defaults first: what the address itself says overrides them.
    const char *keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char *values[] = {timeout.constData(), "LUMO", addr.constData(), nullptr};
    m_conn = PQconnectdbParams(keys, values, 1);
    if (Connected()) {
        PQsetClientEncoding(m_conn, "UTF8");
        // The server's notices ("already exists, skipping") are no news to a learner.
        PQsetNoticeProcessor(m_conn, [](void *, const char *) {}, nullptr);
    }
}

PgConnection::~PgConnection()
{
    if (m_conn)
        PQfinish(m_conn);
}

PgResult PgConnection::Run(const char *sql)
{
    // A statement sent ahead that failed fails this one too: a COMMIT after it would only
    // roll back.
    if (!Flush())
        return PgResult();
    return PgResult(m_conn ? PQexec(m_conn, sql) : nullptr);
}

bool PgConnection::Prepare(const char *sql, int nParams, std::string &name, PgResult *failure)
{
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        const std::string fresh = "lumo" + std::to_string(m_prepared.size());
        PgResult prep(PQprepare(m_conn, fresh.c_str(), sql, nParams, nullptr));
        if (!prep.Ok()) {
            if (failure)
                *failure = std::move(prep);
            return false;
        }
        it = m_prepared.emplace(sql, fresh).first;
    }
    name = it->second;
    return true;
}

namespace {
struct Bound {
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    explicit Bound(std::initializer_list<PgParam> params)
    {
        for (const PgParam &p : params) {
            values.push_back(p.null ? nullptr : p.bytes.constData());
            lengths.push_back(int(p.bytes.size()));
            formats.push_back(p.binary ? 1 : 0);
        }
    }
};
} // namespace

PgResult PgConnection::Exec(const char *sql, std::initializer_list<PgParam> params)
{
    std::string name;
    if (!Flush() || !Connected())
        return PgResult();
    if (PgResult failure; !Prepare(sql, int(params.size()), name, &failure))
        return failure;
    const Bound b(params);
    return PgResult(PQexecPrepared(m_conn, name.c_str(), int(params.size()), b.values.data(), b.lengths.data(),
                                   b.formats.data(), 0));
}

bool PgConnection::Queue(const char *sql, std::initializer_list<PgParam> params)
{
    std::string name;
    if (!Connected())
        return false;
    if (m_prepared.find(sql) == m_prepared.end() && (!Flush() || !Prepare(sql, int(params.size()), name)))
        return false;
    Prepare(sql, int(params.size()), name);
    if (m_queued == 0 && !PQenterPipelineMode(m_conn))
        return false;
    const Bound b(params);
    if (PQsendQueryPrepared(m_conn, name.c_str(), int(params.size()), b.values.data(), b.lengths.data(),
                            b.formats.data(), 0))
        ++m_sent;
    else
        m_queueFailed = true;
    ++m_queued;
    return true;
}

bool PgConnection::Flush()
{
    if (m_queued == 0)
        return true;
    const bool synced = PQpipelineSync(m_conn) == 1;
    bool ok = synced && !m_queueFailed;
    if (synced) {
        // Each statement sent gives its results and then a null; the pipeline ends with its sync.
        for (int i = 0; i < m_sent; ++i) {
            while (PGresult *r = PQgetResult(m_conn)) {
                const auto st = PQresultStatus(r);
                ok = ok && (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK);
                PQclear(r);
            }
        }
        PGresult *sync = PQgetResult(m_conn);
        ok = ok && sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
        PQclear(sync);
    }
    PQexitPipelineMode(m_conn);
    m_queued = 0;
    m_sent = 0;
    m_queueFailed = false;
    return ok;
}

QString DisplayAddress(const QString &address)
{
    char *err = nullptr;
    PQconninfoOption *opts = PQconninfoParse(address.toUtf8().constData(), &err);
    if (err)
        PQfreemem(err);
    if (!opts)
        return QStringLiteral("(an address that cannot be read)");
    QString host, db, port;
    for (PQconninfoOption *o = opts; o->keyword; ++o) {
        if (!o->val)
            continue;
        const QByteArray k(o->keyword);
        if (k == "host" || (k == "hostaddr" && host.isEmpty()))
            host = QString::fromUtf8(o->val);
        else if (k == "dbname")
            db = QString::fromUtf8(o->val);
        else if (k == "port")
            port = QString::fromUtf8(o->val);
    }
    PQconninfoFree(opts);
    QString shown = host.isEmpty() ? QStringLiteral("localhost") : host;
    if (!port.isEmpty())
        shown += QLatin1Char(':') + port;
    if (!db.isEmpty())
        shown += QLatin1Char('/') + db;
    return shown;
}

} // namespace lumo::registry
