#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the project's own
statements, layouts and format masks: tests/fuzz/corpus/<target>/seed-<hash>.

Run it again when statements or layouts change; inputs named crash-* or
regression-* (found by fuzzing) are left as they are."""
import glob
import hashlib
import json
import os
import re
import struct

root = os.path.normpath(os.path.join(os.path.dirname(__file__), '..', '..'))
corpora = os.path.join(root, 'tests', 'fuzz', 'corpus')


def write(target, data):
    if isinstance(data, str):
        data = data.encode('utf-8')
    folder = os.path.join(corpora, target)
    os.makedirs(folder, exist_ok=True)
    name = 'seed-' + hashlib.sha1(data).hexdigest()[:16]
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def read(path):
    with open(os.path.join(root, path), encoding='utf-8') as f:
        return f.read()


def sources(pattern):
    return sorted(glob.glob(os.path.join(root, pattern), recursive=True))


# Statements: the report's SQL files, and the Oracle texts the code and the
# layer's tests run (u"..."_s literals that start like a statement).
statement = re.compile(r'u"((?:select|delete|insert|update|begin|set role)(?:[^"\\]|\\.)*)"_s', re.I)
for path in sources('reports/**/*.sql') + sources('tests/hostdb/statements/*.sql'):
    write('fuzz_sql_translator', read(path))
for path in (sources('data/**/*.cpp') + sources('lookup/**/*.cpp') + sources('errors/**/*.cpp')
             + sources('plugin/**/*.cpp') + sources('tests/db/*.cpp')):
    for match in statement.finditer(read(path)):
        write('fuzz_sql_translator', bytes(match.group(1), 'utf-8').decode('unicode_escape').encode('latin-1').decode('utf-8', 'replace'))
expression = re.compile(r'\{"((?:[^"\\]|\\.)*)", "(?:[^"\\]|\\.)*"\}')
for match in expression.finditer(read('tests/db/oracle_semantics_test.cpp')):
    write('fuzz_sql_translator', 'select ' + match.group(1).replace('\\"', '"') + ' v from dual')

# Layouts, and the masks they use.
masks = set()
for path in sources('**/layout/*.json') + sources('tests/report/data/*.json') + sources('bench/report/*.json'):
    if '/build' in path:
        continue
    text = read(path)
    write('fuzz_layout_engine', text)
    masks.update(re.findall(r'"format":\s*"((?:[^"\\]|\\.)*)"', text))

# Formats: a value, a date-time and a mask (report masks, Oracle TO_CHAR formats).
masks.update(['', '#,##0.00', '#,0.00;(#,0.00);"zero"', 'R$ #,0.00', '0.###', 'dd/MM/yyyy', 'dd MMMM yyyy',
              'ddd hh:mm AP', '09', 'FM00000', '9,999.99', 'FM990.00', 'DD/MM/YYYY HH24:MI:SS', 'DY MON YYYY',
              'fmDay, DD "de" Month', 'HH12:MI AM'])
values = [0.0, 1.0, -1.0, 0.5, -2.5, 1234.567, -0.005, 999.995, 1e15, 1e63, 1e-300, float('inf')]
dates = [0, 0x0000123400abcdef, 0x7fffffffffffffff]
for i, mask in enumerate(sorted(masks)):
    value = values[i % len(values)]
    date = dates[i % len(dates)]
    write('fuzz_formats', struct.pack('<dq', value, date) + mask.encode('utf-8'))

# XML records: a class selector byte (0: found by the root element; n: the
# n-th registered class), then a document. Seeds: the services' own record
# shapes, and the hostile forms the reader must refuse.
ravex = 'xmlns="http://ravex.invalid/sivirafull/Service.asmx" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'
xml_seeds = [
    f'<Viagem {ravex}><Identificador>V1</Identificador><EstimativaInicio>2026-01-05T08:00:00.000-03:00'
    '</EstimativaInicio><IdCliente>7</IdCliente><Peso xsi:nil="true"/><Valor>1234.50</Valor>'
    '<Entregas><Entrega><Sequencia>1</Sequencia><NotasFiscais><NotaFiscal><Sequencia>2</Sequencia>'
    '<Itens><Item><Sequencia>255</Sequencia><Quantidade>12</Quantidade><ValidoAte>2026-02-01T00:00:00Z'
    '</ValidoAte></Item></Itens></NotaFiscal></NotasFiscais></Entrega></Entregas>'
    '<PossuiOrdemEspecial>true</PossuiOrdemEspecial></Viagem>',
    f'<Retorno {ravex}><Id>1</Id><Mensagem>ok &amp; &#233;</Mensagem></Retorno>',
    f'<ViagemPlanejada {ravex}><Entregas><EntregaPlanejada><Id>3</Id></EntregaPlanejada></Entregas></ViagemPlanejada>',
    f'<sgrEditarProgramacaoResult {ravex}><ReturnID>0</ReturnID><ReturnDataset><xs:schema '
    'xmlns:xs="http://www.w3.org/2001/XMLSchema" id="d"><xs:element name="T"/></xs:schema>'
    '<diffgr:diffgram xmlns:diffgr="urn:schemas-microsoft-com:xml-diffgram-v1"/></ReturnDataset>'
    '</sgrEditarProgramacaoResult>',
    '<CepStruct xmlns="urn:ActionWebService"><cep>01001000</cep><uf>SP</uf></CepStruct>',
    f'<Table1 {ravex}><DTINCL>2026-01-05T08:00:00</DTINCL><NRCONTROLEPROGRAMACAO6>x</NRCONTROLEPROGRAMACAO6></Table1>',
    '<?xml version="1.0"?><!DOCTYPE l [<!ENTITY a "aaaa"><!ENTITY b "&a;&a;&a;&a;">]>'
    f'<Retorno {ravex}><Mensagem>&b;</Mensagem></Retorno>',
    f'<Viagem {ravex}>' + '<a>' * 300 + '</a>' * 300 + '</Viagem>',
]
for seed in xml_seeds:
    write('fuzz_soap_xml_reader', b'\x00' + seed.encode('utf-8'))
    write('fuzz_soap_xml_reader', b'\x01' + seed.encode('utf-8'))
