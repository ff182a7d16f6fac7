/*
 * Runs SQL on one libpq connection without blocking in libpq after connecting, so that each wait
 * for an answer has a time limit. Run sends plain SQL, while Batch and Exec send prepared
 * statements through a pipeline, in a Send that Receive or DrainUnread must match by reading
 * exactly the answers it caused. Next fetches those answers and Wait does the polling beneath it.
 * A broken or late connection is closed by Drop, after which Connected() fails and the calls
 * return empty results.
 */
#include "platform/registry/PgConnection_p.h"

#include <QElapsedTimer>
#include <QtEndian>

#include <cerrno>
#include <poll.h>

namespace lumo::registry {

namespace {

void PutInt(QByteArray &out, qint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

// An array in the server's binary form: dimensions, then each element's length and bytes.
PgParam BinaryArray(quint32 elementType, const QList<QByteArray> &items)
{
    // The header is three 4-byte integers; a filled array adds its size and lower bound, then a
    // length before each item. The texts "a" and "bc" make 12 + 8 + 5 + 6 = 31 bytes, and an empty
    // array stops after the first 12.
    QByteArray out;
    PutInt(out, items.isEmpty() ? 0 : 1);  // dimensions
    PutInt(out, 0);                        // no nulls
    PutInt(out, qint32(elementType));
    if (!items.isEmpty()) {
        PutInt(out, qint32(items.size()));
        PutInt(out, 1);  // lower bound
        for (const QByteArray &item : items) {
            PutInt(out, qint32(item.size()));
            out.append(item);
        }
    }
    return PgParam::Bytes(out);
}

constexpr quint32 kByteaOid = 17;
constexpr quint32 kInt8Oid = 20;
constexpr quint32 kTextOid = 25;

// The parallel arrays that libpq expects. The value pointers lead into the params given, which
// must outlive this object; a null pointer is how libpq is told of an SQL NULL.
struct Bound {
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    explicit Bound(const std::vector<PgParam> &params)
    {
        for (const PgParam &p : params) {
            values.push_back(p.null ? nullptr : p.bytes.constData());
            lengths.push_back(int(p.bytes.size()));
            formats.push_back(p.binary ? 1 : 0);
        }
    }
};

// Counts the sends that went out, whether one statement or a whole batch, for all connections used
// by the current thread.
thread_local quint64 t_flights = 0;

}  // namespace

quint64 PgConnection::Flights() { return t_flights; }

PgParam PgParam::TextArray(const QStringList &items)
{
    QList<QByteArray> bytes;
    bytes.reserve(items.size());
    for (const QString &s : items)
        bytes << s.toUtf8();
    return BinaryArray(kTextOid, bytes);
}

PgParam PgParam::ByteaArray(const QList<QByteArray> &items) { return BinaryArray(kByteaOid, items); }

PgParam PgParam::BigintArray(const QList<qint64> &items)
{
    QList<QByteArray> bytes;
    bytes.reserve(items.size());
    for (qint64 v : items) {
        char b[8];
        qToBigEndian(v, b);
        bytes << QByteArray(b, 8);
    }
    return BinaryArray(kInt8Oid, bytes);
}

PgConnection::PgConnection(const QString &address, int connectSeconds)
{
    const QByteArray addr = address.toUtf8();
    const QByteArray timeout = QByteArray::number(connectSeconds);
    // Defaults first: what the address itself says overrides them.
    const char *keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char *values[] = {timeout.constData(), "LUMO", addr.constData(), nullptr};
    // The final 1 lets dbname hold a whole connection string, which libpq expands in place. This
    // call blocks until the connection stands or fails, and a failed one can still leave an object
    // that the destructor has to free.
    m_conn = PQconnectdbParams(keys, values, 1);
    if (!Connected())
        return;
    PQsetClientEncoding(m_conn, "UTF8");
    // The server's notices ("already exists, skipping") are no news to a learner.
    PQsetNoticeProcessor(
        m_conn, [](void *, const char *) {}, nullptr);
    // From here on a send may leave bytes in libpq's buffer, which Wait or Push has to flush.
    PQsetnonblocking(m_conn, 1);
    // Every wait on the server is bounded: for a lock, for a statement, and for a transaction
    // left open by a machine that stopped answering (which would hold its hive's lock).
    const QByteArray limits = "SET lock_timeout = " + QByteArray::number(kLockWaitMs)
                              + "; SET statement_timeout = " + QByteArray::number(kStatementMs)
                              + "; SET idle_in_transaction_session_timeout = " + QByteArray::number(4 * kServerWaitMs);
    Run(limits.constData());
}

PgConnection::~PgConnection()
{
    if (m_conn)
        PQfinish(m_conn);
}

// The first reason is kept, as a second call finds no connection and returns. Prepared statements
// live in the server's session and unread answers die with the connection, so both records are
// reset with it.
void PgConnection::Drop(const char *why)
{
    if (!m_conn)
        return;
    m_error = QString::fromUtf8(why);
    PQfinish(m_conn);
    m_conn = nullptr;
    m_unread = 0;
    m_prepared.clear();
}

// True means that PQgetResult will not block: everything has been sent and an answer, or the end
// of the answers, is at hand. False means that the connection is gone.
bool PgConnection::Wait()
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (!Connected())
            return false;
        const int flushed = PQflush(m_conn);
        if (flushed < 0) {
            Drop("the connection to the server broke");
            return false;
        }
        if (flushed == 0 && !PQisBusy(m_conn))
            return true;
        // The limit covers the whole wait, not each poll, so a server that sends a little at a
        // time, or a signal that interrupts poll, cannot stretch it.
        const qint64 left = kServerWaitMs - clock.elapsed();
        if (left <= 0) {
            Drop("the server did not answer in time");
            return false;
        }
        // Input is watched even while output is pending, because a server whose answers are not
        // read may stop taking more; output is watched only while some is left, or poll would
        // return at once.
        pollfd p{PQsocket(m_conn), short(POLLIN | (flushed ? POLLOUT : 0)), 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno != EINTR) {
            Drop("the connection to the server broke");
            return false;
        }
        if (ready > 0 && (p.revents & (POLLIN | POLLERR | POLLHUP)) && !PQconsumeInput(m_conn)) {
            Drop("the connection to the server broke");
            return false;
        }
    }
}

// Null means either the end of a statement's results or a lost connection; Connected() tells
// which.
PGresult *PgConnection::Next() { return Wait() ? PQgetResult(m_conn) : nullptr; }

PgResult PgConnection::Run(const char *sql)
{
    // Answers left over from SendWithoutWaiting must be read first, both so they are not taken for
    // this query's and because libpq refuses PQsendQuery in pipeline mode.
    if (!DrainUnread() || !Connected() || !PQsendQuery(m_conn, sql))
        return PgResult();
    ++t_flights;
    PgResult last, failed;
    while (PGresult *r = Next()) {
        PgResult res(r);
        if (!res.Ok() && !failed.Ok() && PQresultStatus(r) != PGRES_EMPTY_QUERY)
            failed = std::move(res);
        else
            last = std::move(res);
    }
    if (!Connected())
        return PgResult();
    // The first failure counts, even when commands after it answered.
    return failed.Error().isEmpty() ? std::move(last) : std::move(failed);
}

PgResult PgConnection::Exec(const char *sql, std::initializer_list<PgParam> params)
{
    // Batch returns one result per statement even when sending fails, so front() exists.
    std::vector<PgResult> r = Batch({PgStatement{sql, std::vector<PgParam>(params)}});
    return std::move(r.front());
}

bool PgConnection::Send(const std::vector<PgStatement> &statements)
{
    if (!DrainUnread() || !Connected() || !PQenterPipelineMode(m_conn))
        return false;
    // These lists record, for each statement sent, whether a prepare went ahead of it and under
    // which SQL. Receive and DrainUnread need this to know how many answers to read.
    m_sentPrepares.clear();
    m_sentKeys.clear();
    for (const PgStatement &st : statements) {
        auto it = m_prepared.find(st.sql);
        const bool prepare = it == m_prepared.end();
        if (prepare) {
            const std::string fresh = "lumo" + std::to_string(m_prepared.size());
            if (!PQsendPrepare(m_conn, fresh.c_str(), st.sql, int(st.params.size()), nullptr))
                break;
            // Entered before the server has confirmed it, so the same SQL later in the batch
            // reuses the name; Receive takes the entry out if the prepare fails.
            it = m_prepared.emplace(st.sql, fresh).first;
        }
        const Bound b(st.params);
        if (!PQsendQueryPrepared(m_conn, it->second.c_str(), int(st.params.size()), b.values.data(), b.lengths.data(),
                                 b.formats.data(), 0))
            break;
        m_sentPrepares.push_back(prepare);
        m_sentKeys.push_back(st.sql);
    }
    // A break above leaves fewer entries than statements. Part of the batch is then already queued
    // and cannot be called back, so the connection is given up.
    if (m_sentPrepares.size() != statements.size() || !PQpipelineSync(m_conn)) {
        Drop("a statement could not be sent");
        return false;
    }
    ++t_flights;
    return true;
}

std::vector<PgResult> PgConnection::Batch(const std::vector<PgStatement> &statements)
{
    if (!Send(statements))
        return std::vector<PgResult>(statements.size());
    return Receive(statements.size());
}

// Gets queued bytes moving without waiting. A result of 1 means some are left, which a later Wait
// will send.
void PgConnection::Push()
{
    if (Connected() && PQflush(m_conn) < 0)
        Drop("the connection to the server broke");
}

std::vector<PgResult> PgConnection::Receive(size_t statements)
{
    std::vector<PgResult> out(statements);
    if (m_sentPrepares.size() != statements)
        return out;
    const std::vector<bool> prepares = m_sentPrepares;
    // In a pipeline each answer is closed by a null, and the sync result comes last without one.
    // For two statements of which only the first is newly prepared, Next is called 2 + 2 + 2 times
    // here and once for the sync.
    for (size_t i = 0; i < statements && Connected(); ++i) {
        PgResult failedPrepare;
        bool prepareFailed = false;
        if (prepares[i]) {
            PgResult prep(Next());
            while (PGresult *r = Next())
                PQclear(r);
            if (!prep.Ok()) {
                // The statement itself is skipped; the prepare's failure says why.
                m_prepared.erase(m_sentKeys[i]);
                failedPrepare = std::move(prep);
                prepareFailed = true;
            }
        }
        while (PGresult *r = Next())
            out[i] = PgResult(r);
        if (prepareFailed)
            out[i] = std::move(failedPrepare);
    }
    if (Connected()) {
        PgResult sync(Next());
        // libpq leaves pipeline mode only when no results are pending, so the sync result has to
        // be read first.
        PQexitPipelineMode(m_conn);
    }
    return out;
}

// The outcome is never told: the next Run or Send discards the answers through DrainUnread. This
// suits only statements whose failure the caller need not know about.
void PgConnection::SendWithoutWaiting(const std::vector<PgStatement> &statements)
{
    if (Send(statements))
        m_unread = int(statements.size());
}

bool PgConnection::DrainUnread()
{
    if (m_unread == 0)
        return true;
    const std::vector<bool> prepares = m_sentPrepares;
    for (int i = 0; i < m_unread && Connected(); ++i) {
        // m_unread counts statements, not answers; one that was prepared in the same batch has
        // two.
        for (int answers = prepares[size_t(i)] ? 2 : 1; answers > 0; --answers)
            while (PGresult *r = Next())
                PQclear(r);
    }
    m_unread = 0;
    if (!Connected())
        return false;
    PgResult sync(Next());
    PQexitPipelineMode(m_conn);
    return Connected();
}

// Only host, port and database are picked out, so a user name or password in the address does not
// appear: "host=db1 port=5433 dbname=lumo password=x" gives "db1:5433/lumo".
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
        // host wins over hostaddr in whichever order the options come.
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

}  // namespace lumo::registry
