/*
 * Creates the report window and shows it modal or modeless, taking the factory, the clocks and the
 * warning box from a context. The modal path shows a warning instead of the window when the clocks
 * are too far apart; the modeless path reads both clocks without comparing them.
 */
#include "report_export.h"

#include "report_window_factory.h"

#include <data/database_routines.h>
#include <ui/application.h>
#include <ui/localtext.h>
#include <ui/messagebox.h>

#include <QDialog>
#include <memory>

using namespace Qt::StringLiterals;

namespace plugin {

QPointer<QDialog> F_RComissoesFaturamentoLiquidacao;

ReportExportContext ReportExportContext::standard()
{
    return {createReportWindow, DataServidor, [] { return QDateTime::currentDateTime(); },
            [](const QString &text) { ui::MessageBox::warning(nullptr, text); }};
}

bool clocksTooFarApart(const QDateTime &server, const QDateTime &local)
{
    // Both comparisons are strict, so exactly three hours still passes: a server time of 12:00:00
    // accepts local times from 09:00:00 to 15:00:00, but not 15:00:01.
    return server.addSecs(-kMaxClockDifference) > local || server.addSecs(kMaxClockDifference) < local;
}

void showReportWindow(bool modal, const ReportExportContext &context)
{
    QDialog *created = context.createWindow(ui::Application::instance().mainWindow());
    F_RComissoesFaturamentoLiquidacao = created;
    if (!modal) {
        std::unique_ptr<QDialog> window(created);   // released if the clock read fails
        context.serverClock();
        context.localClock();
        // A failed show handler (reported by the window) keeps it hidden: it goes now.
        window->show();
        // Once visible, the window must outlive this call, so the smart pointer gives it up.
        if (window->isVisible())
            window.release();
        return;
    }
    // Deletes the window on every way out: after exec, after the warning and when a clock read
    // throws.
    const std::unique_ptr<QDialog> window(created);
    const QDateTime server = context.serverClock();
    const QDateTime local = context.localClock();
    if (clocksTooFarApart(server, local)) {
        context.warn(ui::localText(u":/ui/language/messages.json"_s, u"clockDifference"_s));
        return;
    }
    window->exec();
}

} // namespace plugin
