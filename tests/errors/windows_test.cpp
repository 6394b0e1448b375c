// An exception raised by a handler of a library window reaches the error
// dialog, and the window goes on working afterwards.
#include "errorsfixture.h"

#include <errors/tf_processarcontabilizacaoinconsistencia.h>
#include <lookup/tf_pesquisaglobal5.h>
#include <report/report.h>
#include <reportframe/tf_preview.h>
#include <reportframe/tnumedit.h>
#include <ven111/tf_rcomissoesfaturamentoliquidacao.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

QString mostradoEFechado(QWidget *erro)
{
    const QString texto = erro->findChild<QPlainTextEdit *>(u"Memo1"_s)->toPlainText();
    erro->findChild<QAbstractButton *>(u"SpeedButton1"_s)->click();
    return texto;
}

} // namespace

class JanelasTest : public ErrorsFixture {};
NORDA_INSTANTIATE_ON_BOTH_BACKENDS(JanelasTest);

// The lookup's search runs its statement again; when the table has gone the
// error is shown over the lookup, which then finds the row once it is back.
TEST_P(JanelasTest, LookupSearchFailure)
{
    const QString tabela = postgres() ? u"norda.pesquisa_teste"_s : u"main.norda__pesquisa_teste"_s;
    execAsOwner(u"CREATE TABLE %1 (codigo INTEGER, nome TEXT); INSERT INTO %1 VALUES (1, 'Alfa'), (2, 'Beta');"_s.arg(tabela)
                + (postgres() ? u"GRANT SELECT ON norda.pesquisa_teste TO norda_user"_s : QString()));
    const auto renomeia = [&](bool fora) {
        execAsOwner(postgres() ? (fora ? u"ALTER TABLE norda.pesquisa_teste RENAME TO pesquisa_fora"_s
                                       : u"ALTER TABLE norda.pesquisa_fora RENAME TO pesquisa_teste"_s)
                               : (fora ? u"ALTER TABLE main.norda__pesquisa_teste RENAME TO pesquisa_fora"_s
                                       : u"ALTER TABLE main.pesquisa_fora RENAME TO norda__pesquisa_teste"_s));
    };
    TF_PesquisaGlobal5 pesquisa(ui::Application::instance().mainWindow());

    ModalScript watcher;
    QString erro;
    bool abertaAposErro = false;
    watcher.then([&](QWidget *dialogo) {
        renomeia(true);
        dialogo->findChild<QLineEdit *>(u"Word_Search"_s)->setText(u"Bet"_s);
        auto *localiza = dialogo->findChild<QToolButton *>(u"B_Localiza"_s);
        QTest::mouseClick(localiza, Qt::LeftButton);
        abertaAposErro = dialogo->isVisible();
        renomeia(false);
        QTest::mouseClick(localiza, Qt::LeftButton);   // one row: the lookup answers
    });
    watcher.then([&](QWidget *dialogo) { erro = mostradoEFechado(dialogo); });

    QVariant escolhido;
    clica([&] {
        escolhido = pesquisa.Open(u"select codigo \"Código\", nome \"Nome\" from norda.pesquisa_teste"_s, 1, 2,
                                  3, pgWordSearch, QString());
    });

    EXPECT_EQ(watcher.classNames(), (QStringList{u"TF_PesquisaGlobal5"_s, u"TF_Erro"_s}));
    EXPECT_TRUE(abertaAposErro);
    EXPECT_TRUE(F_Erro->mensagemTecnica().contains(u"ORA-00942"_s)) << F_Erro->mensagemTecnica().toStdString();
    EXPECT_TRUE(erro.startsWith(u"Tabela ou visão inexistente."_s)) << erro.toStdString();
    EXPECT_EQ(escolhido.toInt(), 2);
}

// A page that is not a whole number in the preview's page field fails in its
// handler; the preview then still goes to the page typed next.
TEST_P(JanelasTest, PreviewPageFieldFailure)
{
    for (int i = 1; i <= 150; ++i)
        trabalhoNumerado(i);
    TF_ProcessarContabilizacaoInconsistencia listagem(ui::Application::instance().mainWindow());
    report::Report &relatorio = listagem.Relatorio();
    relatorio.setDeviceType(u"Screen"_s);
    TF_Preview preview(ui::Application::instance().mainWindow());

    ModalScript watcher;
    QString erro;
    int paginaFinal = 0;
    bool abertaAposErro = false;
    watcher.then([&](QWidget *) {
        preview.NumEdit1->setFocus();
        // Pasted text is the only way to a fraction in the page field.
        preview.NumEdit1->setText(u"2"_s + QLocale().decimalPoint() + u"5"_s);
        QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
        abertaAposErro = preview.isVisible();
        preview.NumEdit1->setText(u"2"_s);
        QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
        paginaFinal = preview.ppViewer1->absolutePageNo();
        preview.B_Sair->click();
    });
    watcher.then([&](QWidget *dialogo) { erro = mostradoEFechado(dialogo); });
    clica([&] { preview.Execute(relatorio); });

    EXPECT_EQ(watcher.classNames(), (QStringList{u"TF_Preview"_s, u"TF_Erro"_s}));
    EXPECT_TRUE(abertaAposErro);
    EXPECT_TRUE(F_Erro->mensagemTecnica().contains(u"is not a valid integer value"_s))
        << F_Erro->mensagemTecnica().toStdString();
    EXPECT_EQ(paginaFinal, 2);
}

// VEN111's report query fails on a missing table: every click shows the
// error (the click guard is free again after each), and once the table is
// back the click runs the report.
TEST_P(JanelasTest, Ven111ClickWhoseQueryFails)
{
    TF_RComissoesFaturamentoLiquidacao janela(ui::Application::instance().mainWindow());
    janela.show();
    QCoreApplication::processEvents();
    // The session has no current company: the report needs one chosen.
    janela.cmbEmpresa->setCurrentIndex(0);
    const auto renomeia = [&](bool fora) {
        execAsOwner(postgres() ? (fora ? u"ALTER TABLE norda_ven.tabela_preco RENAME TO tabela_preco_fora"_s
                                       : u"ALTER TABLE norda_ven.tabela_preco_fora RENAME TO tabela_preco"_s)
                               : (fora ? u"ALTER TABLE main.norda_ven__tabela_preco RENAME TO tabela_preco_fora"_s
                                       : u"ALTER TABLE main.tabela_preco_fora RENAME TO norda_ven__tabela_preco"_s));
    };
    renomeia(true);

    {
        ModalScript watcher;
        QStringList erros;
        watcher.then([&](QWidget *dialogo) { erros << mostradoEFechado(dialogo); });
        watcher.then([&](QWidget *dialogo) { erros << mostradoEFechado(dialogo); });
        QTest::mouseClick(janela.B_Visualiza, Qt::LeftButton);
        QTest::mouseClick(janela.B_Visualiza, Qt::LeftButton);
        EXPECT_EQ(watcher.classNames(), (QStringList{u"TF_Erro"_s, u"TF_Erro"_s}));
        ASSERT_EQ(erros.size(), 2);
        EXPECT_TRUE(erros[0].startsWith(u"Tabela ou visão inexistente."_s)) << erros[0].toStdString();
    }

    renomeia(false);
    ModalScript depois;
    QTest::mouseClick(janela.B_Visualiza, Qt::LeftButton);
    // The report itself, or the window's own "no data" message: not the error dialog.
    ASSERT_EQ(depois.classNames().size(), 1);
    EXPECT_NE(depois.classNames()[0], u"TF_Erro"_s);
}
