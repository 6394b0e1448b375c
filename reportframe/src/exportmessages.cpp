#include "reportframe/exportmessages.h"

#include "ui/messagebox.h"

#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace reportframe::exportmessages {

const QString sucesso = u"Relatório exportado com sucesso"_s;
const QString sobrescrever = u"O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"_s;
const QString visualizarPlanilha = u"Exportação concluída! \r\nDeseja visualizar a planilha?"_s;
const QString tituloConcluido = u".:: Processo Concluído ::."_s;
const QString erroGerarArquivo =
    u"Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice."_s;
const QString semPlanilha = u"Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                            u"Verifique se algum destes softwares estão instalado!"_s;
const QString tituloAdvertencia = u".:: Advertência ::."_s;
const QString caminhoVazio = u"Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"_s;

namespace {

// A modal box with its own title; the standard boxes' button captions.
bool showBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text, bool yesNo)
{
    QMessageBox box(parent);
    box.setIcon(icon);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(QString(text).replace(u"\r\n"_s, u"\n"_s));
    if (!yesNo) {
        QPushButton *ok = box.addButton(ui::MessageBox::caption(u"ok"_s), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        box.exec();
        return true;
    }
    QPushButton *yes = box.addButton(ui::MessageBox::caption(u"yes"_s), QMessageBox::YesRole);
    QPushButton *no = box.addButton(ui::MessageBox::caption(u"no"_s), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace

bool askOverwrite(QWidget *parent)
{
    return showBox(parent, QMessageBox::Warning, ui::MessageBox::caption(u"warning"_s), sobrescrever, true);
}

bool askOpenSpreadsheet(QWidget *parent)
{
    return showBox(parent, QMessageBox::Question, tituloConcluido, visualizarPlanilha, true);
}

void warnNoSpreadsheetApplication(QWidget *parent)
{
    showBox(parent, QMessageBox::Warning, tituloAdvertencia, semPlanilha, false);
}

} // namespace reportframe::exportmessages
