#pragma once
#include "hostdb/demo_data.h"
#include "random_source.h"
#include "row_writer.h"

#include <string>
#include <vector>

namespace hostdb {

// Writes the demo dataset described in hostdb/demo_data.h. Master data is
// fixed; orders, titles and movements come from the seed.
class DemoDataGenerator {
public:
    DemoDataGenerator(RowSink &sink, const DemoOptions &options);
    DemoCounts run();

private:
    struct Agent {
        int code;
        int entity;
        std::vector<int> teams;   // id_equipe_venda
        double rate;
        double promoRate;
    };
    struct Product {
        const char *name;
        double boxKg;
        double pricePerKg;
    };

    void writeCompanies();
    void writeUsers();
    void writeTeamsAndAgents();
    void writePriceTablesAndKinds();
    void writeClients();
    void writeOrders();
    void writeInconsistencies();

    const std::string &day(int offset) const;   // offset from endDate, 'YYYY-MM-DD'
    void add(const char *table, qint64 rows);
    RowWriter &writer(const char *insertSql);   // lives as long as the generator

    RowSink &m_sink;
    std::vector<std::unique_ptr<RowWriter>> m_writers;
    DemoOptions m_options;
    RandomSource m_random;
    DemoCounts m_counts;
    std::vector<std::string> m_days;
    int m_firstDayOffset = 0;
    std::vector<int> m_companies;   // those that take orders
    std::vector<Agent> m_agents;
    int m_clientCount = 0;
};

} // namespace hostdb
