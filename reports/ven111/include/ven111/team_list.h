#pragma once
#include <QString>
#include <QStringList>

namespace ven111 {

// The sales teams typed in the team box, one code per line.
struct TeamList {
    QStringList codes;     // trimmed, blank lines skipped, duplicates kept
    QString header;        // as the report header prints it: "10, 20" or "< Todas >"
    bool filtered = false; // false when the box is blank: every team
};

TeamList parseTeamList(const QString &memoText);

} // namespace ven111
