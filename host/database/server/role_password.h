#pragma once
#include <QString>

namespace hostdb {

// The password of the role NORDA_USER, a setting of the database:
//   1. the environment variable NORDA_ROLE_PASSWORD, when set and not empty;
//   2. else the key "role/password" of the INI file named by the environment
//      variable NORDA_SETTINGS_FILE;
//   3. else the built-in default (29 upper-case letters and digits), the same
//      as the library's default for its side.
// Never logged, shown or put into an error text.
QString configuredRolePassword();

// Compares without leaking the position of the first difference in time.
bool sameSecret(const QString &given, const QString &expected);

} // namespace hostdb
