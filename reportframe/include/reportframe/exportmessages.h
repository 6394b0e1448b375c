#pragma once
#include <QString>

class QWidget;

namespace reportframe {

// The texts and boxes of the export routines, in the active language
// (resources/language/messages.json). Texts break lines with CR LF.
namespace exportmessages {

QString sucesso();             // "Relatório exportado com sucesso"
QString sobrescrever();        // overwrite question
QString visualizarPlanilha();  // "Exportação concluída! ..."
QString tituloConcluido();     // ".:: Processo Concluído ::."
QString erroGerarArquivo();    // "Erro ao Gerar Arquivo! ..."
QString semPlanilha();         // no spreadsheet application started
QString tituloAdvertencia();   // ".:: Advertência ::."
QString caminhoVazio();        // the export window's empty path

// Warning box with Yes and No (titles and buttons of the standard boxes);
// true for Yes.
bool askOverwrite(QWidget *parent);
// "Deseja visualizar a planilha?": question icon, its own title, Yes and No.
bool askOpenSpreadsheet(QWidget *parent);
// The warning that no spreadsheet application could be started (OK).
void warnNoSpreadsheetApplication(QWidget *parent);

} // namespace exportmessages

} // namespace reportframe
