/*
 * Keeps the interface responsive while a long job runs on the calling thread: a wait cursor at
 * once and, if the job outlasts a short delay, a modal window with the current step and a cancel
 * button. Tasks nest as a chain through g_current and m_outer, and the outermost one installs and
 * removes the database progress hook. Both step and that hook go through pump, which opens the
 * window when due and handles waiting events. With m_cancelled set, step throws Cancelled and the
 * hook returns false.
 */
#include "ui/longtask.h"

#include "ui/languagedispatcher.h"
#include "ui/texttable.h"

#include <db/progress.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

static void initLongTaskResources()
{
    Q_INIT_RESOURCE(norda_ui);
}

namespace ui {

namespace {

constexpr int kWindowDelayMs = 300;   // a quick report never flashes the window

// The innermost live task. Tasks must end in the reverse order of their creation, because each
// destructor puts its own m_outer back here.
LongTask *g_current = nullptr;

QString text(const QString &object, const QString &property = QString())
{
    static const TextTable table = (initLongTaskResources(), TextTable::load(u":/ui/language/longtask.json"_s));
    const TextTable::Entry *entry = table.find(object, property);
    if (!entry)
        return object;
    const QString translated = entry->text(LanguageDispatcher::instance().activeLanguage());
    // A null text, as for a language number outside 1 to 3, falls back to the Portuguese one.
    return translated.isNull() ? entry->pt : translated;
}

} // namespace

LongTask::LongTask(QWidget *owner, const QString &step) : m_owner(owner), m_step(step), m_outer(g_current)
{
    m_clock.start();
    g_current = this;
    if (!m_outer)
        db::setStatementProgressHook(statementProgress);
    // The platform shows an override cursor at once, before any event is handled.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

LongTask::~LongTask()
{
    // One restore is enough even after the window was opened, since showWindow replaces the cursor
    // on the stack and pushes no second one.
    QGuiApplication::restoreOverrideCursor();
    delete m_window;
    g_current = m_outer;
    if (!m_outer)
        db::setStatementProgressHook(nullptr);
}

LongTask *LongTask::current()
{
    return g_current;
}

QString LongTask::queryingText()
{
    return text(u"querying"_s);
}

QString LongTask::pageText(int page)
{
    return text(u"page"_s).arg(page);
}

void LongTask::step(const QString &text)
{
    // Kept even while there is no window: showWindow gives it to the label when it opens later.
    m_step = text;
    if (m_stepLabel)
        m_stepLabel->setText(text);
    // Events handled here can include the click on the cancel button, so the flag is read only
    // afterwards.
    pump();
    if (m_cancelled)
        throw Cancelled();
}

void LongTask::pump()
{
    // Time is checked only when the job reports: a pump at 299 ms opens nothing, the next one at
    // 300 ms or later does.
    if (!m_window && m_clock.elapsed() >= kWindowDelayMs)
        showWindow();
    QCoreApplication::processEvents();
}

void LongTask::showWindow()
{
    QWidget *parent = m_owner ? m_owner->window() : nullptr;
    auto *window = new QDialog(parent);
    window->setObjectName(u"F_Aguarde"_s);
    window->setWindowTitle(text(QString(), u"windowTitle"_s));
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    window->setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(window);
    m_stepLabel = new QLabel(m_step, window);
    m_stepLabel->setObjectName(u"L_Etapa"_s);
    m_stepLabel->setMinimumWidth(280);
    auto *bar = new QProgressBar(window);
    bar->setObjectName(u"ProgressBar1"_s);
    bar->setRange(0, 0);   // no count known: it moves to show the work goes on
    bar->setTextVisible(false);
    auto *cancelButton = new QPushButton(text(u"B_Cancelar"_s, u"text"_s), window);
    cancelButton->setObjectName(u"B_Cancelar"_s);
    layout->addWidget(m_stepLabel);
    layout->addWidget(bar);
    layout->addWidget(cancelButton, 0, Qt::AlignHCenter);
    // Esc and the close box reject the dialog: they cancel as the button does.
    QObject::connect(cancelButton, &QPushButton::clicked, window, &QDialog::reject);
    QObject::connect(window, &QDialog::rejected, window, [this] { cancel(); });
    window->adjustSize();
    if (parent)
        window->move(parent->frameGeometry().center() - window->rect().center());
    m_window = window;
    window->show();
    cancelButton->setFocus();
    // The owner waits, the window listens: an arrow with the busy sign.
    QGuiApplication::changeOverrideCursor(QCursor(Qt::BusyCursor));
}

// Unlike step, this reports a cancelled task by its return value and throws nothing itself. Once
// cancelled, the task handles no more events here.
bool LongTask::statementProgress()
{
    LongTask *task = g_current;
    if (!task)
        return true;
    if (!task->m_cancelled)
        task->pump();
    return !task->m_cancelled;
}

} // namespace ui
