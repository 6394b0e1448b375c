"""Reads a workbook back with openpyxl and prints it as JSON for the export tests.

Output: {"sheets": [names], "rows": [[cell...]...] of the first sheet,
"widths": {"A": width, ...} of the set columns, "formats": [[number format...]...]}
A cell is null, {"s": text}, {"n": number}, {"d": "YYYY-MM-DDTHH:MM:SS"} or {"t": "HH:MM:SS"}.
"""
import datetime
import json
import sys

import openpyxl


def cell(value):
    if value is None:
        return None
    if isinstance(value, datetime.datetime):
        return {"d": value.isoformat(timespec="seconds")}
    if isinstance(value, datetime.time):  # how openpyxl reads the zero date-time (serial 0)
        return {"t": value.isoformat(timespec="seconds")}
    if isinstance(value, (int, float)):
        return {"n": value}
    return {"s": str(value)}


book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = [] if sheet.max_row == 1 and sheet.max_column == 1 and sheet.cell(1, 1).value is None else [
    [cell(c.value) for c in row] for row in sheet.iter_rows()]
formats = [[c.number_format for c in row] for row in sheet.iter_rows()] if rows else []
widths = {k: v.width for k, v in sheet.column_dimensions.items() if v.customWidth}
print(json.dumps({"sheets": book.sheetnames, "rows": rows, "widths": widths, "formats": formats}))
