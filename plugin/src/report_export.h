#pragma once
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace plugin {

// The last report window the export created; nothing else reads it.
extern QPointer<QDialog> F_RComissoesFaturamentoLiquidacao;

// What the report export depends on; tests inject their own clocks, window
// and warning box.
struct ReportExportContext {
    std::function<QDialog *(QWidget *owner)> createWindow;
    std::function<QDateTime()> serverClock;
    std::function<QDateTime()> localClock;
    std::function<void(const QString &text)> warn;

    static ReportExportContext standard();
};

inline constexpr qint64 kMaxClockDifference = 3 * 60 * 60;   // seconds

// True when the clocks differ by more than three hours either way.
bool clocksTooFarApart(const QDateTime &server, const QDateTime &local);

// Ex_F_RComissoesFaturamentoLiquidacao: modal windows are shown only when the
// clocks agree and are released before returning; a modeless one is shown at
// once and stays owned by the library. A window whose show handler fails is
// released without being shown (modal: the failure ends the export).
void showReportWindow(bool modal, const ReportExportContext &context = ReportExportContext::standard());

} // namespace plugin
