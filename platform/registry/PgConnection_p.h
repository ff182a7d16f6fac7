#pragma once
// A libpq connection with bound parameters and prepared statements (private to the registry).
// Every value reaches the server as a parameter ($1, $2, ...), never inside the SQL text.
//
// Statements go out in batches (libpq's pipeline): a batch is sent at once and its answers
// read together, one round trip whatever its length. No wait for the server is longer than
// kServerWaitMs: past it the connection is closed and the caller finds the server gone.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <libpq-fe.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace lumo::registry {

// How long the server may make a statement wait for a lock, and run at most; the connection
// waits for an answer a little longer than the latter.
inline constexpr int kLockWaitMs = 2000;
inline constexpr int kStatementMs = 5000;
inline constexpr int kServerWaitMs = kStatementMs + 1000;

struct PgParam {
    QByteArray bytes;
    bool binary = false;
    bool null = false;
    PgParam(const QString &s) : bytes(s.toUtf8()) {}
    PgParam(const char *s) : bytes(s) {}
    PgParam(qint64 v) : bytes(QByteArray::number(v)) {}
    PgParam(int v) : bytes(QByteArray::number(v)) {}
    static PgParam Bytes(const QByteArray &b)
    {
        PgParam p{QString()};
        p.bytes = b;
        p.binary = true;
        return p;
    }
    static PgParam Null()
    {
        PgParam p{QString()};
        p.null = true;
        return p;
    }
    // One-dimensional arrays in the server's binary form (text[], bytea[], bigint[]).
    static PgParam TextArray(const QStringList &items);
    static PgParam ByteaArray(const QList<QByteArray> &items);
    static PgParam BigintArray(const QList<qint64> &items);
};

class PgResult {
public:
    explicit PgResult(PGresult *r = nullptr) : m_r(r) {}
    ~PgResult() { PQclear(m_r); }
    PgResult(PgResult &&o) noexcept : m_r(o.m_r) { o.m_r = nullptr; }
    PgResult &operator=(PgResult &&o) noexcept
    {
        std::swap(m_r, o.m_r);
        return *this;
    }
    PgResult(const PgResult &) = delete;

    // A command or query that worked.
    bool Ok() const
    {
        const auto s = m_r ? PQresultStatus(m_r) : PGRES_FATAL_ERROR;
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
    int Rows() const { return m_r ? PQntuples(m_r) : 0; }
    bool IsNull(int row, int col) const { return PQgetisnull(m_r, row, col); }
    QString Text(int row, int col) const
    {
        return QString::fromUtf8(PQgetvalue(m_r, row, col), PQgetlength(m_r, row, col));
    }
    qint64 Int(int row, int col) const { return QByteArray(PQgetvalue(m_r, row, col)).toLongLong(); }
    // A bytea column in the text result format (hex).
    QByteArray Bytes(int row, int col) const
    {
        size_t n = 0;
        unsigned char *p = PQunescapeBytea(reinterpret_cast<const unsigned char *>(PQgetvalue(m_r, row, col)), &n);
        QByteArray b = p ? QByteArray(reinterpret_cast<const char *>(p), qsizetype(n)) : QByteArray();
        PQfreemem(p);
        return b;
    }
    QString Command() const { return m_r ? QString::fromLatin1(PQcmdStatus(m_r)) : QString(); }
    int Affected() const { return m_r ? QByteArray(PQcmdTuples(m_r)).toInt() : 0; }
    QString State() const { return m_r ? QString::fromLatin1(PQresultErrorField(m_r, PG_DIAG_SQLSTATE)) : QString(); }
    QString Error() const { return m_r ? QString::fromUtf8(PQresultErrorMessage(m_r)).trimmed() : QString(); }
    // The server's own sentence, without the context lines.
    QString Message() const
    {
        const char *m = m_r ? PQresultErrorField(m_r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        return m ? QString::fromUtf8(m) : Error();
    }

private:
    PGresult *m_r;
};

// One statement of a batch.
struct PgStatement {
    const char *sql;
    std::vector<PgParam> params;
};

class PgConnection {
public:
    // Connects with libpq's own ways of signing in (~/.pgpass, certificates, Kerberos); waits at
    // most connectSeconds unless the address sets its own connect_timeout. The session's lock
    // and statement time-outs are set here.
    explicit PgConnection(const QString &address, int connectSeconds = 5);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;

    bool Connected() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }
    QString Error() const { return m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() : m_error; }

    // A statement run once (no parameters, may hold several commands).
    PgResult Run(const char *sql);
    // A statement with parameters, prepared on first use and kept for the connection's life.
    PgResult Exec(const char *sql, std::initializer_list<PgParam> params = {});
    // Statements sent at once, their answers in order. After a failure the server skips the
    // rest (their results are failures too).
    std::vector<PgResult> Batch(const std::vector<PgStatement> &statements);
    // The same in two halves, so that the caller can work while the server does: Send sends
    // the statements (false when the connection broke), Receive reads their answers.
    bool Send(const std::vector<PgStatement> &statements);
    std::vector<PgResult> Receive(size_t statements);
    // Hands the server what is still waiting to be sent, without waiting (between Send and Receive).
    void Push();
    // Statements sent at once whose answers are not needed: read at the next call.
    void SendWithoutWaiting(const std::vector<PgStatement> &statements);

    // How many times this thread's connections sent to the server, each a batch, a Run or a
    // SendWithoutWaiting (a round trip, or half of one); for measuring.
    static quint64 Flights();

private:
    bool Wait();       // until an answer can be read, or the bound has passed
    PGresult *Next();  // the next result, or null (between statements, or gone)
    bool DrainUnread();
    void Drop(const char *why);

    PGconn *m_conn = nullptr;
    QString m_error;
    // Per statement sent: whether its prepare went with it (one more answer to skip).
    std::vector<bool> m_sentPrepares;
    std::vector<const char *> m_sentKeys;  // and its text's key in m_prepared
    int m_unread = 0;                      // batches sent without waiting whose answers are unread
    std::unordered_map<const char *, std::string> m_prepared;
};

// The address without secrets, for messages (a password in it is never shown).
QString DisplayAddress(const QString &address);

}  // namespace lumo::registry
