"""The same rows written by Python XlsxWriter (constant_memory) for export_xlsx_bench.

Usage: /usr/bin/python3 python_xlsxwriter.py DATABASE OUTPUT
Prints "<seconds writing> <peak RSS in KB>" (reading the rows included in the time).
"""
import datetime
import resource
import sqlite3
import sys
import time

import xlsxwriter

database, output = sys.argv[1], sys.argv[2]
start = time.perf_counter()
rows = sqlite3.connect(database).execute(
    "select emissao, cliente, produto, cidade, vendedor, observacao, quantidade, preco, desconto, total "
    "from norda__exporta_bench order by id").fetchall()
book = xlsxwriter.Workbook(output, {"constant_memory": True})
sheet = book.add_worksheet("Relatório")
book.add_worksheet()
date_format = book.add_format({"num_format": "dd/mm/yyyy"})
sheet.write_row(0, 0, ["EMISSAO", "CLIENTE", "PRODUTO", "CIDADE", "VENDEDOR", "OBSERVACAO",
                       "QUANTIDADE", "PRECO", "DESCONTO", "TOTAL"])
for r, row in enumerate(rows, start=1):
    sheet.write_datetime(r, 0, datetime.datetime.strptime(row[0], "%Y-%m-%d %H:%M:%S"), date_format)
    for c in range(1, 6):
        sheet.write_string(r, c, row[c])
    for c in range(6, 10):
        sheet.write_number(r, c, row[c])
book.close()
print(f"{time.perf_counter() - start:.3f} {resource.getrusage(resource.RUSAGE_SELF).ru_maxrss}")
