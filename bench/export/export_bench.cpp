// The workbook writer of exportar_excel2 (reportframe::XlsxExport) beside
// plain libxlsxwriter in constant-memory mode writing the same cached query
// rows in the same run, and beside Python XlsxWriter (constant_memory) on the
// same table. Rows: a date, 5 texts, 4 numbers. Run by hand:
//   build/bin/export_xlsx_bench [rows]          (default 100000)
// Memory is the peak resident size during a write above the resident size
// with the query's rows already fetched (VmHWM reset through clear_refs).
#include "reportframe/xlsxexport.h"

#include "db/connection.h"
#include "db/database.h"
#include "db/query.h"
#include "db/session.h"
#include "hostdb/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Returns the number after the given key, or -1 if the file or the key is not there. The key
// includes its colon: for "VmRSS:   51200 kB" the rest is trimmed to "51200 kB", split at the
// space, and 51200 is returned.
long statusKb(const char *key)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Writing 5 makes Linux set the process's peak back to its present resident size. If the file
// cannot be opened nothing is reset, and later readings still include earlier peaks.
void resetPeak()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Writes straight through SQLite, so the table carries the translated name norda__exporta_bench,
// while the query in main calls it norda.exporta_bench. The rows depend only on their number, so
// two runs with the same count hold the same data.
void fill(const QString &path, int rows)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // The BEGIN at the end of this text opens one transaction for all the inserts; without it
    // SQLite would commit each row by itself, which is far slower.
    sqlite3_exec(db,
                 "CREATE TABLE norda__exporta_bench (id INTEGER PRIMARY KEY, emissao DATE, "
                 "cliente VARCHAR2(60), produto VARCHAR2(60), cidade VARCHAR2(40), vendedor VARCHAR2(40), "
                 "observacao VARCHAR2(80), quantidade NUMBER(12,3), preco NUMBER(12,2), "
                 "desconto NUMBER(12,2), total NUMBER(14,2)); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO norda__exporta_bench VALUES (?,?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    static const char *const cuts[] = {"Alcatra", "Picanha", "Costela", "Fraldinha", "Cupim",
                                       "Maminha", "Patinho", "Acém", "Músculo", "Lagarto"};
    static const char *const cities[] = {"São Paulo", "Goiânia", "Cuiabá", "Campo Grande", "Uberlândia"};
    const QDate start(2026, 1, 1);
    for (int i = 1; i <= rows; ++i) {
        // For i = 5000 the client is 5000 % 4999 = 1, written "Cliente 00001 Ltda", and the
        // product is "Alcatra resfriada kg lote 15".
        const QByteArray texts[] = {
            QStringLiteral("Cliente %1 Ltda").arg(i % 4999, 5, 10, QChar(u'0')).toUtf8(),
            QStringLiteral("%1 resfriada kg lote %2").arg(QString::fromUtf8(cuts[i % 10])).arg(i % 997).toUtf8(),
            QByteArray(cities[i % 5]),
            QStringLiteral("Vendedor %1").arg(i % 37).toUtf8(),
            QStringLiteral("Pedido %1 entregue com nota %2").arg(i).arg(i * 7 % 100000).toUtf8(),
        };
        // The dates repeat after 365 rows: row 1 gets 2 January 2026 and row 365 gets 1 January.
        const QByteArray when = start.addDays(i % 365).toString(u"yyyy-MM-dd 00:00:00"_s).toUtf8();
        sqlite3_bind_int(insert, 1, i);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because these buffers end with the loop
        // pass.
        sqlite3_bind_text(insert, 2, when.constData(), -1, SQLITE_TRANSIENT);
        for (int t = 0; t < 5; ++t)
            sqlite3_bind_text(insert, 3 + t, texts[t].constData(), -1, SQLITE_TRANSIENT);
        // Row 1 has quantity 1.25 and price 10.37, so its total is 12.9625; nothing is rounded
        // here.
        const double quantity = (i % 500) * 1.25, price = 10 + (i % 300) * 0.37;
        sqlite3_bind_double(insert, 8, quantity);
        sqlite3_bind_double(insert, 9, price);
        sqlite3_bind_double(insert, 10, (i % 7) * 0.5);
        sqlite3_bind_double(insert, 11, quantity * price);
        sqlite3_step(insert);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Plain libxlsxwriter: the same sheets and cells, straight from the query cache.
void writeRaw(db::Query &query, const QString &path)
{
    lxw_workbook_options options{};
    // In this mode libxlsxwriter keeps just the current row in memory, so cells must be written
    // row by row from the top, as the loops below do.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Relatório");
    workbook_add_worksheet(book, nullptr);
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    const int columns = query.fieldCount();
    for (int c = 0; c < columns; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), query.field(c).displayName().toUtf8().constData(), nullptr);
    // Counts the rows already in the cache; the caller must have fetched them all before, or the
    // sheet ends early.
    const int rows = query.fetchedRowCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const db::Value v = query.valueAt(r, c);
            switch (v.dataType()) {
            case db::FieldType::Float:
                // Row 0 holds the column titles, so data row r goes to sheet row r + 1.
                worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), v.asFloat(), nullptr);
                break;
            case db::FieldType::DateTime: {
                const QDateTime t = v.asDateTime();
                // The time is set to zero, so only the date part reaches the sheet.
                lxw_datetime when{t.date().year(), t.date().month(), t.date().day(), 0, 0, 0};
                worksheet_write_datetime(sheet, lxw_row_t(r + 1), lxw_col_t(c), &when, dateFormat);
                break;
            }
            default:
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), v.asString().toUtf8().constData(),
                                       nullptr);
            }
        }
    }
    // Writes the file and frees the book with its sheets and formats, so none of these pointers
    // may be used afterwards.
    workbook_close(book);
}

// One timed write: its duration, and how far the peak memory rose above the level before it.
struct Run {
    double ms;
    long peakAboveKb;
};

// The order matters: the base is read and the peak reset before the clock starts, and the time is
// taken before the status file is read again, so the measuring is not timed.
Run measure(const std::function<void()> &write)
{
    const long base = statusKb("VmRSS:");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    write();
    const double ms = clock.nsecsElapsed() / 1e6;
    return {ms, statusKb("VmHWM:") - base};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(u"bench.db"_s);
    // The database must exist before fill() adds its table to it.
    hostdb::createDatabase(dbPath);
    fill(dbPath, rows);

    db::Connection *connection = db::Session::defaultSession().openConnection(u"sqlite"_s, dbPath, u"DEMO"_s);
    db::Database database(u"Data_Base"_s);
    database.adoptHandle(connection);
    db::Query query;
    query.setSql(u"select emissao, cliente, produto, cidade, vendedor, observacao, quantidade, preco, desconto, "
                 "total from norda.exporta_bench order by id"_s);

    const long beforeQuery = statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    query.open();
    // recordCount() fetches the whole result, so both writers below read from memory and their
    // figures contain no database work.
    const int fetched = query.recordCount();
    const double fetchMs = clock.nsecsElapsed() / 1e6;
    std::printf("query: %d rows x %d columns fetched in %.0f ms, %ld KB resident for them\n", fetched,
                query.fieldCount(), fetchMs, statusKb("VmRSS:") - beforeQuery);

    const QString rawPath = dir.filePath(u"raw.xlsx"_s), ourPath = dir.filePath(u"ours.xlsx"_s);
    std::vector<Run> raw, ours;
    // The two writers take turns in each round, so a slow spell of the machine is less likely to
    // hit just one of them. Each round writes over the files of the one before.
    for (int round = 0; round < 3; ++round) {
        raw.push_back(measure([&] { writeRaw(query, rawPath); }));
        ours.push_back(measure([&] { reportframe::XlsxExport().write(query, ourPath); }));
    }
    // Picks the fastest round, which is the least disturbed one. The list must not be empty, as
    // the result of min_element is dereferenced.
    auto best = [](const std::vector<Run> &runs) {
        return *std::min_element(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.ms < b.ms; });
    };
    // Takes the highest peak of all rounds, not that of the fastest. Starting at 0 keeps a
    // negative difference out of the report.
    auto peak = [](const std::vector<Run> &runs) {
        long p = 0;
        for (const Run &r : runs)
            p = std::max(p, r.peakAboveKb);
        return p;
    };
    const Run r = best(raw), o = best(ours);
    std::printf("libxlsxwriter constant_memory (raw calls): best %.0f ms, peak +%ld KB, %lld bytes\n", r.ms,
                peak(raw), QFileInfo(rawPath).size());
    std::printf("XlsxExport (exportar_excel2's writer):     best %.0f ms, peak +%ld KB, %lld bytes\n", o.ms,
                peak(ours), QFileInfo(ourPath).size());
    std::printf("ratio XlsxExport / raw: %.2f\n", o.ms / r.ms);

    QProcess python;
    python.start(u"/usr/bin/python3"_s, {QStringLiteral(PYTHON_PEER), dbPath, dir.filePath(u"python.xlsx"_s)});
    // Waits at most ten minutes (600000 ms). A failed start, a time-out or an exit code other than
    // 0 leads to the message below, and the benchmark still ends with 0.
    if (python.waitForFinished(600000) && python.exitCode() == 0) {
        // The script's output is read as two numbers with a space between them: seconds, turned
        // into milliseconds here, and kilobytes. value() gives an empty text for a missing one,
        // which prints as 0.
        const QList<QByteArray> out = python.readAllStandardOutput().trimmed().split(' ');
        std::printf("Python XlsxWriter constant_memory (read + write): %.0f ms, peak %ld KB (whole process)\n",
                    out.value(0).toDouble() * 1000, out.value(1).toLong());
    } else {
        std::printf("Python XlsxWriter peer not run: %s\n", python.readAllStandardError().constData());
    }
    return 0;
}
