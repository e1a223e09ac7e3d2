#!/usr/bin/env python3
"""Reads the Excel files of the round-trip table with xlrd, openpyxl and
Gnumeric and compares the values they hold with those the program holds.

The tests RoundTripTable.* (in test_formats_ooxml) write each feature's
workbook in every format it keeps there, beside a .values file: one line per
filled cell, "address<TAB>kind<TAB>value" (kind n, s, b or e; a formula's
cell by its result; a line break in a text as "\\n", a carriage return as
"\\r"), one per link, "link:address<TAB>target", and one per comment,
"note:address<TAB>text" (escaped as a text). This script runs those
tests with CELVANE_ROUNDTRIP_OUT set and reads the first sheet of every .xls
file (BIFF2, BIFF5, BIFF8) with xlrd, of every .xlsx file with openpyxl and of
both with Gnumeric (ssconvert to .xlsx, whose values are read as they stand).
A reader that refuses a file, a value of another kind or another value, a link
with another target, a comment with another text or none, a cell that the
program leaves empty but a reader fills,
and every warning ssconvert prints are reported.

    tests/data/roundtrip/peer_readers_check.py [build/ci/tests/test_formats_ooxml]

Exit status 0 when every reader agrees on every file. Run with /usr/bin/python3
(python3-xlrd, python3-openpyxl); ssconvert must be on the PATH."""
import datetime
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

import openpyxl
import xlrd
from openpyxl.utils.datetime import to_excel


# What a peer does not know, by file, reader and a piece of the report, with
# the reason; reported as known, not as a disagreement. Files of the same kind
# that LibreOffice or openpyxl write give the same reports.
KNOWN = [
    ("comments_.xlsx", "Gnumeric", "Unhandled object of type Note", "Gnumeric reads no notes from .xlsx"),
    ("links_.xlsx", "Gnumeric", "Unknown type of hyperlink", "Gnumeric knows no link of a tooltip alone"),
    ("range_names_.xlsx", "Gnumeric", "Unknown sheet 'Named Ranges:Other Sheet'",
     "Gnumeric knows no name over a block of sheets"),
    ("carriage_returns_.xlsx", "openpyxl", "cell A1:", "openpyxl leaves the escape _x000D_ in its text"),
    ("carriage_returns_.xls", "Gnumeric", "cell B1:", "Gnumeric saves the text _x000D_ to .xlsx unescaped"),
    ("carriage_returns_biff5.xls", "Gnumeric", "cell B1:", "Gnumeric saves the text _x000D_ to .xlsx unescaped"),
    ("link_on_empty_cell_.xlsx", "openpyxl", "cell E1: empty",
     "openpyxl gives a link on an empty cell its target as the cell's text"),
    ("unevaluated_names_.xlsx", "Gnumeric", "Unknown sheet 'internal; deleted sheet'",
     "Gnumeric warns of a name over a sheet that was deleted, as in the files Excel writes"),
]
# Formats that hold no links: their files are checked for values only.
LINKLESS = ("_biff2.xls", "_biff5.xls")


def column_name(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(65 + rest) + name
    return name


def address(row, col):
    return "%s%d" % (column_name(col), row + 1)


def unescape(text):
    return text.replace("\\r", "\r").replace("\\n", "\n")


def unescaped_xlsx(text):
    """A text of an .xlsx file with the format's _xHHHH_ escapes decoded."""
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text)


def lines(text):
    return text.replace("\r\n", "\n").replace("\r", "\n")


def expected(values_file):
    cells, links, notes = {}, {}, {}
    for line in open(values_file, encoding="utf-8", newline="").read().split("\n"):
        if not line:
            continue
        if line.startswith("link:"):
            key, target = line[5:].split("\t", 1)
            links[key] = target
        elif line.startswith("note:"):
            key, text = line[5:].split("\t", 1)
            notes[key] = unescape(text)
        else:
            key, kind, value = line.split("\t", 2)
            cells[key] = (kind, unescape(value))
    return cells, links, notes


def same(want, got):
    """Whether a reader's (kind, value) is the program's; an empty text and an
    empty cell count as the same, since not every reader keeps the former."""
    kind, value = want
    if got is None:
        return kind == "s" and value == ""
    if kind != got[0]:
        return False
    if kind == "n":
        a = float(value)
        return any(abs(a - b) <= max(abs(a), abs(b)) * 1e-9 + 1e-12
                   for b in (got[1] if isinstance(got[1], list) else [got[1]]))
    if kind == "s":
        return lines(value) == lines(got[1])
    return value == got[1]


def xlrd_read(path):
    # With the formats, as a reader that shows them reads the file.
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    cells, links = {}, {}
    for row in range(sheet.nrows):
        for col in range(sheet.ncols):
            cell = sheet.cell(row, col)
            if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                cells[address(row, col)] = ("n", cell.value)
            elif cell.ctype == xlrd.XL_CELL_TEXT:
                cells[address(row, col)] = ("s", cell.value)
            elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                cells[address(row, col)] = ("b", "TRUE" if cell.value else "FALSE")
            elif cell.ctype == xlrd.XL_CELL_ERROR:
                cells[address(row, col)] = ("e", xlrd.error_text_from_code.get(cell.value, "?"))
    for (row, col), link in getattr(sheet, "hyperlink_map", {}).items():
        links[address(row, col)] = link.url_or_path or ""
    notes = {address(row, col): note.text for (row, col), note in getattr(sheet, "cell_note_map", {}).items()}
    return cells, links, notes, []


def openpyxl_read(path):
    book = openpyxl.load_workbook(path, data_only=True)
    sheet = book.worksheets[0]
    cells, links, notes = {}, {}, {}
    for row in sheet.iter_rows():
        for cell in row:
            value = cell.value
            at = address(cell.row - 1, cell.column - 1)
            if value is None:
                pass
            elif isinstance(value, bool):
                cells[at] = ("b", "TRUE" if value else "FALSE")
            elif isinstance(value, (int, float)):
                cells[at] = ("n", value)
            elif isinstance(value, (datetime.datetime, datetime.date, datetime.time, datetime.timedelta)):
                number = to_excel(value)
                # openpyxl has no 29 February 1900: serial 60 reads as the day before.
                cells[at] = ("n", [59.0, 60.0] if number == 59 else number)
            elif cell.data_type == "e":
                cells[at] = ("e", value)
            else:
                cells[at] = ("s", str(value))
            if cell.hyperlink is not None:
                links[at] = cell.hyperlink.target or ("#" + cell.hyperlink.location if cell.hyperlink.location else "")
            if cell.comment is not None:
                notes[at] = cell.comment.text
    return cells, links, notes, []


def xlsx_read(path):
    """The values of the first sheet as an .xlsx file holds them, without the
    reading of a library: numbers stay serials, formulas give their results."""
    package = zipfile.ZipFile(path)
    main = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
    rel = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
    shared = []
    if "xl/sharedStrings.xml" in package.namelist():
        for si in ET.fromstring(package.read("xl/sharedStrings.xml")).iter(main + "si"):
            shared.append(unescaped_xlsx("".join(t.text or "" for t in si.iter(main + "t"))))
    workbook = ET.fromstring(package.read("xl/workbook.xml"))
    first = workbook.find(main + "sheets")[0].get(rel + "id")
    rels = ET.fromstring(package.read("xl/_rels/workbook.xml.rels"))
    target = next(r.get("Target") for r in rels if r.get("Id") == first)
    part = "xl/" + target.lstrip("/").replace("xl/", "", 1)
    sheet = ET.fromstring(package.read(part))
    cells, links = {}, {}
    for c in sheet.iter(main + "c"):
        kind, v = c.get("t", "n"), c.find(main + "v")
        text = v.text or "" if v is not None else None
        at = c.get("r")
        if kind == "inlineStr":
            cells[at] = ("s", unescaped_xlsx("".join(t.text or "" for t in c.iter(main + "t"))))
        elif text is None:
            continue
        elif kind == "s":
            cells[at] = ("s", shared[int(text)])
        elif kind == "str":
            cells[at] = ("s", unescaped_xlsx(text))
        elif kind == "b":
            cells[at] = ("b", "TRUE" if text == "1" else "FALSE")
        elif kind == "e":
            cells[at] = ("e", text)
        else:
            cells[at] = ("n", float(text))
    sheet_rels = {}
    rels_part = os.path.dirname(part) + "/_rels/" + os.path.basename(part) + ".rels"
    if rels_part in package.namelist():
        sheet_rels = {r.get("Id"): r.get("Target") for r in ET.fromstring(package.read(rels_part))}
    for link in sheet.iter(main + "hyperlink"):
        target = sheet_rels.get(link.get(rel + "id"), "")
        if link.get("location"):
            target += "#" + link.get("location")
        links[link.get("ref").split(":")[0]] = target
    notes = {}
    for target in sheet_rels.values():
        if "comments" not in os.path.basename(target):
            continue
        comments = ET.fromstring(package.read(os.path.normpath(os.path.join(os.path.dirname(part), target))))
        for comment in comments.iter(main + "comment"):
            notes[comment.get("ref")] = unescaped_xlsx("".join(t.text or "" for t in comment.iter(main + "t")))
    return cells, links, notes


def gnumeric_read(path, folder):
    """The values Gnumeric holds: ssconvert saves them to .xlsx, which is read as it stands."""
    target = os.path.join(folder, os.path.basename(path) + ".xlsx")
    run = subprocess.run(["ssconvert", path, target], capture_output=True, text=True, timeout=300)
    warnings = [line for line in (run.stdout + run.stderr).splitlines() if line.strip()]
    if run.returncode != 0 or not os.path.exists(target):
        raise RuntimeError("; ".join(warnings) or "ssconvert failed")
    cells, links, notes = xlsx_read(target)
    return cells, links, notes, warnings


def compare(values_file, got):
    want_cells, want_links, want_notes = expected(values_file)
    cells, links, notes, warnings = got
    problems = ["warning: " + w for w in warnings]
    for key, want in want_cells.items():
        if not same(want, cells.get(key)):
            problems.append("cell %s: %r, reader %r" % (key, want, cells.get(key)))
    for key, value in cells.items():
        if key not in want_cells and not (value[0] == "s" and value[1] == ""):
            problems.append("cell %s: empty, reader %r" % (key, value))
    if not values_file.endswith(tuple(f + ".values" for f in LINKLESS)):
        for key, target in want_links.items():
            if links.get(key) != target:
                problems.append("link %s: %r, reader %r" % (key, target, links.get(key)))
    for key in sorted(set(want_notes) | set(notes)):
        if lines(want_notes.get(key, "")) != lines(notes.get(key, "")):
            problems.append("note %s: %r, reader %r" % (key, want_notes.get(key), notes.get(key)))
    return problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "../../../build/ci/tests/test_formats_ooxml")
    with tempfile.TemporaryDirectory() as out:
        env = dict(os.environ, CELVANE_ROUNDTRIP_OUT=out)
        subprocess.run([binary, "--gtest_filter=RoundTripTable.*"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        converted = os.path.join(out, "gnumeric")
        os.mkdir(converted)
        files = sorted(f for f in os.listdir(out) if f.endswith((".xls", ".xlsx")))
        failed = 0
        for f in files:
            path = os.path.join(out, f)
            readers = [("xlrd", xlrd_read)] if f.endswith(".xls") else [("openpyxl", openpyxl_read)]
            readers.append(("Gnumeric", lambda p: gnumeric_read(p, converted)))
            for name, read in readers:
                try:
                    problems = compare(path + ".values", read(path))
                except Exception as error:  # a reader that refuses the file
                    problems = ["refused: %r" % error]
                known = [(piece, reason) for file, reader, piece, reason in KNOWN if file == f and reader == name]
                met = [(p, r) for p in problems for piece, r in known if piece in p]
                problems = [p for p in problems if not any(p == m for m, _ in met)]
                print("%s (%s): %s" % (f, name, "same" if not problems else "; ".join(problems)))
                for problem, reason in met:
                    print("    known: %s (%s)" % (problem, reason))
                failed += bool(problems)
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
