/*
 * Shows modal message boxes with titles and buttons in the active language. The public functions
 * choose icon, title item and buttons, and show builds the box, waits for the answer and returns
 * the role of the button used. Captions come from a table loaded once on first use and then pass
 * through controlText.
 */
#include "ui/messagebox.h"

#include "ui/controltexts.h"
#include "ui/languagedispatcher.h"
#include "ui/texttable.h"

#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Resources of a static library register only when named from its code.
static void initUiResources()
{
    Q_INIT_RESOURCE(norda_ui);
}

namespace ui {

namespace {

const TextTable &captions()
{
    static const TextTable table = (initUiResources(), TextTable::load(QStringLiteral(":/ui/messagebox.json")));
    return table;
}

// Texts from the database and from other systems break lines with CR LF.
QString withLineBreaks(QString text)
{
    // The pair must go first: replacing single carriage returns before it would turn one CR LF
    // into two line breaks.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QMessageBox::ButtonRole show(QWidget *parent, QMessageBox::Icon icon, const QString &titleItem,
                             const QString &text, bool yesNo)
{
    QMessageBox box(parent);
    box.setIcon(icon);
    box.setWindowTitle(MessageBox::caption(titleItem));
    box.setText(withLineBreaks(text));
    // Without this Qt may take a text containing tags for rich text and hide parts of it.
    box.setTextFormat(Qt::PlainText);
    if (yesNo) {
        QPushButton *yes = box.addButton(MessageBox::caption(u"yes"_s), QMessageBox::YesRole);
        QPushButton *no = box.addButton(MessageBox::caption(u"no"_s), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        // Closing the box with Esc counts as No, so question returns false; Enter takes the
        // default button, Yes.
        box.setEscapeButton(no);
    } else {
        QPushButton *ok = box.addButton(MessageBox::caption(u"ok"_s), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
    }
    box.exec();
    return box.buttonRole(box.clickedButton());
}

} // namespace

QString MessageBox::caption(const QString &item)
{
    int language = LanguageDispatcher::instance().activeLanguage();
    // A number without a language key, for instance before a valid one has been set, gets the
    // Portuguese captions.
    if (LanguageDispatcher::languageKey(language).isEmpty())
        language = LanguageDispatcher::Portuguese;
    // An item missing from the table is no error here: controlText then gets a null text with the
    // key, such as "dialog.yes" for the item "yes".
    const TextTable::Entry *entry = captions().find(item, QString());
    // A translation file may give the control texts its own words.
    return controlText(u"dialog."_s + item, entry ? entry->text(language) : QString());
}

void MessageBox::information(QWidget *parent, const QString &text)
{
    show(parent, QMessageBox::Information, u"information"_s, text, false);
}

void MessageBox::warning(QWidget *parent, const QString &text)
{
    show(parent, QMessageBox::Warning, u"warning"_s, text, false);
}

void MessageBox::error(QWidget *parent, const QString &text)
{
    show(parent, QMessageBox::Critical, u"error"_s, text, false);
}

bool MessageBox::question(QWidget *parent, const QString &text)
{
    return show(parent, QMessageBox::Question, u"confirmation"_s, text, true) == QMessageBox::YesRole;
}

} // namespace ui
