#include "export_failure.h"
#include "plugin_fixture.h"
#include "session_handover.h"

#include <data/database_routines.h>
#include <data/datamodule_library.h>
#include <db/session.h>

using namespace Qt::StringLiterals;

namespace {

QStringList g_messages;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

// The host's database password travels in the session rows; it must never
// show up in what the library logs, prints or shows.
TEST_F(PluginFixture, HostPasswordNeverReachesLogsOrMessages)
{
    const QString secret = u"Pw7Secret0Host"_s;
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    MessageBoxCatcher boxes;
    testing::internal::CaptureStderr();

    writeSessionRow(u"*BDE*PASSWORD"_s, secret, 3);
    writeSessionRow(u"*BDE*SERVER NAME"_s, u"/nonexistent/dir/norda.db"_s, 1);
    writeSessionRow(u"*BDE*USER NAME"_s, u"DEMO"_s, 2);
    plugin::runExport("DBSync", true, [this] { plugin::dbSync(host()); });
    EXPECT_TRUE(DataModule_Library->Database1->params().contains(u"PASSWORD="_s + secret));

    // The library's own connect with those parameters fails; so does a
    // handover of a foreign handle. Both failures are reported.
    DataModule_Library->Database1->detachHandle();
    plugin::runExport("Ex_F_RComissoesFaturamentoLiquidacao", true, [] { DataServidor(); });
    db::Session other;
    db::Connection *foreign = other.openConnection(u"sqlite"_s, path(), u"DEMO"_s);
    plugin::runExport("DBSync", true, [foreign] { plugin::dbSync(foreign); });
    other.closeConnection(foreign);

    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    qInstallMessageHandler(previous);
    EXPECT_EQ(boxes.texts().size(), 2);
    EXPECT_EQ(err.count(u"ven111: "_s), 2) << err.toStdString();
    for (const QString &text : boxes.texts() + g_messages + QStringList{err})
        EXPECT_FALSE(text.contains(secret)) << text.toStdString();
}

} // namespace
