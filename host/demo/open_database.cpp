/*
 * Opens the database in three steps: an empty file is refused before the layer is called,
 * nordadb_open makes the connection, and a count on norda_fis.empresa shows whether the schema is
 * there. A failure at any step fills problem and returns null, after closing a handle that was
 * already open. On success the caller owns the handle and must release it with nordadb_close.
 */
#include "open_database.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

bool mentions(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// The layer's Oracle-style message, said for the person who started the host.
std::string openFailure(const std::string &file, std::string_view error)
{
    // These tests look for fragments of the layer's message, so if its wording changes the case
    // falls through to the general text at the end, which still carries the error.
    if (mentions(error, "ORA-00054"))
        return "the database file " + file +
               " is locked by another program. Close that program, or wait until it has finished, and start again.";
    if (mentions(error, "not a usable database"))
        return "the file " + file + " is not a database (it is another kind of file, or it is damaged).";
    if (mentions(error, "does not exist"))
        return "the database file " + file + " does not exist.";
    if (mentions(error, "cannot be opened"))
        return "the database file " + file + " cannot be opened: you may not read it, or its folder is missing.";
    return "cannot open the database " + file + ": " + std::string(error);
}

} // namespace

nordadb_handle *openHostDatabase(const std::string &database, const std::string &user, std::string &problem)
{
    // An existing file wins over the look of its name: with a file a=b.db on disk the messages
    // name it, while host=db1 without such a file counts as a connection. The flag shapes the
    // messages; nordadb_open makes its own choice.
    std::error_code ec;
    // A connection string is never echoed: it may hold a password.
    const bool connection = !std::filesystem::exists(database, ec)
        && (database.find('=') != std::string::npos || database.rfind("postgresql://", 0) == 0
            || database.rfind("postgres://", 0) == 0);
    const bool file = std::filesystem::is_regular_file(database, ec);
    // A folder or a missing name skips this test and is left to nordadb_open.
    if (file && std::filesystem::file_size(database, ec) == 0 && !ec) {
        problem = "the file " + database +
                  " is empty (0 bytes): it is not a database of this system. Make one with ven111-demo-db --out " +
                  database + ".";
        return nullptr;
    }
    // Another program's lock is waited for: say so before the wait starts.
    std::fprintf(stderr, "ven111-demo-host: opening the database %s (a lock held by another program is waited for up to 10 s)...\n",
                 connection ? "on the server" : database.c_str());
    nordadb_handle *handle = nordadb_open(nullptr, database.c_str(), user.c_str());
    if (!handle) {
        const std::string error = nordadb_last_error(nullptr);
        problem = connection ? "cannot connect to the database server: " + error : openFailure(database, error);
        return nullptr;
    }
    if (nordadb_exec(handle, "select count(*) from norda_fis.empresa") != 0) {
        // Copied before nordadb_close, because the layer's text is valid until the next call on
        // the handle.
        const std::string error = nordadb_last_error(handle);
        problem = mentions(error, "ORA-00942")
            ? "the database " + std::string(connection ? "on the server" : database) +
                  " is not a database of this system (it has no companies table NORDA_FIS.EMPRESA)."
            : "cannot read the database: " + error;
        nordadb_close(handle);
        return nullptr;
    }
    return handle;
}
