// The PostgreSQL client library (libpq) as the program calls it, loaded on first use: only a
// settings store on a server needs it, and loading it at start costs every start the memory of
// libpq and of what it brings (Kerberos, LDAP, OpenSSL). See platform/program/LazyLibrary.h.
//
// When libpq cannot be loaded, each function answers as libpq answers a connection that failed:
// no connection (PQstatus says CONNECTION_BAD), no result (PQresultStatus says
// PGRES_FATAL_ERROR), and PQerrorMessage says why, so the store reports the server out of reach.
#include "platform/program/LazyLibrary.h"

#pragma GCC visibility push(hidden)
#include <libpq-fe.h>

namespace {
lumo::program::LazyLibrary libpq("libpq.so.5");
// A writable array rather than a literal, because libpq's functions return char *. It ends in a
// newline as libpq's own messages do.
char notLoaded[] = "the PostgreSQL client library (libpq.so.5) could not be loaded\n";
}  // namespace

extern "C" {

PGconn *PQconnectdb(const char *conninfo) { LUMO_LAZY_CALL(libpq, PQconnectdb, nullptr, conninfo); }
PGconn *PQconnectdbParams(const char *const *keywords, const char *const *values, int expand_dbname)
{
    LUMO_LAZY_CALL(libpq, PQconnectdbParams, nullptr, keywords, values, expand_dbname);
}
// Without the library this does nothing, which fits, since no connection can have been made to
// need closing.
void PQfinish(PGconn *conn) { LUMO_LAZY_CALL_VOID(libpq, PQfinish, conn); }
ConnStatusType PQstatus(const PGconn *conn) { LUMO_LAZY_CALL(libpq, PQstatus, CONNECTION_BAD, conn); }
char *PQerrorMessage(const PGconn *conn) { LUMO_LAZY_CALL(libpq, PQerrorMessage, notLoaded, conn); }
int PQsocket(const PGconn *conn) { LUMO_LAZY_CALL(libpq, PQsocket, -1, conn); }
int PQsetClientEncoding(PGconn *conn, const char *encoding)
{
    LUMO_LAZY_CALL(libpq, PQsetClientEncoding, -1, conn, encoding);
}
PQnoticeProcessor PQsetNoticeProcessor(PGconn *conn, PQnoticeProcessor proc, void *arg)
{
    LUMO_LAZY_CALL(libpq, PQsetNoticeProcessor, nullptr, conn, proc, arg);
}
int PQsetnonblocking(PGconn *conn, int arg) { LUMO_LAZY_CALL(libpq, PQsetnonblocking, -1, conn, arg); }
PQconninfoOption *PQconninfoParse(const char *conninfo, char **errmsg)
{
    // Cleared before the library is tried, so a caller that frees any non-null message, as
    // DisplayAddress does, does not free an uninitialized pointer when libpq is missing.
    if (errmsg)
        *errmsg = nullptr;
    LUMO_LAZY_CALL(libpq, PQconninfoParse, nullptr, conninfo, errmsg);
}
void PQconninfoFree(PQconninfoOption *connOptions) { LUMO_LAZY_CALL_VOID(libpq, PQconninfoFree, connOptions); }
void PQfreemem(void *ptr) { LUMO_LAZY_CALL_VOID(libpq, PQfreemem, ptr); }

PGresult *PQexecParams(PGconn *conn, const char *command, int nParams, const Oid *paramTypes,
                       const char *const *paramValues, const int *paramLengths, const int *paramFormats,
                       int resultFormat)
{
    LUMO_LAZY_CALL(libpq, PQexecParams, nullptr, conn, command, nParams, paramTypes, paramValues, paramLengths,
                   paramFormats, resultFormat);
}
// Failure values follow each function's own convention: the send, pipeline and consume calls
// report failure with 0, while PQflush and PQsetnonblocking use 0 for success and so fail with -1.
int PQsendQuery(PGconn *conn, const char *query) { LUMO_LAZY_CALL(libpq, PQsendQuery, 0, conn, query); }
int PQsendPrepare(PGconn *conn, const char *stmtName, const char *query, int nParams, const Oid *paramTypes)
{
    LUMO_LAZY_CALL(libpq, PQsendPrepare, 0, conn, stmtName, query, nParams, paramTypes);
}
int PQsendQueryPrepared(PGconn *conn, const char *stmtName, int nParams, const char *const *paramValues,
                        const int *paramLengths, const int *paramFormats, int resultFormat)
{
    LUMO_LAZY_CALL(libpq, PQsendQueryPrepared, 0, conn, stmtName, nParams, paramValues, paramLengths, paramFormats,
                   resultFormat);
}
int PQenterPipelineMode(PGconn *conn) { LUMO_LAZY_CALL(libpq, PQenterPipelineMode, 0, conn); }
int PQexitPipelineMode(PGconn *conn) { LUMO_LAZY_CALL(libpq, PQexitPipelineMode, 0, conn); }
int PQpipelineSync(PGconn *conn) { LUMO_LAZY_CALL(libpq, PQpipelineSync, 0, conn); }
int PQflush(PGconn *conn) { LUMO_LAZY_CALL(libpq, PQflush, -1, conn); }
int PQconsumeInput(PGconn *conn) { LUMO_LAZY_CALL(libpq, PQconsumeInput, 0, conn); }
// Not busy means that PQgetResult would not block, so a loop waiting for an answer stops;
// PQgetResult then gives null, which ends the reading.
int PQisBusy(PGconn *conn) { LUMO_LAZY_CALL(libpq, PQisBusy, 0, conn); }
PGresult *PQgetResult(PGconn *conn) { LUMO_LAZY_CALL(libpq, PQgetResult, nullptr, conn); }

ExecStatusType PQresultStatus(const PGresult *res) { LUMO_LAZY_CALL(libpq, PQresultStatus, PGRES_FATAL_ERROR, res); }
char *PQresultErrorMessage(const PGresult *res) { LUMO_LAZY_CALL(libpq, PQresultErrorMessage, notLoaded, res); }
char *PQresultErrorField(const PGresult *res, int fieldcode)
{
    LUMO_LAZY_CALL(libpq, PQresultErrorField, nullptr, res, fieldcode);
}
void PQclear(PGresult *res) { LUMO_LAZY_CALL_VOID(libpq, PQclear, res); }
// The address of the message's terminating zero, which serves as an empty string in writable
// storage: for an array holding "ab", sizeof is 3 and index 2 is the terminator. PQcmdTuples does
// the same.
char *PQcmdStatus(PGresult *res) { LUMO_LAZY_CALL(libpq, PQcmdStatus, notLoaded + sizeof notLoaded - 1, res); }
char *PQcmdTuples(PGresult *res) { LUMO_LAZY_CALL(libpq, PQcmdTuples, notLoaded + sizeof notLoaded - 1, res); }
// With no rows reported, a loop over the rows never gets as far as PQgetvalue and its null
// pointer.
int PQntuples(const PGresult *res) { LUMO_LAZY_CALL(libpq, PQntuples, 0, res); }
char *PQgetvalue(const PGresult *res, int tup_num, int field_num)
{
    LUMO_LAZY_CALL(libpq, PQgetvalue, nullptr, res, tup_num, field_num);
}
int PQgetlength(const PGresult *res, int tup_num, int field_num)
{
    LUMO_LAZY_CALL(libpq, PQgetlength, 0, res, tup_num, field_num);
}
int PQgetisnull(const PGresult *res, int tup_num, int field_num)
{
    // Answers that the field is null, in step with PQgetvalue, so a caller that asks first does
    // not read the missing value.
    LUMO_LAZY_CALL(libpq, PQgetisnull, 1, res, tup_num, field_num);
}
unsigned char *PQunescapeBytea(const unsigned char *strtext, size_t *retbuflen)
{
    // When the library is missing, retbuflen is not written, so the returned pointer has to be
    // tested before the length is used.
    LUMO_LAZY_CALL(libpq, PQunescapeBytea, nullptr, strtext, retbuflen);
}

}  // extern "C"
#pragma GCC visibility pop
