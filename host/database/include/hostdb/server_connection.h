#pragma once
#include <QString>

struct pg_conn;

namespace hostdb {

// A plain libpq connection for setting up and administering a server's
// databases (loading, roles, checks), outside the library's database layer:
// statements run as they stand, and a failure throws std::runtime_error with
// the server's message.
class ServerConnection {
public:
    // connectString: libpq keywords or a postgresql:// URI.
    // applicationName: what pg_stat_activity shows for the connection.
    explicit ServerConnection(const QString &connectString, const char *applicationName = "norda");
    ~ServerConnection();
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    // One or more statements.
    void exec(const QString &sql) const;
    // The first column of the first row; a null string when there is none.
    QString value(const QString &sql) const;

    pg_conn *handle() const { return m_conn; }

private:
    pg_conn *m_conn = nullptr;
};

} // namespace hostdb
