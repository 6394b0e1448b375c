/*
 * Base window for printing a report, with preview, print and close buttons. Each of the first two
 * goes through a stored handler that the owner can replace, and dispatch runs it after the focused
 * field was left, one action at a time. Enter is caught before the focused control sees it and may
 * move to the next field. Preview opens the modal preview window for a report. The showing goes
 * through m_formShow, which exec runs first and setVisible consults.
 */
#include "reportframe/tf_print_form5.h"

#include "reportframe/enterkey.h"
#include "resources.h"
#include "reportframe/tf_preview.h"
#include "ui/application.h"
#include "ui/focusexit.h"
#include "ui/keypreview.h"
#include "ui/languagecomponent.h"
#include "ui/screencentre.h"

#include <QKeyEvent>
#include <QPrintDialog>

TF_Print_Form5::TF_Print_Form5(QWidget *parent) : QDialog(parent)
{
    reportframe::initResources();
    Ui::TF_Print_Form5::setupUi(this);
    // Fixed single border, system menu only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // Fixes the size that setupUi gave the window, so it comes after it.
    setClientSize(size());

    siLang_F_Print_Form5 =
        new ui::LanguageComponent(this, QStringLiteral(":/reportframe/language/tf_print_form5.json"));
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    ui::centreOnEachShow(this);

    // The defaults call this window's own click methods; bindVisualiza and bindImprime replace
    // them.
    EventoVisualizaFilho = [this](QObject *sender) { B_VisualizaClick(sender); };
    EventoImprimeFilho = [this](QObject *sender) { B_ImprimeClick(sender); };
    connect(B_Visualiza, &QToolButton::clicked, this,
            [this] { ui::guarded(B_Visualiza, [this] { DisparaVisualiza(B_Visualiza); }); });
    connect(B_Imprime, &QToolButton::clicked, this,
            [this] { ui::guarded(B_Imprime, [this] { DisparaImprime(B_Imprime); }); });
    connect(B_Sair, &QToolButton::clicked, this,
            [this] { ui::guarded(B_Sair, [this] { B_SairClick(B_Sair); }); });

    new ui::KeyPreview(this, [this](QWidget *focused, QKeyEvent *event) {
        if (!isCarriageReturn(event))
            return false;
        // FormKeyPress reports through this character: null means Enter was used up and the
        // control must not get it, any other value lets it through.
        QChar key(u'\r');
        FormKeyPress(focused, key);
        return key.isNull();
    });
}

TF_Print_Form5::~TF_Print_Form5() = default;

void TF_Print_Form5::setClientSize(const QSize &size)
{
    setFixedSize(size);
}

// Takes the place of the handler bound before; handlers do not add up.
void TF_Print_Form5::bindVisualiza(ClickHandler handler)
{
    EventoVisualizaFilho = std::move(handler);
}

void TF_Print_Form5::bindImprime(ClickHandler handler)
{
    EventoImprimeFilho = std::move(handler);
}

void TF_Print_Form5::DisparaVisualiza(QObject *sender)
{
    dispatch(sender, EventoVisualizaFilho);
}

void TF_Print_Form5::DisparaImprime(QObject *sender)
{
    dispatch(sender, EventoImprimeFilho);
}

void TF_Print_Form5::dispatch(QObject *sender, const ClickHandler &handler)
{
    // The focused field's exit validation (a typed code) runs before the action.
    ui::leaveFocus(this);
    // A click delivered while an action runs (it pumps messages) is refused.
    if (m_botaoClicado)
        ui::abort();
    m_botaoClicado = true;
    // Frees the buttons again also when the handler throws; otherwise each later click would be
    // refused.
    struct Release {
        bool &flag;
        ~Release() { flag = false; }
    } release{m_botaoClicado};
    handler(sender);
}

void TF_Print_Form5::B_VisualizaClick(QObject *)
{
}

void TF_Print_Form5::B_ImprimeClick(QObject *)
{
}

void TF_Print_Form5::FormShow(QObject *)
{
}

void TF_Print_Form5::FormKeyPress(QObject *, QChar &key)
{
    if (key != QChar(u'\r'))
        return;
    // Only MoveToNextField consumes the key; with another answer the carriage return stays and
    // reaches the focused control.
    if (handleEnterKey(focusWidget()) == EnterAction::MoveToNextField) {
        key = QChar();
        focusNextChild();
    }
}

void TF_Print_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Print_Form5::ToolButton6Click(QObject *)
{
    close();
}

QPrintDialog *TF_Print_Form5::PrintDialog1()
{
    if (!m_printDialog) {
        m_printDialog = new QPrintDialog(&m_printer, this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
        // Lets the user choose a range of pages in the dialog.
        m_printDialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return m_printDialog;
}

void TF_Print_Form5::B_ConfiguraClick(QObject *)
{
    PrintDialog1()->exec();
}

// Blocks until the preview is closed, so the caller's report need only live through this call.
void TF_Print_Form5::Preview(QObject *, report::Report &report)
{
    std::unique_ptr<TF_Preview> preview(new TF_Preview(ui::Application::instance().mainWindow()));
    F_Preview = preview.get();
    // Declared after the pointer and so destroyed before it: F_Preview is null by the time the
    // window is deleted.
    struct Forget {
        ~Forget() { F_Preview = nullptr; }
    } forget;
    preview->Execute(report);
}

int TF_Print_Form5::exec()
{
    // Comes before QDialog::exec, because that call shows the dialog and so enters setVisible,
    // where m_formShow is asked again.
    m_formShow.run();
    return QDialog::exec();
}

void TF_Print_Form5::setVisible(bool visible)
{
    // A refused request is dropped, not put off: the base class never hears of it.
    if (m_formShow.mayBecomeVisible(visible))
        QDialog::setVisible(visible);
}

void TF_Print_Form5::keyPressEvent(QKeyEvent *event)
{
    // No key closes a report window: Esc is not the dialog's cancel here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepting the key and skipping the base class keeps QDialog from rejecting the window.
        // Esc with a modifier still goes to the base class.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
