select z.numero_tabela
,sum(z.quantidade_faturado) quantidade_faturado
,sum(z.peso_faturado) peso_faturado
,sum(z.valor_faturado) valor_faturado
,sum(z.quantidade_recebido) quantidade_recebido
,sum(z.peso_recebido) peso_recebido
,sum(z.valor_recebido) valor_recebido
,sum(z.valor_comissao) valor_comissao
,(sum(z.valor_comissao) / nullif(sum(z.valor_recebido),0))*100 aliquota_comissao
from (
--@linhas_comissao
) z group by z.numero_tabela
order by sum(z.valor_recebido) desc
