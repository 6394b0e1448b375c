"""Reads a workbook back with openpyxl and prints it as JSON for the export tests.

Output: {"sheets": [names], "rows": [[cell...]...] of the first sheet,
"widths": {"A": width, ...} of the set columns, "formats": [[number format...]...],
"details": [the same for every sheet, with "frozen" (top left cell of the
scrolling part or null), "filter" (autofilter range or null), "bold"
([[bool...]...]) and "print" (orientation, pages wide and high when fitted,
rows repeated on each page)]}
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


def read(sheet):
    empty = sheet.max_row == 1 and sheet.max_column == 1 and sheet.cell(1, 1).value is None
    rows = [] if empty else [[cell(c.value) for c in row] for row in sheet.iter_rows()]
    return {
        "rows": rows,
        "formats": [[c.number_format for c in row] for row in sheet.iter_rows()] if rows else [],
        "widths": {k: v.width for k, v in sheet.column_dimensions.items() if v.customWidth},
        "frozen": sheet.freeze_panes,
        "filter": sheet.auto_filter.ref,
        "bold": [[bool(c.font.b) for c in row] for row in sheet.iter_rows()] if rows else [],
        "print": {
            "orientation": sheet.page_setup.orientation,
            "fitted": bool(sheet.sheet_properties.pageSetUpPr and sheet.sheet_properties.pageSetUpPr.fitToPage),
            # an absent attribute is the file format's default, 1
            "wide": 1 if sheet.page_setup.fitToWidth is None else int(sheet.page_setup.fitToWidth),
            "high": 1 if sheet.page_setup.fitToHeight is None else int(sheet.page_setup.fitToHeight),
            "titleRows": sheet.print_title_rows,
        },
    }


book = openpyxl.load_workbook(sys.argv[1])
details = [read(sheet) for sheet in book.worksheets]
first = details[0]
print(json.dumps({"sheets": book.sheetnames, "rows": first["rows"], "widths": first["widths"],
                  "formats": first["formats"], "details": details}))
