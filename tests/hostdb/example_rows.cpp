/*
 * Fills a host database with a few linked rows, small enough that report figures can be worked out
 * by hand. fill() is the entry point: it inserts companies, the user's permissions, teams, agents
 * and lookup rows first, then each order followed by its lines, titles and commission movements.
 * The helpers each write one row of one table through HostDatabase::insert. Rows are tied together
 * by literal keys repeated from call to call, so a changed key or amount has to be followed
 * through every row that refers to it, and through the tests that expect the resulting figures.
 */
#include "example_rows.h"

#include "testsupport/host_database.h"

#include <QDateTime>

using testsupport::HostDatabase;

namespace example {

QByteArray logo()
{
    // The smallest valid 24-bit BMP: 1 x 1 pixel, red.
    static const unsigned char bytes[] = {
        'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0,
        0, 0, 0, 0, 4, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0};
    // The length is passed explicitly because the data contains zero bytes; read as a C string it
    // would end after three.
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

namespace {

// The text must match the format in full. A date without its time gives an invalid QDateTime,
// which is why callers write 00:00:00 even for plain days.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A default QVariant as logo means the company has none. Names are decoded as UTF-8 because they
// hold accented letters. Inside this function the parameter hides logo().
void company(HostDatabase &h, int code, const char *name, const QVariant &logo, const char *uf, const char *city)
{
    h.insert(QStringLiteral("norda_fis.empresa"), {{QStringLiteral("codigo_empresa"), code},
                                                   {QStringLiteral("razao_social"), QString::fromUtf8(name)},
                                                   {QStringLiteral("logotipo"), logo},
                                                   {QStringLiteral("uf"), QString::fromUtf8(uf)},
                                                   {QStringLiteral("cidade"), QString::fromUtf8(city)}});
}

// The amount is derived, not passed: base 500 at rate 2 gives 500 * 2 / 100 = 10. It is positive
// for debits too; only the kind, through its operation C or D, says which way it counts. Six
// integers come in a row, so the compiler will not notice a swapped pair: key, company, agent,
// order, kind, releasing title.
void movement(HostDatabase &h, int key, int company, int agent, int order, int kind, int title, const char *when,
              double base, double rate)
{
    h.insert(QStringLiteral("norda_fin.conta_corrente_agente"),
             {{QStringLiteral("sequencial_conta_corrente"), key},
              {QStringLiteral("codigo_empresa"), company},
              {QStringLiteral("codigo_representante"), agent},
              {QStringLiteral("sequencial_pedido"), order},
              {QStringLiteral("sequencial_especie_comissao"), kind},
              {QStringLiteral("sequencial_titulo_liberacao"), title},
              {QStringLiteral("data"), at(when)},
              {QStringLiteral("valor_base"), base},
              {QStringLiteral("aliquota_comissao"), rate},
              {QStringLiteral("valor"), base * rate / 100.0}});
}

// One date serves as both order date and billing date. The romaneio number is the key divided by
// 10 in whole numbers, 1000 giving 100, so orders whose keys differ only in the last digit would
// share one.
void order(HostDatabase &h, int key, int company, int agent, int team, int table, const char *billed)
{
    h.insert(QStringLiteral("norda_ven.pedido"), {{QStringLiteral("sequencial_pedido"), key},
                                                  {QStringLiteral("codigo_empresa"), company},
                                                  {QStringLiteral("codigo_representante"), agent},
                                                  {QStringLiteral("id_equipe_venda"), team},
                                                  {QStringLiteral("sequencial_tabela_preco"), table},
                                                  {QStringLiteral("sequencial_romaneio"), key / 10},
                                                  {QStringLiteral("data_pedido"), at(billed)},
                                                  {QStringLiteral("data_faturamento"), at(billed)}});
}

// The unit price is per unit of weight, not per box: 1000 for 100 kg gives 10, whatever the
// quantity. The weight must therefore not be zero.
void line(HostDatabase &h, int order, int item, double quantity, double weight, double value, double rate)
{
    h.insert(QStringLiteral("norda_ven.pedido_item"), {{QStringLiteral("sequencial_pedido"), order},
                                                       {QStringLiteral("item"), item},
                                                       {QStringLiteral("descricao_produto"), QStringLiteral("Alcatra")},
                                                       {QStringLiteral("quantidade"), quantity},
                                                       {QStringLiteral("peso"), weight},
                                                       {QStringLiteral("valor_unitario"), value / weight},
                                                       {QStringLiteral("valor_total"), value},
                                                       {QStringLiteral("aliquota_comissao"), rate}});
}

// An open title is one with 0 paid; no payment date is written for any title. Issue and due date
// are the same for all of them, so only order, part and amounts tell them apart.
void title(HostDatabase &h, int key, int company, int order, int part, double value, double paid)
{
    h.insert(QStringLiteral("norda_fin.titulo_receber"), {{QStringLiteral("sequencial_titulo_receber"), key},
                                                          {QStringLiteral("codigo_empresa"), company},
                                                          {QStringLiteral("sequencial_pedido"), order},
                                                          {QStringLiteral("parcela"), part},
                                                          {QStringLiteral("data_emissao"), at("2026-03-10 00:00:00")},
                                                          {QStringLiteral("data_vencimento"), at("2026-04-10 00:00:00")},
                                                          {QStringLiteral("valor"), value},
                                                          {QStringLiteral("valor_pago"), paid}});
}

void entity(HostDatabase &h, int id, const char *name)
{
    h.insert(QStringLiteral("norda_ven.entidade"),
             {{QStringLiteral("id_entidade"), id}, {QStringLiteral("razao_social"), QString::fromUtf8(name)}});
}

} // namespace

// Keys are fixed, so this is meant to run once, on a database created without demo data.
void fill(HostDatabase &h)
{
    company(h, 1, "Norda Alimentos S.A.", logo(), "SP", "São Paulo");
    company(h, 2, "Frigorífico ação Ltda", QVariant(), "GO", "Goiânia");
    company(h, 3, "Outra Empresa Ltda", QVariant(), "PR", "Curitiba");
    company(h, 101, "Carnes Três Dígitos Ltda", QVariant(), "MG", "Uberaba");
    // Company 2 has no row here, so an inner join on this table would lose its order 3000.
    for (int code : {1, 3, 101})
        h.insert(QStringLiteral("norda_ven.parametros"),
                 {{QStringLiteral("codigo_empresa"), code}, {QStringLiteral("filtro_digitacao_pedido"), 1}});
    h.insert(QStringLiteral("norda.usuario"), {{QStringLiteral("username"), QStringLiteral("ANA")}});
    // Company 3 has parameters but no permission, so when it is missing from a result for ANA, the
    // permission alone can be the reason.
    for (int code : {1, 2, 101})
        h.insert(QStringLiteral("norda.usuario_empresa"),
                 {{QStringLiteral("username"), QStringLiteral("ANA")}, {QStringLiteral("codigo_empresa"), code}});

    struct Team {
        int id;
        const char *code, *name;
    };
    // Id and code differ: id 3 is code 7, id 1 is code 10. The code is text, so sorted as such 7
    // comes after 10 and 20, while as a number it would come first.
    for (const Team &t : {Team{1, "10", "Equipe Dez"}, Team{2, "20", "Equipe Vinte"}, Team{3, "7", "Equipe Sete"}})
        h.insert(QStringLiteral("norda_ven.equipe_venda"),
                 {{QStringLiteral("id_equipe_venda"), t.id},
                  {QStringLiteral("codigo_equipe_venda"), QString::fromLatin1(t.code)},
                  {QStringLiteral("descricao"), QString::fromLatin1(t.name)}});
    entity(h, 100, "Representante Um Ltda");
    entity(h, 200, "Representante Dois Ltda");
    entity(h, 300, "Ana Representações Ltda");
    struct Agent {
        int code, entity;
        const char *shortName, *name;
    };
    for (const Agent &a : {Agent{1, 100, "Um", "Representante Um Ltda"}, Agent{2, 200, "Dois", "Representante Dois Ltda"},
                           Agent{3, 300, "Ana", "Ana Representações Ltda"}})
        h.insert(QStringLiteral("norda_fin.representante"),
                 {{QStringLiteral("codigo_representante"), a.code},
                  {QStringLiteral("id_entidade"), a.entity},
                  {QStringLiteral("nome_fantasia"), QString::fromUtf8(a.shortName)},
                  {QStringLiteral("razao_social"), QString::fromUtf8(a.name)}});
    // This row leads from the user name to an agent: ANA has entity 300, and agent 3 has the same
    // entity. Changing either side leaves her without an entity of her own among the agents.
    h.insert(QStringLiteral("norda_rh.funcionario"), {{QStringLiteral("matricula"), 1},
                                                      {QStringLiteral("id_entidade"), 300},
                                                      {QStringLiteral("nome"), QStringLiteral("Ana")},
                                                      {QStringLiteral("username"), QStringLiteral("ANA")}});
    // Pairs of team id (not code) and agent. Agent 2 is in teams 1 and 3, so ANA reaches that
    // agent through team 1, where she sees everyone, though not through team 3.
    for (auto [team, agent] : {std::pair{1, 1}, {1, 2}, {3, 2}, {3, 3}, {2, 1}})
        h.insert(QStringLiteral("norda_ven.equipe_venda_membro"),
                 {{QStringLiteral("id_equipe_venda"), team}, {QStringLiteral("codigo_representante"), agent}});
    // Team 2 has no row for ANA, which is different from the 0 of team 3: there she is a member
    // with a restricted view.
    for (auto [team, sees] : {std::pair{1, 1}, {3, 0}})
        h.insert(QStringLiteral("norda_ven.equipe_venda_usuario"),
                 {{QStringLiteral("id_equipe_venda"), team},
                  {QStringLiteral("username"), QStringLiteral("ANA")},
                  {QStringLiteral("visualiza_pedido_equipe"), sees}});

    // Orders refer to a price table by its key, 11 or 12, not by its number, 1 or 2.
    h.insert(QStringLiteral("norda_ven.tabela_preco"),
             {{QStringLiteral("sequencial_tabela_preco"), 11}, {QStringLiteral("numero_tabela"), 1}});
    h.insert(QStringLiteral("norda_ven.tabela_preco"),
             {{QStringLiteral("sequencial_tabela_preco"), 12}, {QStringLiteral("numero_tabela"), 2}});
    // Movements name these keys in their kind argument: 1 adds to the commission, 2 takes from it.
    h.insert(QStringLiteral("norda_fin.especie_comissao"), {{QStringLiteral("sequencial_especie_comissao"), 1},
                                                            {QStringLiteral("descricao"), QStringLiteral("Crédito")},
                                                            {QStringLiteral("operacao"), QStringLiteral("C")}});
    h.insert(QStringLiteral("norda_fin.especie_comissao"), {{QStringLiteral("sequencial_especie_comissao"), 2},
                                                            {QStringLiteral("descricao"), QStringLiteral("Estorno")},
                                                            {QStringLiteral("operacao"), QStringLiteral("D")}});

    // Order 1000: rate 2 (10 boxes, 100 kg, 1000) and rate 3 (5, 50, 500);
    // two titles of 750, the first paid: received share 0.5.
    order(h, 1000, 1, 1, 1, 11, "2026-03-10 00:00:00");
    // Commission on the whole order is 1000 * 2% + 500 * 3% = 20 + 15 = 35, of which half, 17.50,
    // goes with the paid title.
    line(h, 1000, 1, 10, 100, 1000, 2);
    line(h, 1000, 2, 5, 50, 500, 3);
    title(h, 1, 1, 1000, 1, 750, 750);
    title(h, 2, 1, 1000, 2, 750, 0);
    // The bases are the received half of each line, 500 of 1000 and 250 of 500, giving 10 and
    // 7.50. With the debit of 2 the order nets 15.50 in the period.
    movement(h, 1, 1, 1, 1000, 1, 1, "2026-04-10 00:00:00", 500, 2);   // in period
    movement(h, 2, 1, 1, 1000, 1, 1, "2026-04-10 00:00:00", 250, 3);   // in period
    movement(h, 3, 1, 1, 1000, 2, 1, "2026-04-20 00:00:00", 100, 2);   // debit, in period
    movement(h, 4, 1, 1, 1000, 1, 2, "2026-06-01 00:00:00", 40, 2);    // after the period
    // Order 2000: agent 2, price table 2, fully paid.
    order(h, 2000, 1, 2, 1, 12, "2026-03-15 00:00:00");
    line(h, 2000, 1, 20, 200, 2000, 2);
    title(h, 3, 1, 2000, 1, 2000, 2000);
    // Fully paid, so the base is the whole line and the commission 40. If the end of the period
    // were taken as the whole last day, the next movement would raise it to 42.
    movement(h, 5, 1, 2, 2000, 1, 3, "2026-04-30 00:00:00", 2000, 2);  // last day, midnight: inside
    movement(h, 6, 1, 2, 2000, 1, 3, "2026-04-30 10:00:00", 100, 2);   // last day, later: outside
    // Order 3000: another company.
    order(h, 3000, 2, 1, 1, 11, "2026-03-20 00:00:00");
    line(h, 3000, 1, 1, 10, 100, 2);
    title(h, 4, 2, 3000, 1, 100, 100);
    movement(h, 7, 2, 1, 3000, 1, 4, "2026-04-15 00:00:00", 100, 2);
    // Order 4000: company 101, a credit and a debit of the same size.
    order(h, 4000, 101, 1, 1, 11, "2026-03-20 00:00:00");
    line(h, 4000, 1, 3, 30, 300, 2);
    title(h, 5, 101, 4000, 1, 300, 300);
    // 300 at rate 2 is 6 in both rows, and both dates lie in the period, so the company has
    // movements although its net is 0.
    movement(h, 8, 101, 1, 4000, 1, 5, "2026-04-15 00:00:00", 300, 2);
    movement(h, 9, 101, 1, 4000, 2, 5, "2026-04-16 00:00:00", 300, 2);
}

} // namespace example
