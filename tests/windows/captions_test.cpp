// Every window of the library shows its captions whole, in each language:
// no label, button or list item is wider than the control that holds it.
#include "testsupport/clipped_texts.h"
#include "testsupport/host_database.h"

#include "db/connection.h"
#include "db/query.h"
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
#include "ui/application.h"
#include "ui/languagedispatcher.h"
#include "ven111/tf_rcomissoesfaturamentoliquidacao.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using WindowFactory = std::function<QWidget *()>;

const QString companiesSql =
    u"SELECT codigo_empresa AS \"Código\", razao_social AS \"Razão Social\" FROM norda_fis.empresa"_s;

// Pairs a name with a factory rather than a finished window, so the test can build a fresh one
// under each language. The name is kept as a bare pointer, which is fine for the string literals
// passed here.
template <typename Window>
std::pair<const char *, WindowFactory> window(const char *name)
{
    return {name, [] { return new Window(ui::Application::instance().mainWindow()); }};
}

} // namespace

TEST(Captions, EveryWindowShowsItsTextsWhole)
{
    ui::Application::instance().ensureGuiApplication();
    testsupport::HostDatabase hdb;
    hdb.database();
    hdb.connection().execute(u"BEGIN NORDA.PKG_NORDA.SET_EMPRESA(1); END;"_s);

    // Eleven factories run once per language, so the loop below builds 33 windows.
    const std::pair<const char *, WindowFactory> windows[] = {
        window<TF_Print_Form5>("TF_Print_Form5"),
        window<TF_Single_Form5>("TF_Single_Form5"),
        window<TF_Consult_Form5>("TF_Consult_Form5"),
        window<TF_RelatorioExportar>("TF_RelatorioExportar"),
        window<TF_Preview>("TF_Preview"),
        window<TF_RComissoesFaturamentoLiquidacao>("TF_RComissoesFaturamentoLiquidacao"),
        window<TF_Erro>("TF_Erro"),
        window<TF_ProcessarContabilizacaoInconsistencia>("TF_ProcessarContabilizacaoInconsistencia"),
        {"TF_PesquisaGlobal",
         [] {
             // It opens its caller's statement when shown.
             auto *oldest = new TF_PesquisaGlobal(ui::Application::instance().mainWindow());
             // The statement and the flag are set here because the loop calls show() as soon as
             // the factory returns.
             oldest->Query().setSql(companiesSql + u" WHERE upper(razao_social) LIKE :WordSearch"_s);
             oldest->WordSearch = true;
             return oldest;
         }},
        window<TF_PesquisaGlobal2>("TF_PesquisaGlobal2"),
        window<TF_PesquisaGlobal5>("TF_PesquisaGlobal5"),
    };
    // A window that cannot show without a message has failed: the box is closed and named.
    QStringList unexpected;
    // The watchdog's lambda reads these variables by reference, so they are declared before the
    // timer and outlive it. Setting current before a window is created ties a box raised in its
    // constructor to the right name.
    const char *current = "";
    QWidget *expectedModal = nullptr;
    QTimer watchdog;
    // The timer also fires inside the nested event loop of a modal box, so a message that blocks
    // show() gets closed instead of hanging the test.
    QObject::connect(&watchdog, &QTimer::timeout, [&unexpected, &current, &expectedModal] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != expectedModal) {
            // A message box is reported by its text, any other modal window by its class name, as
            // in "TF_Erro: QDialog".
            const auto *box = qobject_cast<QMessageBox *>(modal);
            unexpected << QString::fromLatin1(current) + u": "_s
                              + (box ? box->text() : QString::fromLatin1(modal->metaObject()->className()));
            modal->close();
        }
    });
    watchdog.start(20);
    ui::LanguageDispatcher &languages = ui::LanguageDispatcher::instance();
    for (const int language : {ui::LanguageDispatcher::Portuguese, ui::LanguageDispatcher::Spanish,
                               ui::LanguageDispatcher::English}) {
        // The language is switched before the factories run, so each window is both built and
        // shown under it.
        languages.setActiveLanguage(language);
        for (const auto &[name, create] : windows) {
            current = name;
            std::unique_ptr<QWidget> shown(create());
            shown->show();
            // An unexposed window ends the whole test, while a clipped text only records a
            // failure, so one run can list the clipped texts of several windows and languages.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get())) << name;
            const QStringList clipped = testsupport::clippedTexts(shown.get());
            EXPECT_TRUE(clipped.isEmpty()) << name << " in "
                                           << ui::LanguageDispatcher::languageKey(language).toStdString() << ":\n"
                                           << clipped.join(u'\n').toStdString();
        }
        // The report lookup searches when shown: it is seen through its Open.
        current = "TF_PesquisaGlobal5Report";
        TF_PesquisaGlobal5Report report(ui::Application::instance().mainWindow());
        report.parametrosPesquisa.Sql = companiesSql;
        // Exempts this dialog from the watchdog, which would otherwise close it and record it as
        // unexpected. The exemption is lifted after Open().
        expectedModal = &report;
        QStringList clipped;
        // Queued before Open() so that it fires in the event loop running while the dialog is up.
        // The texts are measured first, then reject() ends the dialog.
        QTimer::singleShot(0, &report, [&] {
            (void)QTest::qWaitForWindowExposed(&report);
            clipped = testsupport::clippedTexts(&report);
            report.reject();
        });
        report.Open();
        expectedModal = nullptr;
        EXPECT_TRUE(clipped.isEmpty()) << current << ":\n" << clipped.join(u'\n').toStdString();
    }
    // The dispatcher is shared by the whole process, so later tests start in Portuguese again.
    languages.setActiveLanguage(ui::LanguageDispatcher::Portuguese);
    // Comparing the joined text instead of testing for emptiness makes a failure print each
    // recorded message, from all three languages.
    EXPECT_EQ(unexpected.join(u", "_s).toStdString(), "");
}
