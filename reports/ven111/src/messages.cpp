/*
 * Looks up the user's texts by key in the JSON language resource. Each call makes sure that the
 * resources are registered and asks ui::localText again, so the functions also work before a
 * report object exists and keep no text of their own.
 */
#include "ven111/filters.h"

#include "ven111/statements.h"

#include "ui/localtext.h"

namespace ven111::messages {

namespace {

QString text(const QString &key)
{
    ensureResources();
    return ui::localText(QStringLiteral(":/ven111/language/messages.json"), key);
}

} // namespace

QString missingDate() { return text(QStringLiteral("missingDate")); }
QString reversedDates() { return text(QStringLiteral("reversedDates")); }
QString noData() { return text(QStringLiteral("noData")); }
QString invalidAgent() { return text(QStringLiteral("invalidAgent")); }
QString missingCompany() { return text(QStringLiteral("missingCompany")); }
QString allTeamsAtStart() { return text(QStringLiteral("allTeamsAtStart")); }
QString allTeams() { return text(QStringLiteral("allTeams")); }
QString allAgents() { return text(QStringLiteral("allAgents")); }

} // namespace ven111::messages
