/*
 * Checks what TF_Erro shows, keeps and copies when a handler fails, on both backends. The usual
 * path is mostra: it queues an action for the dialog, clicks the fixture's button with the failing
 * handler, and returns the texts read while the dialog was up. Expected texts come from
 * textoLegivel, which asks the database function directly. Tests that need other keys or the
 * clipboard queue their own action on a ModalScript. An action has to be queued before the click,
 * because the click returns only when the modal dialog has closed.
 */
#include "errorsfixture.h"

#include <db/query.h>
#include <ui/messagebox.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Found by object name; the result is null if the dialog has no such child, and callers use it
// unchecked.
QPlainTextEdit *memo(QWidget *dialog)
{
    return dialog->findChild<QPlainTextEdit *>(u"Memo1"_s);
}

QAbstractButton *botaoOk(QWidget *dialog)
{
    return dialog->findChild<QAbstractButton *>(u"SpeedButton1"_s);
}

// A failing statement surfaces as an exception from open(), which is what the error cases rely on.
void executa(const QString &sql)
{
    db::Query query;
    query.setSql(sql);
    query.open();
}

// The raw message travels as a bound parameter, so quotes in it need no escaping. This needs a
// working connection, so it cannot supply the expected text once the database is detached.
QString textoLegivel(const QString &raw)
{
    db::Query query;
    query.setSql(u"select norda.pkg_erro.mensagem_erro(:1) mensagem from dual"_s);
    query.paramByName(u"1"_s).setAsString(raw);
    query.open();
    return query.fieldByName(u"mensagem"_s).asString();
}

// Copies taken while the dialog is open, so they stay valid after it closes.
struct Exibido {
    QString mensagem;
    QString tecnica;
};

} // namespace

class TF_ErroTest : public ErrorsFixture {
protected:
    // Clicks the window's button and reads what the error dialog shows before closing it with OK.
    Exibido mostra(std::function<void()> handler)
    {
        ModalScript watcher;
        Exibido exibido;
        // Runs inside the dialog's own event loop, during clica below. The OK click at its end is
        // what lets that loop, and so clica, return.
        watcher.then([&](QWidget *dialog) {
            exibido = {memo(dialog)->toPlainText(), F_Erro->mensagemTecnica()};
            QTest::mouseClick(botaoOk(dialog), Qt::LeftButton);
        });
        clica(std::move(handler));
        // Also catches a dialog that never came up, in which case both texts in exibido would be
        // empty.
        EXPECT_EQ(watcher.classNames(), QStringList{u"TF_Erro"_s});
        EXPECT_FALSE(F_Erro->isVisible());
        return exibido;
    }
};

// Errors of the database layer, raised by real statements, and the layer's own
// messages: the dialog shows the database's readable text, the raw message stays
// the technical one.
TEST_P(TF_ErroTest, OrdinaryErrorShowsTheDatabaseTextAndKeepsTheRawMessage)
{
    // The failure is run twice per case, so falha must fail the same way each time.
    struct Caso {
        const char *nome;
        std::function<void()> falha;
        QString primeiraLinha;
    };
    // The lost connection is thrown by hand rather than provoked, which leaves the real connection
    // open for looking up the expected text. The last case gives no first line and is checked only
    // against textoLegivel.
    const Caso casos[] = {
        {"division by zero", [] { executa(u"select 1/0 x from dual"_s); }, u"Divisão por zero no cálculo."_s},
        {"invalid number", [] { executa(u"select to_number('12a') x from dual"_s); }, u"Número inválido."_s},
        {"missing table", [] { executa(u"select * from norda.tabela_que_nao_existe"_s); },
         u"Tabela ou visão inexistente."_s},
        {"lost connection", [] { throw db::Error(u"ORA-03113: end-of-file on communication channel"_s, 3113); },
         u"A conexão com o banco de dados foi perdida."_s},
        {"layer's own message",
         [this] { m_database->setParams({u"LANGUAGE=1"_s}); },
         u"Operação não permitida com a conexão aberta."_s},
        {"marker in lower case is ordinary",
         [] { throw std::runtime_error("ORA-20001: ctb_online: lote 12 sem conta"); }, QString()},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The first run, outside the button, only obtains the raw message; the second goes through
        // the hook and the dialog.
        QString raw;
        try {
            caso.falha();
        } catch (const std::exception &error) {
            raw = ui::exceptionMessage(error);
        }
        ASSERT_FALSE(raw.isEmpty()) << "the case must fail";

        const Exibido exibido = mostra(caso.falha);
        EXPECT_EQ(exibido.mensagem, textoLegivel(raw));
        // A fixed first line is needed besides the comparison above, which would also pass if the
        // database function merely handed the raw message back.
        EXPECT_TRUE(exibido.mensagem.startsWith(caso.primeiraLinha)) << exibido.mensagem.toStdString();
        EXPECT_EQ(exibido.tecnica, raw);
    }
}

// The database's multi-line text keeps its line breaks on screen and in the
// copy, which has five CR LF lines with the raw message exactly as raised.
TEST_P(TF_ErroTest, CopiesFiveLinesWithTheShownTextsLineBreaks)
{
    ModalScript watcher;
    QString exibida;
    watcher.then([&](QWidget *dialog) {
        exibida = memo(dialog)->toPlainText();
        auto *copiar = dialog->findChild<QAction *>(u"Copiarinformaestcnicas1"_s);
        // Copies while the dialog is still open; the Return key then closes it.
        copiar->trigger();
        QTest::keyClick(memo(dialog), Qt::Key_Return);
    });
    const QString raw = u"ORA-01476: divisor is equal to zero"_s;
    clica([&] { throw db::Error(raw, 1476); });

    // With a single-line text the check of the line breaks would prove nothing.
    ASSERT_TRUE(exibida.contains(u'\n')) << exibida.toStdString();
    QString comQuebras = exibida;
    comQuebras.replace(u"\n"_s, u"\r\n"_s);
    // If the shown text were "A\nB", the copy would be the first heading, A, B, an empty line, the
    // second heading and the raw message, each ended by CR LF.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              u"****** Mensagem Exibida ******\r\n"_s + comQuebras + u"\r\n"
              u"\r\n"
              u"****** Mensagem Técnica ******\r\n"_s
                  + raw + u"\r\n"_s);
}

// Both errors go through the same F_Erro object, so text left over from the first would turn up in
// the copy.
TEST_P(TF_ErroTest, CopyAfterTwoErrorsHoldsOnlyTheSecond)
{
    const QString primeira = u"ORA-01722: invalid number"_s;
    const QString segunda = u"ORA-00942: table or view does not exist"_s;
    mostra([&] { throw db::Error(primeira, 1722); });
    mostra([&] { throw db::Error(segunda, 942); });

    // Through the context menu of the message, as the user does.
    QMenu *menu = F_Erro->findChild<QMenu *>(u"PopupMenu1"_s);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), u"Copiar informações técnicas"_s);
    EXPECT_EQ(menu->actions()[1]->text(), u"Fechar"_s);
    // The dialog is already closed here: the copy works from the texts it still holds.
    menu->actions()[0]->trigger();

    const QString copia = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copia.contains(segunda));
    EXPECT_TRUE(copia.contains(textoLegivel(segunda).replace(u"\n"_s, u"\r\n"_s)));
    EXPECT_FALSE(copia.contains(primeira));
    // Only the first line is searched for, because the whole text has bare line feeds and would
    // not match a copy that uses CR LF, even if it were there.
    EXPECT_FALSE(copia.contains(textoLegivel(primeira).section(u'\n', 0, 0)));
}

// Esc does not close the dialog; OK and Enter on the message do.
TEST_P(TF_ErroTest, ClosesOnlyThroughOkOrEnter)
{
    struct Caso {
        const char *nome;
        std::function<void(QWidget *)> fecha;
    };
    const Caso casos[] = {
        {"OK", [](QWidget *d) { QTest::mouseClick(botaoOk(d), Qt::LeftButton); }},
        {"Enter", [](QWidget *d) { QTest::keyClick(memo(d), Qt::Key_Return); }},
        {"keypad Enter", [](QWidget *d) { QTest::keyClick(memo(d), Qt::Key_Enter, Qt::KeypadModifier); }},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        ModalScript watcher;
        // Starts as false so that the test also fails if the action never runs.
        bool ficouAbertoComEsc = false;
        watcher.then([&](QWidget *dialog) {
            // Enter and Esc reach the dialog by way of the message, which therefore has to hold
            // the focus from the start.
            EXPECT_TRUE(memo(dialog)->hasFocus());
            QTest::keyClick(memo(dialog), Qt::Key_Escape);
            ficouAbertoComEsc = dialog->isVisible();
            caso.fecha(dialog);
        });
        clica([] { throw std::runtime_error("ORA-01476: divisor is equal to zero"); });
        EXPECT_TRUE(ficouAbertoComEsc);
        EXPECT_EQ(watcher.classNames().size(), 1);
        EXPECT_FALSE(F_Erro->isVisible());
        // Each of the three ways has to count as accepting, not just hide the dialog.
        EXPECT_EQ(F_Erro->result(), QDialog::Accepted);
    }
}

// The warning is the one modal window expected; the abort after it has to end the handler without
// a second one.
TEST_P(TF_ErroTest, SilentAbortNeverOpensTheDialog)
{
    ModalScript watcher;
    clica([this] {
        ui::MessageBox::warning(m_window.get(), u"Informe a data inicial."_s);
        ui::abort();
    });
    EXPECT_EQ(watcher.classNames().size(), 1);
    EXPECT_NE(watcher.classNames().value(0), u"TF_Erro"_s);
    // F_Erro is new for each test, so an empty technical message shows that no error was recorded
    // in it.
    EXPECT_TRUE(F_Erro->mensagemTecnica().isEmpty());
}

// When the lookup itself fails the raw message is shown; nothing escapes the hook.
TEST_P(TF_ErroTest, FailedLookupShowsTheRawMessage)
{
    const QString raw = u"ORA-01476: divisor is equal to zero"_s;
    struct Caso {
        const char *nome;
        std::function<void()> quebra;
    };
    // The order is fixed: the cases build on each other, and detachHandle needs the m_database
    // that the second one destroys.
    const Caso casos[] = {
        {"connection detached", [this] { m_database->detachHandle(); }},
        {"no Data_Base at all", [this] { m_database.reset(); }},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        caso.quebra();
        const Exibido exibido = mostra([&] { throw db::Error(raw, 1476); });
        EXPECT_EQ(exibido.mensagem, raw);
        EXPECT_EQ(exibido.tecnica, raw);
    }
}

// The window whose handler failed stays usable: the next click runs normally.
TEST_P(TF_ErroTest, WindowStaysUsableAfterTheError)
{
    // Counted before the statement fails, so the failing run is included: one failed plus one
    // normal run make 2.
    int execucoes = 0;
    mostra([&] {
        ++execucoes;
        executa(u"select 1/0 x from dual"_s);
    });
    // Created after mostra has finished with its own watcher, so it sees only windows from the
    // second click.
    ModalScript watcher;
    clica([&] { ++execucoes; });
    EXPECT_EQ(execucoes, 2);
    EXPECT_TRUE(watcher.classNames().isEmpty());
}

// The TEST_P bodies above run only through this instantiation, once per backend.
NORDA_INSTANTIATE_ON_BOTH_BACKENDS(TF_ErroTest);
