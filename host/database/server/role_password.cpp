/*
 * Looks up the role's password through a chain of sources, where an empty value counts as missing
 * and hands over to the next, and compares two passwords over their whole length.
 */
#include "role_password.h"

#include <QSettings>
#include <algorithm>

namespace hostdb {

namespace {
constexpr char16_t kDefaultRolePassword[] = u"N7LE6WCX8D8C9I1P6T8C8Y6S0C4AG";
}

QString configuredRolePassword()
{
    const QString fromEnvironment = qEnvironmentVariable("NORDA_ROLE_PASSWORD");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString settingsFile = qEnvironmentVariable("NORDA_SETTINGS_FILE");
    if (!settingsFile.isEmpty()) {
        const QString fromFile = QSettings(settingsFile, QSettings::IniFormat)
                                     .value(QStringLiteral("role/password")).toString();
        if (!fromFile.isEmpty())
            return fromFile;
    }
    return QString::fromUtf16(kDefaultRolePassword);
}

bool sameSecret(const QString &given, const QString &expected)
{
    const QByteArray a = given.toUtf8(), b = expected.toUtf8();
    const qsizetype n = std::max(a.size(), b.size());
    // Starts at 1 when the lengths differ: the loop pads the shorter text with zero bytes, so "a"
    // and "a" plus a zero byte would otherwise match.
    unsigned difference = a.size() != b.size() ? 1u : 0u;
    for (qsizetype i = 0; i < n; ++i)
        difference |= unsigned(uchar(i < a.size() ? a[i] : 0) ^ uchar(i < b.size() ? b[i] : 0));
    return difference == 0;
}

} // namespace hostdb
