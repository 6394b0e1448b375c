#pragma once
#include "db/export.h"
#include "db/field.h"
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

class Connection;

// The database "server" side: the host's schema objects and routines. Every
// backend calls onConnect() on every new connection before the connection is
// handed out (Connection::driver() tells which backend it is).
//
// On PostgreSQL the host's objects live in the server itself (real schemas,
// PL/pgSQL routines, see host/database); the names translate as:
//   schema.object             -> schema.object
//   schema.pkg.member[(args)] -> schema.pkg__member(args)
// and the sessionObjects() are session lists, so that a hot standby and a
// read-only login keep them too: views over the session setting of the same
// name (made by ora.create_session_list, ora_dialect.sql), changed only as
//   INSERT INTO l (c1, c2) VALUES (a, b), (x, y)
//       -> SELECT l__insert(c1 => a, c2 => b) UNION ALL SELECT l__insert(c1 => x, c2 => y)
//   DELETE [FROM] l [alias] [WHERE cond]
//       -> SELECT * FROM ora.session_list_keep('l', <the rows cond leaves, as JSON>)
//
// Naming contract with the Oracle translation (identifiers compared without
// regard to case, translated to lower case):
//   schema.object            -> schema__object        (table or view; schemas:
//                                those schemas() names)
//   schema.func(args)        -> schema__func(args)     (SQL function)
//   schema.pkg.member[(args)]-> schema__pkg__member(args) (SQL function; bare
//                                name without parentheses = no arguments)
//   BEGIN call; stmt; END;   -> each call as "SELECT fn(args)", each statement
//                                as itself, inside one savepoint
//   SET ROLE r IDENTIFIED BY p -> checkRolePassword(r, p) (never logged)
// Session-private objects (norda.clausula_in, norda.norda_session, the
// per-connection package state) are TEMP objects created by onConnect() on
// SQLite, and session settings on PostgreSQL.
class NORDADB_API ServerExtension {
public:
    virtual ~ServerExtension() = default;
    virtual void onConnect(Connection &connection) = 0;
    // Throws db::Error like the database would ("ORA-01979: missing or
    // invalid password for role 'X'") when the password is wrong.
    virtual void checkRolePassword(Connection &connection, const QString &role,
                                   const QString &password) = 0;
    // Oracle names of the session-private objects ("norda.clausula_in").
    virtual QStringList sessionObjects() const { return {}; }
    // The host's Oracle schemas ("norda_fin"): schema.object and
    // schema.package.member in statements name objects of these.
    virtual QStringList schemas() const { return {}; }
    // Text bound where the server expects a number or a date (Oracle converts
    // it with the session's NLS settings): the value to bind instead, or a
    // db::Error (ORA-01722, ORA-01861). By default the text goes as it is.
    virtual QVariant convertBoundText(FieldType, const QString &text) const { return text; }
};

// Installed once by the host database library at load time.
NORDADB_API void setServerExtension(ServerExtension *extension);
NORDADB_API ServerExtension *serverExtension();

} // namespace db
