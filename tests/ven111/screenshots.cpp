// Not a test: saves pictures of the filter window, its calendar, the agent
// lookup, the export window and the preview's first page on the seeded demo
// data, for looking at them.
//   ven111_screenshots [folder] [postgresql]   (default /tmp/screens; SQLite)
// On PostgreSQL: NORDA_TEST_POSTGRES names the file with the server's
// connection keywords, as in the test run (scripts/pg_cluster.sh writes it).
#include "testsupport/host_database.h"

#include "db/connection.h"
#include "lookup/tf_pesquisaglobal5.h"
#include "reportframe/tf_preview.h"
#include "reportframe/tf_relatorioexportar.h"
#include "ui/application.h"
#include "ui/dateedit.h"
#include "ven111/tf_rcomissoesfaturamentoliquidacao.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"/tmp/screens"_s;
    QDir().mkpath(folder);

    const bool server = argc > 2 && qstrcmp(argv[2], "postgresql") == 0;
    testsupport::HostDatabase hdb({.backend = server ? testsupport::Backend::Postgres
                                                     : testsupport::Backend::Sqlite});   // seeded demo data, user DEMO
    hdb.database();
    hdb.connection().execute(u"BEGIN NORDA.PKG_NORDA.SET_EMPRESA(1); END;"_s);
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    TF_RComissoesFaturamentoLiquidacao window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.edtDataFatIni->setDate(QDate(2025, 12, 1));
    window.edtDataFatFim->setDate(QDate(2026, 11, 30));
    window.mmEquipe->setPlainText(u"10\n20"_s);
    window.edtRep->setFocus();
    QTest::qWait(50);
    window.grab().save(folder + u"/ven111_window.png"_s);

    // The date field's calendar, dropped down.
    window.edtDataFatFim->showCalendar();
    QTest::qWait(50);
    window.edtDataFatFim->calendar()->parentWidget()->grab().save(folder + u"/ven111_calendar.png"_s);
    window.edtDataFatFim->calendar()->parentWidget()->hide();

    // The agent lookup (F3 in the agent field), with its columns fitted.
    QTimer lookupPoll;
    lookupPoll.setInterval(50);
    QObject::connect(&lookupPoll, &QTimer::timeout, [&] {
        auto *lookup = qobject_cast<TF_PesquisaGlobal5 *>(QApplication::activeModalWidget());
        if (!lookup)
            return;
        lookupPoll.stop();
        QTest::qWait(100);
        lookup->grab().save(folder + u"/ven111_agent_lookup.png"_s);
        lookup->reject();
    });
    lookupPoll.start();
    window.edtRep->setFocus();
    QTest::keyClick(window.edtRep, Qt::Key_F3);

    TF_RelatorioExportar exportWindow;
    exportWindow.show();
    (void)QTest::qWaitForWindowExposed(&exportWindow);
    exportWindow.grab().save(folder + u"/export_window.png"_s);
    exportWindow.close();

    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *preview = qobject_cast<TF_Preview *>(QApplication::activeModalWidget());
        if (!preview || !preview->Executed())
            return;
        poll.stop();
        preview->resize(1400, 1000);
        QTest::qWait(200);
        preview->grab().save(folder + u"/ven111_preview.png"_s);
        preview->close();
    });
    poll.start();
    QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
    delete F_PesquisaGlobal5;
    std::printf("%s\n", qPrintable(folder));
    return 0;
}
