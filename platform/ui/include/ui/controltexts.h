#pragma once
#include <QString>

#include <functional>

namespace ui {

// Texts of the library's controls (date edits, message boxes) that a
// translation file may replace: each control asks for its text by an
// identifier, with the text it shows when nobody gives another. The library's
// data module makes its localiser the source; without one the built-in
// texts stand.
//
// Identifiers:
//   date.today, date.clear   the date edit's calendar buttons ("Hoje", "Limpar";
//                            built-in texts in the active language,
//                            resources/language/controls.json)
//   date.invalid             the date edit's message for a date that does not
//                            exist; %1 stands for the typed text
//   dialog.<item>            message box titles and buttons: dialog.warning,
//                            dialog.error, dialog.information, dialog.confirmation,
//                            dialog.ok, dialog.yes, dialog.no (see MessageBox::caption)
using ControlTextSource = std::function<QString(const QString &identifier, const QString &builtIn)>;

void setControlTextSource(ControlTextSource source);
void clearControlTextSource();
QString controlText(const QString &identifier, const QString &builtIn);

} // namespace ui
