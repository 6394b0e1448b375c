-- Host database on PostgreSQL 15: the same objects as schema.sql of the
-- embedded backend, in real schemas. Oracle types: integer -> integer
-- fields, numeric -> float fields (NUMBER), timestamp(0) -> date-time fields
-- (DATE), bytea -> binary fields, varchar/char/text -> text fields.
-- Session-private objects (norda.clausula_in, norda.norda_session and the
-- accounting work table) are session lists over session settings, made by
-- routines.sql, not here.
--
-- Two parts: the tables, then (after the line "-- @after-load") keys,
-- indexes, triggers, views and grants, so a bulk load runs between them.

CREATE SCHEMA norda;
CREATE SCHEMA norda_fin;
CREATE SCHEMA norda_ven;
CREATE SCHEMA norda_fis;
CREATE SCHEMA norda_rh;

CREATE TABLE norda_fis.empresa (
    codigo_empresa   integer NOT NULL,
    razao_social     varchar(100) NOT NULL,
    nome_fantasia    varchar(60),
    cnpj             varchar(18),
    logotipo         bytea,
    uf               char(2),
    cidade           varchar(60)
);

CREATE TABLE norda_ven.parametros (
    codigo_empresa           integer NOT NULL,
    filtro_digitacao_pedido  integer NOT NULL DEFAULT 0
);

CREATE TABLE norda.usuario (
    username        varchar(30) NOT NULL,   -- upper case, as Oracle's USER
    nome            varchar(60),
    todas_empresas  integer NOT NULL DEFAULT 0
);

CREATE TABLE norda.usuario_empresa (
    username        varchar(30) NOT NULL,
    codigo_empresa  integer NOT NULL
);

CREATE TABLE norda_ven.entidade (
    id_entidade    integer NOT NULL,
    razao_social   varchar(100) NOT NULL,
    nome_fantasia  varchar(60),
    cnpj_cpf       varchar(18),
    tipo_pessoa    char(1),
    cidade         varchar(60),
    uf             char(2)
);

CREATE TABLE norda_rh.funcionario (
    matricula    integer NOT NULL,
    id_entidade  integer NOT NULL,
    nome         varchar(60),
    username     varchar(30)
);

CREATE TABLE norda_fin.representante (
    codigo_representante  integer NOT NULL,
    id_entidade           integer NOT NULL,
    nome_fantasia         varchar(60),
    razao_social          varchar(100),
    ativo                 integer NOT NULL DEFAULT 1
);

CREATE TABLE norda_ven.equipe_venda (
    id_equipe_venda      integer NOT NULL,
    codigo_equipe_venda  varchar(5) NOT NULL,
    descricao            varchar(60) NOT NULL
);

CREATE TABLE norda_ven.equipe_venda_usuario (
    id_equipe_venda          integer NOT NULL,
    username                 varchar(30) NOT NULL,
    visualiza_pedido_equipe  integer NOT NULL DEFAULT 0
);

CREATE TABLE norda_ven.equipe_venda_membro (
    id_equipe_venda       integer NOT NULL,
    codigo_representante  integer NOT NULL
);

CREATE TABLE norda_ven.tabela_preco (
    sequencial_tabela_preco  integer NOT NULL,
    numero_tabela            integer NOT NULL,
    descricao                varchar(60),
    codigo_empresa           integer
);

CREATE TABLE norda_ven.pedido (
    sequencial_pedido        integer NOT NULL,
    codigo_empresa           integer NOT NULL,
    codigo_representante     integer NOT NULL,
    id_equipe_venda          integer NOT NULL,
    sequencial_tabela_preco  integer NOT NULL,
    sequencial_romaneio      integer,
    id_entidade_cliente      integer,
    data_pedido              timestamp(0) NOT NULL,
    data_faturamento         timestamp(0),
    numero_nota_fiscal       integer,
    valor_titulos            numeric NOT NULL DEFAULT 0,   -- kept by the title triggers
    valor_recebido           numeric NOT NULL DEFAULT 0
);

CREATE TABLE norda_ven.pedido_item (
    sequencial_pedido   integer NOT NULL,
    item                integer NOT NULL,
    descricao_produto   varchar(60),
    quantidade          numeric NOT NULL,
    peso                numeric NOT NULL,
    valor_unitario      numeric NOT NULL,
    valor_total         numeric NOT NULL,
    aliquota_comissao   numeric NOT NULL
);

-- An order's lines summed per commission rate, kept by the line triggers.
CREATE TABLE norda_ven.pedido_comissao (
    sequencial_pedido   integer NOT NULL,
    aliquota_comissao   numeric NOT NULL,
    quantidade          numeric NOT NULL,
    peso                numeric NOT NULL,
    valor               numeric NOT NULL
);

CREATE TABLE norda_fin.titulo_receber (
    sequencial_titulo_receber  integer NOT NULL,
    codigo_empresa             integer NOT NULL,
    sequencial_pedido          integer NOT NULL,
    parcela                    integer NOT NULL,
    data_emissao               timestamp(0) NOT NULL,
    data_vencimento            timestamp(0) NOT NULL,
    data_pagamento             timestamp(0),
    valor                      numeric NOT NULL,
    valor_pago                 numeric NOT NULL DEFAULT 0
);

-- Billed orders: one row per billed order, commission rate of its lines and
-- receivable title (norda_ven.v_pedidos_faturados; see schema.sql of the
-- embedded backend). Computed on every read they cost the whole order,
-- line-summary and title tables, whatever the company asked for; so the rows
-- are kept in this table, indexed by company, by the triggers on those three
-- tables (after the line "-- @after-load"), and the view adds only the team's
-- and the agent's names.
CREATE TABLE norda_ven.pedido_faturado (
    sequencial_pedido          integer NOT NULL,
    codigo_empresa             integer NOT NULL,
    id_equipe_venda            integer NOT NULL,
    codigo_representante       integer NOT NULL,
    comissao                   numeric NOT NULL,
    sequencial_tabela_preco    integer NOT NULL,
    sequencial_titulo_receber  integer NOT NULL,
    data_faturamento           timestamp(0) NOT NULL,
    quantidade_faturado        numeric NOT NULL,
    peso_faturado              numeric NOT NULL,
    valor_faturado             numeric NOT NULL,
    quantidade_recebido        numeric NOT NULL,
    peso_recebido              numeric NOT NULL
);

-- What norda_ven.pedido_faturado holds, computed from its base tables.
CREATE VIEW norda_ven.pedido_faturado_calculo AS
SELECT p.sequencial_pedido,
       p.codigo_empresa,
       p.id_equipe_venda,
       p.codigo_representante,
       pc.aliquota_comissao AS comissao,
       p.sequencial_tabela_preco,
       tr.sequencial_titulo_receber,
       p.data_faturamento,
       pc.quantidade AS quantidade_faturado,
       pc.peso AS peso_faturado,
       pc.valor AS valor_faturado,
       CASE WHEN p.valor_titulos > 0 THEN round(pc.quantidade * p.valor_recebido / p.valor_titulos, 3) ELSE 0 END
           AS quantidade_recebido,
       CASE WHEN p.valor_titulos > 0 THEN round(pc.peso * p.valor_recebido / p.valor_titulos, 3) ELSE 0 END
           AS peso_recebido
  FROM norda_ven.pedido p
  JOIN norda_ven.pedido_comissao pc ON pc.sequencial_pedido = p.sequencial_pedido
  JOIN norda_fin.titulo_receber tr ON tr.sequencial_pedido = p.sequencial_pedido
 WHERE p.data_faturamento IS NOT NULL;

CREATE TABLE norda_fin.especie_comissao (
    sequencial_especie_comissao  integer NOT NULL,
    descricao                    varchar(60) NOT NULL,
    operacao                     char(1) NOT NULL
);

CREATE TABLE norda_fin.conta_corrente_agente (
    sequencial_conta_corrente     integer NOT NULL,
    codigo_empresa                integer NOT NULL,
    codigo_representante          integer NOT NULL,
    sequencial_pedido             integer NOT NULL,
    sequencial_especie_comissao   integer NOT NULL,
    sequencial_titulo_liberacao   integer,
    data                          timestamp(0) NOT NULL,
    valor_base                    numeric NOT NULL,
    aliquota_comissao             numeric NOT NULL,
    valor                         numeric NOT NULL,
    historico                     varchar(100)
);

CREATE TABLE norda_fis.inconsistencia_pendente (
    id              integer GENERATED BY DEFAULT AS IDENTITY,
    codigo_empresa  integer NOT NULL,
    data            timestamp(0) NOT NULL,
    chave           integer,
    especie         varchar(40),
    documento       varchar(40),
    descricao_erro  text
);

CREATE TABLE norda.mensagem_erro (
    ordem   integer NOT NULL,
    padrao  varchar(200) NOT NULL,
    texto   varchar(2000) NOT NULL
);

-- @after-load

ALTER TABLE norda_fis.empresa ADD PRIMARY KEY (codigo_empresa);
ALTER TABLE norda_ven.parametros ADD PRIMARY KEY (codigo_empresa),
    ADD FOREIGN KEY (codigo_empresa) REFERENCES norda_fis.empresa;
ALTER TABLE norda.usuario ADD PRIMARY KEY (username);
ALTER TABLE norda.usuario_empresa ADD PRIMARY KEY (username, codigo_empresa),
    ADD FOREIGN KEY (username) REFERENCES norda.usuario,
    ADD FOREIGN KEY (codigo_empresa) REFERENCES norda_fis.empresa;
ALTER TABLE norda_ven.entidade ADD PRIMARY KEY (id_entidade);
ALTER TABLE norda_rh.funcionario ADD PRIMARY KEY (matricula), ADD UNIQUE (username),
    ADD FOREIGN KEY (id_entidade) REFERENCES norda_ven.entidade;
ALTER TABLE norda_fin.representante ADD PRIMARY KEY (codigo_representante),
    ADD FOREIGN KEY (id_entidade) REFERENCES norda_ven.entidade;
CREATE INDEX representante_entidade ON norda_fin.representante (id_entidade);
ALTER TABLE norda_ven.equipe_venda ADD PRIMARY KEY (id_equipe_venda), ADD UNIQUE (codigo_equipe_venda);
ALTER TABLE norda_ven.equipe_venda_usuario ADD PRIMARY KEY (id_equipe_venda, username),
    ADD FOREIGN KEY (id_equipe_venda) REFERENCES norda_ven.equipe_venda;
CREATE INDEX equipe_venda_usuario_user ON norda_ven.equipe_venda_usuario (username);
ALTER TABLE norda_ven.equipe_venda_membro ADD PRIMARY KEY (id_equipe_venda, codigo_representante),
    ADD FOREIGN KEY (id_equipe_venda) REFERENCES norda_ven.equipe_venda,
    ADD FOREIGN KEY (codigo_representante) REFERENCES norda_fin.representante;
CREATE INDEX equipe_venda_membro_rep ON norda_ven.equipe_venda_membro (codigo_representante);
ALTER TABLE norda_ven.tabela_preco ADD PRIMARY KEY (sequencial_tabela_preco),
    ADD FOREIGN KEY (codigo_empresa) REFERENCES norda_fis.empresa;
-- (order, company) unique: a movement's key to its order names the company
-- too, so a movement belongs to its order's company.
ALTER TABLE norda_ven.pedido ADD PRIMARY KEY (sequencial_pedido), ADD UNIQUE (sequencial_pedido, codigo_empresa),
    ADD FOREIGN KEY (codigo_empresa) REFERENCES norda_fis.empresa,
    ADD FOREIGN KEY (codigo_representante) REFERENCES norda_fin.representante,
    ADD FOREIGN KEY (id_equipe_venda) REFERENCES norda_ven.equipe_venda,
    ADD FOREIGN KEY (sequencial_tabela_preco) REFERENCES norda_ven.tabela_preco,
    ADD FOREIGN KEY (id_entidade_cliente) REFERENCES norda_ven.entidade;
CREATE INDEX pedido_representante ON norda_ven.pedido (codigo_representante, codigo_empresa);
ALTER TABLE norda_ven.pedido_item ADD PRIMARY KEY (sequencial_pedido, item),
    ADD FOREIGN KEY (sequencial_pedido) REFERENCES norda_ven.pedido;
ALTER TABLE norda_ven.pedido_comissao ADD PRIMARY KEY (sequencial_pedido, aliquota_comissao);
ALTER TABLE norda_fin.titulo_receber ADD PRIMARY KEY (sequencial_titulo_receber),
    ADD FOREIGN KEY (codigo_empresa) REFERENCES norda_fis.empresa,
    ADD FOREIGN KEY (sequencial_pedido) REFERENCES norda_ven.pedido;
CREATE INDEX titulo_receber_pedido ON norda_fin.titulo_receber (sequencial_pedido);
ALTER TABLE norda_fin.especie_comissao ADD PRIMARY KEY (sequencial_especie_comissao);
ALTER TABLE norda_fin.conta_corrente_agente ADD PRIMARY KEY (sequencial_conta_corrente),
    ADD FOREIGN KEY (codigo_empresa) REFERENCES norda_fis.empresa,
    ADD FOREIGN KEY (codigo_representante) REFERENCES norda_fin.representante,
    ADD CONSTRAINT conta_corrente_agente_empresa FOREIGN KEY (sequencial_pedido, codigo_empresa)
        REFERENCES norda_ven.pedido (sequencial_pedido, codigo_empresa),
    ADD FOREIGN KEY (sequencial_especie_comissao) REFERENCES norda_fin.especie_comissao,
    ADD FOREIGN KEY (sequencial_titulo_liberacao) REFERENCES norda_fin.titulo_receber;
-- The report picks the orders of a company, period and agent, then reads every
-- movement of those orders; both indexes cover what it reads.
CREATE INDEX conta_corrente_agente_periodo
    ON norda_fin.conta_corrente_agente (codigo_empresa, data, codigo_representante, sequencial_pedido);
-- A company's movements in order number with what the report reads (it
-- names the company on the movements too, which the key above allows); lookups
-- by order alone (the keys' checks) have their own narrow index.
CREATE INDEX conta_corrente_agente_empresa
    ON norda_fin.conta_corrente_agente (codigo_empresa, sequencial_pedido)
    INCLUDE (data, sequencial_especie_comissao, aliquota_comissao, sequencial_titulo_liberacao, valor_base, valor);
CREATE INDEX conta_corrente_agente_pedido ON norda_fin.conta_corrente_agente (sequencial_pedido);
ALTER TABLE norda_fis.inconsistencia_pendente ADD PRIMARY KEY (id);
ALTER TABLE norda.mensagem_erro ADD PRIMARY KEY (ordem);

-- Order lines summed per commission rate ------------------------------------------

CREATE FUNCTION norda_ven.pedido_item_comissao() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('DELETE', 'UPDATE') THEN
        UPDATE norda_ven.pedido_comissao
           SET quantidade = quantidade - OLD.quantidade, peso = peso - OLD.peso, valor = valor - OLD.valor_total
         WHERE sequencial_pedido = OLD.sequencial_pedido AND aliquota_comissao = OLD.aliquota_comissao;
        DELETE FROM norda_ven.pedido_comissao pc
         WHERE pc.sequencial_pedido = OLD.sequencial_pedido AND pc.aliquota_comissao = OLD.aliquota_comissao
           AND NOT EXISTS (SELECT 1 FROM norda_ven.pedido_item i
                            WHERE i.sequencial_pedido = OLD.sequencial_pedido
                              AND i.aliquota_comissao = OLD.aliquota_comissao);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        INSERT INTO norda_ven.pedido_comissao (sequencial_pedido, aliquota_comissao, quantidade, peso, valor)
        VALUES (NEW.sequencial_pedido, NEW.aliquota_comissao, NEW.quantidade, NEW.peso, NEW.valor_total)
        ON CONFLICT (sequencial_pedido, aliquota_comissao) DO UPDATE
           SET quantidade = pedido_comissao.quantidade + excluded.quantidade,
               peso = pedido_comissao.peso + excluded.peso,
               valor = pedido_comissao.valor + excluded.valor;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER pedido_item_comissao AFTER INSERT OR UPDATE OR DELETE ON norda_ven.pedido_item
    FOR EACH ROW EXECUTE FUNCTION norda_ven.pedido_item_comissao();

-- The order's title totals ------------------------------------------------------------

CREATE FUNCTION norda_fin.titulo_receber_pedido() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('DELETE', 'UPDATE') THEN
        UPDATE norda_ven.pedido
           SET valor_titulos = valor_titulos - OLD.valor, valor_recebido = valor_recebido - OLD.valor_pago
         WHERE sequencial_pedido = OLD.sequencial_pedido;
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        UPDATE norda_ven.pedido
           SET valor_titulos = valor_titulos + NEW.valor, valor_recebido = valor_recebido + NEW.valor_pago
         WHERE sequencial_pedido = NEW.sequencial_pedido;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER titulo_receber_pedido AFTER INSERT OR DELETE OR UPDATE OF valor, valor_pago, sequencial_pedido
    ON norda_fin.titulo_receber FOR EACH ROW EXECUTE FUNCTION norda_fin.titulo_receber_pedido();

-- Billed orders kept current -------------------------------------------------------
-- Each change of an order, of its line summary or of its titles computes the
-- order's rows again (the title triggers above change the order's totals,
-- which recomputes them too).

ALTER TABLE norda_ven.pedido_faturado ADD PRIMARY KEY (sequencial_pedido, comissao, sequencial_titulo_receber);
-- A company's billed orders in order number, with everything the report reads:
-- it joins them to the movements in that order without sorting or visiting
-- the table.
CREATE INDEX pedido_faturado_empresa ON norda_ven.pedido_faturado (codigo_empresa, sequencial_pedido)
    INCLUDE (codigo_representante, comissao, sequencial_titulo_receber, id_equipe_venda, sequencial_tabela_preco,
             quantidade_faturado, peso_faturado, quantidade_recebido, peso_recebido);
-- A receivable title belongs to one order, so where the report joins the
-- movements to the billed orders on order, rate and title, the title narrows
-- nothing the order has not narrowed already. The planner cannot know that
-- (it multiplies the three columns' selectivities and expects one row where
-- there are a hundred thousand, then groups them by sorting); with the titles
-- counted as one value the join is estimated by order and rate. No statement
-- looks titles up by these two columns.
ALTER TABLE norda_ven.pedido_faturado ALTER COLUMN sequencial_titulo_receber SET (n_distinct = 1);
ALTER TABLE norda_fin.conta_corrente_agente ALTER COLUMN sequencial_titulo_liberacao SET (n_distinct = 1);

CREATE FUNCTION norda_ven.pedido_faturado_atualiza(pedido integer) RETURNS void LANGUAGE sql AS $$
    DELETE FROM norda_ven.pedido_faturado WHERE sequencial_pedido = pedido;
    INSERT INTO norda_ven.pedido_faturado
    SELECT * FROM norda_ven.pedido_faturado_calculo WHERE sequencial_pedido = pedido;
$$;

CREATE FUNCTION norda_ven.pedido_faturado_gatilho() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('DELETE', 'UPDATE') THEN
        PERFORM norda_ven.pedido_faturado_atualiza(OLD.sequencial_pedido);
    END IF;
    IF TG_OP = 'INSERT' THEN
        PERFORM norda_ven.pedido_faturado_atualiza(NEW.sequencial_pedido);
    ELSIF TG_OP = 'UPDATE' THEN
        IF NEW.sequencial_pedido <> OLD.sequencial_pedido THEN
            PERFORM norda_ven.pedido_faturado_atualiza(NEW.sequencial_pedido);
        END IF;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER pedido_faturado AFTER INSERT OR DELETE OR UPDATE OF sequencial_pedido, codigo_empresa,
    codigo_representante, id_equipe_venda, sequencial_tabela_preco, data_faturamento, valor_titulos, valor_recebido
    ON norda_ven.pedido FOR EACH ROW EXECUTE FUNCTION norda_ven.pedido_faturado_gatilho();
CREATE TRIGGER pedido_faturado AFTER INSERT OR DELETE OR UPDATE
    ON norda_ven.pedido_comissao FOR EACH ROW EXECUTE FUNCTION norda_ven.pedido_faturado_gatilho();
CREATE TRIGGER pedido_faturado AFTER INSERT OR DELETE OR UPDATE OF sequencial_pedido, sequencial_titulo_receber
    ON norda_fin.titulo_receber FOR EACH ROW EXECUTE FUNCTION norda_ven.pedido_faturado_gatilho();

-- Billed orders with their team's and agent's names (every order has both).
CREATE VIEW norda_ven.v_pedidos_faturados AS
SELECT f.sequencial_pedido,
       f.codigo_empresa,
       ev.id_equipe_venda,
       ev.codigo_equipe_venda,
       ev.descricao AS descricao_equipe_venda,
       f.codigo_representante,
       r.nome_fantasia AS nome_representante,
       f.comissao,
       f.sequencial_tabela_preco,
       f.sequencial_titulo_receber,
       f.data_faturamento,
       f.quantidade_faturado,
       f.peso_faturado,
       f.valor_faturado,
       f.quantidade_recebido,
       f.peso_recebido
  FROM norda_ven.pedido_faturado f
  JOIN norda_ven.equipe_venda ev ON ev.id_equipe_venda = f.id_equipe_venda
  JOIN norda_fin.representante r ON r.codigo_representante = f.codigo_representante;

CREATE VIEW norda_ven.v_entidade AS
SELECT id_entidade, razao_social, nome_fantasia, cnpj_cpf, tipo_pessoa, cidade, uf
  FROM norda_ven.entidade;
