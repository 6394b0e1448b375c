#include "session_rows.h"

#include <utility>
#include <vector>

std::string sqlLiteral(const std::string &text)
{
    std::string literal = "'";
    for (const char c : text) {
        literal += c;
        if (c == '\'')
            literal += '\'';
    }
    return literal + "'";
}

bool writeSessionRows(nordadb_handle *handle, const DemoOptions &options)
{
    const std::string company = std::to_string(options.company);
    if (nordadb_exec(handle, ("BEGIN NORDA.PKG_NORDA.SET_EMPRESA(" + company + "); END;").c_str()) != 0)
        return false;
    // The driver parameters name the database file and the user, as the
    // library would need them to connect by itself. No password: the file
    // database has none, and the host never hands one out in clear.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"LANGUAGE", std::to_string(options.language)},
        {"DEFAULT COMPANY", company},
        {"SERVER NAME", options.database},
        {"USER NAME", options.user},
    };
    int order = 1;
    for (const auto &[name, value] : rows) {
        const std::string insert = "insert into norda.norda_session (name, c_value, n_value) values (" +
                                   sqlLiteral("*BDE*" + name) + ", " + sqlLiteral(value) + ", " +
                                   std::to_string(order++) + ")";
        if (nordadb_exec(handle, insert.c_str()) != 0)
            return false;
    }
    return true;
}
