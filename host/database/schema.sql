-- Host database of the embedded backend (SQLite 3).
--
-- Oracle object names map to one flat name space: schema.object becomes
-- schema__object (norda_fis.empresa -> norda_fis__empresa).
-- Declared types carry the Oracle column types to the database layer:
--   INTEGER -> integer fields, NUMBER -> float fields, DATE -> date-time
--   fields (stored as text 'YYYY-MM-DD HH:MM:SS'), BLOB -> binary fields,
--   VARCHAR2/CHAR/CLOB -> text fields.
-- Session-private objects (norda.clausula_in, norda.norda_session and the
-- accounting work table) are TEMP tables made per connection by the server
-- extension, not here.

-- Companies -----------------------------------------------------------------

CREATE TABLE norda_fis__empresa (
    codigo_empresa   INTEGER PRIMARY KEY,
    razao_social     VARCHAR2(100) NOT NULL,
    nome_fantasia    VARCHAR2(60),
    cnpj             VARCHAR2(18),
    logotipo         BLOB,
    uf               CHAR(2),
    cidade           VARCHAR2(60)
);

CREATE TABLE norda_ven__parametros (
    codigo_empresa           INTEGER PRIMARY KEY REFERENCES norda_fis__empresa,
    filtro_digitacao_pedido  INTEGER NOT NULL DEFAULT 0
);

-- Users and what they may see -------------------------------------------------

CREATE TABLE norda__usuario (
    username        VARCHAR2(30) PRIMARY KEY,   -- upper case, as Oracle's USER
    nome            VARCHAR2(60),
    todas_empresas  INTEGER NOT NULL DEFAULT 0  -- 1: every company, present and future
);

CREATE TABLE norda__usuario_empresa (
    username        VARCHAR2(30) NOT NULL REFERENCES norda__usuario,
    codigo_empresa  INTEGER NOT NULL REFERENCES norda_fis__empresa,
    PRIMARY KEY (username, codigo_empresa)
) WITHOUT ROWID;

-- Entities, employees, agents -------------------------------------------------

CREATE TABLE norda_ven__entidade (
    id_entidade    INTEGER PRIMARY KEY,
    razao_social   VARCHAR2(100) NOT NULL,
    nome_fantasia  VARCHAR2(60),
    cnpj_cpf       VARCHAR2(18),
    tipo_pessoa    CHAR(1),                     -- 'F' person, 'J' company
    cidade         VARCHAR2(60),
    uf             CHAR(2)
);

CREATE VIEW norda_ven__v_entidade AS
SELECT id_entidade, razao_social, nome_fantasia, cnpj_cpf, tipo_pessoa, cidade, uf
  FROM norda_ven__entidade;

CREATE TABLE norda_rh__funcionario (
    matricula    INTEGER PRIMARY KEY,
    id_entidade  INTEGER NOT NULL REFERENCES norda_ven__entidade,
    nome         VARCHAR2(60),
    username     VARCHAR2(30) UNIQUE
);

CREATE TABLE norda_fin__representante (
    codigo_representante  INTEGER PRIMARY KEY,
    id_entidade           INTEGER NOT NULL REFERENCES norda_ven__entidade,
    nome_fantasia         VARCHAR2(60),
    razao_social          VARCHAR2(100),
    ativo                 INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX norda_fin__representante_entidade ON norda_fin__representante (id_entidade);

-- Sales teams -------------------------------------------------------------------

CREATE TABLE norda_ven__equipe_venda (
    id_equipe_venda      INTEGER PRIMARY KEY,
    codigo_equipe_venda  VARCHAR2(5) NOT NULL UNIQUE,  -- digits, compared as text
    descricao            VARCHAR2(60) NOT NULL
);

CREATE TABLE norda_ven__equipe_venda_usuario (
    id_equipe_venda          INTEGER NOT NULL REFERENCES norda_ven__equipe_venda,
    username                 VARCHAR2(30) NOT NULL,
    visualiza_pedido_equipe  INTEGER NOT NULL DEFAULT 0,  -- 1: every agent of the team
    PRIMARY KEY (id_equipe_venda, username)
) WITHOUT ROWID;
CREATE INDEX norda_ven__equipe_venda_usuario_user ON norda_ven__equipe_venda_usuario (username);

CREATE TABLE norda_ven__equipe_venda_membro (
    id_equipe_venda       INTEGER NOT NULL REFERENCES norda_ven__equipe_venda,
    codigo_representante  INTEGER NOT NULL REFERENCES norda_fin__representante,
    PRIMARY KEY (id_equipe_venda, codigo_representante)
) WITHOUT ROWID;
CREATE INDEX norda_ven__equipe_venda_membro_rep ON norda_ven__equipe_venda_membro (codigo_representante);

-- Price tables, orders, titles ----------------------------------------------------

CREATE TABLE norda_ven__tabela_preco (
    sequencial_tabela_preco  INTEGER PRIMARY KEY,
    numero_tabela            INTEGER NOT NULL,
    descricao                VARCHAR2(60),
    codigo_empresa           INTEGER REFERENCES norda_fis__empresa
);

CREATE TABLE norda_ven__pedido (
    sequencial_pedido        INTEGER PRIMARY KEY,
    codigo_empresa           INTEGER NOT NULL REFERENCES norda_fis__empresa,
    codigo_representante     INTEGER NOT NULL REFERENCES norda_fin__representante,
    id_equipe_venda          INTEGER NOT NULL REFERENCES norda_ven__equipe_venda,
    sequencial_tabela_preco  INTEGER NOT NULL REFERENCES norda_ven__tabela_preco,
    sequencial_romaneio      INTEGER,
    id_entidade_cliente      INTEGER REFERENCES norda_ven__entidade,
    data_pedido              DATE NOT NULL,
    data_faturamento         DATE,                -- null: not billed
    numero_nota_fiscal       INTEGER,
    valor_titulos            NUMBER NOT NULL DEFAULT 0,   -- kept by the title triggers
    valor_recebido           NUMBER NOT NULL DEFAULT 0    -- kept by the title triggers
);
CREATE INDEX norda_ven__pedido_representante ON norda_ven__pedido (codigo_representante, codigo_empresa);

CREATE TABLE norda_ven__pedido_item (
    sequencial_pedido   INTEGER NOT NULL REFERENCES norda_ven__pedido,
    item                INTEGER NOT NULL,
    descricao_produto   VARCHAR2(60),
    quantidade          NUMBER NOT NULL,          -- boxes
    peso                NUMBER NOT NULL,          -- kg
    valor_unitario      NUMBER NOT NULL,
    valor_total         NUMBER NOT NULL,
    aliquota_comissao   NUMBER NOT NULL,          -- percent
    PRIMARY KEY (sequencial_pedido, item)
) WITHOUT ROWID;

-- An order's lines summed per commission rate, kept by the line triggers, so
-- the billed-orders view needs no aggregate (an aggregate view is built whole
-- for every report instead of being reached through the movements' keys).
CREATE TABLE norda_ven__pedido_comissao (
    sequencial_pedido   INTEGER NOT NULL,
    aliquota_comissao   NUMBER NOT NULL,
    quantidade          NUMBER NOT NULL,
    peso                NUMBER NOT NULL,
    valor               NUMBER NOT NULL,
    PRIMARY KEY (sequencial_pedido, aliquota_comissao)
) WITHOUT ROWID;

CREATE TRIGGER norda_ven__pedido_item_ai AFTER INSERT ON norda_ven__pedido_item
BEGIN
    INSERT INTO norda_ven__pedido_comissao (sequencial_pedido, aliquota_comissao, quantidade, peso, valor)
    VALUES (NEW.sequencial_pedido, NEW.aliquota_comissao, NEW.quantidade, NEW.peso, NEW.valor_total)
    ON CONFLICT (sequencial_pedido, aliquota_comissao) DO UPDATE
       SET quantidade = quantidade + excluded.quantidade,
           peso = peso + excluded.peso,
           valor = valor + excluded.valor;
END;

CREATE TRIGGER norda_ven__pedido_item_ad AFTER DELETE ON norda_ven__pedido_item
BEGIN
    UPDATE norda_ven__pedido_comissao
       SET quantidade = quantidade - OLD.quantidade, peso = peso - OLD.peso, valor = valor - OLD.valor_total
     WHERE sequencial_pedido = OLD.sequencial_pedido AND aliquota_comissao = OLD.aliquota_comissao;
    DELETE FROM norda_ven__pedido_comissao
     WHERE sequencial_pedido = OLD.sequencial_pedido AND aliquota_comissao = OLD.aliquota_comissao
       AND NOT EXISTS (SELECT 1 FROM norda_ven__pedido_item i
                        WHERE i.sequencial_pedido = OLD.sequencial_pedido
                          AND i.aliquota_comissao = OLD.aliquota_comissao);
END;

CREATE TRIGGER norda_ven__pedido_item_au AFTER UPDATE ON norda_ven__pedido_item
BEGIN
    UPDATE norda_ven__pedido_comissao
       SET quantidade = quantidade - OLD.quantidade, peso = peso - OLD.peso, valor = valor - OLD.valor_total
     WHERE sequencial_pedido = OLD.sequencial_pedido AND aliquota_comissao = OLD.aliquota_comissao;
    DELETE FROM norda_ven__pedido_comissao
     WHERE sequencial_pedido = OLD.sequencial_pedido AND aliquota_comissao = OLD.aliquota_comissao
       AND NOT EXISTS (SELECT 1 FROM norda_ven__pedido_item i
                        WHERE i.sequencial_pedido = OLD.sequencial_pedido
                          AND i.aliquota_comissao = OLD.aliquota_comissao);
    INSERT INTO norda_ven__pedido_comissao (sequencial_pedido, aliquota_comissao, quantidade, peso, valor)
    VALUES (NEW.sequencial_pedido, NEW.aliquota_comissao, NEW.quantidade, NEW.peso, NEW.valor_total)
    ON CONFLICT (sequencial_pedido, aliquota_comissao) DO UPDATE
       SET quantidade = quantidade + excluded.quantidade,
           peso = peso + excluded.peso,
           valor = valor + excluded.valor;
END;

CREATE TABLE norda_fin__titulo_receber (
    sequencial_titulo_receber  INTEGER PRIMARY KEY,
    codigo_empresa             INTEGER NOT NULL REFERENCES norda_fis__empresa,
    sequencial_pedido          INTEGER NOT NULL REFERENCES norda_ven__pedido,
    parcela                    INTEGER NOT NULL,
    data_emissao               DATE NOT NULL,
    data_vencimento            DATE NOT NULL,
    data_pagamento             DATE,              -- null: open
    valor                      NUMBER NOT NULL,
    valor_pago                 NUMBER NOT NULL DEFAULT 0
);
CREATE INDEX norda_fin__titulo_receber_pedido ON norda_fin__titulo_receber (sequencial_pedido);

CREATE TRIGGER norda_fin__titulo_receber_ai AFTER INSERT ON norda_fin__titulo_receber
BEGIN
    UPDATE norda_ven__pedido
       SET valor_titulos = valor_titulos + NEW.valor, valor_recebido = valor_recebido + NEW.valor_pago
     WHERE sequencial_pedido = NEW.sequencial_pedido;
END;

CREATE TRIGGER norda_fin__titulo_receber_ad AFTER DELETE ON norda_fin__titulo_receber
BEGIN
    UPDATE norda_ven__pedido
       SET valor_titulos = valor_titulos - OLD.valor, valor_recebido = valor_recebido - OLD.valor_pago
     WHERE sequencial_pedido = OLD.sequencial_pedido;
END;

CREATE TRIGGER norda_fin__titulo_receber_au AFTER UPDATE OF valor, valor_pago, sequencial_pedido
    ON norda_fin__titulo_receber
BEGIN
    UPDATE norda_ven__pedido
       SET valor_titulos = valor_titulos - OLD.valor, valor_recebido = valor_recebido - OLD.valor_pago
     WHERE sequencial_pedido = OLD.sequencial_pedido;
    UPDATE norda_ven__pedido
       SET valor_titulos = valor_titulos + NEW.valor, valor_recebido = valor_recebido + NEW.valor_pago
     WHERE sequencial_pedido = NEW.sequencial_pedido;
END;

-- Billed orders: one row per billed order, commission rate of its lines and
-- receivable title. Billed figures are those of the order's lines with that
-- rate; received figures are the billed ones times the paid share of the
-- order's titles (the same on every title row of the order, so a report that
-- groups by them counts an order once per rate). NUMBER columns keep whole
-- values as integers, hence the REAL division.
CREATE VIEW norda_ven__pedido_faturado_calculo AS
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
       CASE WHEN p.valor_titulos > 0 THEN round(pc.quantidade * p.valor_recebido / CAST(p.valor_titulos AS REAL), 3) ELSE 0 END
           AS quantidade_recebido,
       CASE WHEN p.valor_titulos > 0 THEN round(pc.peso * p.valor_recebido / CAST(p.valor_titulos AS REAL), 3) ELSE 0 END
           AS peso_recebido
  FROM norda_ven__pedido p
  JOIN norda_ven__pedido_comissao pc ON pc.sequencial_pedido = p.sequencial_pedido
  JOIN norda_fin__titulo_receber tr ON tr.sequencial_pedido = p.sequencial_pedido
 WHERE p.data_faturamento IS NOT NULL;

-- Its rows, kept by the triggers at the end of this file and stored by
-- company and order: a report reads one company's orders from one stretch of
-- the file instead of a page here and there among every company's, and one
-- row per movement instead of the order, its line sums and its title.
-- The received columns are REAL, as computed (NUMBER would store 12.0 as 12).
CREATE TABLE norda_ven__pedido_faturado (
    sequencial_pedido          INTEGER NOT NULL,
    codigo_empresa             INTEGER NOT NULL,
    id_equipe_venda            INTEGER NOT NULL,
    codigo_representante       INTEGER NOT NULL,
    comissao                   NUMBER NOT NULL,
    sequencial_tabela_preco    INTEGER NOT NULL,
    sequencial_titulo_receber  INTEGER NOT NULL,
    data_faturamento           DATE NOT NULL,
    quantidade_faturado        NUMBER NOT NULL,
    peso_faturado              NUMBER NOT NULL,
    valor_faturado             NUMBER NOT NULL,
    quantidade_recebido        REAL NOT NULL,
    peso_recebido              REAL NOT NULL,
    PRIMARY KEY (codigo_empresa, sequencial_pedido, comissao, sequencial_titulo_receber)
) WITHOUT ROWID;

-- Billed orders with their team's and agent's names (every order has both).
CREATE VIEW norda_ven__v_pedidos_faturados AS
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
  FROM norda_ven__pedido_faturado f
  JOIN norda_ven__equipe_venda ev ON ev.id_equipe_venda = f.id_equipe_venda
  JOIN norda_fin__representante r ON r.codigo_representante = f.codigo_representante;

-- Commissions -------------------------------------------------------------------

CREATE TABLE norda_fin__especie_comissao (
    sequencial_especie_comissao  INTEGER PRIMARY KEY,
    descricao                    VARCHAR2(60) NOT NULL,
    operacao                     CHAR(1) NOT NULL       -- 'C' adds; anything else subtracts
);

CREATE TABLE norda_fin__conta_corrente_agente (
    sequencial_conta_corrente     INTEGER PRIMARY KEY,
    codigo_empresa                INTEGER NOT NULL REFERENCES norda_fis__empresa,
    codigo_representante          INTEGER NOT NULL REFERENCES norda_fin__representante,
    sequencial_pedido             INTEGER NOT NULL REFERENCES norda_ven__pedido,
    sequencial_especie_comissao   INTEGER NOT NULL REFERENCES norda_fin__especie_comissao,
    sequencial_titulo_liberacao   INTEGER REFERENCES norda_fin__titulo_receber,
    data                          DATE NOT NULL,
    valor_base                    NUMBER NOT NULL,
    aliquota_comissao             NUMBER NOT NULL,       -- percent
    valor                         NUMBER NOT NULL,
    historico                     VARCHAR2(100)
);
-- The report picks the orders of a company, period and agent, then reads
-- every movement of those orders of the company; both indexes cover what it
-- reads, and keep a company's movements together. Lookups by order alone
-- (an order's movements, the keys' checks) have their own narrow index.
CREATE INDEX norda_fin__conta_corrente_agente_periodo
    ON norda_fin__conta_corrente_agente (codigo_empresa, data, codigo_representante, sequencial_pedido);
CREATE INDEX norda_fin__conta_corrente_agente_empresa
    ON norda_fin__conta_corrente_agente (codigo_empresa, sequencial_pedido, data, sequencial_especie_comissao,
                                         aliquota_comissao, sequencial_titulo_liberacao, valor_base, valor);
CREATE INDEX norda_fin__conta_corrente_agente_pedido ON norda_fin__conta_corrente_agente (sequencial_pedido);

-- Accounting inconsistencies ----------------------------------------------------------

-- What the accounting process found and has not yet shown; the package copies
-- it into the session's work table norda_fis.inconsistencia_contabilizacao.
CREATE TABLE norda_fis__inconsistencia_pendente (
    id              INTEGER PRIMARY KEY,
    codigo_empresa  INTEGER NOT NULL,
    data            DATE NOT NULL,
    chave           INTEGER,
    especie         VARCHAR2(40),
    documento       VARCHAR2(40),
    descricao_erro  CLOB
);

-- Readable error texts ------------------------------------------------------------------

-- norda.pkg_erro.mensagem_erro returns the texto of the first row (lowest
-- ordem) whose padrao occurs in the raw message; "{mensagem}" in texto stands
-- for the raw message and "{detalhe}" for what follows the matched padrao.
CREATE TABLE norda__mensagem_erro (
    ordem   INTEGER PRIMARY KEY,
    padrao  VARCHAR2(200) NOT NULL,
    texto   VARCHAR2(2000) NOT NULL
);

INSERT INTO norda__mensagem_erro (ordem, padrao, texto) VALUES
(10, 'ORA-01476', 'Divisão por zero no cálculo.
Algum total usado como divisor está zerado no período escolhido (por exemplo, nenhum valor recebido). Revise os filtros e tente novamente.'),
(20, 'ORA-01722', 'Número inválido.
Um valor que deveria ser numérico contém letras ou símbolos (por exemplo, um código de equipe). Corrija o valor informado e tente novamente.'),
(30, 'ORA-00942', 'Tabela ou visão inexistente.
O banco de dados não tem um objeto que o relatório usa ou o seu usuário não tem permissão para acessá-lo. Informe o administrador do sistema.'),
(40, 'ORA-03113', 'A conexão com o banco de dados foi perdida.
Feche o sistema e entre novamente. Se o problema continuar, verifique a rede ou informe o administrador.'),
(41, 'ORA-03114', 'Sem conexão com o banco de dados.
Feche o sistema e entre novamente. Se o problema continuar, verifique a rede ou informe o administrador.'),
(50, 'ORA-01979', 'Senha inválida para o papel de acesso do sistema.
A senha configurada não confere com a do banco de dados. Informe o administrador do sistema.'),
(60, 'ORA-00001', 'Registro duplicado.
Já existe um registro com esta chave. Altere o valor informado e tente novamente.'),
(61, 'UNIQUE constraint failed', 'Registro duplicado.
Já existe um registro com esta chave. Altere o valor informado e tente novamente.'),
(70, 'ORA-01400', 'Campo obrigatório não informado.
Preencha todos os campos obrigatórios e tente novamente.'),
(71, 'NOT NULL constraint failed', 'Campo obrigatório não informado.
Preencha todos os campos obrigatórios e tente novamente.'),
(80, 'ORA-02291', 'Registro relacionado não encontrado.
Um código informado não existe no cadastro. Verifique-o e tente novamente.'),
(81, 'ORA-02292', 'O registro não pode ser excluído.
Há outros registros que dependem dele.'),
(90, 'ORA-00904', 'Coluna inexistente no comando enviado ao banco de dados.
Informe o suporte técnico com a mensagem técnica (menu "Copiar informações técnicas").'),
(100, 'Cannot perform this operation on an open database', 'Operação não permitida com a conexão aberta.
Feche as consultas abertas e tente novamente.'),
(110, 'Database handle owned by a different session', 'A conexão recebida pertence a outra sessão do banco de dados.
Reinicie o relatório a partir do sistema principal.'),
(120, 'Field ''', 'Campo não encontrado no resultado da consulta.
Informe o suporte técnico com a mensagem técnica (menu "Copiar informações técnicas").'),
(200, 'ORA-20', '{detalhe}'),
(9999, '', 'Ocorreu um erro não previsto.
Tente novamente; se o erro continuar, informe o suporte técnico com a mensagem abaixo:
{mensagem}');

-- @after-load
-- Everything below is dropped by the demo-data generator while it loads its
-- own consistent rows and made again afterwards, the kept rows computed once
-- by SQL.

-- A movement belongs to its order's company. The report's statements rely on
-- it to read only the company's movements (they name the company on the
-- order); an order keeps its company while it has movements.
CREATE TRIGGER norda_fin__conta_corrente_agente_empresa_bi BEFORE INSERT ON norda_fin__conta_corrente_agente
WHEN EXISTS (SELECT 1 FROM norda_ven__pedido p
              WHERE p.sequencial_pedido = NEW.sequencial_pedido AND p.codigo_empresa <> NEW.codigo_empresa)
BEGIN
    SELECT RAISE(ABORT, 'ORA-02291: integrity constraint (NORDA_FIN.CONTA_CORRENTE_AGENTE_EMPRESA) violated - parent key not found');
END;

CREATE TRIGGER norda_fin__conta_corrente_agente_empresa_bu
    BEFORE UPDATE OF codigo_empresa, sequencial_pedido ON norda_fin__conta_corrente_agente
WHEN EXISTS (SELECT 1 FROM norda_ven__pedido p
              WHERE p.sequencial_pedido = NEW.sequencial_pedido AND p.codigo_empresa <> NEW.codigo_empresa)
BEGIN
    SELECT RAISE(ABORT, 'ORA-02291: integrity constraint (NORDA_FIN.CONTA_CORRENTE_AGENTE_EMPRESA) violated - parent key not found');
END;

CREATE TRIGGER norda_ven__pedido_empresa_bu BEFORE UPDATE OF codigo_empresa, sequencial_pedido ON norda_ven__pedido
WHEN EXISTS (SELECT 1 FROM norda_fin__conta_corrente_agente c
              WHERE c.sequencial_pedido = OLD.sequencial_pedido
                AND (c.codigo_empresa <> NEW.codigo_empresa OR NEW.sequencial_pedido <> OLD.sequencial_pedido))
BEGIN
    SELECT RAISE(ABORT, 'ORA-02292: integrity constraint (NORDA_FIN.CONTA_CORRENTE_AGENTE_EMPRESA) violated - child record found');
END;

-- The billed orders' rows of an order computed again: "INSERT INTO
-- norda_ven__pedido_faturado_atualiza VALUES (order, company its rows have)".
CREATE VIEW norda_ven__pedido_faturado_atualiza AS
SELECT NULL AS sequencial_pedido, NULL AS codigo_empresa;

CREATE TRIGGER norda_ven__pedido_faturado_atualiza INSTEAD OF INSERT ON norda_ven__pedido_faturado_atualiza
BEGIN
    DELETE FROM norda_ven__pedido_faturado
     WHERE codigo_empresa = NEW.codigo_empresa AND sequencial_pedido = NEW.sequencial_pedido;
    INSERT INTO norda_ven__pedido_faturado
    SELECT * FROM norda_ven__pedido_faturado_calculo WHERE sequencial_pedido = NEW.sequencial_pedido;
END;

CREATE TRIGGER norda_ven__pedido_faturado_pedido_ai AFTER INSERT ON norda_ven__pedido
BEGIN
    INSERT INTO norda_ven__pedido_faturado_atualiza VALUES (NEW.sequencial_pedido, NEW.codigo_empresa);
END;

CREATE TRIGGER norda_ven__pedido_faturado_pedido_au AFTER UPDATE OF sequencial_pedido, codigo_empresa,
    codigo_representante, id_equipe_venda, sequencial_tabela_preco, data_faturamento, valor_titulos, valor_recebido
    ON norda_ven__pedido
BEGIN
    INSERT INTO norda_ven__pedido_faturado_atualiza VALUES (OLD.sequencial_pedido, OLD.codigo_empresa);
    INSERT INTO norda_ven__pedido_faturado_atualiza
    SELECT NEW.sequencial_pedido, NEW.codigo_empresa WHERE NEW.sequencial_pedido <> OLD.sequencial_pedido;
END;

CREATE TRIGGER norda_ven__pedido_faturado_pedido_ad AFTER DELETE ON norda_ven__pedido
BEGIN
    INSERT INTO norda_ven__pedido_faturado_atualiza VALUES (OLD.sequencial_pedido, OLD.codigo_empresa);
END;

-- Line sums and titles: the order's rows are stored under the order's company.
CREATE TRIGGER norda_ven__pedido_faturado_comissao_ai AFTER INSERT ON norda_ven__pedido_comissao
BEGIN
    INSERT INTO norda_ven__pedido_faturado_atualiza
    SELECT sequencial_pedido, codigo_empresa FROM norda_ven__pedido WHERE sequencial_pedido = NEW.sequencial_pedido;
END;

CREATE TRIGGER norda_ven__pedido_faturado_comissao_au AFTER UPDATE ON norda_ven__pedido_comissao
BEGIN
    INSERT INTO norda_ven__pedido_faturado_atualiza
    SELECT sequencial_pedido, codigo_empresa FROM norda_ven__pedido
     WHERE sequencial_pedido IN (OLD.sequencial_pedido, NEW.sequencial_pedido);
END;

CREATE TRIGGER norda_ven__pedido_faturado_comissao_ad AFTER DELETE ON norda_ven__pedido_comissao
BEGIN
    INSERT INTO norda_ven__pedido_faturado_atualiza
    SELECT sequencial_pedido, codigo_empresa FROM norda_ven__pedido WHERE sequencial_pedido = OLD.sequencial_pedido;
END;

CREATE TRIGGER norda_ven__pedido_faturado_titulo_ai AFTER INSERT ON norda_fin__titulo_receber
BEGIN
    INSERT INTO norda_ven__pedido_faturado_atualiza
    SELECT sequencial_pedido, codigo_empresa FROM norda_ven__pedido WHERE sequencial_pedido = NEW.sequencial_pedido;
END;

CREATE TRIGGER norda_ven__pedido_faturado_titulo_au AFTER UPDATE OF sequencial_pedido, sequencial_titulo_receber
    ON norda_fin__titulo_receber
BEGIN
    INSERT INTO norda_ven__pedido_faturado_atualiza
    SELECT sequencial_pedido, codigo_empresa FROM norda_ven__pedido
     WHERE sequencial_pedido IN (OLD.sequencial_pedido, NEW.sequencial_pedido);
END;

CREATE TRIGGER norda_ven__pedido_faturado_titulo_ad AFTER DELETE ON norda_fin__titulo_receber
BEGIN
    INSERT INTO norda_ven__pedido_faturado_atualiza
    SELECT sequencial_pedido, codigo_empresa FROM norda_ven__pedido WHERE sequencial_pedido = OLD.sequencial_pedido;
END;
