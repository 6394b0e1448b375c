/*
 * Shows application errors in one reusable modal dialog. Translate takes the exception's text and
 * branches on the accounting marker: an ordinary message is looked up in the database and
 * displayed, while an accounting one goes through record, list and clear in that order and is
 * displayed only if a step failed. Both branches display through exibir, which opens the dialog or
 * replaces the text of the one already open. sMensagemTecnica holds the text for the clipboard
 * copy and is set before exibir, because exibir blocks until the user closes the dialog.
 */
#include "errors/tf_erro.h"

#include "errors/errorpictures.h"
#include "errors/inconsistenciacontabil.h"
#include "errors/mensagemerro.h"
#include "errors/tf_processarcontabilizacaoinconsistencia.h"
#include "ui_tf_erro.h"

#include <db/query.h>
#include <ui/application.h>
#include <ui/enterkeys.h>
#include <ui/languagecomponent.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {
const QString kMarcaContabil = u"CTB_ONLINE"_s;
const QString kQuebraDeLinha = u"\r\n"_s;

QString mensagemDa(const std::exception &error)
{
    return ui::exceptionMessage(error);
}
} // namespace

TF_Erro *F_Erro = nullptr;

// Resources of a static library are registered by hand (outside any namespace).
static void registraTextos()
{
    Q_INIT_RESOURCE(errors);
}

TF_Erro::TF_Erro(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TF_Erro>())
{
    m_ui->setupUi(this);
    // Without a system frame there is no title bar and no close button; the painted picture serves
    // as the border.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    m_ui->Image1->setPixmap(errors::ErrorPictures::frame());
    m_ui->Image2->setPixmap(errors::ErrorPictures::exclamation());
    registraTextos();
    ui::LanguageComponent::attach(this, u":/errors/language/tf_erro.json"_s);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    PopupMenu1->addAction(m_ui->Copiarinformaestcnicas1);
    PopupMenu1->addAction(m_ui->Fechar1);
    // The menu's shortcut (Enter, Return or the keypad's) acts while the message has the focus.
    ui::answerBothEnterKeys(m_ui->Fechar1);
    m_ui->Memo1->addAction(m_ui->Fechar1);
    m_ui->Memo1->addAction(m_ui->Copiarinformaestcnicas1);

    connect(m_ui->Memo1, &QWidget::customContextMenuRequested, this, &TF_Erro::PopupMenu1Popup);
    connect(m_ui->SpeedButton1, &QAbstractButton::clicked, this, &TF_Erro::SpeedButton1Click);
    connect(m_ui->Fechar1, &QAction::triggered, this, &TF_Erro::SpeedButton1Click);
    connect(m_ui->Copiarinformaestcnicas1, &QAction::triggered, this,
            &TF_Erro::Copiarinformaestcnicas1Click);
}

TF_Erro::~TF_Erro()
{
    // The hook reads the variable: it must never point at a freed dialog.
    if (F_Erro == this)
        F_Erro = nullptr;
}

QString TF_Erro::mensagemExibida() const
{
    return m_ui->Memo1->toPlainText();
}

void TF_Erro::Translate(QObject * /*Sender*/, const std::exception &E) noexcept
{
    try {
        const QString message = mensagemDa(E);
        if (message.contains(kMarcaContabil))
            tratarErroContabil(message);
        else
            mostrarErroComum(message);
    } catch (...) {
        // The hook is the last stop: nothing may leave it.
    }
}

void TF_Erro::mostrarErroComum(const QString &message)
{
    sMensagemTecnica = message;
    QString texto;
    try {
        // The lookup needs the database, which may be the very thing that failed, so an error here
        // is dropped and the empty text selects the raw message below.
        texto = errors::MensagemErro::textoLegivel(message);
    } catch (...) {
        texto.clear();
    }
    // Without a readable text the raw message is the best the user can get.
    exibir(texto.trimmed().isEmpty() ? message : texto);
}

void TF_Erro::tratarErroContabil(const QString &message)
{
    QStringList falhas;
    // May be called only inside a catch block: the bare throw raises the current exception again
    // so that its type can be sorted in one place, and with no current exception it would end the
    // program.
    auto anota = [&falhas]() {
        try {
            throw;
        } catch (const std::exception &error) {
            falhas << mensagemDa(error);
        } catch (...) {
            falhas << u"Unknown error"_s;
        }
    };

    bool gravou = false;
    try {
        // A failed recording skips the listing, but the clearing further down runs in either case.
        errors::InconsistenciaContabil::grava();
        gravou = true;
    } catch (...) {
        anota();
    }

    if (gravou) {
        // Declared outside the try so that the window is also disposed of when reopening the query
        // or exec throws. If the constructor throws, the pointer stays null.
        TF_ProcessarContabilizacaoInconsistencia *listagem = nullptr;
        try {
            listagem = new TF_ProcessarContabilizacaoInconsistencia(
                ui::Application::instance().mainWindow());
            listagem->reabreConsulta();
            if (listagem->temInconsistencias())
                listagem->exec();
        } catch (...) {
            anota();
        }
        if (listagem)
            listagem->deleteLater();
    }

    // The work table must be empty afterwards, whatever failed before.
    try {
        // When the package call fails, the delete in the same block is not reached, so the handler
        // tries the delete alone.
        errors::InconsistenciaContabil::zera();
    } catch (...) {
        anota();
        try {
            errors::InconsistenciaContabil::apagaTabela();
        } catch (...) {
            anota();
        }
    }

    if (!falhas.isEmpty()) {
        // The original message comes first, then the failures in the order they happened. If
        // recording, the clearing block and the lone delete all fail, the dialog shows four
        // entries.
        falhas.prepend(message);
        sMensagemTecnica = falhas.join(u'\n');
        exibir(sMensagemTecnica);
    }
}

void TF_Erro::exibir(const QString &texto)
{
    QString normalizado = texto;
    // Windows line ends become the bare newlines that the memo works with; the clipboard copy
    // turns them into CRLF again.
    normalizado.replace(u"\r\n"_s, u"\n"_s);
    m_ui->Memo1->setPlainText(normalizado);
    m_ui->Memo1->setFocus();
    // A second exec would nest another event loop for the same dialog. The first call is still
    // waiting, so one OK ends it for both errors.
    if (isVisible())
        return;   // already on screen (an error raised while it was shown): text replaced
    exec();
}

void TF_Erro::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog is reused, so it is centred again at each showing, within the screen area that
    // task bars leave free.
    if (const QScreen *tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    m_ui->Memo1->setFocus();
}

void TF_Erro::keyPressEvent(QKeyEvent *event)
{
    // OK (or Enter on the message) is the only way out.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would close on Escape; accepting the event here ends its handling.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Erro::SpeedButton1Click()
{
    done(QDialog::Accepted);
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    QString exibida = mensagemExibida();
    exibida.replace(u"\n"_s, kQuebraDeLinha);
    const QStringList linhas{
        u"****** Mensagem Exibida ******"_s,
        exibida,
        QString(),
        u"****** Mensagem Técnica ******"_s,
        sMensagemTecnica,
    };
    QString texto;
    // Each entry, the last one included, ends with CRLF, and the empty entry leaves a blank line
    // between the two sections.
    for (const QString &linha : linhas)
        texto += linha + kQuebraDeLinha;
    QGuiApplication::clipboard()->setText(texto);
}

void TF_Erro::PopupMenu1Popup(const QPoint &pos)
{
    // The signal gives the position in the memo's own coordinates, while popup expects screen
    // coordinates.
    PopupMenu1->popup(m_ui->Memo1->mapToGlobal(pos));
}
