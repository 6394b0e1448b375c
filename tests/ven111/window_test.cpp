// The VEN111 filter window driven by keys and clicks on the hand-worked
// dataset: what it shows, its validations and messages, the team box, the
// agent check and lookup, preview and print.
#include "commission_fixture.h"
#include "testsupport/both_backends.h"

#include "data/database_routines.h"
#include "db/connection.h"
#include "lookup/tf_pesquisaglobal5.h"
#include "reportframe/tf_preview.h"
#include "ui/application.h"
#include "ui/dateedit.h"
#include "ven111/tf_rcomissoesfaturamentoliquidacao.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QHeaderView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleOption>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct TestApplication {
    TestApplication()
    {
        ui::Application::instance().ensureGuiApplication();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
};

// What the modal windows opened by an action showed: the texts of message
// boxes, "preview" for each preview window, "lookup" for the lookup dialog.
// Each modal window is handed to `act` and then closed.
QStringList runWithModals(const std::function<void()> &action,
                          const std::function<void(QWidget *)> &act = {})
{
    QStringList seen;
    QWidget *last = nullptr;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == last)
            return;
        last = modal;
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            seen.append(box->text());
        else if (qobject_cast<TF_Preview *>(modal))
            seen.append(u"preview"_s);
        else if (qobject_cast<TF_PesquisaGlobal5 *>(modal))
            seen.append(u"lookup"_s);
        else
            seen.append(QString::fromLatin1(modal->metaObject()->className()));
        if (act)
            act(modal);
        if (QApplication::activeModalWidget() == modal)
            modal->close();
    });
    poll.start();
    action();
    poll.stop();
    return seen;
}

// On both backends: the window does not know which one runs.
class Ven111Window : public ::testing::TestWithParam<testsupport::Backend>, private TestApplication {
protected:
    void SetUp() override
    {
        NORDA_SKIP_WITHOUT_SERVER(GetParam());
        hdb = std::make_unique<testsupport::HostDatabase>(
            testsupport::HostDatabase::Options{.demoData = false, .user = u"ANA"_s, .backend = GetParam()});
        ven111test::fillCommissions(*hdb);
        hdb->database();
        hdb->connection().execute(u"BEGIN NORDA.PKG_NORDA.SET_EMPRESA(1); END;"_s);
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
        window = std::make_unique<TF_RComissoesFaturamentoLiquidacao>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        delete F_PesquisaGlobal5;
    }

    void setPeriod(const QDate &from, const QDate &to)
    {
        window->edtDataFatIni->setDate(from);
        window->edtDataFatFim->setDate(to);
    }
    // Modal windows take the activation; focus events need it back.
    void reactivate()
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QStringList clickPreview(const std::function<void(QWidget *)> &act = {})
    {
        const QStringList seen = runWithModals([&] { QTest::mouseClick(window->B_Visualiza, Qt::LeftButton); }, act);
        reactivate();
        return seen;
    }
    // Types into the agent field and leaves it.
    QStringList typeAgent(const QString &text)
    {
        window->edtRep->setFocus();
        window->edtRep->selectAll();
        QTest::keyClicks(window->edtRep, text);
        const QStringList seen = runWithModals([&] { window->mmEquipe->setFocus(); });
        reactivate();
        return seen;
    }

    std::unique_ptr<testsupport::HostDatabase> hdb;
    std::unique_ptr<TF_RComissoesFaturamentoLiquidacao> window;
};

} // namespace

TEST_P(Ven111Window, ShowsTheCompaniesAndTodaysServerDate)
{
    EXPECT_EQ(window->windowTitle(), u"VEN111 - Relatório Análise Comissões Faturamento x Liquidação"_s);
    ASSERT_EQ(window->cmbEmpresa->count(), 2);
    EXPECT_EQ(window->cmbEmpresa->currentText(), u"( 01) Norda Alimentos S.A."_s);
    EXPECT_EQ(window->cmbEmpresa->itemText(1), u"(###) Filial Cento e Um"_s);
    const QString today = DataServidor().date().toString(u"dd/MM/yyyy"_s);
    EXPECT_EQ(window->edtDataFatIni->text(), today);
    EXPECT_EQ(window->edtDataFatFim->text(), today);
    EXPECT_EQ(window->lnlEquipeVenda->text(), u"< Todas >"_s);
    EXPECT_EQ(window->lblRep->text(), u"< Todos >"_s);
    // Positions of the window's client area, tool bar strip included.
    EXPECT_EQ(window->cmbEmpresa->mapTo(window.get(), QPoint()), QPoint(130, 71));
    EXPECT_EQ(window->edtDataFatFim->mapTo(window.get(), QPoint()), QPoint(252, 170));
}

TEST_P(Ven111Window, ShowReportChecksInOrder)
{
    struct Case {
        QDate from, to;
        QStringList seen;
    };
    const QDate day(2024, 3, 10);
    const Case cases[] = {
        {QDate(), day, {u"Informe a Data do Faturamento!"_s}},
        {day, QDate(), {u"Informe a Data do Faturamento!"_s}},
        {day.addDays(1), day, {u"Data Inicial do Faturamento não pode ser maior que a final!"_s}},
        {QDate(2023, 1, 1), QDate(2023, 1, 31), {u"Não Existe Dados para Exibição"_s}},
        {day, day, {u"preview"_s}},   // one day is a period
    };
    for (const Case &c : cases) {
        setPeriod(c.from, c.to);
        const bool datesRefused = c.seen.constFirst() != u"Não Existe Dados para Exibição"_s && c.seen.constFirst() != u"preview"_s;
        EXPECT_EQ(clickPreview(), c.seen) << c.from.toString().toStdString() << " " << c.to.toString().toStdString();
        if (datesRefused) {
            EXPECT_FALSE(window->relatorio().queries().Q_Relatorio().active());
        }
    }
    EXPECT_EQ(window->relatorio().queries().Q_Relatorio().recordCount(), 1);
    EXPECT_EQ(window->relatorio().ppRelatorio().element(u"ppEquipes"_s).text(), u"< Todas >"_s);
}

// A company the user may not see (or one without its parameters row) leaves
// the company box empty: the report is refused, with the focus on the box.
TEST_P(Ven111Window, EmptyCompanyBoxIsRefusedWithTheFocusOnIt)
{
    hdb->connection().execute(u"BEGIN NORDA.PKG_NORDA.SET_EMPRESA(99); END;"_s);
    window = std::make_unique<TF_RComissoesFaturamentoLiquidacao>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    reactivate();
    ASSERT_EQ(window->cmbEmpresa->currentIndex(), -1);
    setPeriod(ven111test::periodStart(), ven111test::periodEnd());
    window->edtDataFatFim->setFocus();
    EXPECT_EQ(clickPreview(), QStringList{u"Informe a Empresa!"_s});
    EXPECT_EQ(QApplication::focusWidget(), window->cmbEmpresa);
    EXPECT_FALSE(window->relatorio().queries().Q_Relatorio().active());

    window->cmbEmpresa->setCurrentIndex(0);
    EXPECT_EQ(clickPreview(), QStringList{u"preview"_s});
}

// Hanging from the library's hidden application window, the window opens in
// the middle of the screen, and the field that has the focus shows its mark.
TEST_P(Ven111Window, OpensCentredWithTheFocusMarkShown)
{
    window = std::make_unique<TF_RComissoesFaturamentoLiquidacao>(ui::Application::instance().mainWindow());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    reactivate();
    const QPoint offCentre = window->frameGeometry().center() - window->screen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 4) << offCentre.x() << ", " << offCentre.y();
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QStyleOption option;
    option.initFrom(focused);
    EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange) << focused->objectName().toStdString();
}

TEST_P(Ven111Window, TeamBoxLinesBecomeTheKeyListAndHeader)
{
    setPeriod(ven111test::periodStart(), ven111test::periodEnd());
    window->mmEquipe->setFocus();
    window->mmEquipe->setPlainText(u"10\n\n 20 \n"_s);
    window->edtRep->setFocus();
    EXPECT_EQ(window->lnlEquipeVenda->text(), QString());
    EXPECT_EQ(clickPreview(), QStringList{u"preview"_s});
    EXPECT_EQ(window->equipesCabecalho(), u"10, 20"_s);
    EXPECT_EQ(window->relatorio().ppRelatorio().element(u"ppEquipes"_s).text(), u"10, 20"_s);
    EXPECT_EQ(hdb->column(u"select count(*) from norda.clausula_in where chave = 10"_s), QStringList{u"2"_s});
    EXPECT_EQ(window->relatorio().queries().Q_Relatorio().paramByName(u"filtrar_equipe"_s).asInteger(), 1);

    window->mmEquipe->setFocus();
    window->mmEquipe->setPlainText(u"  \n"_s);
    window->edtRep->setFocus();
    EXPECT_EQ(window->lnlEquipeVenda->text(), u"<Todas>"_s);
}

TEST_P(Ven111Window, AgentCheckOnLeavingTheField)
{
    struct Case {
        QString typed;
        QStringList seen;
        QString label;
        double value;
        bool focusBack;
    };
    const Case cases[] = {
        {u"1"_s, {}, u"ANTÔNIO CARVALHO"_s, 1, false},
        {u"99"_s, {u"Representante Inválido! Não Cadastrado no Sistema ou não pertence a esta equipe!"_s}, QString(), 0, true},
        {u"0"_s, {}, u"< Todos >"_s, 0, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(typeAgent(c.typed), c.seen) << c.typed.toStdString();
        EXPECT_EQ(window->lblRep->text(), c.label) << c.typed.toStdString();
        EXPECT_EQ(double(window->edtRep->GetValue()), c.value) << c.typed.toStdString();
        EXPECT_EQ(window->edtRep->hasFocus(), c.focusBack) << c.typed.toStdString();
    }
}

TEST_P(Ven111Window, AgentChosenInTheLookupIsCheckedAtOnce)
{
    window->edtRep->setFocus();
    const QStringList seen = runWithModals([&] { QTest::keyClick(window->edtRep, Qt::Key_F3); }, [](QWidget *dialog) {
        dialog->findChild<QAbstractButton *>(u"B_OK"_s)->click();
    });
    EXPECT_EQ(seen, QStringList{u"lookup"_s});
    const qint64 agent = qint64(window->edtRep->GetValue());
    ASSERT_NE(agent, 0);
    EXPECT_EQ(window->lblRep->text(), window->relatorio().queries().agentName(agent, 1).value_or(u"?"_s));
}

TEST_P(Ven111Window, TeamChosenInTheLookupIsAppended)
{
    window->mmEquipe->setPlainText(u"10"_s);
    window->mmEquipe->setFocus();
    const QStringList seen = runWithModals([&] { QTest::keyClick(window->mmEquipe, Qt::Key_F3); }, [](QWidget *dialog) {
        dialog->findChild<QAbstractButton *>(u"B_OK"_s)->click();
    });
    EXPECT_EQ(seen, QStringList{u"lookup"_s});
    const QStringList lines = window->mmEquipe->toPlainText().split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.first(), u"10"_s);
    EXPECT_TRUE(lines.last() == u"10"_s || lines.last() == u"20"_s) << lines.last().toStdString();
}

TEST_P(Ven111Window, PrintButtonPrintsWithoutPreview)
{
    setPeriod(ven111test::periodStart(), ven111test::periodEnd());
    QTemporaryDir dir;
    const QString file = dir.filePath(u"printed.pdf"_s);
    report::Report &report = window->relatorio().ppRelatorio();
    report.setShowPrintDialog(false);   // the printer is a file here
    report.setTextFileName(file);
    EXPECT_EQ(runWithModals([&] { QTest::mouseClick(window->B_Imprime, Qt::LeftButton); }), QStringList());
    EXPECT_EQ(report.deviceType(), u"Printer"_s);
    QFile printed(file);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.read(4) == "%PDF");
}

TEST_P(Ven111Window, SecondClickWhilePreviewingIsRefused)
{
    setPeriod(ven111test::periodStart(), ven111test::periodEnd());
    const QStringList seen = clickPreview([&](QWidget *modal) {
        if (qobject_cast<TF_Preview *>(modal)) {
            window->B_Visualiza->click();
            window->B_Imprime->click();
        }
    });
    EXPECT_EQ(seen, QStringList{u"preview"_s});
    EXPECT_FALSE(window->BotaoClicado());
}

// Restoring a minimised window is not a new showing: the filters stay as the
// user left them. Hiding and showing again is one, and proposes today again.
TEST_P(Ven111Window, RestoringAMinimisedWindowKeepsTheFilters)
{
    const QDate from(2025, 12, 1), to(2026, 2, 27);
    setPeriod(from, to);
    window->cmbEmpresa->setCurrentIndex(1);

    window->setWindowState(Qt::WindowMinimized);
    window->setWindowState(Qt::WindowNoState);
    window->showNormal();
    EXPECT_EQ(window->edtDataFatIni->date(), from);
    EXPECT_EQ(window->edtDataFatFim->date(), to);
    EXPECT_EQ(window->cmbEmpresa->currentIndex(), 1);
    EXPECT_EQ(window->relatorio().queries().currentCompany(), 101);

    window->hide();
    window->show();
    EXPECT_EQ(window->edtDataFatIni->date(), DataServidor().date());
    EXPECT_EQ(window->cmbEmpresa->currentIndex(), 0);
}

// A show handler that fails (here the company list cannot be read) keeps the
// window from appearing half-prepared: exec() passes the failure on, a plain
// show() reports it and leaves the window hidden.
TEST_P(Ven111Window, FailingShowHandlerKeepsTheWindowHidden)
{
    const bool server = GetParam() == testsupport::Backend::Postgres;
    hdb->executeAsOwner(server ? u"ALTER TABLE norda_fis.empresa RENAME TO empresa_fora"_s
                               : u"ALTER TABLE norda_fis__empresa RENAME TO empresa_fora"_s);
    TF_RComissoesFaturamentoLiquidacao other;
    QStringList seen = runWithModals([&] { EXPECT_ANY_THROW(other.exec()); });
    EXPECT_EQ(seen, QStringList());
    EXPECT_FALSE(other.isVisible());

    seen = runWithModals([&] { other.show(); });
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.first().contains(u"ORA-00942"_s)) << seen.first().toStdString();
    EXPECT_FALSE(other.isVisible());

    hdb->executeAsOwner(server ? u"ALTER TABLE norda_fis.empresa_fora RENAME TO empresa"_s
                               : u"ALTER TABLE empresa_fora RENAME TO norda_fis__empresa"_s);
    other.show();
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(other.cmbEmpresa->count(), 2);
}

// The agent and team lookups fit each column to its title and its values,
// and the last column takes the rest of the grid: no name is cut short.
TEST_P(Ven111Window, LookupColumnsFitTheirContents)
{
    for (QWidget *field : std::initializer_list<QWidget *>{window->edtRep, window->mmEquipe}) {
        field->setFocus();
        int checkedCells = 0;
        runWithModals([&] { QTest::keyClick(field, Qt::Key_F3); }, [&](QWidget *dialog) {
            auto *grid = dialog->findChild<QTableView *>(u"DBGrid1"_s);
            ASSERT_NE(grid, nullptr);
            QAbstractItemModel *model = grid->model();
            QHeaderView *header = grid->horizontalHeader();
            const int last = model->columnCount() - 1;
            QFont bold = header->font();
            bold.setBold(true);
            for (int c = 0; c <= last; ++c) {
                const QString title = model->headerData(c, Qt::Horizontal).toString();
                EXPECT_GE(header->sectionSize(c), QFontMetrics(bold).horizontalAdvance(title)) << title.toStdString();
                for (int r = 0; r < model->rowCount(); ++r, ++checkedCells) {
                    const QString text = model->index(r, c).data().toString();
                    EXPECT_GE(header->sectionSize(c), grid->fontMetrics().horizontalAdvance(text) + 4)
                        << text.toStdString();
                }
            }
            EXPECT_EQ(header->sectionViewportPosition(last) + header->sectionSize(last), grid->viewport()->width());
        });
        EXPECT_GT(checkedCells, 2);
        reactivate();
    }
}

// A date that does not exist is refused when the field is left, with a
// message and the focus back, also when the click on "Visualiza" takes the
// focus away: the report then does not start, and no "missing date" follows.
TEST_P(Ven111Window, ImpossibleDateIsRefusedWhenTheFieldIsLeft)
{
    setPeriod(ven111test::periodStart(), ven111test::periodEnd());
    const QString refused = u"Data inválida: 31/02/2026"_s;
    ui::DateEdit *from = window->edtDataFatIni;
    from->setFocus();
    from->selectAll();
    QTest::keyClicks(from, u"31022026"_s);
    EXPECT_EQ(runWithModals([&] { window->mmEquipe->setFocus(); }), QStringList{refused});
    reactivate();
    EXPECT_TRUE(from->hasFocus());

    EXPECT_EQ(clickPreview(), QStringList{refused});
    EXPECT_TRUE(from->hasFocus());
    EXPECT_FALSE(window->relatorio().queries().Q_Relatorio().active());

    // Half typed is no date either; an empty field is left in peace.
    from->setText(u"12/03/20"_s);
    EXPECT_EQ(runWithModals([&] { window->mmEquipe->setFocus(); }), QStringList{u"Data inválida: 12/03/20"_s});
    reactivate();
    from->clearDate();
    EXPECT_EQ(runWithModals([&] { window->mmEquipe->setFocus(); }), QStringList());
}

// The date fields drop down a calendar (its button, F4 or Alt+Down) whose
// chosen day, "Hoje" or "Limpar" fill the field.
TEST_P(Ven111Window, DateFieldsDropDownACalendar)
{
    ui::DateEdit *to = window->edtDataFatFim;
    to->setDate(QDate(2026, 2, 10));
    to->setFocus();
    QTest::keyClick(to, Qt::Key_F4);
    QCalendarWidget *calendar = to->calendar();
    ASSERT_NE(calendar, nullptr);
    QWidget *popup = calendar->parentWidget();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 2, 10));
    calendar->setSelectedDate(QDate(2026, 2, 27));
    Q_EMIT calendar->activated(calendar->selectedDate());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(to->text(), u"27/02/2026"_s);

    QTest::keyClick(to, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(popup->isVisible());
    popup->findChild<QPushButton *>(u"calendarToday"_s)->click();
    EXPECT_EQ(to->date(), QDate::currentDate());
    to->findChild<QAction *>(u"calendarButton"_s)->trigger();
    ASSERT_TRUE(popup->isVisible());
    popup->findChild<QPushButton *>(u"calendarClear"_s)->click();
    EXPECT_TRUE(to->isBlank());
    EXPECT_FALSE(to->date().isValid());
}

// The server ends the window's session (a restart, a cut network): the report
// fails with the end-of-communication error, the next try with "not
// connected", and the window stays open, answering and ready for another try.
TEST_P(Ven111Window, LostServerConnectionIsReportedAndTheWindowStaysUsable)
{
    if (GetParam() != testsupport::Backend::Postgres)
        GTEST_SKIP() << "an embedded database file has no connection to lose";
    setPeriod(ven111test::periodStart(), ven111test::periodEnd());
    hdb->executeAsOwner(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                        " WHERE datname = current_database() AND pid <> pg_backend_pid()"_s);

    QStringList seen = clickPreview();
    ASSERT_EQ(seen.size(), 1) << seen.join(u" | "_s).toStdString();
    EXPECT_TRUE(seen.first().contains(u"ORA-03113"_s)) << seen.first().toStdString();
    seen = clickPreview();
    ASSERT_EQ(seen.size(), 1) << seen.join(u" | "_s).toStdString();
    EXPECT_TRUE(seen.first().contains(u"ORA-03114"_s)) << seen.first().toStdString();

    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->BotaoClicado());
    EXPECT_TRUE(window->B_Visualiza->isEnabled());
    window->cmbEmpresa->setCurrentIndex(1);
    EXPECT_EQ(window->cmbEmpresa->currentText(), u"(###) Filial Cento e Um"_s);
    setPeriod(QDate(2025, 1, 1), QDate(2025, 1, 31));
    EXPECT_EQ(window->edtDataFatIni->text(), u"01/01/2025"_s);
}

// The billed orders take as long as the user will wait: the report's
// statement runs until it is stopped. restore() brings the data back.
class SlowBilledOrders {
public:
    explicit SlowBilledOrders(testsupport::HostDatabase &hdb) : m_hdb(hdb)
    {
        if (hdb.backend() == testsupport::Backend::Sqlite) {
            // Shadows the file's view on this connection only.
            hdb.executeAsOwner(
                u"CREATE TEMP VIEW norda_ven__v_pedidos_faturados AS SELECT * FROM main.norda_ven__v_pedidos_faturados"
                " WHERE (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000000000)"
                " SELECT count(*) FROM n) > 0"_s);
        } else {
            hdb.executeAsOwner(
                u"ALTER VIEW norda_ven.v_pedidos_faturados RENAME TO v_pedidos_faturados_base;"
                " CREATE VIEW norda_ven.v_pedidos_faturados AS SELECT * FROM norda_ven.v_pedidos_faturados_base"
                " WHERE (SELECT count(*) FROM pg_sleep(600)) = 1;"
                " GRANT SELECT ON norda_ven.v_pedidos_faturados TO norda_user"_s);
        }
    }
    void restore()
    {
        if (m_hdb.backend() == testsupport::Backend::Sqlite)
            m_hdb.executeAsOwner(u"DROP VIEW temp.norda_ven__v_pedidos_faturados"_s);
        else
            m_hdb.executeAsOwner(u"DROP VIEW norda_ven.v_pedidos_faturados;"
                                 " ALTER VIEW norda_ven.v_pedidos_faturados_base RENAME TO v_pedidos_faturados"_s);
    }

private:
    testsupport::HostDatabase &m_hdb;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// A long report shows the wait cursor and its step, the window repaints, and
// Esc in the wait window stops the statement: no preview, no error, the
// queries closed, the filters as they were; the next Visualiza runs.
TEST_P(Ven111Window, EscStopsALongReportAndTheNextOneRuns)
{
    setPeriod(ven111test::periodStart(), ven111test::periodEnd());
    SlowBilledOrders slow(*hdb);
    PaintCounter paints(window.get());
    QString step;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    int paintsWhileRunning = 0;
    QElapsedTimer clock;
    const QStringList seen = clickPreview([&](QWidget *modal) {
        if (modal->objectName() != u"F_Aguarde"_s)
            return;
        if (auto *label = modal->findChild<QLabel *>(u"L_Etapa"_s))
            step = label->text();
        if (const QCursor *override = QGuiApplication::overrideCursor())
            cursor = override->shape();
        const int before = paints.count;
        window->update();
        QTest::qWait(100);   // the statement goes on meanwhile
        paintsWhileRunning = paints.count - before;
        clock.start();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    const qint64 stoppedAfter = clock.elapsed();
    RecordProperty("stop_ms", int(stoppedAfter));
    EXPECT_EQ(seen, QStringList{u"QDialog"_s});   // the wait window, and nothing after it
    EXPECT_EQ(step, u"Consultando o banco de dados..."_s);
    EXPECT_EQ(cursor, Qt::BusyCursor);
    EXPECT_GT(paintsWhileRunning, 0);
    EXPECT_LT(stoppedAfter, 10000);   // the statement alone runs for minutes
    EXPECT_FALSE(window->relatorio().queries().Q_Relatorio().active());
    EXPECT_FALSE(window->BotaoClicado());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window->edtDataFatIni->date(), ven111test::periodStart());

    slow.restore();
    EXPECT_EQ(clickPreview(), QStringList{u"preview"_s});
}

NORDA_INSTANTIATE_ON_BOTH_BACKENDS(Ven111Window);
