#pragma once
#include <testsupport/modal_script.h>

#include <errors/tf_erro.h>

#include <db/connection.h>
#include <db/database.h>
#include <db/error.h>
#include <db/session.h>
#include <hostdb/demo_data.h>
#include <hostdb/schema.h>
#include <ui/application.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sqlite3.h>

// Readable failure output for Qt strings.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A real demo database adopted as "Data_Base", the error dialog installed as
// the application's exception hook, and a window whose button runs a handler.
class ErrorsFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ui::Application::instance().ensureGuiApplication();
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("norda.db"));
        hostdb::createDatabase(path);
        hostdb::DemoOptions options;
        options.orders = 20;
        hostdb::generateDemoData(path, options);
        m_connection = db::Session::defaultSession().openConnection(
            QStringLiteral("sqlite"), path, QStringLiteral("DEMO"));
        m_database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        m_database->adoptHandle(m_connection);

        F_Erro = new TF_Erro(ui::Application::instance().mainWindow());
        ui::Application::instance().setExceptionHook(
            [](QObject *sender, const std::exception &error) { F_Erro->Translate(sender, error); });

        m_window = std::make_unique<QWidget>();
        m_button = new QPushButton(QStringLiteral("Executa"), m_window.get());
        QObject::connect(m_button, &QPushButton::clicked, m_button,
                         [this] { ui::guarded(m_button, [this] { m_handler(); }); });
        m_window->show();
    }

    void TearDown() override
    {
        ui::Application::instance().clearExceptionHook();
        m_window.reset();
        delete F_Erro;
        F_Erro = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_database.reset();
        db::Session::defaultSession().closeConnection(m_connection);
    }

    // Clicks the window's button, whose handler runs `handler`.
    void clica(std::function<void()> handler)
    {
        m_handler = std::move(handler);
        QTest::mouseClick(m_button, Qt::LeftButton);
    }

    sqlite3 *raw() const { return m_connection->sqliteHandle(); }

    void exec(const QString &sql)
    {
        char *message = nullptr;
        const int rc = sqlite3_exec(raw(), sql.toUtf8().constData(), nullptr, nullptr, &message);
        const QString text = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        ASSERT_EQ(rc, SQLITE_OK) << text.toStdString();
    }

    qint64 conta(const QString &table)
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = (QStringLiteral("SELECT count(*) FROM ") + table).toUtf8();
        if (sqlite3_prepare_v2(raw(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return -1;
        sqlite3_step(stmt);
        const qint64 n = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return n;
    }

    // An inconsistency found by the accounting process, not yet recorded.
    void pendente(int empresa, const QString &data, int chave, const QString &especie,
                  const QString &documento, const QString &descricao)
    {
        insere(QStringLiteral("main.norda_fis__inconsistencia_pendente"), empresa, data, chave, especie, documento, descricao);
    }
    // A row of the session's work table, as the recording leaves it.
    void trabalho(int empresa, const QString &data, int chave, const QString &especie,
                  const QString &documento, const QString &descricao)
    {
        insere(QStringLiteral("temp.norda_fis__inconsistencia_contabilizacao"), empresa, data, chave, especie, documento,
               descricao);
    }

    // Work-table row number i of a long listing.
    void trabalhoNumerado(int i)
    {
        trabalho(1, QStringLiteral("2026-12-01 00:00:00"), i, QStringLiteral("NF-e"), QString::number(i),
                 QStringLiteral("Inconsistência %1").arg(i));
    }

    void insere(const QString &tabela, int empresa, const QString &data, int chave, const QString &especie,
                const QString &documento, const QString &descricao)
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = (QStringLiteral("INSERT INTO ") + tabela
                                + QStringLiteral(" (codigo_empresa, data, chave, especie, documento,"
                                                 " descricao_erro) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"))
                                   .toUtf8();
        ASSERT_EQ(sqlite3_prepare_v2(raw(), sql.constData(), -1, &stmt, nullptr), SQLITE_OK)
            << sqlite3_errmsg(raw());
        sqlite3_bind_int(stmt, 1, empresa);
        const QByteArray d = data.toUtf8(), e = especie.toUtf8(), doc = documento.toUtf8(),
                         desc = descricao.toUtf8();
        sqlite3_bind_text(stmt, 2, d.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 3, chave);
        sqlite3_bind_text(stmt, 4, e.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 5, doc.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 6, desc.constData(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
    }

    qint64 linhasDeTrabalho() { return conta(QStringLiteral("temp.norda_fis__inconsistencia_contabilizacao")); }
    qint64 linhasPendentes() { return conta(QStringLiteral("main.norda_fis__inconsistencia_pendente")); }

    QTemporaryDir m_dir;
    db::Connection *m_connection = nullptr;
    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<QWidget> m_window;
    QPushButton *m_button = nullptr;
    std::function<void()> m_handler;
};
