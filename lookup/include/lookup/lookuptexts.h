#pragma once
#include <QString>

class QWidget;

namespace lookup {

// Gives a lookup dialog the texts the four dialogs share and, when named, the
// table of its own (":/lookup/language/<file>.json"), in the active language.
void translateLookup(QWidget *dialog, const QString &ownTable = QString());

// A message of the lookup dialogs in the active language, by its key in
// resources/language/messages.json.
QString lookupMessage(const QString &key);

} // namespace lookup
