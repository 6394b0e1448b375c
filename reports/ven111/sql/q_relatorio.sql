select z.codigo_equipe_venda
,z.codigo_equipe_venda id_equipe_venda
,z.descricao_equipe_venda equipe
,z.codigo_representante
,z.codigo_representante||' '||z.nome_representante agente
,z.comissao aliquota_comissao
,z.sequencial_tabela_preco
,z.numero_tabela
,z.quantidade_faturado
,z.peso_faturado
,z.valor_faturado
,z.quantidade_recebido
,z.peso_recebido
,z.valor_recebido
,z.valor_comissao
,count(*)over(partition by z.codigo_equipe_venda, z.codigo_representante order by z.codigo_equipe_venda, z.codigo_representante) quantidade_aliquotas
from (
--@linhas_comissao
) z order by to_number(z.codigo_equipe_venda)
,z.codigo_representante
,z.numero_tabela
,z.comissao
