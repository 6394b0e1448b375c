select x.codigo_equipe_venda
,x.descricao_equipe_venda
,x.codigo_representante
,x.nome_representante
,x.comissao
,x.sequencial_tabela_preco
,x.numero_tabela
,sum(x.valor_faturado) valor_faturado
,sum(x.quantidade_faturado) quantidade_faturado
,sum(x.peso_faturado) peso_faturado
,sum(x.quantidade_recebido) quantidade_recebido
,sum(x.peso_recebido) peso_recebido
,sum(x.valor_recebido) valor_recebido
,sum(x.valor_comissao) valor_comissao
from (
select v.codigo_equipe_venda
,v.descricao_equipe_venda
,v.codigo_representante
,v.nome_representante
,v.comissao
,v.sequencial_pedido
,v.sequencial_tabela_preco
,t.numero_tabela
,v.quantidade_faturado
,v.peso_faturado
,v.quantidade_recebido
,v.peso_recebido
,valor_faturado.valor_faturado
,sum(case when ec.operacao = 'C' then c.valor_base else c.valor_base * (-1) end) valor_recebido
,sum(case when ec.operacao = 'C' then c.valor else c.valor * (-1)end) valor_comissao
from norda_fin.conta_corrente_agente c
,norda_ven.v_pedidos_faturados v
,norda_fin.especie_comissao ec
,norda_ven.tabela_preco t
,(select c.sequencial_pedido
,sum(case when e.operacao = 'C' then c.valor_base else c.valor_base * (-1) end) valor_faturado
from norda_fin.conta_corrente_agente c
,norda_fin.especie_comissao e
where c.sequencial_especie_comissao = e.sequencial_especie_comissao
and c.codigo_empresa = :codigo_empresa
and c.sequencial_pedido in (select cc.sequencial_pedido
from norda_fin.conta_corrente_agente cc
where cc.codigo_empresa = :codigo_empresa
and cc.data between :data_inicial and :data_final
and cc.codigo_representante = decode(:codigo_representante,0, cc.codigo_representante, :codigo_representante))
group by c.sequencial_pedido) valor_faturado
where c.sequencial_especie_comissao = ec.sequencial_especie_comissao
and c.sequencial_pedido = v.sequencial_pedido
and c.aliquota_comissao = v.comissao
and v.sequencial_tabela_preco = t.sequencial_tabela_preco
and c.sequencial_titulo_liberacao = v.sequencial_titulo_receber
and valor_faturado.sequencial_pedido = c.sequencial_pedido
and v.codigo_empresa = :codigo_empresa
and c.codigo_empresa = :codigo_empresa
and v.codigo_representante = decode(:codigo_representante,0, v.codigo_representante, :codigo_representante)
and c.data between :data_inicial and :data_final
and ((:filtrar_equipe = 0) or ((:filtrar_equipe = 1) and (v.codigo_equipe_venda in (select c.caracter from norda.clausula_in c where c.chave = 10))))
group by v.sequencial_pedido
,v.comissao
,v.codigo_representante
,v.sequencial_tabela_preco
,t.numero_tabela
,v.codigo_equipe_venda
,v.descricao_equipe_venda
,v.nome_representante
,v.quantidade_faturado
,v.peso_faturado
,v.quantidade_recebido
,v.peso_recebido
,valor_faturado.valor_faturado
) x
group by x.codigo_representante
,x.comissao
,x.sequencial_tabela_preco
,x.numero_tabela
,x.codigo_equipe_venda
,x.descricao_equipe_venda
,x.nome_representante
