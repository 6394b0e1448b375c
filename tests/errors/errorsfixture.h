/*
 * Runs each test inside a small application whose failing button handlers end in a real TF_Erro
 * dialog. A test gives a closure to clica, which stores it in m_handler and clicks the button; the
 * click runs it through ui::guarded, and the hook set in SetUp passes the exception to the global
 * F_Erro. The row helpers work on the same HostDatabase whose connection the adopted Data_Base
 * uses, so tests and dialog see one backend, the one named by the test parameter. SetUp has to
 * finish before a helper is called, because the helpers use the pointers it fills.
 */
#pragma once
#include <testsupport/both_backends.h>
#include <testsupport/host_database.h>
#include <testsupport/modal_script.h>

#include <errors/tf_erro.h>

#include <db/connection.h>
#include <db/database.h>
#include <db/error.h>
#include <db/session.h>
#include <ui/application.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>
#include <ostream>
#include <sqlite3.h>

// Readable failure output for Qt strings.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using testsupport::Backend;

// A real demo database, on the backend of the test's parameter, adopted as
// "Data_Base", the error dialog installed as the application's exception
// hook, and a window whose button runs a handler.
class ErrorsFixture : public ::testing::TestWithParam<Backend> {
protected:
    // Widgets can only be built once a GUI application exists, and SetUp builds several.
    static void SetUpTestSuite()
    {
        ui::Application::instance().ensureGuiApplication();
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Stands before the host is built, so that a skipped test never tries to reach its
        // backend.
        NORDA_SKIP_WITHOUT_SERVER(GetParam());
        m_host = std::make_unique<testsupport::HostDatabase>(
            testsupport::HostDatabase::Options{.orders = 20, .backend = GetParam()});
        // A plain pointer into m_host: it is valid only while the host lives.
        m_connection = &m_host->connection();
        m_database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        m_database->adoptHandle(m_connection);

        // The hook captures nothing and reads the global F_Erro at the moment of the error, so the
        // dialog has to exist for as long as the hook is set.
        F_Erro = new TF_Erro(ui::Application::instance().mainWindow());
        ui::Application::instance().setExceptionHook(
            [](QObject *sender, const std::exception &error) { F_Erro->Translate(sender, error); });

        m_window = std::make_unique<QWidget>();
        m_button = new QPushButton(QStringLiteral("Executa"), m_window.get());
        // The lambda reads m_handler when the click arrives, so this one connection serves each
        // closure that clica assigns later.
        QObject::connect(m_button, &QPushButton::clicked, m_button,
                         [this] { ui::guarded(m_button, [this] { m_handler(); }); });
        m_window->show();
    }

    // The order matters: the hook goes first because it dereferences F_Erro, the widgets next, and
    // the database before the host that owns its connection. GoogleTest also calls this after a
    // skipped SetUp, when the smart pointers are still empty and resetting them does nothing.
    void TearDown() override
    {
        ui::Application::instance().clearExceptionHook();
        m_window.reset();
        delete F_Erro;
        F_Erro = nullptr;
        // Objects released with deleteLater are destroyed here, while the database and the host
        // still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_database.reset();
        m_host.reset();
    }

    bool postgres() const { return GetParam() == Backend::Postgres; }

    // Clicks the window's button, whose handler runs `handler`.
    void clica(std::function<void()> handler)
    {
        // The click is delivered synchronously: clica returns only after the handler and any modal
        // dialog it opened have finished. Handlers may therefore capture a test's locals by
        // reference, but the script that closes the dialog must be queued beforehand.
        m_handler = std::move(handler);
        QTest::mouseClick(m_button, Qt::LeftButton);
    }

    // The backend's own SQL on the session's connection (its temporary tables).
    void exec(const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        // A null handle means the session runs on SQLite.
        if (PGconn *server = m_connection->postgresHandle()) {
            PGresult *r = PQexec(server, text.constData());
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
            // Copied before PQclear, which frees the text together with the result.
            const std::string error = PQresultErrorMessage(r);
            PQclear(r);
            ASSERT_TRUE(ok) << error;
            return;
        }
        char *message = nullptr;
        const int rc = sqlite3_exec(m_connection->sqliteHandle(), text.constData(), nullptr, nullptr, &message);
        // SQLite leaves the message null on success, hence the fallback; the text is copied before
        // sqlite3_free releases it.
        const QString error = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        ASSERT_EQ(rc, SQLITE_OK) << error.toStdString();
    }

    // The backend's own SQL with the owner's rights (the host's tables).
    void execAsOwner(const QString &sql) { m_host->executeAsOwner(sql); }

    // Oracle SQL through the layer.
    void executaOracle(const QString &sql) { m_host->execute(sql); }

    // The table name is pasted into the statement, so it has to be a name as SQL expects it,
    // schema included.
    qint64 conta(const QString &table)
    {
        return m_host->column(QStringLiteral("select count(*) from ") + table).value(0).toLongLong();
    }

    // An inconsistency found by the accounting process, not yet recorded.
    void pendente(int empresa, const QString &data, int chave, const QString &especie,
                  const QString &documento, const QString &descricao)
    {
        insere(QStringLiteral("norda_fis.inconsistencia_pendente"), empresa, data, chave, especie, documento, descricao);
    }
    // A row of the session's work table, as the recording leaves it.
    void trabalho(int empresa, const QString &data, int chave, const QString &especie,
                  const QString &documento, const QString &descricao)
    {
        insere(QStringLiteral("norda_fis.inconsistencia_contabilizacao"), empresa, data, chave, especie, documento,
               descricao);
    }

    // Work-table row number i of a long listing.
    void trabalhoNumerado(int i)
    {
        // For i = 7 the row has key 7, document "7" and description "Inconsistência 7"; company,
        // date and kind are the same for each row.
        trabalho(1, QStringLiteral("2026-12-01 00:00:00"), i, QStringLiteral("NF-e"), QString::number(i),
                 QStringLiteral("Inconsistência %1").arg(i));
    }

    // Common to pendente and trabalho, whose tables share these six columns. The date must look
    // like "2026-12-01 00:00:00"; text in another form parses to an invalid QDateTime.
    void insere(const QString &tabela, int empresa, const QString &data, int chave, const QString &especie,
                const QString &documento, const QString &descricao)
    {
        m_host->insert(tabela, {{QStringLiteral("codigo_empresa"), empresa},
                                {QStringLiteral("data"), QDateTime::fromString(data, QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                                {QStringLiteral("chave"), chave},
                                {QStringLiteral("especie"), especie},
                                {QStringLiteral("documento"), documento},
                                {QStringLiteral("descricao_erro"), descricao}});
    }

    qint64 linhasDeTrabalho() { return conta(QStringLiteral("norda_fis.inconsistencia_contabilizacao")); }
    qint64 linhasPendentes() { return conta(QStringLiteral("norda_fis.inconsistencia_pendente")); }

    QTemporaryDir m_dir;
    std::unique_ptr<testsupport::HostDatabase> m_host;
    db::Connection *m_connection = nullptr;
    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window through Qt's parent link, so it is not deleted separately.
    QPushButton *m_button = nullptr;
    std::function<void()> m_handler;
};

