/*
 * Fills a demo database with master data and a year of orders, receivables and commission
 * movements, sent row by row through the writers that the RowSink hands out. The steps in run()
 * have a fixed order because writeOrders draws from what earlier steps leave in m_companies,
 * m_agents and m_clientCount. Clients and orders share one random stream, so adding, removing or
 * moving a draw changes the data generated after it. Dates are day offsets from the end date,
 * looked up as ready-made text through day(). add() tallies the rows per table for the counts that
 * run() returns.
 */
#include "demo_data_generator.h"

#include "bmp_logo.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace hostdb {

namespace {

// All three groups share norda_ven.entidade, so their id ranges must not overlap: agents take 1001
// to 1016, employees 2001 and 2002, clients 3001 upwards. More than 999 agents or employees would
// run into the next range.
constexpr int kClientEntityBase = 3000;
constexpr int kEmployeeEntityBase = 2000;
constexpr int kAgentEntityBase = 1000;

// Price tables: sequencial, numero, descricao, price factor.
struct PriceTable {
    // The key that orders store as sequencial_tabela_preco; the table number below appears only in
    // the price table's own row.
    int key;
    int number;
    const char *name;
    // Multiplies the product's price per kg: 69.90 at 0.93 gives 65.007, stored as 65.01.
    double factor;
};
constexpr PriceTable kPriceTables[] = {
    {11, 1, "Tabela Varejo", 1.00},
    {12, 2, "Tabela Atacado", 0.93},
    {13, 5, "Tabela Food Service", 0.97},
    {14, 12, "Tabela Promocional", 0.88},
};

// Movements refer to these keys, and writePriceTablesAndKinds writes the matching rows.
constexpr int kKindCredit = 1;   // released by a payment
constexpr int kKindDebit = 2;    // reversal
constexpr int kKindAdjust = 3;   // manual credit

// Rounds to two decimals, with halves of the scaled value going away from zero. Weights, prices
// and amounts pass through it before they are multiplied further, so a stored total follows from
// the stored factors.
double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

} // namespace

// The day texts are built once, since the order loop needs several per row. The table spans 601
// days; the offsets used run from -364 (oldest order) to 84 (third installment of an order billed
// on the end date).
DemoDataGenerator::DemoDataGenerator(RowSink &sink, const DemoOptions &options)
    : m_sink(sink), m_options(options), m_random(options.seed ^ 0x4E4F5244412D5631ull)
{
    // Day texts from 400 days before the end date to 200 days after it.
    m_firstDayOffset = -400;
    // Without a valid end date the data is anchored to today, so the same seed then gives other
    // dates on another day.
    const QDate end = options.endDate.isValid() ? options.endDate : QDate::currentDate();
    m_options.endDate = end;
    for (int off = m_firstDayOffset; off <= 200; ++off)
        m_days.push_back(end.addDays(off).toString(QStringLiteral("yyyy-MM-dd")).toStdString());
}

// Offset -400 is index 0 and offset 0 is index 400. An offset outside -400 to 200 makes at() throw
// std::out_of_range.
const std::string &DemoDataGenerator::day(int offset) const
{
    return m_days.at(std::size_t(offset - m_firstDayOffset));
}

// The vector holds pointers, so a returned reference stays valid when later calls make the vector
// grow.
RowWriter &DemoDataGenerator::writer(const char *insertSql)
{
    m_writers.push_back(m_sink.writer(insertSql));
    return *m_writers.back();
}

// Adds to the table's existing entry or appends a new one, so the counts keep the order of first
// mention. norda_ven.entidade depends on this: agents, employees and clients each report their
// share.
void DemoDataGenerator::add(const char *table, qint64 rows)
{
    for (auto &entry : m_counts.rows) {
        if (entry.first == QLatin1StringView(table)) {
            entry.second += rows;
            return;
        }
    }
    m_counts.rows.emplace_back(QString::fromLatin1(table), rows);
}

// Writers are finished only after the last step, in the order of their creation; rows may still
// sit in a writer's buffer until then, so the counts are returned after that.
DemoCounts DemoDataGenerator::run()
{
    writeCompanies();
    writeUsers();
    writeTeamsAndAgents();
    writePriceTablesAndKinds();
    writeClients();
    writeOrders();
    writeInconsistencies();
    for (auto &w : m_writers)
        w->finish();
    return m_counts;
}

void DemoDataGenerator::writeCompanies()
{
    RowWriter &company = writer(
        "INSERT INTO norda_fis__empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, logotipo, uf, cidade)"
        " VALUES (?,?,?,?,?,?,?)");
    struct Row {
        int code;
        const char *name, *shortName, *cnpj;
        bool logo;
        const char *uf, *city;
        // Zero or more goes into norda_ven.parametros and also puts the company into m_companies;
        // -1 keeps it out of both, so it gets no orders.
        int orderFilter;   // -1: no sales parameters
    };
    // Ten companies take orders in equal shares; 5 has no sales parameters.
    const Row rows[] = {
        {1, "Norda Alimentos S.A.", "Norda", "12.345.678/0001-90", true, "SP", "São Paulo", 1},
        {2, "Frigorífico Vale do Sol Ltda", "Vale do Sol", "23.456.789/0001-01", false, "GO", "Goiânia", 0},
        {3, "Norda Alimentos S.A. - Filial Campinas", "Norda Campinas", "12.345.678/0002-71", false, "SP", "Campinas", 1},
        {4, "Norda Alimentos S.A. - Filial Londrina", "Norda Londrina", "12.345.678/0003-52", false, "PR", "Londrina", 1},
        {5, "Entreposto Serra Azul Ltda", "Serra Azul", "45.678.901/0001-23", false, "PR", "Curitiba", -1},
        {6, "Norda Alimentos S.A. - Filial Chapecó", "Norda Chapecó", "12.345.678/0004-33", false, "SC", "Chapecó", 0},
        {7, "Norda Alimentos S.A. - Filial Recife", "Norda Recife", "12.345.678/0005-14", false, "PE", "Recife", 1},
        {8, "Norda Alimentos S.A. - Filial Cuiabá", "Norda Cuiabá", "12.345.678/0006-03", false, "MT", "Cuiabá", 1},
        {9, "Norda Alimentos S.A. - Filial Uberaba", "Norda Uberaba", "12.345.678/0007-86", false, "MG", "Uberaba", 0},
        {10, "Norda Alimentos S.A. - Filial Porto Alegre", "Norda Porto Alegre", "12.345.678/0008-67", false, "RS", "Porto Alegre", 1},
        {101, "Distribuidora de Carnes Ação Ltda", "Ação Carnes", "34.567.890/0001-12", false, "MG", "Uberlândia", 1},
    };
    RowWriter &params = writer(
        "INSERT INTO norda_ven__parametros (codigo_empresa, filtro_digitacao_pedido) VALUES (?,?)");
    const QByteArray logo = makeBmpLogo(240, 88);
    for (const Row &r : rows) {
        company.bind(1, r.code).bind(2, r.name).bind(3, r.shortName).bind(4, r.cnpj);
        // Left unbound, the logo column is NULL, because each row starts with its values cleared.
        if (r.logo)
            company.bindBlob(5, logo);
        company.bind(6, r.uf).bind(7, r.city).run();
        add("norda_fis.empresa", 1);
        if (r.orderFilter >= 0) {
            params.bind(1, r.code).bind(2, r.orderFilter).run();
            add("norda_ven.parametros", 1);
            m_companies.push_back(r.code);
        }
    }
}

void DemoDataGenerator::writeUsers()
{
    RowWriter &user = writer( "INSERT INTO norda__usuario (username, nome, todas_empresas) VALUES (?,?,?)");
    RowWriter &allowed = writer( "INSERT INTO norda__usuario_empresa (username, codigo_empresa) VALUES (?,?)");
    // DEMO has todas_empresas set and therefore no rows in usuario_empresa; the two other users
    // have 0 and are given their companies one by one.
    user.bind(1, "DEMO").bind(2, "Usuário de demonstração").bind(3, 1).run();
    user.bind(1, "GERENTE").bind(2, "Gerente Comercial").bind(3, 0).run();
    user.bind(1, "VENDEDOR").bind(2, "Vendedor Externo").bind(3, 0).run();
    add("norda.usuario", 3);
    allowed.bind(1, "GERENTE").bind(2, 1).run();
    allowed.bind(1, "GERENTE").bind(2, 2).run();
    allowed.bind(1, "VENDEDOR").bind(2, 1).run();
    add("norda.usuario_empresa", 3);
}

void DemoDataGenerator::writeTeamsAndAgents()
{
    RowWriter &team = writer(
        "INSERT INTO norda_ven__equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) VALUES (?,?,?)");
    struct TeamRow {
        int id;
        const char *code, *name;
    };
    const TeamRow teams[] = {
        {1, "10", "Equipe Grande São Paulo"},
        {2, "20", "Equipe Interior Paulista"},
        {3, "30", "Equipe Sul"},
        {4, "40", "Equipe Nordeste"},
        {5, "110", "Equipe Exportação"},
    };
    for (const TeamRow &t : teams)
        team.bind(1, t.id).bind(2, t.code).bind(3, t.name).run();
    add("norda_ven.equipe_venda", std::size(teams));

    static const char *const names[] = {
        "Antônio Carvalho", "Beatriz Souza", "Carlos Pereira", "Daniela Lima",
        "Eduardo Rocha", "Fernanda Alves", "Gustavo Ribeiro", "Helena Martins",
        "Igor Fernandes", "Juliana Costa", "Leonardo Gomes", "Mariana Dias",
        "Nelson Barbosa", "Olívia Teixeira", "Paulo Mendes", "Renata Araújo",
    };
    static const double rates[] = {1.5, 2.0, 2.5, 3.0};
    RowWriter &entity = writer(
        "INSERT INTO norda_ven__entidade (id_entidade, razao_social, nome_fantasia, cnpj_cpf, tipo_pessoa, cidade, uf)"
        " VALUES (?,?,?,?,?,?,?)");
    RowWriter &agent = writer(
        "INSERT INTO norda_fin__representante (codigo_representante, id_entidade, nome_fantasia, razao_social, ativo)"
        " VALUES (?,?,?,?,?)");
    RowWriter &member = writer(
        "INSERT INTO norda_ven__equipe_venda_membro (id_equipe_venda, codigo_representante) VALUES (?,?)");
    qint64 members = 0;
    for (int i = 0; i < int(std::size(names)); ++i) {
        Agent a;
        a.code = i + 1;
        a.entity = kAgentEntityBase + a.code;
        // Teams go round in turn: agent 1 is in team 1, agent 5 in team 5, agent 6 in team 1
        // again.
        a.teams = {i % 5 + 1};
        // Two agents belong to a second team, so that an order's team can't be derived from its
        // agent. Both start in team 3 and get team 1 as well; the other branch avoids a duplicate
        // membership should the first team be 1.
        if (a.code == 3 || a.code == 8)
            a.teams.push_back(a.teams.front() == 1 ? 2 : 1);
        a.rate = rates[i % 4];
        // One point above the normal rate, so the two rates of an agent always differ and
        // writeOrders can tell their shares apart.
        a.promoRate = a.rate + 1.0;
        const std::string fullName = std::string(names[i]) + " Representações Ltda";
        char cpf[32];
        // Made up from the index, with no check digits computed: the first agent gets
        // 100.200.300-00.
        std::snprintf(cpf, sizeof cpf, "%03d.%03d.%03d-%02d", 100 + i, 200 + i, 300 + i, i);
        entity.bind(1, a.entity).bind(2, fullName).bind(3, names[i]).bind(4, cpf).bind(5, "J")
            .bind(6, "São Paulo").bind(7, "SP").run();
        // Agent 16 is the inactive one, yet it stays in m_agents and receives orders like the
        // rest.
        agent.bind(1, a.code).bind(2, a.entity).bind(3, names[i]).bind(4, fullName)
            .bind(5, a.code == 16 ? 0 : 1).run();
        for (int t : a.teams) {
            member.bind(1, t).bind(2, a.code).run();
            ++members;
        }
        m_agents.push_back(a);
    }
    add("norda_ven.entidade", qint64(m_agents.size()));
    add("norda_fin.representante", qint64(m_agents.size()));
    add("norda_ven.equipe_venda_membro", members);

    // Employees with a database login; VENDEDOR is agent 1's own entity.
    RowWriter &employee = writer(
        "INSERT INTO norda_rh__funcionario (matricula, id_entidade, nome, username) VALUES (?,?,?,?)");
    // Reuses the agents' entity writer; only the type differs, F here against J for the agents.
    entity.bind(1, kEmployeeEntityBase + 1).bind(2, "Usuário de demonstração").bind(3, "Demo")
        .bind(4, "111.111.111-11").bind(5, "F").bind(6, "São Paulo").bind(7, "SP").run();
    entity.bind(1, kEmployeeEntityBase + 2).bind(2, "Gerente Comercial").bind(3, "Gerente")
        .bind(4, "222.222.222-22").bind(5, "F").bind(6, "São Paulo").bind(7, "SP").run();
    add("norda_ven.entidade", 2);
    employee.bind(1, 1).bind(2, kEmployeeEntityBase + 1).bind(3, "Usuário de demonstração").bind(4, "DEMO").run();
    employee.bind(1, 2).bind(2, kEmployeeEntityBase + 2).bind(3, "Gerente Comercial").bind(4, "GERENTE").run();
    // Needs the agents written above. The name repeats the first entry of names and has to change
    // together with it.
    employee.bind(1, 3).bind(2, m_agents[0].entity).bind(3, "Antônio Carvalho").bind(4, "VENDEDOR").run();
    add("norda_rh.funcionario", 3);

    RowWriter &teamUser = writer(
        "INSERT INTO norda_ven__equipe_venda_usuario (id_equipe_venda, username, visualiza_pedido_equipe)"
        " VALUES (?,?,?)");
    // DEMO is linked to every team. GERENTE gets teams 1 and 2 with the view flag set, VENDEDOR
    // only team 1 with the flag at 0, which gives the data both settings.
    for (const TeamRow &t : teams)
        teamUser.bind(1, t.id).bind(2, "DEMO").bind(3, 1).run();
    teamUser.bind(1, 1).bind(2, "GERENTE").bind(3, 1).run();
    teamUser.bind(1, 2).bind(2, "GERENTE").bind(3, 1).run();
    teamUser.bind(1, 1).bind(2, "VENDEDOR").bind(3, 0).run();
    add("norda_ven.equipe_venda_usuario", qint64(std::size(teams)) + 3);
}

void DemoDataGenerator::writePriceTablesAndKinds()
{
    RowWriter &table = writer(
        "INSERT INTO norda_ven__tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, codigo_empresa)"
        " VALUES (?,?,?,NULL)");
    for (const PriceTable &t : kPriceTables)
        table.bind(1, t.key).bind(2, t.number).bind(3, t.name).run();
    add("norda_ven.tabela_preco", std::size(kPriceTables));

    RowWriter &kind = writer(
        "INSERT INTO norda_fin__especie_comissao (sequencial_especie_comissao, descricao, operacao) VALUES (?,?,?)");
    // The operation letter carries the sign: movements are written with positive amounts,
    // including reversals, and only D marks them as a deduction.
    kind.bind(1, kKindCredit).bind(2, "Comissão sobre recebimento").bind(3, "C").run();
    kind.bind(1, kKindDebit).bind(2, "Estorno de comissão").bind(3, "D").run();
    kind.bind(1, kKindAdjust).bind(2, "Ajuste de comissão").bind(3, "C").run();
    add("norda_fin.especie_comissao", 3);
}

void DemoDataGenerator::writeClients()
{
    static const char *const kinds[] = {"Açougue", "Supermercado", "Churrascaria", "Mercearia", "Restaurante"};
    static const char *const places[] = {"Central", "do Bairro", "Bom Preço", "Estrela", "Boa Vista", "Paulista"};
    static const char *const cities[][2] = {
        {"São Paulo", "SP"}, {"Campinas", "SP"}, {"Curitiba", "PR"}, {"Recife", "PE"}, {"Goiânia", "GO"}};
    // One client per 100 orders, within 50 and 5000: 1,000 orders give 50 clients, 200,000 give
    // 2,000, and from 500,000 on it stays at 5,000. writeOrders draws client ids from this count.
    m_clientCount = qBound(50, m_options.orders / 100, 5000);
    RowWriter &entity = writer(
        "INSERT INTO norda_ven__entidade (id_entidade, razao_social, nome_fantasia, cnpj_cpf, tipo_pessoa, cidade, uf)"
        " VALUES (?,?,?,?,'J',?,?)");
    char name[96], cnpj[32];
    for (int i = 1; i <= m_clientCount; ++i) {
        // Separate declarators keep the three draws in a fixed order.
        const int k = m_random.below(5), p = m_random.below(6), c = m_random.below(5);
        std::snprintf(name, sizeof name, "%s %s %d Ltda", kinds[k], places[p], i);
        // Clients 1000 apart share the first three groups, and only the last one separates them:
        // client 1 gets 01.001.007/0001-01 and client 1001 gets 01.001.007/0001-31.
        std::snprintf(cnpj, sizeof cnpj, "%02d.%03d.%03d/0001-%02d", i % 100, i % 1000, (i * 7) % 1000, i % 97);
        // The cut at 60 counts bytes, not characters. The longest name these lists can form has 33
        // bytes, so no accented letter is split; longer words in the lists could change that.
        entity.bind(1, kClientEntityBase + i).bind(2, name).bind(3, std::string_view(name).substr(0, 60))
            .bind(4, cnpj).bind(5, cities[c][0]).bind(6, cities[c][1]).run();
    }
    add("norda_ven.entidade", m_clientCount);
}

void DemoDataGenerator::writeOrders()
{
    static const Product products[] = {
        {"Picanha bovina resfriada", 12.0, 69.90}, {"Alcatra bovina", 18.0, 42.50},
        {"Contrafilé bovino", 20.0, 45.90}, {"Fraldinha bovina", 15.0, 38.00},
        {"Costela bovina", 25.0, 24.90}, {"Acém bovino", 22.0, 27.40},
        {"Carré suíno", 16.0, 21.80}, {"Pernil suíno", 20.0, 17.50},
        {"Linguiça toscana", 10.0, 19.90}, {"Filé de peito de frango", 18.0, 16.30},
        {"Coxa e sobrecoxa de frango", 18.0, 11.90}, {"Cupim bovino", 14.0, 36.70},
    };
    RowWriter &order = writer(
        "INSERT INTO norda_ven__pedido (sequencial_pedido, codigo_empresa, codigo_representante, id_equipe_venda,"
        " sequencial_tabela_preco, sequencial_romaneio, id_entidade_cliente, data_pedido, data_faturamento,"
        " numero_nota_fiscal) VALUES (?,?,?,?,?,?,?,?,?,?)");
    RowWriter &line = writer(
        "INSERT INTO norda_ven__pedido_item (sequencial_pedido, item, descricao_produto, quantidade, peso,"
        " valor_unitario, valor_total, aliquota_comissao) VALUES (?,?,?,?,?,?,?,?)");
    RowWriter &title = writer(
        "INSERT INTO norda_fin__titulo_receber (sequencial_titulo_receber, codigo_empresa, sequencial_pedido, parcela,"
        " data_emissao, data_vencimento, data_pagamento, valor, valor_pago) VALUES (?,?,?,?,?,?,?,?,?)");
    RowWriter &movement = writer(
        "INSERT INTO norda_fin__conta_corrente_agente (sequencial_conta_corrente, codigo_empresa,"
        " codigo_representante, sequencial_pedido, sequencial_especie_comissao, sequencial_titulo_liberacao, data,"
        " valor_base, aliquota_comissao, valor, historico) VALUES (?,?,?,?,?,?,?,?,?,?,?)");

    // Title and movement keys run on across all orders, starting at 1; the order key is the loop
    // counter itself.
    qint64 lines = 0, titles = 0, movements = 0, titleKey = 0, movementKey = 0;
    char clock[16];
    for (int n = 1; n <= m_options.orders; ++n) {
        // Drawing by remainder needs a non-empty list, here and for agents and teams.
        std::size_t companyIndex = std::size_t(m_random.below(int(m_companies.size())));
        // One in ten draws of the small company stands; the others move to the next entry,
        // wrapping round at the end. With ten equal shares it keeps about 1% of the orders and its
        // successor gets about 19%. The extra draw happens only for this company, so choosing
        // another one changes the random sequence.
        if (m_companies[companyIndex] == m_options.smallCompany && m_random.below(10) != 0)
            companyIndex = (companyIndex + 1) % m_companies.size();   // the others keep their shares
        const int company = m_companies[companyIndex];
        const Agent &agent = m_agents[std::size_t(m_random.below(int(m_agents.size())))];
        // Taken from the agent's own teams, so an order never names a team its agent is not a
        // member of.
        const int team = agent.teams[std::size_t(m_random.below(int(agent.teams.size())))];
        const PriceTable &table = kPriceTables[m_random.below(int(std::size(kPriceTables)))];
        const int orderDay = -m_random.below(365);
        const bool billed = m_random.percent(96);
        // Billing follows the order by 0 to 2 days but never passes the end date. It is drawn for
        // unbilled orders too, which keeps the number of draws independent of that choice.
        const int billingDay = std::min(0, orderDay + m_random.below(3));
        std::snprintf(clock, sizeof clock, " %02d:%02d:00", 7 + m_random.below(11), m_random.below(60));
        // Order keys are grouped by whole division: orders 1 to 5 share romaneio 5000, orders 6 to
        // 11 share 5001.
        order.bind(1, n).bind(2, company).bind(3, agent.code).bind(4, team).bind(5, table.key)
            .bind(6, 5000 + n / 6).bind(7, kClientEntityBase + 1 + m_random.below(m_clientCount))
            .bind(8, day(orderDay) + clock);
        // An unbilled order keeps NULL in both billing columns, and further down it gets lines but
        // no titles or movements.
        if (billed)
            order.bind(9, day(billingDay) + " 00:00:00").bind(10, 100000 + n);
        order.run();

        // Lines: value per commission rate for the split of each payment.
        std::map<double, double> valueByRate;
        double orderTotal = 0.0;
        const int lineCount = 1 + m_random.below(4);
        for (int item = 1; item <= lineCount; ++item) {
            const Product &p = products[m_random.below(int(std::size(products)))];
            const int boxes = 1 + m_random.below(60);
            // The weighed amount varies from 95% to 105% of the nominal box weight: 10 boxes of 12
            // kg weigh between 114 and 126 kg.
            const double weight = round2(boxes * p.boxKg * (0.95 + m_random.below(11) / 100.0));
            const double price = round2(p.pricePerKg * table.factor);
            const double total = round2(weight * price);
            const double rate = m_random.percent(15) ? agent.promoRate : agent.rate;
            line.bind(1, n).bind(2, item).bind(3, p.name).bind(4, double(boxes)).bind(5, weight)
                .bind(6, price).bind(7, total).bind(8, rate).run();
            valueByRate[rate] += total;
            orderTotal += total;
        }
        lines += lineCount;
        if (!billed)
            continue;

        const int installments = 1 + m_random.below(3);
        double rest = round2(orderTotal);
        for (int k = 1; k <= installments; ++k) {
            // The last installment takes what is left, so the titles add up to the order total:
            // 100.00 in three parts gives 33.33, 33.33 and 33.34.
            const double value = k == installments ? round2(rest) : round2(orderTotal / installments);
            rest -= value;
            const int due = billingDay + 28 * k;
            // Payment falls between 3 days before and 10 days after the due date.
            const int payDay = due - 3 + m_random.below(14);
            // A payment day after the end date has not happened yet, so the title stays open. The
            // chance is drawn first, so the draw takes place whatever the day; swapping the
            // operands would change the sequence.
            const bool paid = m_random.percent(93) && payDay <= 0;
            ++titleKey;
            title.bind(1, titleKey).bind(2, company).bind(3, n).bind(4, k)
                .bind(5, day(billingDay) + " 00:00:00").bind(6, day(due) + " 00:00:00");
            // An open title keeps a NULL payment date and a paid amount of 0. Payments are always
            // in full.
            if (paid)
                title.bind(7, day(payDay) + " 00:00:00");
            title.bind(8, value).bind(9, paid ? value : 0.0).run();
            ++titles;
            if (!paid)
                continue;

            // The payment releases the commission of each rate's share.
            for (const auto &[rate, rateValue] : valueByRate) {
                // Splits the title by each rate's part of the order. For a title of 33.33 on an
                // order of 100.00 with 60.00 at 1.5% and 40.00 at 2.5%, the bases are 20.00 and
                // 13.33 and the commissions 0.30 and 0.33. The total can't be zero, since an order
                // has at least one line of at least one box.
                const double base = round2(value * rateValue / orderTotal);
                // The rate is copied by an init-capture because C++17 does not let a lambda
                // capture a structured binding directly. The title key is captured by reference
                // and is still that of the current title.
                auto write = [&, rate = rate](int kind, int when, double amount, const char *note) {
                    movement.bind(1, ++movementKey).bind(2, company).bind(3, agent.code).bind(4, n)
                        .bind(5, kind).bind(6, titleKey).bind(7, day(when) + " 00:00:00")
                        .bind(8, amount).bind(9, rate).bind(10, round2(amount * rate / 100.0))
                        .bind(11, note).run();
                    ++movements;
                };
                write(kKindCredit, payDay, base, "Liberação por recebimento");
                // A reversal takes back 5% to 30% of the base, 0 to 19 days after the payment and
                // no later than the end date.
                if (m_random.percent(6))
                    write(kKindDebit, std::min(0, payDay + m_random.below(20)),
                          round2(base * (5 + m_random.below(26)) / 100.0), "Estorno por devolução parcial");
                // An adjustment adds 1% to 10% of the base on the payment day itself.
                if (m_random.percent(2))
                    write(kKindAdjust, payDay, round2(base * (1 + m_random.below(10)) / 100.0),
                          "Ajuste de comissão");
            }
        }
    }
    add("norda_ven.pedido", m_options.orders);
    add("norda_ven.pedido_item", lines);
    add("norda_fin.titulo_receber", titles);
    add("norda_fin.conta_corrente_agente", movements);
}

void DemoDataGenerator::writeInconsistencies()
{
    // The dates follow the end date, so these entries are always one or two days old relative to
    // the data.
    RowWriter &pending = writer(
        "INSERT INTO norda_fis__inconsistencia_pendente (codigo_empresa, data, chave, especie, documento,"
        " descricao_erro) VALUES (?,?,?,?,?,?)");
    pending.bind(1, 1).bind(2, day(-2) + " 00:00:00").bind(3, 4711).bind(4, "Nota fiscal de saída")
        .bind(5, "NF 100123").bind(6, "Conta contábil de receita não cadastrada para o CFOP 5101.").run();
    pending.bind(1, 1).bind(2, day(-1) + " 00:00:00").bind(3, 4712).bind(4, "Baixa de título")
        .bind(5, "TIT 88121/2").bind(6, "Histórico padrão inexistente para a baixa por depósito bancário.").run();
    std::string longText = "Lançamento sem contrapartida: ";
    // Appends whole phrases until at least 400 bytes are reached, giving one description far
    // longer than the others.
    while (longText.size() < 400)
        longText += "a soma dos débitos difere da soma dos créditos do lote contábil; ";
    pending.bind(1, 2).bind(2, day(-1) + " 00:00:00").bind(3, 4713).bind(4, "Comissão")
        .bind(5, "LOTE 311").bind(6, longText).run();
    add("norda_fis.inconsistencia_pendente", 3);
}

} // namespace hostdb
