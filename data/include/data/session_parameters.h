#pragma once
#include <QString>
#include <QStringList>

// Reads the connection parameters that the host left for the library in
// norda.norda_session (rows named "*BDE*<parameter>", in n_value order) and
// deletes those rows. Returns "NAME=value" lines joined with "\n"; every
// "*BDE*" inside a name is removed, a null value reads as empty text.
// Rows with other names are neither read nor deleted.
QString LerParametrosSessao();

namespace data {
// Splits parameter text into list entries the way a text list does: at "\r\n",
// "\r" or "\n"; an empty text gives no entry, a final line break no extra one.
QStringList splitParameterLines(const QString &text);
} // namespace data
