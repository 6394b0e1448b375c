/* C interface of the database layer, for host applications. */
#ifndef NORDADB_H
#define NORDADB_H

#ifdef __cplusplus
extern "C" {
#endif

#define NORDADB_EXPORT __attribute__((visibility("default")))

/* A connection of the layer's default session (in C++ it is a db::Connection).
   No C++ exception ever crosses these functions. Every text is UTF-8: text
   that is not (a Latin-1 "S\xE3o Paulo") is refused with ORA-29275, never
   stored with its bytes replaced. Statements are Oracle SQL: the backends' own
   commands (PRAGMA, ATTACH, VACUUM, COPY, ALTER SYSTEM, SET of a setting or of
   the session's authorization) are refused with ORA-00900 or ORA-01031. */
typedef struct nordadb_handle nordadb_handle;

/* Opens a connection in the process's default session. driver: "sqlite"
   (connect_string: the database file; user: the database user name),
   "postgresql" (connect_string: a libpq connection string or postgresql://
   URI; user: the login when the string names none), or NULL to choose by
   the connect string: an existing file, or a name that is neither such a
   URI nor libpq "keyword=value" pairs, is a SQLite file ("a=b.db" is one).
   Returns NULL on failure (read the reason with nordadb_last_error(NULL)). */
NORDADB_EXPORT nordadb_handle *nordadb_open(const char *driver, const char *connect_string,
                                            const char *user);
/* As nordadb_open, but creates the database file when it does not exist
   (nordadb_open never creates one: a missing file is an error). */
NORDADB_EXPORT nordadb_handle *nordadb_create(const char *driver, const char *connect_string,
                                              const char *user);
/* Runs one statement or PL/SQL block; returns 0 on success, -1 on failure. */
NORDADB_EXPORT int nordadb_exec(nordadb_handle *handle, const char *sql);
/* Last error of the handle (or of the last failed open when handle is NULL),
   UTF-8, valid until the next call on that handle; "" when none. */
NORDADB_EXPORT const char *nordadb_last_error(nordadb_handle *handle);
/* Closes a handle of the default session; NULL or an unknown handle is ignored. */
NORDADB_EXPORT void nordadb_close(nordadb_handle *handle);

#ifdef __cplusplus
}
#endif
#endif
