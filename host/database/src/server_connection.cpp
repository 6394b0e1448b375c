/*
 * Owns one libpq connection from constructor to destructor and runs SQL on it, turning server
 * errors into std::runtime_error. exec and value both go through run, which frees each result
 * automatically.
 */
#include "hostdb/server_connection.h"

#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

namespace hostdb {

ServerConnection::ServerConnection(const QString &connectString, const char *applicationName)
{
    const QByteArray target = connectString.toUtf8();
    const char *keys[] = {"dbname", "application_name", nullptr};
    const char *values[] = {target.constData(), applicationName, nullptr};
    m_conn = PQconnectdbParams(keys, values, 1);   // dbname expanded: keywords or a URI
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // Copied before PQfinish frees it. The destructor doesn't run when a constructor throws,
        // so the connection is closed here.
        const std::string message = std::string("cannot connect: ") + PQerrorMessage(m_conn);
        PQfinish(m_conn);
        throw std::runtime_error(message);
    }
}

ServerConnection::~ServerConnection()
{
    PQfinish(m_conn);
}

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

Result run(pg_conn *conn, const QString &sql)
{
    Result r(PQexec(conn, sql.toUtf8().constData()), &PQclear);
    const ExecStatusType status = PQresultStatus(r.get());
    // Other outcomes throw, including the start of a COPY.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const char *error = PQresultErrorMessage(r.get());
        // With no result at all the message is empty, so the status name stands in.
        throw std::runtime_error("postgresql: " + std::string(*error ? error : PQresStatus(status)));
    }
    return r;
}

} // namespace

void ServerConnection::exec(const QString &sql) const
{
    run(m_conn, sql);
}

QString ServerConnection::value(const QString &sql) const
{
    const Result r = run(m_conn, sql);
    // No row gives a null QString; an SQL NULL gives an empty one.
    return PQntuples(r.get()) > 0 && PQnfields(r.get()) > 0 ? QString::fromUtf8(PQgetvalue(r.get(), 0, 0)) : QString();
}

} // namespace hostdb
