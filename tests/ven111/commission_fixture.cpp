/*
 * Fills a host database with a small, hand-made set of commission data. The arrays describe
 * companies, agents, orders, order lines and account movements, tied together by plain numeric
 * keys. fillCommissions turns them into rows, with users, companies, teams and agents ahead of the
 * orders and movements that refer to them. It derives what the arrays leave out, such as order
 * totals, unit prices and commission amounts, so a changed number in an array carries through to
 * the rows that depend on it.
 */
#include "commission_fixture.h"

#include <QDateTime>

using namespace Qt::StringLiterals;
using testsupport::HostDatabase;

namespace ven111test {

QByteArray logoBmp()
{
    // 2 x 1 pixels, 24 bits: red and blue.
    static const unsigned char bytes[] = {
        'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0,
        0, 0, 0, 0, 8, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 255, 255, 0, 0, 0, 0};
    // The size is passed because the data contains zero bytes, at which a QByteArray built from
    // the pointer alone would stop.
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

namespace {

// Text that does not fit the pattern gives an invalid QDateTime and no error, so the dates in the
// tables must keep exactly this form.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, u"yyyy-MM-dd HH:mm"_s);
}

// parameters and allowed decide whether the company gets a parametros row and a usuario_empresa
// row for ANA: company 2 lacks the first, company 3 the second.
struct Company { int code; const char16_t *name; bool parameters; bool allowed; };
struct Agent { int code; const char16_t *name; int team; };
struct Order { int key; int company; int agent; int team; int table; };
struct Line { int order; int item; double rate; double quantity; double weight; double value; };
struct Movement { int order; const char16_t *when; double base; double rate; int kind; };

const Company companies[] = {
    {1, u"Norda Alimentos S.A.", true, true},
    {2, u"Frigorífico Ação Ltda", false, true},
    {3, u"Outra Empresa", true, false},
    {101, u"Filial Cento e Um", true, true},
};
const Agent agents[] = {
    {1, u"Antônio Carvalho", 10}, {2, u"Beatriz Souza", 20}, {3, u"Carlos Pereira", 10}, {4, u"Diana Lopes", 10},
};
// The team repeats the one its agent has in agents, as in order 200 with agent 2 and team 20;
// nothing checks this, so change both together. Order 600 is the only one of company 2, and
// companies 3 and 101 have none.
const Order orders[] = {
    {100, 1, 1, 10, 11}, {200, 1, 2, 20, 12}, {300, 1, 3, 10, 11}, {500, 1, 4, 10, 13}, {600, 2, 1, 10, 11},
};
const Line lines[] = {
    {100, 1, 2.0, 10, 100, 1000}, {100, 2, 3.0, 5, 50, 500}, {200, 1, 2.5, 8, 80, 900},
    {300, 1, 1.0, 4, 40, 400},    {500, 1, 2.0, 1, 10, 100}, {600, 1, 2.0, 3, 30, 300},
};
// Dates lie on both sides of the end of March 2024: order 100 has a movement on 5 April, and order
// 200 has one at midnight on 31 March and another at 10:00 that day, which a limit of midnight
// would miss. The two movements of order 500 differ only in kind, 1 and 2, with 2.00 of commission
// each.
const Movement movements[] = {
    {100, u"2024-03-10 00:00", 1000, 2.0, 1}, {100, u"2024-03-15 00:00", 500, 3.0, 1},
    {100, u"2024-04-05 00:00", 200, 2.0, 1},  {200, u"2024-03-31 00:00", 800, 2.5, 1},
    {200, u"2024-03-31 10:00", 100, 2.5, 1},  {200, u"2024-03-20 00:00", 300, 2.5, 2},
    {300, u"2024-03-05 00:00", 400, 1.0, 1},  {500, u"2024-03-12 00:00", 100, 2.0, 1},
    {500, u"2024-03-12 00:00", 100, 2.0, 2},  {600, u"2024-03-12 00:00", 300, 2.0, 1},
};

} // namespace

// The keys are fixed, so the database must not already hold rows with them.
void fillCommissions(HostDatabase &hdb)
{
    hdb.insert(u"norda.usuario"_s, {{u"username"_s, u"ANA"_s}, {u"nome"_s, u"Ana"_s}, {u"todas_empresas"_s, 0}});
    for (const Company &c : companies) {
        hdb.insert(u"norda_fis.empresa"_s, {{u"codigo_empresa"_s, c.code},
                                            {u"razao_social"_s, QString::fromUtf16(c.name)},
                                            {u"logotipo"_s, c.code == 1 ? QVariant(logoBmp()) : QVariant()},
                                            {u"uf"_s, u"SP"_s},
                                            {u"cidade"_s, u"São Paulo"_s}});
        if (c.parameters)
            hdb.insert(u"norda_ven.parametros"_s, {{u"codigo_empresa"_s, c.code}, {u"filtro_digitacao_pedido"_s, 0}});
        if (c.allowed)
            hdb.insert(u"norda.usuario_empresa"_s, {{u"username"_s, u"ANA"_s}, {u"codigo_empresa"_s, c.code}});
    }
    // Covers each team that agents and orders use; a new team number there has to be added here
    // too.
    for (int team : {10, 20}) {
        hdb.insert(u"norda_ven.equipe_venda"_s, {{u"id_equipe_venda"_s, team},
                                                 {u"codigo_equipe_venda"_s, QString::number(team)},
                                                 {u"descricao"_s, u"Equipe %1"_s.arg(team)}});
        hdb.insert(u"norda_ven.equipe_venda_usuario"_s, {{u"id_equipe_venda"_s, team},
                                                         {u"username"_s, u"ANA"_s},
                                                         {u"visualiza_pedido_equipe"_s, 1}});
    }
    // Key 900 stays clear of the agents' entities, which take 500 plus the agent's code, so 501 to
    // 504.
    hdb.insert(u"norda_ven.entidade"_s, {{u"id_entidade"_s, 900}, {u"razao_social"_s, u"Ana"_s}});
    hdb.insert(u"norda_rh.funcionario"_s, {{u"matricula"_s, 1}, {u"id_entidade"_s, 900}, {u"username"_s, u"ANA"_s}});
    for (const Agent &a : agents) {
        const QString name = QString::fromUtf16(a.name);
        hdb.insert(u"norda_ven.entidade"_s, {{u"id_entidade"_s, 500 + a.code}, {u"razao_social"_s, name}});
        // The two names differ in case, Antônio Carvalho against ANTÔNIO CARVALHO, so a result
        // shows which column it was read from.
        hdb.insert(u"norda_fin.representante"_s, {{u"codigo_representante"_s, a.code},
                                                  {u"id_entidade"_s, 500 + a.code},
                                                  {u"nome_fantasia"_s, name},
                                                  {u"razao_social"_s, name.toUpper()}});
        hdb.insert(u"norda_ven.equipe_venda_membro"_s, {{u"id_equipe_venda"_s, a.team}, {u"codigo_representante"_s, a.code}});
    }
    // Key and number differ: the table with key 11 has number 1, so one cannot pass for the other.
    for (int table : {11, 12, 13})
        hdb.insert(u"norda_ven.tabela_preco"_s, {{u"sequencial_tabela_preco"_s, table}, {u"numero_tabela"_s, table - 10}});
    // The keys 1 and 2 of these two rows are the values that kind takes in movements.
    hdb.insert(u"norda_fin.especie_comissao"_s, {{u"sequencial_especie_comissao"_s, 1}, {u"descricao"_s, u"Comissão"_s}, {u"operacao"_s, u"C"_s}});
    hdb.insert(u"norda_fin.especie_comissao"_s, {{u"sequencial_especie_comissao"_s, 2}, {u"descricao"_s, u"Estorno"_s}, {u"operacao"_s, u"D"_s}});

    for (const Order &o : orders) {
        // The sum of the order's lines becomes the amount of its receivable, due and paid in full:
        // 1000 + 500 = 1500 for order 100. An order without lines would get 0.
        double total = 0;
        for (const Line &l : lines)
            total += l.order == o.key ? l.value : 0;
        hdb.insert(u"norda_ven.pedido"_s, {{u"sequencial_pedido"_s, o.key},
                                           {u"codigo_empresa"_s, o.company},
                                           {u"codigo_representante"_s, o.agent},
                                           {u"id_equipe_venda"_s, o.team},
                                           {u"sequencial_tabela_preco"_s, o.table},
                                           {u"sequencial_romaneio"_s, o.key / 10},
                                           {u"data_pedido"_s, at(u"2024-02-20 00:00"_s)},
                                           {u"data_faturamento"_s, at(u"2024-02-21 00:00"_s)}});
        // The key is the order's plus 1, so order 100 has receivable 101. The movements below
        // compute the same key to refer to it, and the two must change together.
        hdb.insert(u"norda_fin.titulo_receber"_s, {{u"sequencial_titulo_receber"_s, o.key + 1},
                                                   {u"codigo_empresa"_s, o.company},
                                                   {u"sequencial_pedido"_s, o.key},
                                                   {u"parcela"_s, 1},
                                                   {u"data_emissao"_s, at(u"2024-02-21 00:00"_s)},
                                                   {u"data_vencimento"_s, at(u"2024-03-21 00:00"_s)},
                                                   {u"data_pagamento"_s, at(u"2024-03-21 00:00"_s)},
                                                   {u"valor"_s, total},
                                                   {u"valor_pago"_s, total}});
    }
    // The unit price is value divided by quantity, 1000 / 10 = 100 for the first line, so a
    // quantity must not be 0.
    for (const Line &l : lines)
        hdb.insert(u"norda_ven.pedido_item"_s, {{u"sequencial_pedido"_s, l.order},
                                                {u"item"_s, l.item},
                                                {u"quantidade"_s, l.quantity},
                                                {u"peso"_s, l.weight},
                                                {u"valor_unitario"_s, l.value / l.quantity},
                                                {u"valor_total"_s, l.value},
                                                {u"aliquota_comissao"_s, l.rate}});
    int key = 1;
    for (const Movement &m : movements) {
        // A movement names only its order, so company and agent are looked up there. A key missing
        // from orders would leave company 1 and agent 0, an agent that is not created here.
        int company = 1, agent = 0;
        for (const Order &o : orders) {
            if (o.key == m.order) {
                company = o.company;
                agent = o.agent;
            }
        }
        // The rate is a percentage: 1000 at 2.0 gives 20. The amount is positive for both kinds,
        // so only the kind tells an Estorno from a Comissão.
        hdb.insert(u"norda_fin.conta_corrente_agente"_s, {{u"sequencial_conta_corrente"_s, key++},
                                                          {u"codigo_empresa"_s, company},
                                                          {u"codigo_representante"_s, agent},
                                                          {u"sequencial_pedido"_s, m.order},
                                                          {u"sequencial_especie_comissao"_s, m.kind},
                                                          {u"sequencial_titulo_liberacao"_s, m.order + 1},
                                                          {u"data"_s, at(QString::fromUtf16(m.when))},
                                                          {u"valor_base"_s, m.base},
                                                          {u"aliquota_comissao"_s, m.rate},
                                                          {u"valor"_s, m.base * m.rate / 100.0}});
    }
}

} // namespace ven111test
