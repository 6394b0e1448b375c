#pragma once
#include <QDate>
#include <QString>
#include <QtGlobal>
#include <utility>
#include <vector>

struct sqlite3;

// A realistic meat-trade dataset for the VEN111 report, the same for the same
// options: eleven companies (1 with a BMP logo, the others without; 101 with a
// three-digit code; 5 without sales parameters, so no sales; the other ten
// share the orders equally), users with different visibility (DEMO
// sees every company and team; GERENTE sees companies 1 and 2 and every agent
// of teams 10 and 20; VENDEDOR sees company 1 and only agent 1, its own
// entity, in team 10), sales teams, agents, price tables, billed orders with
// lines, receivable titles and the commission movements their payments
// released over the twelve months up to endDate.
namespace hostdb {

struct DemoOptions {
    int orders = 2000;
    quint64 seed = 1;
    QDate endDate = QDate::currentDate();   // last day with movements
    // A company that takes a tenth of an equal share of the orders (1% of
    // them; the rest of its share goes to the next company), to compare a small
    // company's report with a large one's on the same data; 0: equal shares.
    int smallCompany = 0;
};

// Rows written per table, in the order they were written.
struct DemoCounts {
    std::vector<std::pair<QString, qint64>> rows;
    qint64 count(const QString &table) const;   // 0 for a table not written
    qint64 total() const;
};

// Fills a database that holds the schema and no data, in one transaction.
// Throws std::runtime_error.
DemoCounts generateDemoData(sqlite3 *db, const DemoOptions &options);
DemoCounts generateDemoData(const QString &path, const DemoOptions &options);

} // namespace hostdb
