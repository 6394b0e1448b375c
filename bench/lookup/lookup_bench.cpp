// Opening a lookup over a large result and searching it: time until the
// first rows are on screen, and memory. Run by hand:
//   build/bin/norda_lookup_bench [rows]        (default 100000)
#include "lookup/pgstyle.h"
#include "lookup/tf_pesquisaglobal5.h"
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <db/connection.h>
#include <db/database.h>
#include <db/session.h>
#include <hostdb/schema.h>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// The highest resident size the process has reached so far, which Linux reports in KB. It never
// falls, so the difference of two calls shows only growth beyond the earlier peak; memory reused
// below that peak does not appear.
long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Goods rows "Produto 000001 ..." with a varied second word, in one transaction.
void fillGoods(const QString &path, int rows)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // The lookup in main() reads this table as norda.produto_bench, so a change of name has to be
    // made in both places. The transaction opened here stays open until the COMMIT after the loop;
    // without it each insert would be committed on its own.
    sqlite3_exec(db,
                 "CREATE TABLE norda__produto_bench (codigo INTEGER PRIMARY KEY, "
                 "descricao VARCHAR2(60), grupo VARCHAR2(20), ativo INTEGER);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO norda__produto_bench VALUES (?, ?, ?, ?)", -1, &insert,
                       nullptr);
    static const char *const cuts[] = {"Alcatra", "Picanha", "Costela", "Fraldinha", "Cupim",
                                       "Maminha", "Patinho", "Acém", "Músculo", "Lagarto"};
    for (int i = 1; i <= rows; ++i) {
        // Row 1 becomes "Produto 000001 Picanha lote 1". The six-digit padding matters to the
        // single-row search in main(), which builds its text the same way.
        const QByteArray name = QStringLiteral("Produto %1 %2 lote %3")
                                    .arg(i, 6, 10, QChar(u'0'))
                                    .arg(QString::fromUtf8(cuts[i % 10]))
                                    .arg(i % 997)
                                    .toUtf8();
        sqlite3_bind_int(insert, 1, i);
        // SQLite has to copy the name, because the byte array ends with this pass of the loop. The
        // cuts are static, so their pointers can be used as they are.
        sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        // The group changes every seven rows and so does not simply follow the word in the name:
        // row 15 has Maminha in its name and Costela as its group.
        sqlite3_bind_text(insert, 3, cuts[(i / 7) % 10], -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 4, i % 5 ? 1 : 0);
        sqlite3_step(insert);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    // The statement goes first: sqlite3_close() refuses to close a connection that still has one.
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Filled in by the timer callback while the dialog is open and printed once Open() has returned.
struct Figures {
    double openMs = 0;           // Open called -> dialog shown with its first rows painted
    int openRows = 0;            // rows in the grid then
    double searchMs = 0;         // Enter in the search box -> first rows painted
    int searchRows = 0;
    double singleMs = 0;         // a word found once, near the end: the whole scan
};

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which is when Qt chooses its platform
    // plug-in.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir dir;
    const QString path = dir.filePath(u"bench.db"_s);
    QElapsedTimer clock;
    clock.start();
    hostdb::createDatabase(path);
    fillGoods(path, rows);
    std::printf("data: %d rows written in %.0f ms\n", rows, double(clock.elapsed()));

    db::Connection *connection =
        db::Session::defaultSession().openConnection(u"sqlite"_s, path, u"DEMO"_s);
    db::Database database(u"Data_Base"_s);
    database.adoptHandle(connection);

    // Taken before the dialog exists, so its widgets count towards the growth as well as the rows.
    const long rssBefore = peakRssKb();
    TF_PesquisaGlobal5 dialog;
    const QString sql = u"SELECT codigo AS \"Código\", descricao AS \"Descrição\", "
                        "grupo AS \"Grupo\", ativo AS \"Ativo\"\n  FROM norda.produto_bench"_s;

    Figures f;
    QElapsedTimer elapsed;
    // repaint() paints before it returns, where update() would only queue the work and leave it
    // out of the timing. The row count is what the model holds at that moment, which may be less
    // than the full result.
    auto firstRowsPainted = [](QTableView *grid) {
        grid->viewport()->repaint();   // paint now, as the screen would
        return grid->model()->rowCount();
    };
    // Queued before Open(), which blocks until the dialog closes; the callback runs from the event
    // loop inside that call and drives the dialog from there.
    QTimer::singleShot(0, [&] {
        auto *grid = dialog.findChild<QTableView *>(u"DBGrid1"_s);
        f.openRows = firstRowsPainted(grid);
        f.openMs = elapsed.nsecsElapsed() / 1e6;

        auto *box = dialog.findChild<QLineEdit *>(u"Word_Search"_s);
        dialog.findChild<QComboBox *>(u"ComboBox1"_s)->setCurrentText(u"Descrição"_s);
        dialog.findChild<QComboBox *>(u"ComboBox2"_s)->setCurrentText(u"Contendo"_s);
        box->setText(u"picanha lote 1"_s);
        // Restarted after the column, condition and text are set, so only the search itself is
        // measured.
        elapsed.restart();
        QTest::keyClick(box, Qt::Key_Return);
        f.searchRows = firstRowsPainted(grid);
        f.searchMs = elapsed.nsecsElapsed() / 1e6;

        // With 100000 rows this is "produto 099999", the last row but one, so the scan has to pass
        // nearly the whole table to find it.
        box->setText(QStringLiteral("produto %1").arg(rows - 1, 6, 10, QChar(u'0')));
        elapsed.restart();
        QTest::keyClick(box, Qt::Key_Return);   // one row: the dialog confirms
        f.singleMs = elapsed.nsecsElapsed() / 1e6;
        // If the search did not confirm and close the dialog, it is closed here; otherwise Open()
        // would go on waiting and the bench would never end.
        if (dialog.isVisible())
            dialog.reject();
    });
    elapsed.start();
    const QVariant chosen = dialog.Open(sql, 1, 2, 3, pgWordSearch, QString());

    std::printf("open lookup over %d rows: first %d rows shown in %.1f ms\n", rows, f.openRows,
                f.openMs);
    std::printf("\"Contendo\" search: first %d rows shown in %.1f ms\n", f.searchRows, f.searchMs);
    std::printf("\"Contendo\" search matching one row (full scan, dialog confirms): %.1f ms, chose %s\n",
                f.singleMs, chosen.toString().toUtf8().constData());
    std::printf("peak memory: %ld KB before the lookup, %ld KB after (+%ld KB)\n", rssBefore,
                peakRssKb(), peakRssKb() - rssBefore);
    return 0;
}
