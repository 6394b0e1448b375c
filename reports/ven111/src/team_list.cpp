/*
 * Splits the team box's text into codes and a header text: the lines "10", "" and " 20" give two
 * codes and "10, 20".
 */
#include "ven111/team_list.h"

namespace ven111 {

TeamList parseTeamList(const QString &memoText)
{
    TeamList list;
    if (memoText.trimmed().isEmpty()) {
        list.header = QStringLiteral("< Todas >");
        return list;
    }
    list.filtered = true;
    for (const QString &line : memoText.split(u'\n')) {
        const QString code = line.trimmed();
        if (!code.isEmpty())
            list.codes.append(code);
    }
    list.header = list.codes.join(QStringLiteral(", "));
    return list;
}

} // namespace ven111
