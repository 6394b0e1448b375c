#pragma once
#include <QString>

namespace data {

// The password of the role that the connect-time statements enable, a
// setting shared with the database side: the environment variable
// NORDA_ROLE_PASSWORD when set and not empty, else the key "role/password" of
// the INI file named by NORDA_SETTINGS_FILE, else the deployed default (the
// build setting NORDA_DEFAULT_ROLE_PASSWORD).
// Never log, show or put it into an error text.
QString rolePassword();

// The SET ROLE statement for the role password; throws std::runtime_error
// (without the password in it) when the setting has characters other than
// letters, digits and '_', so that the setting can never change the statement.
QString setRoleStatement(const QString &password);

} // namespace data
