/*
 * Exercises showReportWindow() in its modal and modeless forms. Most tests pass it a context with
 * fixed clocks, a small probe dialog and a list that collects warnings, so they can steer the
 * clock check and see what happens to the window. The last two start from the standard context and
 * replace only what they need to observe. Whether a window was released is read from guarded
 * pointers that turn null on deletion.
 */
#include "plugin_fixture.h"
#include "report_export.h"
#include "session_handover.h"

#include <errors/tf_erro.h>

#include <QDialog>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the report window: records that it was shown and closes
// itself when shown modally.
class ProbeWindow : public QDialog {
public:
    using QDialog::QDialog;
    bool shown = false;

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        shown = true;
        // accept() is queued instead of called here, so the dialog closes only once the modal
        // event loop is running.
        if (isModal())
            QTimer::singleShot(0, this, &QDialog::accept);
    }
};

class ReportExport : public PluginFixture {
protected:
    // Clocks `offset` seconds apart (server minus local).
    plugin::ReportExportContext context(qint64 offset)
    {
        const QDateTime local(QDate(2024, 3, 10), QTime(12, 0));
        // The lambdas write into the fixture's lists through this, so a context must not be used
        // after its test.
        return {[this](QWidget *owner) {
                    windows << new ProbeWindow(owner);
                    return windows.last().data();
                },
                [local, offset] { return local.addSecs(offset); }, [local] { return local; },
                [this](const QString &text) { warnings << text; }};
    }

    // QPointer becomes null when its window is deleted; the tests rely on that to tell a released
    // window from a kept one.
    QList<QPointer<ProbeWindow>> windows;
    QStringList warnings;
};

TEST_F(ReportExport, ModalWindowOnlyWhenClocksAgreeWithinThreeHours)
{
    const QString warning = u"Data/hora do servidor é muito diferente do computador local."_s;
    // The limit is inclusive on both sides: 3 * 3600 = 10800 seconds still passes, 10801 is
    // refused, whichever clock is ahead.
    const std::pair<qint64, bool> cases[] = {
        {0, true}, {3 * 3600, true}, {-3 * 3600, true}, {3 * 3600 + 1, false}, {-3 * 3600 - 1, false},
        {-86400, false},
    };
    for (const auto &[offset, shows] : cases) {
        SCOPED_TRACE(offset);
        windows.clear();
        warnings.clear();
        bool shown = false;
        plugin::ReportExportContext ctx = context(offset);
        auto create = ctx.createWindow;
        // The probe is already deleted when showReportWindow() returns, so its own flag can't be
        // read; the finished signal records the showing in a local instead.
        ctx.createWindow = [&](QWidget *owner) {
            QDialog *window = create(owner);
            QObject::connect(window, &QDialog::finished, [&shown] { shown = true; });
            return window;
        };
        plugin::showReportWindow(true, ctx);
        EXPECT_EQ(shown, shows);
        EXPECT_EQ(warnings, shows ? QStringList() : QStringList{warning});
        // One window is created even when the clocks disagree. In that case it is released without
        // having been shown.
        ASSERT_EQ(windows.size(), 1);
        EXPECT_TRUE(windows[0].isNull()) << "modal window not released";
        EXPECT_TRUE(plugin::F_RComissoesFaturamentoLiquidacao.isNull());
    }
}

TEST_F(ReportExport, ModelessWindowIsShownWithoutClockCheckAndKept)
{
    // A server clock a full day behind would be refused in modal mode; here it must not even warn.
    for (int call = 0; call < 2; ++call)
        plugin::showReportWindow(false, context(-86400));
    EXPECT_TRUE(warnings.isEmpty());
    ASSERT_EQ(windows.size(), 2);
    for (const QPointer<ProbeWindow> &window : windows) {
        ASSERT_FALSE(window.isNull());
        EXPECT_TRUE(window->shown);
        EXPECT_TRUE(window->isVisible());
    }
    // Each call builds its own window and the global pointer follows the latest, while the first
    // window stays open.
    EXPECT_EQ(plugin::F_RComissoesFaturamentoLiquidacao.data(), windows[1].data());
    // The modeless windows are still open, so the test has to delete them itself.
    qDeleteAll(windows);
}

TEST_F(ReportExport, ServerClockFailureLeavesTheExportInBothModes)
{
    for (const bool modal : {true, false}) {
        plugin::ReportExportContext ctx = context(0);
        // Modeless mode ignores the difference between the clocks but still reads the server's, so
        // this error escapes in both modes.
        ctx.serverClock = []() -> QDateTime { throw db::Error(u"ORA-03113: end-of-file on communication channel"_s); };
        EXPECT_THROW(plugin::showReportWindow(modal, ctx), db::Error);
        ASSERT_FALSE(windows.isEmpty());
        EXPECT_TRUE(windows.last().isNull()) << "window left behind";
    }
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(ReportExport, RealServerClockOfTheHostsSessionPasses)
{
    plugin::dbSync(host());
    // The standard clocks stay in place; only the window and the warning are swapped for probes.
    // dbSync() comes first because the server time is read through the host's session.
    plugin::ReportExportContext ctx = plugin::ReportExportContext::standard();
    const plugin::ReportExportContext probes = context(0);
    ctx.createWindow = probes.createWindow;
    ctx.warn = probes.warn;
    plugin::showReportWindow(true, ctx);
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(windows[0].isNull());
}

} // namespace

// The real report window whose show handler fails (its company list cannot be
// read): the modal export ends with the failure, the modeless one reports it;
// in both modes the window never appears and is released.
TEST_F(ReportExport, FailingShowHandlerEndsTheExportWithoutAWindow)
{
    plugin::dbSync(host());
    // Without this table the company query fails with ORA-00942, the code looked for in the
    // technical message below. The last line of the test renames it back.
    host()->execute(u"ALTER TABLE norda_fis__empresa RENAME TO empresa_fora"_s);
    plugin::ReportExportContext ctx = plugin::ReportExportContext::standard();
    ctx.warn = context(0).warn;
    QPointer<QDialog> created;
    auto create = ctx.createWindow;
    // created is set anew by each call, so each null check concerns the window of the call just
    // made.
    ctx.createWindow = [&](QWidget *owner) { return (created = create(owner)).data(); };

    EXPECT_THROW(plugin::showReportWindow(true, ctx), std::exception);
    EXPECT_TRUE(created.isNull()) << "modal window not released";

    QStringList shown;   // the error dialog, with the failure as its technical message
    QTimer poll;
    // The error dialog is modal and holds up showReportWindow(), so only a timer running inside
    // its event loop can note its class and close it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            shown << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    poll.start(5);
    plugin::showReportWindow(false, ctx);
    poll.stop();
    EXPECT_TRUE(created.isNull()) << "hidden modeless window left behind";
    EXPECT_EQ(shown, QStringList{u"TF_Erro"_s});
    ASSERT_NE(F_Erro, nullptr);
    EXPECT_TRUE(F_Erro->mensagemTecnica().contains(u"ORA-00942"_s)) << F_Erro->mensagemTecnica().toStdString();
    EXPECT_TRUE(warnings.isEmpty());
    host()->execute(u"ALTER TABLE empresa_fora RENAME TO norda_fis__empresa"_s);
}
