/*PRG #347*/
select e.codigo_equipe_venda "Código"
,e.Descricao "Descricao"
from norda_ven.equipe_venda e
,norda_ven.equipe_venda_usuario eu
where e.id_equipe_venda = eu.id_equipe_venda
and eu.username = user
order by to_char(e.codigo_equipe_venda,'FM00000')
