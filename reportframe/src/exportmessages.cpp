/*
 * Supplies the export texts and the modal boxes that show them. Each text is looked up by its key
 * in one JSON resource at the moment of the call, so no text is kept here between calls. The two
 * questions and the warning share one box builder, which blocks until the user answers.
 */
#include "reportframe/exportmessages.h"

#include "resources.h"

#include "ui/localtext.h"
#include "ui/messagebox.h"

#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace reportframe::exportmessages {

namespace {

QString text(const QString &key)
{
    // Must precede the lookup, because the path below is read through the Qt resource system.
    initResources();
    return ui::localText(u":/reportframe/language/messages.json"_s, key);
}

} // namespace

QString sucesso() { return text(u"sucesso"_s); }
QString sobrescrever() { return text(u"sobrescrever"_s); }
QString visualizarPlanilha() { return text(u"visualizarPlanilha"_s); }
QString tituloConcluido() { return text(u"tituloConcluido"_s); }
QString erroGerarArquivo() { return text(u"erroGerarArquivo"_s); }
QString semPlanilha() { return text(u"semPlanilha"_s); }
QString tituloAdvertencia() { return text(u"tituloAdvertencia"_s); }
QString caminhoVazio() { return text(u"caminhoVazio"_s); }

namespace {

// A modal box with its own title; the standard boxes' button captions.
bool showBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text, bool yesNo)
{
    QMessageBox box(parent);
    box.setIcon(icon);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    // Line ends become a bare line feed, so "a\r\nb" reaches the box as "a\nb".
    box.setText(QString(text).replace(u"\r\n"_s, u"\n"_s));
    // With a single button there is nothing to choose, so the result is true however the box
    // closes.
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
    // Escape or closing the box counts as no, while Enter on the untouched box means yes.
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace

bool askOverwrite(QWidget *parent)
{
    return showBox(parent, QMessageBox::Warning, ui::MessageBox::caption(u"warning"_s), sobrescrever(), true);
}

bool askOpenSpreadsheet(QWidget *parent)
{
    return showBox(parent, QMessageBox::Question, tituloConcluido(), visualizarPlanilha(), true);
}

void warnNoSpreadsheetApplication(QWidget *parent)
{
    showBox(parent, QMessageBox::Warning, tituloAdvertencia(), semPlanilha(), false);
}

} // namespace reportframe::exportmessages
