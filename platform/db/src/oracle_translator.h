#pragma once
#include "db/export.h"
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace db::sql {

// The SQL dialect a translation is made for.
enum class Dialect { Sqlite, Postgres };

// The schemas of the installed server extension (db::ServerExtension::schemas()).
NORDADB_API QStringList serverSchemas();

// How the target names things the statements name.
struct Target {
    Dialect dialect = Dialect::Sqlite;
    // Session-private objects ("norda.clausula_in"): session lists on
    // PostgreSQL, whose INSERT and DELETE become calls (see db/server.h).
    QStringList sessionObjects;
    // The schemas whose objects statements name ("norda_fin" in
    // norda_fin.titulo): by default those of the installed server extension.
    QStringList schemas = serverSchemas();
};

// The backend's form of one Oracle statement or PL/SQL block.
struct Translation {
    enum class Kind { Statement, Block };
    Kind kind = Kind::Statement;
    // One statement, or the steps of a block in order (run inside one savepoint).
    QStringList statements;
    // Result column names that come back as written (quoted identifiers and
    // the headings given to unaliased expressions); all others are upper-cased.
    QStringList keepCaseNames;
    // PostgreSQL: per statement, the parameter name of $1, $2, ... (":name"
    // matched without regard to case; one number per name).
    std::vector<QStringList> parameters;
};

// Translates Oracle SQL to the target's SQL; throws db::Error (ORA-00900)
// naming the construct it cannot handle. Pure: same text, same result.
NORDADB_API Translation translate(const QString &oracleSql, const Target &target = {});

// "SET ROLE r IDENTIFIED BY p": the role and its password. Not cached and
// never echoed: errors about it never carry the statement text.
struct RoleRequest {
    QString role;
    QString password;
};
// nullopt when the statement is not a SET ROLE; throws when it is malformed.
NORDADB_API std::optional<RoleRequest> parseSetRole(const QString &oracleSql);

// The result column name as Oracle reports it.
NORDADB_API QString oracleColumnName(const QString &sqliteName, const QStringList &keepCaseNames);

} // namespace db::sql
