/*
 * Shows a report on screen with page buttons, a page field, a zoom list and commands to print and
 * export. Execute stores the report, hands it to the viewer and runs the window modally; the
 * report itself is run when the page field is first entered after a showing. Page and status
 * changes come back as viewer signals and update the field and the status label. The page field
 * also takes the scrolling keys, so focus returns to it after a zoom choice. Menu items click the
 * matching buttons or move the focus, which keeps one path for each command.
 */
#include "reportframe/tf_preview.h"

#include "reportframe/tf_relatorioexportar.h"

#include "db/query.h"
#include "report/querypipeline.h"
#include "report/report.h"
#include "report/viewer.h"
#include "resources.h"
#include "ui/application.h"
#include "ui/languagecomponent.h"
#include "ui/languagedispatcher.h"
#include "ui/localtext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <iterator>
#include <stdexcept>

// The preview now open, or null; TF_Print_Form5::Preview sets and clears it.
TF_Preview *F_Preview = nullptr;

namespace {

// The window's texts; the zoom list's item texts are in it too.
const QString textTable = QStringLiteral(":/reportframe/language/tf_preview.json");

// One entry of the zoom list. The combo box index is used directly as the index into zoomChoices,
// so item 4 is 25 percent.
struct ZoomChoice {
    report::Viewer::ZoomMode mode;
    int percentage; // for ZoomMode::Percentage
};

// The zoom list in the order of its items (texts in the text table).
constexpr ZoomChoice zoomChoices[] = {
    {report::Viewer::ZoomMode::PageWidth, 0},
    {report::Viewer::ZoomMode::WholePage, 0},
    {report::Viewer::ZoomMode::Percentage, 100},
    {report::Viewer::ZoomMode::Percentage, 10},
    {report::Viewer::ZoomMode::Percentage, 25},
    {report::Viewer::ZoomMode::Percentage, 50},
    {report::Viewer::ZoomMode::Percentage, 75},
    {report::Viewer::ZoomMode::Percentage, 100},
    {report::Viewer::ZoomMode::Percentage, 150},
};

// PageUp and PageDown move this many single steps: with a single step of 20, one press scrolls by
// 200.
constexpr int pageScrollSteps = 10;

// The rows a report prints: the query behind its main data pipeline, if any.
db::Query *reportRows(report::Report &report)
{
    // Null when the report has no such pipeline or its pipeline is not fed by a db::Query; callers
    // must handle both.
    auto *rows = dynamic_cast<report::QueryPipeline<db::Query> *>(report.pipeline(report.layout().report.pipeline));
    return rows ? &rows->query() : nullptr;
}

// Output settings of a report, put back when it goes out of scope: the PDF
// export leaves the report on its file device without a print dialog.
class KeepOutputSettings {
public:
    explicit KeepOutputSettings(report::Report &report)
        : m_report(report), m_device(report.deviceType()), m_file(report.textFileName()),
          m_dialog(report.showPrintDialog())
    {
    }
    // Runs on exceptions too, so a failed export also gives the report its former settings back.
    // The report must outlive this object.
    ~KeepOutputSettings()
    {
        m_report.setDeviceType(m_device);
        m_report.setTextFileName(m_file);
        m_report.setShowPrintDialog(m_dialog);
    }
    // A copy would put the settings back a second time, at a moment nobody expects.
    KeepOutputSettings(const KeepOutputSettings &) = delete;
    KeepOutputSettings &operator=(const KeepOutputSettings &) = delete;

private:
    report::Report &m_report;
    QString m_device;
    QString m_file;
    bool m_dialog;
};

} // namespace

TF_Preview::TF_Preview(QWidget *parent) : QDialog(parent)
{
    // Needed before the language table is attached, since that table is itself a resource. This
    // window derives from QDialog directly and gets no registration from TF_Global_Form5.
    reportframe::initResources();
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    // Any images of the same meaning serve: the style's own.
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    B_Imprime->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    B_Exportar->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    SpeedButton4->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    SpeedButton5->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    SpeedButton6->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));

    // Adds one empty item for each zoom choice, ahead of the language component that holds their
    // texts. The change signal is not bound yet, so the jump from no item to index 0 does not
    // reach AdrockComboBox1Change.
    for (int i = 0; i < int(std::size(zoomChoices)); ++i)
        AdrockComboBox1->addItem(QString());
    // One language component holds the window's texts, the zoom items and the status line's.
    siLang_F_Preview = ui::LanguageComponent::attach(this, textTable);
    siLang_F_Preview->setObjectName(QStringLiteral("siLang_F_Preview"));
    useStatusTexts();
    // The status texts are handed to the viewer as strings, so they must be fetched again after
    // each language change.
    connect(&ui::LanguageDispatcher::instance(), &ui::LanguageDispatcher::languageChanged, this,
            [this] { useStatusTexts(); });
    // The list shows its longest item whole, whatever the font; its panel grows with it.
    AdrockComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // With a size hint of 150 and a width of 120, the list, its label and the panel each grow by
    // 30; a list already wide enough is left alone.
    if (const int grow = AdrockComboBox1->sizeHint().width() - AdrockComboBox1->width(); grow > 0) {
        for (QWidget *widget : {static_cast<QWidget *>(AdrockComboBox1), static_cast<QWidget *>(Label3),
                                static_cast<QWidget *>(Panel3)})
            widget->resize(widget->width() + grow, widget->height());
    }
    ppViewer1->setZoomMode(report::Viewer::ZoomMode::PageWidth);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(Imprime1);
    PopupMenu1->addAction(Exportar1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(Irparapgina1);
    PopupMenu1->addAction(Zoom1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(Sair1);
    // Menu shortcuts act from any control of the window.
    addActions({Imprime1, Exportar1, Irparapgina1, Zoom1, Sair1});
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in window coordinates, while popup expects screen coordinates.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });

    // Connects a signal to a handler that receives the control as its sender and runs inside
    // ui::guarded. The lambda takes no parameters, so signal arguments such as the new index are
    // dropped and handlers read the control instead.
    auto bind = [this](auto *source, auto signal, void (TF_Preview::*handler)(QObject *)) {
        connect(source, signal, this,
                [this, source, handler] { ui::guarded(source, [&] { (this->*handler)(source); }); });
    };
    bind(B_Sair, &QToolButton::clicked, &TF_Preview::B_SairClick);
    bind(B_Imprime, &QToolButton::clicked, &TF_Preview::B_ImprimeClick);
    bind(B_Exportar, &QToolButton::clicked, &TF_Preview::B_ExportarClick);
    bind(SpeedButton3, &QToolButton::clicked, &TF_Preview::SpeedButton3Click);
    bind(SpeedButton4, &QToolButton::clicked, &TF_Preview::SpeedButton4Click);
    bind(SpeedButton5, &QToolButton::clicked, &TF_Preview::SpeedButton5Click);
    bind(SpeedButton6, &QToolButton::clicked, &TF_Preview::SpeedButton6Click);
    bind(NumEdit1, &TNumEdit::entered, &TF_Preview::NumEdit1Enter);
    bind(NumEdit1, &TNumEdit::exited, &TF_Preview::NumEdit1Exit);
    bind(AdrockComboBox1, &QComboBox::currentIndexChanged, &TF_Preview::AdrockComboBox1Change);
    bind(ppViewer1, &report::Viewer::pageChanged, &TF_Preview::ppViewer1PageChange);
    bind(ppViewer1, &report::Viewer::statusChanged, &TF_Preview::ppViewer1StatusChange);
    // Going through the button gives the menu the same guarded handler, and a disabled button
    // disables its menu item's effect too.
    connect(Imprime1, &QAction::triggered, B_Imprime, &QToolButton::click);
    connect(Exportar1, &QAction::triggered, B_Exportar, &QToolButton::click);
    connect(Irparapgina1, &QAction::triggered, this, [this] { NumEdit1->setFocus(Qt::ShortcutFocusReason); });
    connect(Zoom1, &QAction::triggered, this, [this] { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); });
    connect(Sair1, &QAction::triggered, B_Sair, &QToolButton::click);

    NumEdit1->installEventFilter(this);
}

TF_Preview::~TF_Preview() = default;

// Borrows the report, which must live until the window closes. Both pointers are set before exec,
// because the showing may focus the page field and so start the report.
void TF_Preview::Execute(report::Report &report)
{
    m_report = &report;
    ppViewer1->setReport(&report);
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TF_Preview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance after a minimized window
    // is restored; they must not reset the state and run the report again.
    if (!event->spontaneous())
        ui::guarded(this, [this] { FormShow(this); });
}

void TF_Preview::FormShow(QObject *)
{
    m_executed = false;
    // Without the blocker, resetting the list would call AdrockComboBox1Change, which moves the
    // focus to the page field.
    const QSignalBlocker quiet(AdrockComboBox1);
    AdrockComboBox1->setCurrentIndex(0);
}

// Runs the report at the first entry of the page field after a showing; later entries do nothing.
// The flag is set after print, so a run that throws can be tried again by entering the field once
// more.
void TF_Preview::NumEdit1Enter(QObject *)
{
    if (m_executed || !m_report)
        return;
    m_report->print();
    m_executed = true;
}

void TF_Preview::NumEdit1Exit(QObject *)
{
    // The value goes through its text, as typed pages are whole numbers.
    QLocale locale;
    // Keeps the thousands separator out of the text: 1234 is written as 1234 in each locale.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString text = locale.toString(static_cast<double>(NumEdit1->GetValue()), 'g', 18);
    bool whole = false;
    // Accepts whole numbers only: 3 becomes the text 3 and page 3, while 2.5 keeps its decimal
    // part, fails the conversion and raises the error.
    const int page = locale.toInt(text, &whole);
    if (!whole)
        throw std::runtime_error("'" + text.toStdString() + "' is not a valid integer value");
    ppViewer1->gotoPage(page);
    // A page outside the report shows the nearest one, and the field says which,
    // also when the viewer stayed where it was.
    ppViewer1PageChange(ppViewer1);
}

// Lets the page field scroll the viewer, so the user can read without leaving it. The scroll bars
// limit each value to their own range, so no step needs a bounds check.
void TF_Preview::NumEdit1KeyDown(QObject *sender, int key, Qt::KeyboardModifiers modifiers)
{
    QScrollBar *vertical = ppViewer1->verticalScrollBar();
    QScrollBar *horizontal = ppViewer1->horizontalScrollBar();
    // True for Ctrl alone; with Shift or Alt held as well, Home and End act as the plain keys.
    const bool ctrl =
        (modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter goes to the typed page while the focus stays in the field.
        NumEdit1Exit(sender);
        break;
    case Qt::Key_PageUp:
        // Scrolls up within the page first: from 50 with a step of 200 the bar stops at 0. Only
        // the next press turns to the prior page, and shows its bottom so that reading continues
        // upwards.
        if (vertical->value() != 0) {
            vertical->setValue(vertical->value() - pageScrollSteps * vertical->singleStep());
        } else {
            ppViewer1->priorPage();
            vertical->setValue(vertical->maximum());
        }
        break;
    case Qt::Key_PageDown:
        // The mirror of PageUp: a page is turned only from the very bottom, and the next one
        // starts at its top.
        if (vertical->value() == vertical->maximum()) {
            ppViewer1->nextPage();
            vertical->setValue(0);
        } else {
            vertical->setValue(vertical->value() + pageScrollSteps * vertical->singleStep());
        }
        break;
    case Qt::Key_End:
        if (ctrl)
            ppViewer1->lastPage();
        else
            vertical->setValue(vertical->maximum());
        break;
    case Qt::Key_Home:
        // Ctrl+Home: the top of the first page, where its logo and title are.
        if (ctrl)
            ppViewer1->firstPage();
        vertical->setValue(0);
        break;
    case Qt::Key_Left:
        horizontal->setValue(horizontal->value() - horizontal->singleStep());
        break;
    case Qt::Key_Up:
        vertical->setValue(vertical->value() - vertical->singleStep());
        break;
    case Qt::Key_Right:
        horizontal->setValue(horizontal->value() + horizontal->singleStep());
        break;
    case Qt::Key_Down:
        vertical->setValue(vertical->value() + vertical->singleStep());
        break;
    default:
        break;
    }
}

bool TF_Preview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == NumEdit1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Guarded because Enter can raise the whole-number error, which must not escape through
        // Qt's event delivery.
        ui::guarded(NumEdit1, [&] { NumEdit1KeyDown(NumEdit1, key->key(), key->modifiers()); });
    }
    return false; // the field receives the key too
}

// Writes back the page the viewer really shows, whether a button, a key or a typed number led
// there.
void TF_Preview::ppViewer1PageChange(QObject *)
{
    NumEdit1->SetValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject *)
{
    L_Status->setText(ppViewer1->status());
}

void TF_Preview::SpeedButton3Click(QObject *)
{
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click(QObject *)
{
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click(QObject *)
{
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click(QObject *)
{
    ppViewer1->lastPage();
}

void TF_Preview::AdrockComboBox1Change(QObject *)
{
    const int index = AdrockComboBox1->currentIndex();
    // Index -1 means no selection and leaves the zoom as it is.
    if (index >= 0 && index < int(std::size(zoomChoices))) {
        const ZoomChoice &choice = zoomChoices[index];
        // Fixed percentages and fitting modes use different setters; index 1 sets WholePage and
        // its 0 percentage is never passed on.
        if (choice.mode == report::Viewer::ZoomMode::Percentage)
            ppViewer1->setZoomPercentage(choice.percentage);
        else
            ppViewer1->setZoomMode(choice.mode);
    }
    // Brings the arrow and paging keys back to NumEdit1KeyDown instead of letting them change the
    // zoom.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::useStatusTexts()
{
    ppViewer1->setStatusTexts(ui::localText(textTable, QStringLiteral("status.page")),
                              ui::localText(textTable, QStringLiteral("status.generating")));
}

void TF_Preview::B_ImprimeClick(QObject *)
{
    // Prints through the viewer that shows the report, not by running m_report here.
    if (m_report)
        ppViewer1->print();
}

void TF_Preview::B_ExportarClick(QObject *)
{
    if (!m_report)
        return;
    {
        // The export runs the report again from its first row: the screen's
        // run must be over first, or both would move the same rows.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The inner block ends before the export window opens, so the wait cursor does not stay
        // over it.
        struct RestoreCursor {
            ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
        } restore;
        ppViewer1->finishGeneration();
    }
    // Must live until showFor returns: that call is modal, and the export changes the settings
    // while it runs.
    const KeepOutputSettings keep(*m_report);
    db::Query *rows = reportRows(*m_report);
    // Without a query the window opens with null rows and 0 columns; a PDF can still be made, as
    // it needs only the report.
    TF_RelatorioExportar::showFor(rows, m_report, rows ? rows->fieldCount() : 0);
}

void TF_Preview::B_SairClick(QObject *)
{
    close();
}
