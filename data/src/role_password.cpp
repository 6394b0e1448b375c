/*
 * Finds the role password and builds the statement that enables the role. Sources are tried in a
 * fixed order, and an empty value counts as not set, so the search moves on to the next one.
 */
#include "data/role_password.h"

#include <QRegularExpression>
#include <QSettings>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace data {

QString rolePassword()
{
    const QString fromEnvironment = qEnvironmentVariable("NORDA_ROLE_PASSWORD");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString settingsFile = qEnvironmentVariable("NORDA_SETTINGS_FILE");
    if (!settingsFile.isEmpty()) {
        // In an INI file this key is the entry "password" in the section "[role]".
        const QString fromFile = QSettings(settingsFile, QSettings::IniFormat).value(u"role/password"_s).toString();
        if (!fromFile.isEmpty())
            return fromFile;
    }
    return QString::fromLatin1(NORDA_DEFAULT_ROLE_PASSWORD);
}

QString setRoleStatement(const QString &password)
{
    // The statement cannot take a bound value: only a plain word may go in.
    static const QRegularExpression plainWord(u"^[A-Za-z0-9_]+$"_s);
    // An empty password is refused too, as the pattern needs at least one character.
    if (!plainWord.match(password).hasMatch())
        throw std::runtime_error("Invalid role password setting (letters, digits and '_' only)");
    return u"SET ROLE NORDA_USER IDENTIFIED BY "_s + password;
}

} // namespace data
