#pragma once
#include <QString>

class QWidget;

namespace reportframe {

// The texts and boxes of the export routines. Texts break lines with CR LF.
namespace exportmessages {

extern const QString sucesso;             // "Relatório exportado com sucesso"
extern const QString sobrescrever;        // overwrite question
extern const QString visualizarPlanilha;  // "Exportação concluída! ..."
extern const QString tituloConcluido;     // ".:: Processo Concluído ::."
extern const QString erroGerarArquivo;    // "Erro ao Gerar Arquivo! ..."
extern const QString semPlanilha;         // no spreadsheet application started
extern const QString tituloAdvertencia;   // ".:: Advertência ::."
extern const QString caminhoVazio;        // the export window's empty path

// Warning box with Yes and No (titles and buttons of the standard boxes);
// true for Yes.
bool askOverwrite(QWidget *parent);
// "Deseja visualizar a planilha?": question icon, its own title, Yes and No.
bool askOpenSpreadsheet(QWidget *parent);
// The warning that no spreadsheet application could be started (OK).
void warnNoSpreadsheetApplication(QWidget *parent);

} // namespace exportmessages

} // namespace reportframe
