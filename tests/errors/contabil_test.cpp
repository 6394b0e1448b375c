/*
 * Follows an accounting error from the moment it is thrown to the windows the user sees and the
 * rows left behind. The first four tests prepare pending or work rows, queue a step for each
 * window they act on in a ModalScript, and throw error 20100 through clica; the steps run during
 * that call, so the checks come after it. The other tests build the listing form directly, over
 * work rows or a chosen company. On SQLite the fixture also records the statements that run.
 */
#include "errorsfixture.h"
#include "printdialog.h"

#include <errors/tf_processarcontabilizacaoinconsistencia.h>

#include <data/database_routines.h>

#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The failure test expects the error dialog to begin with exactly this text.
const QString kErroContabil = u"ORA-20100: CTB_ONLINE - lote 4471 com inconsistências"_s;

// A description of `palavras` distinct words (about 11 characters each).
QString descricaoLonga(int palavras)
{
    // Padding to three digits makes each word 10 characters, so n words with their spaces take 11n
    // - 1: 439 for 40 words and 659 for 60, both beyond the 250 that the grid shows.
    QStringList texto;
    for (int i = 1; i <= palavras; ++i)
        texto << u"palavra%1"_s.arg(i, 3, 10, QChar(u'0'));
    return texto.join(u' ');
}

QString hoje()
{
    return QDate::currentDate().toString(u"dd/MM/yyyy"_s);
}

QString celula(QTableView *grade, int linha, int coluna)
{
    // Rows and columns count from 0: column 1 is the date, 3 the kind and 5 the description.
    return grade->model()->index(linha, coluna).data().toString();
}

} // namespace

class ContabilTest : public ErrorsFixture {
protected:
    void SetUp() override
    {
        ErrorsFixture::SetUp();
        // A skip in the base SetUp only returns from that method, so without this check the lines
        // below would run for a skipped test.
        if (IsSkipped())
            return;
        // Each test states the inconsistencies it needs; the demo data has some of its own.
        executaOracle(u"delete from norda_fis.inconsistencia_pendente"_s);
        // The statements that ran, where the engine tells them (SQLite).
        if (!postgres())
            sqlite3_trace_v2(m_connection->sqliteHandle(), SQLITE_TRACE_STMT, &ContabilTest::rastreia, this);
    }

    // SQLite calls this through a plain C pointer, so it is static and finds its test through the
    // context pointer given at registration.
    static int rastreia(unsigned, void *self, void *, void *sql)
    {
        static_cast<ContabilTest *>(self)->m_instrucoes << QString::fromUtf8(static_cast<const char *>(sql));
        return 0;
    }

    bool executou(const QString &trecho) const
    {
        // Case is ignored because translation may change that of names. On PostgreSQL the list
        // stays empty, so callers ask only on SQLite.
        return std::any_of(m_instrucoes.begin(), m_instrucoes.end(),
                           [&](const QString &s) { return s.contains(trecho, Qt::CaseInsensitive); });
    }

    void empresaAtual(const QString &codigo)
    {
        // The code goes in as text, which lets a test pass NULL as well as a number.
        executaOracle(u"BEGIN NORDA.PKG_NORDA.SET_EMPRESA(%1); END;"_s.arg(codigo));
    }

    QStringList m_instrucoes;
};

// An accounting error: the recorded inconsistencies are listed, in order of
// date then kind; closing the listing leaves no work rows and no pending ones,
// releases the window and never shows the error dialog.
TEST_P(ContabilTest, AccountingErrorListsTheInconsistenciesThenClearsThem)
{
    // The rows go in against the order expected later and belong to two companies. The test
    // chooses no company, and all three must be listed.
    pendente(1, u"2026-12-02 00:00:00"_s, 30, u"NF-e"_s, u"000123"_s, u"Conta contábil ausente"_s);
    pendente(2, u"2026-12-01 00:00:00"_s, 20, u"Duplicata"_s, u"DP-77"_s, u"Histórico inválido"_s);
    pendente(1, u"2026-12-01 00:00:00"_s, 10, u"Boleto"_s, u"BL-9"_s, descricaoLonga(40));

    ModalScript watcher;
    QPointer<QWidget> listagem;
    QStringList especies, datas;
    QString rodape, descricao;
    // Runs while the listing is open and copies out all that the checks need, because the form is
    // released afterwards. The Escape closes it so that clica can return.
    watcher.then([&](QWidget *janela) {
        listagem = janela;
        auto *grade = janela->findChild<QTableView *>(u"cxGrid1"_s);
        for (int linha = 0; linha < grade->model()->rowCount(); ++linha) {
            datas << celula(grade, linha, 1);
            especies << celula(grade, linha, 3);
        }
        descricao = celula(grade, 0, 5);
        rodape = janela->findChild<QLabel *>(u"TotalEmpresa"_s)->text();
        QTest::keyClick(janela, Qt::Key_Escape);
    });
    clica([] { throw db::Error(kErroContabil, 20100); });

    EXPECT_EQ(watcher.classNames(), QStringList{u"TF_ProcessarContabilizacaoInconsistencia"_s});
    EXPECT_EQ(datas, (QStringList{u"01/12/2026"_s, u"01/12/2026"_s, u"02/12/2026"_s}));
    EXPECT_EQ(especies, (QStringList{u"Boleto"_s, u"Duplicata"_s, u"NF-e"_s}));
    EXPECT_EQ(descricao, descricaoLonga(40).left(250));
    EXPECT_EQ(rodape, u"Total:3"_s);
    EXPECT_EQ(linhasDeTrabalho(), 0);
    EXPECT_EQ(linhasPendentes(), 0);
    EXPECT_TRUE(F_Erro->mensagemTecnica().isEmpty());
    // A deferred deletion is only a posted event, so it is delivered here before the QPointer is
    // expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(listagem.isNull());
}

// Nothing recorded for the session's company: nothing is shown, the clearing
// block still runs, and the other company's pending row is left alone.
TEST_P(ContabilTest, EmptyWorkTableShowsNothingAndStillClears)
{
    // With company 1 current there is nothing to record: the only pending row belongs to company
    // 2.
    empresaAtual(u"1"_s);
    pendente(2, u"2026-12-01 00:00:00"_s, 20, u"Duplicata"_s, u"DP-77"_s, u"Histórico inválido"_s);
    // A stale work row: the recording replaces the work table, so it is never listed.
    trabalho(1, u"2026-11-01 00:00:00"_s, 1, u"NF-e"_s, u"velho"_s, u"Gravada antes"_s);

    ModalScript watcher;
    clica([] { throw db::Error(kErroContabil, 20100); });

    EXPECT_TRUE(watcher.classNames().isEmpty());
    // Statements are traced on SQLite only; for PostgreSQL the row counts below have to suffice.
    if (!postgres()) {
        EXPECT_TRUE(executou(u"grava_inconsistencia"_s));
        EXPECT_TRUE(executou(u"zera_inconsistencia"_s));
    }
    EXPECT_EQ(linhasDeTrabalho(), 0);
    EXPECT_EQ(linhasPendentes(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A form that was created but not shown must not stay behind as a child of the main window.
    EXPECT_EQ(ui::Application::instance().mainWindow()
                  ->findChildren<TF_ProcessarContabilizacaoInconsistencia *>().size(),
              0);
}

// When the database work of the accounting path fails, the user sees the raw
// messages in the error dialog and the work table is still emptied.
TEST_P(ContabilTest, FailuresOfTheAccountingPathAreShownAndTheWorkTableIsEmptied)
{
    // Each fault in the backend's own SQL: on the session's connection (its
    // temporary work table) or, for the host's shared tables, as their owner.
    struct Falha {
        // naSessao runs through exec and comoDono through execAsOwner, and the other two undo them
        // the same way. An empty text is skipped.
        QString naSessao, comoDono, desfaz, desfazComoDono;
        QString texto;   // part of the dialog's text
    };
    struct Caso {
        const char *nome;
        Falha sqlite, postgres;
        // The one pending row survives when recording or clearing fails. It goes when only the
        // listing fails, since the clearing still runs then.
        qint64 pendentesDepois;
        QStringList janelas;
    };
    const QString listagem = u"TF_ProcessarContabilizacaoInconsistencia"_s;
    // In the first two cases only the error dialog opens; in the third the listing comes first and
    // the error follows it. The SQLite faults stay in the session's temp schema, while the
    // PostgreSQL ones change shared grants and triggers.
    const Caso casos[] = {
        {"recording fails",
         {u"CREATE TEMP TRIGGER bloqueia BEFORE INSERT ON norda_fis__inconsistencia_contabilizacao"
          " BEGIN SELECT RAISE(ABORT, 'ORA-20901: gravacao bloqueada'); END"_s,
          {}, u"DROP TRIGGER temp.bloqueia"_s, {}, u"ORA-20901: gravacao bloqueada"_s},
         // the work table is a session setting: the pending rows' texts cannot be read
         {{}, u"REVOKE SELECT ON norda_fis.inconsistencia_pendente FROM norda_user;"
              " GRANT SELECT (id, codigo_empresa, data, chave, especie, documento)"
              " ON norda_fis.inconsistencia_pendente TO norda_user"_s,
          {}, u"GRANT SELECT ON norda_fis.inconsistencia_pendente TO norda_user;"
              " REVOKE SELECT (id, codigo_empresa, data, chave, especie, documento)"
              " ON norda_fis.inconsistencia_pendente FROM norda_user"_s,
          u"ORA-01031"_s},
         1, {u"TF_Erro"_s}},
        {"listing cannot be created",
         {u"DROP TABLE temp.dual"_s, {},
          u"CREATE TEMP TABLE dual(dummy TEXT); INSERT INTO temp.dual VALUES('X')"_s, {}, u"ORA-00942"_s},
         // the listing's query alone calls SUBSTR
         {{}, u"REVOKE EXECUTE ON FUNCTION ora.substr(text, numeric, numeric) FROM PUBLIC, norda_user"_s, {},
          u"GRANT EXECUTE ON FUNCTION ora.substr(text, numeric, numeric) TO PUBLIC, norda_user"_s, u"ORA-01031"_s},
         0, {u"TF_Erro"_s}},
        {"clearing block fails",
         {u"CREATE TEMP TRIGGER bloqueia BEFORE DELETE ON main.norda_fis__inconsistencia_pendente"
          " BEGIN SELECT RAISE(ABORT, 'ORA-20902: limpeza bloqueada'); END"_s,
          {}, u"DROP TRIGGER temp.bloqueia"_s, {}, u"ORA-20902: limpeza bloqueada"_s},
         {{}, u"CREATE FUNCTION norda_fis.bloqueia() RETURNS trigger LANGUAGE plpgsql AS"
              " $$BEGIN RAISE EXCEPTION 'ORA-20902: limpeza bloqueada'; END$$;"
              " CREATE TRIGGER bloqueia BEFORE DELETE ON norda_fis.inconsistencia_pendente"
              " FOR EACH ROW EXECUTE FUNCTION norda_fis.bloqueia()"_s,
          {}, u"DROP TRIGGER bloqueia ON norda_fis.inconsistencia_pendente; DROP FUNCTION norda_fis.bloqueia()"_s,
          u"ORA-20902: limpeza bloqueada"_s},
         1, {listagem, u"TF_Erro"_s}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const Falha &falha = postgres() ? caso.postgres : caso.sqlite;
        // The case before may have left its row, so it is removed and each case starts with one.
        executaOracle(u"delete from norda_fis.inconsistencia_pendente"_s);
        pendente(1, u"2026-12-01 00:00:00"_s, 10, u"Boleto"_s, u"BL-9"_s, u"Conta ausente"_s);
        if (!falha.naSessao.isEmpty())
            exec(falha.naSessao);
        if (!falha.comoDono.isEmpty())
            execAsOwner(falha.comoDono);

        ModalScript watcher;
        QString exibida;
        // Serves both windows: Memo1 is found only in the error dialog, so closing the listing
        // leaves exibida as it was.
        const auto fecha = [&](QWidget *janela) {
            if (auto *memo = janela->findChild<QPlainTextEdit *>(u"Memo1"_s))
                exibida = memo->toPlainText();
            janela->close();
        };
        // Two steps cover the longest case, the listing and then the error.
        watcher.then(fecha);
        watcher.then(fecha);
        clica([] { throw db::Error(kErroContabil, 20100); });

        EXPECT_EQ(watcher.classNames(), caso.janelas);
        EXPECT_TRUE(exibida.startsWith(kErroContabil)) << exibida.toStdString();
        EXPECT_TRUE(exibida.contains(falha.texto)) << exibida.toStdString();
        EXPECT_EQ(F_Erro->mensagemTecnica(), exibida);
        EXPECT_EQ(linhasDeTrabalho(), 0);
        EXPECT_EQ(linhasPendentes(), caso.pendentesDepois);
        // The checks above are EXPECT, so a failed one still lets the fault be undone. Left in
        // place, it would spoil the next case.
        if (!falha.desfaz.isEmpty())
            exec(falha.desfaz);
        if (!falha.desfazComoDono.isEmpty())
            execAsOwner(falha.desfazComoDono);
    }
}

// A print failure while the listing is shown comes as an ordinary error over
// it; the listing stays usable and prints the next time.
TEST_P(ContabilTest, PrintFailureOverTheListingShowsTheErrorDialog)
{
    pendente(1, u"2026-12-01 00:00:00"_s, 10, u"Boleto"_s, u"BL-9"_s, u"Conta ausente"_s);
    const QString pdf = m_dir.filePath(u"listagem.pdf"_s);

    ModalScript watcher;
    bool visivelAposErro = false;
    QString erroExibido;
    // Steps are taken in the order the windows open: listing, print dialog, error, print dialog.
    // The first click returns after the print dialog and the error have closed, so the visibility
    // read next is the state after the failure.
    watcher.then([&](QWidget *janela) {
        auto *imprime = janela->findChild<QToolButton *>(u"B_Imprime"_s);
        QTest::mouseClick(imprime, Qt::LeftButton);   // fails: see the print dialog's action
        visivelAposErro = janela->isVisible();
        QTest::mouseClick(imprime, Qt::LeftButton);
        QTest::keyClick(janela, Qt::Key_Escape);
    });
    // The folder does not exist, so writing fails. The helper still returns true here; the failure
    // appears in the next window.
    watcher.then([&](QWidget *dialogo) {
        EXPECT_TRUE(imprimeEmArquivo(dialogo, m_dir.filePath(u"nao/existe/listagem.pdf"_s)));
    });
    watcher.then([&](QWidget *erro) {
        erroExibido = erro->findChild<QPlainTextEdit *>(u"Memo1"_s)->toPlainText();
        erro->findChild<QAbstractButton *>(u"SpeedButton1"_s)->click();
    });
    watcher.then([&](QWidget *dialogo) { EXPECT_TRUE(imprimeEmArquivo(dialogo, pdf)); });
    clica([] { throw db::Error(kErroContabil, 20100); });

    EXPECT_EQ(watcher.classNames(), (QStringList{u"TF_ProcessarContabilizacaoInconsistencia"_s, u"QPrintDialog"_s,
                                           u"TF_Erro"_s, u"QPrintDialog"_s}));
    EXPECT_TRUE(visivelAposErro);
    EXPECT_TRUE(erroExibido.contains(u"nao/existe/listagem.pdf"_s)) << erroExibido.toStdString();
    EXPECT_TRUE(textoDoPdf(pdf).contains(u"Conta ausente"_s));
    EXPECT_EQ(linhasDeTrabalho(), 0);
}

// The listing on its own: what the grid and the printed report show.
TEST_P(ContabilTest, GridCutsTheDescriptionAndTheReportPrintsItWhole)
{
    const QString longa = descricaoLonga(60);   // 659 characters
    // Written straight into the work table, so no error has to be thrown to fill it.
    trabalho(7, u"2026-12-03 00:00:00"_s, 4711, u"NF-e"_s, u"000999"_s, longa);
    TF_ProcessarContabilizacaoInconsistencia listagem(ui::Application::instance().mainWindow());

    QTableView *grade = listagem.cxGrid1();
    QStringList titulos;
    QList<int> larguras;
    for (int c = 0; c < grade->model()->columnCount(); ++c) {
        titulos << grade->model()->headerData(c, Qt::Horizontal).toString();
        larguras << grade->columnWidth(c);
    }
    EXPECT_EQ(titulos, (QStringList{u"Empresa"_s, u"Data"_s, u"Chave"_s, u"Espécie"_s, u"Documento"_s,
                                    u"Descrição"_s}));
    EXPECT_EQ(larguras.mid(0, 5), (QList<int>{76, 74, 69, 126, 146}));
    EXPECT_EQ(celula(grade, 0, 5), longa.left(250));
    EXPECT_EQ(listagem.windowTitle(), u"Inconsistências Contábeis"_s);

    const QString pdf = m_dir.filePath(u"inteira.pdf"_s);
    ModalScript watcher;
    watcher.then([&](QWidget *dialogo) { EXPECT_TRUE(imprimeEmArquivo(dialogo, pdf)); });
    QTest::mouseClick(listagem.B_Imprime(), Qt::LeftButton);

    const QString texto = textoDoPdf(pdf);
    EXPECT_TRUE(texto.contains(longa)) << texto.toStdString();
    // The header does not follow the rows: it says <Todas> although the row belongs to company 7,
    // and gives today twice although the row is dated 03/12/2026.
    for (const QString &esperado : {u"Relação Inconsistências Contabilização"_s, u"Empresa: <Todas>"_s,
                                    u"Período: "_s + hoje() + u" a "_s + hoje(), u"03/12/2026 4711 NF-e 000999"_s,
                                    u"Norda - Sistemas Corporativos - RB"_s, u"Emissão: "_s + hoje(),
                                    u"Pag.: 1"_s})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString();
}

// "Total:" with the count grouped by thousands, whatever the number of rows.
TEST_P(ContabilTest, FooterCountsTheRows)
{
    // A default locale may omit group separators; this turns them on, so that the expected text
    // for 1234 is grouped.
    QLocale local;
    local.setNumberOptions(local.numberOptions() & ~QLocale::OmitGroupSeparator);
    for (const int linhas : {0, 1, 1234}) {
        SCOPED_TRACE(linhas);
        executaOracle(u"delete from norda_fis.inconsistencia_contabilizacao"_s);
        // PostgreSQL holds the work table as a JSON array in a setting, replaced whole here. For 0
        // rows coalesce supplies '[]', and the last argument, false, lets the value outlive the
        // transaction. The SQLite recursion starts with 1 whatever the count, so only WHERE 0 > 0
        // keeps the empty case empty.
        exec(postgres() ? u"SELECT set_config('norda_fis.inconsistencia_contabilizacao', coalesce(jsonb_agg("
                          "jsonb_build_object('codigo_empresa', 1, 'data', '2026-12-01 00:00:00', 'chave', i,"
                          " 'especie', 'NF-e', 'documento', 'D' || i, 'descricao_erro', 'erro ' || i)), '[]')::text,"
                          " false) FROM generate_series(1, %1) i"_s.arg(linhas)
                        : u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                          " INSERT INTO temp.norda_fis__inconsistencia_contabilizacao"
                          " SELECT 1, '2026-12-01 00:00:00', i, 'NF-e', 'D' || i, 'erro ' || i FROM n WHERE %1 > 0"_s
                              .arg(linhas));
        TF_ProcessarContabilizacaoInconsistencia listagem(ui::Application::instance().mainWindow());
        EXPECT_EQ(listagem.totalEmpresa()->text(), u"Total:"_s + local.toString(linhas));
        EXPECT_EQ(listagem.temInconsistencias(), linhas > 0);
    }
    // Pins the Brazilian form by itself, since the loop follows the default locale.
    EXPECT_EQ(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(1234), u"1.234"_s);
}

// The header's company: "<Todas>" without a current company (null or 0),
// otherwise the company's name in capitals.
TEST_P(ContabilTest, HeaderShowsTheCurrentCompanyAndTodaysPeriod)
{
    const QString nome = NomeDaEmpresa(1);
    ASSERT_FALSE(nome.isEmpty());
    // Were the name itself <Todas>, the last case could not tell the two apart.
    ASSERT_NE(nome, u"<Todas>"_s);
    struct Caso {
        QString empresa;
        QString esperado;
    };
    const Caso casos[] = {{u"NULL"_s, u"<Todas>"_s}, {u"0"_s, u"<Todas>"_s}, {u"1"_s, nome}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.empresa.toStdString());
        empresaAtual(caso.empresa);
        TF_ProcessarContabilizacaoInconsistencia listagem(ui::Application::instance().mainWindow());
        EXPECT_EQ(listagem.empresaContabil(), caso.esperado);
        EXPECT_EQ(listagem.periodoContabil(), hoje() + u" a "_s + hoje());
    }
}

// A TEST_P runs only once its suite is instantiated, so the tests above depend on this line.
NORDA_INSTANTIATE_ON_BOTH_BACKENDS(ContabilTest);
