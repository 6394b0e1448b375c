// Every text the library shows is in the active language. The walk opens each
// window (and the states that bring texts of their own: a message box, the
// preview of a report, its context menu, the calendar, the wait window of a
// long report) in Portuguese, Spanish
// and English and lists every text of a Spanish or English screen that is
// still in another language: the Portuguese screen's text at the same place,
// the Spanish text on an English screen, or a text with letters that only
// Portuguese writes. Data (companies, column titles of a statement, field
// names) is left out. Then every language table of the library is read: each
// text has its three languages.
//
// A failure lists "<window> <object>.<property>: <text>" per text; a text that
// is rightly the same in two of the languages goes into sharedWords below.
#include "testsupport/host_database.h"

#include "db/connection.h"
#include "errors/tf_erro.h"
#include "errors/tf_processarcontabilizacaoinconsistencia.h"
#include "lookup/tf_pesquisaglobal.h"
#include "lookup/tf_pesquisaglobal2.h"
#include "lookup/tf_pesquisaglobal5.h"
#include "lookup/tf_pesquisaglobal5report.h"
#include "reportframe/tf_consult_form5.h"
#include "reportframe/tf_preview.h"
#include "reportframe/tf_print_form5.h"
#include "reportframe/tf_relatorioexportar.h"
#include "reportframe/tf_single_form5.h"
#include "report/viewer.h"
#include "ui/application.h"
#include "ui/dateedit.h"
#include "ui/languagedispatcher.h"
#include "ui/longtask.h"
#include "ui/texttable.h"
#include "ven111/tf_rcomissoesfaturamentoliquidacao.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Texts that are right in more than one of the languages (numbers written
// as #). The standard boxes' titles and buttons are English on Portuguese
// screens too.
const QStringList sharedWords = {
    u"OK"_s, u"&OK"_s, u"Zoom"_s, u"Excel"_s, u"PDF"_s, u"Error"_s, u"Total:#"_s, u"Empresa"_s,
    u"Agente"_s, u"&Imprime"_s, u"Imprime"_s, u"&Envia"_s, u"Exportar"_s, u"E&xportar"_s,
    u"Formato"_s, u"Página anterior"_s, u"Última página"_s, u"Página %# de %#"_s, u"Página # de #"_s,
    u"Documento"_s, u"F_Consult_Form5"_s, u"&Gráfico"_s, u"Mi&núsculas"_s, u"< Todos >"_s,
    u"Information"_s, u"Warning"_s, u"Confirm"_s, u"&Yes"_s, u"&No"_s,
};

// Texts that Spanish writes as Portuguese does; on an English screen they
// are still foreign.
const QStringList sharedWithSpanish = {u"Cancelar"_s, u"Exportar..."_s};

bool shared(const QString &text)
{
    return sharedWords.contains(text)
        || sharedWords.contains(QString(text).replace(QRegularExpression(u"\\d+"_s), u"#"_s));
}

// Letters that Portuguese writes and Spanish and English do not.
const QRegularExpression portugueseLetters(u"[ãõçâêôàÃÕÇÂÊÔÀ]"_s);

// One screen's texts by place ("<object path>.<property>").
using Texts = QMap<QString, QString>;

QString place(const QObject *object, const QObject *window)
{
    QStringList path;
    for (const QObject *o = object; o && o != window; o = o->parent())
        path.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName());
    return path.join(u'/');
}

// The texts a window shows: its title, the captions and hints of its visible
// controls, the items of its lists, the column titles of its grids and the
// captions of its menus. dataControls names the controls whose texts are data.
Texts shownTexts(QWidget *window, const QStringList &dataControls = {})
{
    Texts texts;
    const auto add = [&texts](const QString &where, const QString &text) {
        if (text.contains(QRegularExpression(u"\\p{L}"_s)))
            texts.insert(where, text);
    };
    add(u".windowTitle"_s, window->windowTitle());
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (!control->isVisibleTo(window) || dataControls.contains(control->objectName()))
            continue;
        const QString at = place(control, window);
        add(at + u".toolTip"_s, control->toolTip());
        if (auto *label = qobject_cast<QLabel *>(control))
            add(at + u".text"_s, label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(control))
            add(at + u".text"_s, button->text());
        else if (auto *group = qobject_cast<QGroupBox *>(control))
            add(at + u".title"_s, group->title());
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            for (int i = 0; i < combo->count(); ++i)
                add(at + u".item"_s + QString::number(i), combo->itemText(i));
        else if (auto *grid = qobject_cast<QTableView *>(control); grid && grid->model())
            for (int i = 0; i < grid->model()->columnCount(); ++i)
                add(at + u".column"_s + QString::number(i),
                    grid->model()->headerData(i, Qt::Horizontal).toString());
    }
    // Menu items: the window's own actions and those a menu shows.
    QList<QAction *> actions = window->findChildren<QAction *>() + window->actions();
    for (QAction *action : actions)
        if (!action->isSeparator() && !action->objectName().isEmpty())
            add(place(action, window) + u".text"_s, action->text());
    return texts;
}

Texts boxTexts(QMessageBox *box)
{
    Texts texts{{u"title"_s, box->windowTitle()}, {u"text"_s, box->text()}};
    for (QAbstractButton *button : box->buttons())
        texts.insert(u"button"_s + QString::number(box->buttons().indexOf(button)), button->text());
    return texts;
}

using Screens = QMap<QString, Texts>; // by screen name

// The texts of a screen that are not in its language.
QStringList foreignTexts(int language, const Screens &portuguese, const Screens &spanish, const Screens &shown)
{
    QStringList foreign;
    for (auto screen = shown.cbegin(); screen != shown.cend(); ++screen) {
        for (auto text = screen->cbegin(); text != screen->cend(); ++text) {
            if (shared(text.value())
                || (language == ui::LanguageDispatcher::Spanish && sharedWithSpanish.contains(text.value())))
                continue;
            const QString where = screen.key() + u' ' + text.key() + u": "_s + text.value();
            if (text.value().contains(portugueseLetters))
                foreign << where + u" (Portuguese letters)"_s;
            else if (portuguese.value(screen.key()).value(text.key()) == text.value())
                foreign << where + u" (as in Portuguese)"_s;
            else if (language == ui::LanguageDispatcher::English
                     && spanish.value(screen.key()).value(text.key()) == text.value())
                foreign << where + u" (as in Spanish)"_s;
        }
    }
    return foreign;
}

template <typename Window>
std::pair<QString, std::function<QWidget *()>> window(const char *name)
{
    return {QString::fromLatin1(name), [] { return new Window(ui::Application::instance().mainWindow()); }};
}

const QString companiesSql =
    u"SELECT codigo_empresa AS \"Código\", razao_social AS \"Razão Social\" FROM norda_fis.empresa"_s;

// Runs an action that opens modal windows; each is handed to `look` and closed.
// A long task's wait window is left alone: closing it would cancel the task.
void withModals(const std::function<void()> &action, const std::function<void(QWidget *)> &look)
{
    QWidget *last = nullptr;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == last || modal->objectName() == u"F_Aguarde"_s)
            return;
        last = modal;
        look(modal);
        if (QApplication::activeModalWidget() == modal)
            modal->close();
    });
    poll.start();
    action();
    poll.stop();
}

// Every screen of the library in the active language.
Screens walk()
{
    Screens screens;
    const std::pair<QString, std::function<QWidget *()>> windows[] = {
        window<TF_Print_Form5>("TF_Print_Form5"),
        window<TF_Single_Form5>("TF_Single_Form5"),
        window<TF_Consult_Form5>("TF_Consult_Form5"),
        window<TF_RelatorioExportar>("TF_RelatorioExportar"),
        window<TF_Preview>("TF_Preview"),
        window<TF_Erro>("TF_Erro"),
        window<TF_ProcessarContabilizacaoInconsistencia>("TF_ProcessarContabilizacaoInconsistencia"),
        {u"TF_PesquisaGlobal"_s,
         [] {
             auto *oldest = new TF_PesquisaGlobal(ui::Application::instance().mainWindow());
             oldest->Query().setSql(companiesSql + u" WHERE upper(razao_social) LIKE :WordSearch"_s);
             oldest->WordSearch = true;
             return oldest;
         }},
        window<TF_PesquisaGlobal2>("TF_PesquisaGlobal2"),
        window<TF_PesquisaGlobal5>("TF_PesquisaGlobal5"),
    };
    // A lookup's column titles and field list come from its caller's statement.
    const QStringList lookupData = {u"DBGrid1"_s, u"cxGrid1"_s, u"ComboBox1"_s};
    for (const auto &[name, create] : windows) {
        std::unique_ptr<QWidget> shown(create());
        shown->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown.get())) << name.toStdString();
        screens.insert(name, shownTexts(shown.get(), name.startsWith(u"TF_Pesquisa"_s) ? lookupData : QStringList()));
    }

    TF_PesquisaGlobal5Report report(ui::Application::instance().mainWindow());
    report.parametrosPesquisa.Sql = companiesSql;
    QTimer::singleShot(0, &report, [&] {
        (void)QTest::qWaitForWindowExposed(&report);
        screens.insert(u"TF_PesquisaGlobal5Report"_s, shownTexts(&report, lookupData));
        report.reject();
    });
    report.Open();

    // The report window: a refused filter, the calendar, the preview.
    TF_RComissoesFaturamentoLiquidacao ven111(ui::Application::instance().mainWindow());
    ven111.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&ven111));
    screens.insert(u"VEN111"_s, shownTexts(&ven111, {u"cmbEmpresa"_s}));

    ven111.edtDataFatIni->setDate(QDate(2026, 11, 30));
    ven111.edtDataFatFim->setDate(QDate(2025, 12, 1));
    withModals([&] { QTest::mouseClick(ven111.B_Visualiza, Qt::LeftButton); },
               [&](QWidget *modal) {
                   if (auto *box = qobject_cast<QMessageBox *>(modal))
                       screens.insert(u"VEN111 refused"_s, boxTexts(box));
               });

    ven111.edtDataFatIni->findChild<QAction *>(u"calendarButton"_s)->trigger();
    auto *calendar = ven111.edtDataFatIni->findChild<QWidget *>(u"calendarPopup"_s);
    EXPECT_TRUE(calendar && calendar->isVisible());
    if (calendar) {
        screens.insert(u"calendar"_s, shownTexts(calendar));
        calendar->hide();
    }

    ven111.edtDataFatIni->setDate(QDate(2025, 12, 1));
    ven111.edtDataFatFim->setDate(QDate(2026, 11, 30));
    QString status;
    withModals([&] { QTest::mouseClick(ven111.B_Visualiza, Qt::LeftButton); },
               [&](QWidget *modal) {
                   auto *preview = qobject_cast<TF_Preview *>(modal);
                   if (!preview)
                       return;
                   EXPECT_TRUE(QTest::qWaitFor([preview] { return preview->ppViewer1->complete(); }, 20000));
                   preview->ppViewer1->lastPage();
                   preview->ppViewer1->firstPage();
                   status = preview->L_Status->text();
                   screens.insert(u"preview"_s, shownTexts(preview));
                   auto *menu = preview->findChild<QMenu *>(u"PopupMenu1"_s);
                   EXPECT_TRUE(menu);
                   if (menu)
                       screens.insert(u"preview menu"_s, shownTexts(menu));
               });
    EXPECT_TRUE(screens.contains(u"preview"_s)) << "the demo period shows a report";

    // The wait window of a long report: its title, its step and Cancelar.
    {
        ui::LongTask task(&ven111, ui::LongTask::queryingText());
        QTest::qWait(400); // past the moment a quick task never shows the window
        task.step(ui::LongTask::queryingText());
        EXPECT_TRUE(task.window()) << "the wait window shows once the task has taken a while";
        if (task.window()) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(task.window()));
            screens.insert(u"wait window"_s, shownTexts(task.window()));
            task.step(ui::LongTask::pageText(3));
            screens.insert(u"wait window, paging"_s, shownTexts(task.window()));
        }
    }
    EXPECT_TRUE(status.contains(u'1')) << "the status line names the page: " << status.toStdString();
    return screens;
}

} // namespace

TEST(LanguageWalk, EveryScreenSpeaksTheActiveLanguage)
{
    ui::Application::instance().ensureGuiApplication();
    testsupport::HostDatabase hdb;
    hdb.database();
    hdb.connection().execute(u"BEGIN NORDA.PKG_NORDA.SET_EMPRESA(1); END;"_s);

    ui::LanguageDispatcher &languages = ui::LanguageDispatcher::instance();
    QMap<int, Screens> walked;
    for (const int language : {ui::LanguageDispatcher::Portuguese, ui::LanguageDispatcher::Spanish,
                               ui::LanguageDispatcher::English}) {
        languages.setActiveLanguage(language);
        walked.insert(language, walk());
    }
    languages.setActiveLanguage(ui::LanguageDispatcher::Portuguese);

    for (const int language : {ui::LanguageDispatcher::Spanish, ui::LanguageDispatcher::English}) {
        const QStringList foreign = foreignTexts(language, walked[ui::LanguageDispatcher::Portuguese],
                                                 walked[ui::LanguageDispatcher::Spanish], walked[language]);
        EXPECT_TRUE(foreign.isEmpty()) << "Not in " << ui::LanguageDispatcher::languageKey(language).toStdString()
                                       << ":\n" << foreign.join(u'\n').toStdString();
    }
    // The texts added for exporting from the preview and for the wait window
    // were on screen in every language, so the check above saw them.
    const std::pair<QString, QString> required[] = {
        {u"preview"_s, u"B_Exportar.text"_s},          {u"preview"_s, u"B_Exportar.toolTip"_s},
        {u"preview menu"_s, u"Exportar1.text"_s},     {u"wait window"_s, u".windowTitle"_s},
        {u"wait window"_s, u"L_Etapa.text"_s},        {u"wait window"_s, u"B_Cancelar.text"_s},
        {u"wait window, paging"_s, u"L_Etapa.text"_s},
    };
    for (const int language : walked.keys())
        for (const auto &[screen, wanted] : required) {
            const QStringList places = walked[language].value(screen).keys();
            EXPECT_TRUE(std::any_of(places.cbegin(), places.cend(),
                                    [&](const QString &at) { return at.endsWith(wanted); }))
                << screen.toStdString() << " " << wanted.toStdString() << " in language " << language;
        }
    // Every screen was seen in each language.
    EXPECT_EQ(walked[ui::LanguageDispatcher::Spanish].keys(), walked[ui::LanguageDispatcher::Portuguese].keys());
    EXPECT_EQ(walked[ui::LanguageDispatcher::English].keys(), walked[ui::LanguageDispatcher::Portuguese].keys());
}

// The tables hold the texts that code shows too (messages, status lines):
// each of their texts has its Spanish and English, neither of them Portuguese.
// Runs after the walk, which registered every layer's tables.
TEST(LanguageWalk, EveryLanguageTableHasTheThreeLanguages)
{
    QStringList tables, faults;
    for (QDirIterator it(u":/"_s, {u"*.json"_s}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (!path.contains(u"/language/"_s))
            continue;
        tables << path;
        const ui::TextTable table = ui::TextTable::load(path);
        for (const ui::TextTable::Entry &entry : table.entries()) {
            const QString where = path + u' ' + entry.object + u'.' + entry.property + u": "_s;
            if (entry.pt.isEmpty() || entry.es.isEmpty() || entry.en.isEmpty())
                faults << where + u"a language is missing"_s;
            for (const QString &text : {entry.es, entry.en}) {
                if (text.contains(portugueseLetters) && !shared(text))
                    faults << where + text + u" (Portuguese letters)"_s;
            }
            if (entry.en == entry.pt && entry.en.contains(QRegularExpression(u"\\p{L}"_s))
                && !shared(entry.en) && entry.pt != entry.es)
                faults << where + entry.en + u" (English as in Portuguese)"_s;
        }
    }
    EXPECT_GE(tables.size(), 10) << tables.join(u'\n').toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}
