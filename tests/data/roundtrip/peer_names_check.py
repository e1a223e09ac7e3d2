#!/usr/bin/env python3
"""Opens the .xlsx and .xls files of the round-trip table, and the name
fixture tests/data/biff8/names.xls, in the readers other people use
(openpyxl for .xlsx, xlrd for .xls, Gnumeric's ssconvert for both) and checks
that each reads the file without an error, with the values and the names the
program shows.

The test RoundTripTable (in test_formats_ooxml) writes the files beside their
.expected files (see libreoffice_check.py). Cells are compared by value (a
number as the program shows it, a text as it stands, an error by its name);
names by name and by meaning: whole columns ($A:$A) are all the rows the
format has, and a reference whose cells were deleted is any error. Names that
a reader adds of its own are no difference; the built-in prefix "_xlnm." and
the autofilter's database, which Gnumeric keeps as no name, are left aside, and
so are print titles over deleted rows where openpyxl reads the file (it makes
the print names page settings and has none for them) and names over a span of
sheets where Gnumeric reads an .xlsx file (it keeps them as an error text).

    tests/data/roundtrip/peer_names_check.py [build/ci/tests/test_formats_ooxml] [FEATURE ...]

Without features the files of the features of names, whole columns and kept
formulas are checked; "all" checks every file (the values of other features
are shown texts: a formatted number compares as no number). Exit status 0 when every
reader agrees. Run with /usr/bin/python3 (python3-openpyxl, python3-xlrd);
ssconvert must be on the PATH."""
import os
import re
import subprocess
import sys
import tempfile
import warnings

import openpyxl
import xlrd

HERE = os.path.dirname(os.path.abspath(__file__))
# The features of the round-trip table that this script is for.
NAME_FEATURES = {"range_names", "formula_names", "kept_names", "hidden_names", "whole_lines",
                 "kept_function_formulas"}
# names.xls as make_names.py writes it: its values and names.
NAMES_XLS = {
    "cells": {"A1": "1", "B1": "6", "C1": "6", "D1": "6", "A2": "2", "A3": "3", "C4": "1"},
    "names": {"Whole": "Data!$A:$A", "Gone": "#REF!", "GoneRows": "Data!#REF!", "Secret": "Data!$A$2",
              "My.Name": "Data!$A$3", "Print_Area": "Data!$A$1:$C$3", "Print_Titles": "Data!$1:$1",
              "Z_1A2B3C4D_5E6F_4A1B_9C2D_0E1F2A3B4C5D_.wvu.PrintTitles": "Data!$1:$1"},
}


def column_name(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(65 + rest) + name
    return name


def value_text(value):
    if isinstance(value, bool):
        return "TRUE" if value else "FALSE"
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    return "" if value is None else str(value)


def read_expected(path):
    cells, names = {}, {}
    for line in open(path, encoding="utf-8").read().split("\n"):
        if "\t" not in line:
            continue
        key, value = line.split("\t", 1)
        if key.startswith("name:"):
            names[key[5:]] = value
        elif not key.isalpha() and not key.startswith("merge:"):
            cells[key] = value.replace("\\n", "\n")
    return {"cells": cells, "names": names}


def meaning(text, rows, cols):
    """A name's definition with whole columns and rows spelt as the format's rectangles."""
    text = text.replace("'", "")
    if "#REF!" in text or text in ("?", "") or text.startswith("#"):
        return "#REF!"
    text = re.sub(r"(?<![$A-Z0-9])\$([A-Z]+):\$([A-Z]+)\b", r"$\g<1>$1:$\g<2>$%d" % rows, text)
    text = re.sub(r"(?<![$A-Z0-9])\$([0-9]+):\$([0-9]+)\b", r"$A$\g<1>:$%s$\g<2>" % column_name(cols - 1), text)
    return text


def plain_name(name):
    return name[6:] if name.startswith("_xlnm.") else name


def same_definition(got, want, rows, cols):
    try:
        return abs(float(got) - float(want)) <= 1e-9 * max(1.0, abs(float(want)))
    except ValueError:
        return meaning(got, rows, cols) == meaning(want, rows, cols)


def spans_sheets(text):
    """Whether a definition names a span of sheets ('Sheet 1:Sheet 3'!$A$1)."""
    return re.match(r"^('(?:[^']|'')*'|[^!']*)!", text) is not None and ":" in text.split("!", 1)[0]


def compare(expected, cells, names, rows, cols, print_names_kept=True, spans_kept=True):
    problems = []
    for key, want in expected["cells"].items():
        got = cells.get(key, "").replace("\r\n", "\n")
        try:
            same = got == want or abs(float(got) - float(want)) <= 1e-9 * max(1.0, abs(float(want)))
        except ValueError:
            same = False
        if not same:
            problems.append("cell %s: %r, read %r" % (key, want, got))
    found = {plain_name(k): v for k, v in names.items()}
    for name, want in expected["names"].items():
        if plain_name(name) == "_FilterDatabase":
            continue
        # Gnumeric's .xlsx reader keeps a name over a span of sheets as an error text.
        if not spans_kept and spans_sheets(want):
            continue
        # openpyxl makes the print names page settings and has none for deleted rows.
        if not print_names_kept and plain_name(name) in ("Print_Area", "Print_Titles") and \
                meaning(want, rows, cols) == "#REF!":
            continue
        got = found.get(plain_name(name))
        if got is None:
            problems.append("name %s: missing" % name)
        elif not same_definition(got, want, rows, cols):
            problems.append("name %s: %r, read %r" % (name, want, got))
    return problems


def openpyxl_read(path):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        book = openpyxl.load_workbook(path, data_only=True)
    sheet = book.worksheets[0]
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                cells["%s%d" % (column_name(cell.column - 1), cell.row)] = value_text(cell.value)
    names = {}
    # openpyxl 3.0 lists every name on the workbook, a sheet's with its localSheetId;
    # it makes the print area and titles page settings of the sheet.
    for item in book.defined_names.definedName:
        if item.localSheetId in (None, 0):
            names[item.name] = item.attr_text
    prefix = "'%s'!" % sheet.title.replace("'", "''")
    if sheet.print_area:
        names["Print_Area"] = ",".join(prefix + area for area in sheet.print_area)
    titles = [t for t in (sheet.print_title_cols, sheet.print_title_rows) if t]
    if titles:
        names["Print_Titles"] = ",".join(prefix + "$" + t.replace(":", ":$") for t in titles)
    return cells, names


def xlrd_read(path):
    book = xlrd.open_workbook(path, formatting_info=False, on_demand=False, logfile=open(os.devnull, "w"))
    sheet = book.sheet_by_index(0)
    cells = {}
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            value = xlrd.error_text_from_code.get(cell.value, "#?") if cell.ctype == xlrd.XL_CELL_ERROR \
                else cell.value
            cells["%s%d" % (column_name(c), r + 1)] = value_text(value)
    names = {}
    for item in book.name_obj_list:
        if item.scope in (-1, 0):
            text = item.result.text if item.result is not None else ""
            names[item.name] = "#REF!" if item.result is not None and item.result.kind == xlrd.oERR else text
    return cells, names


def gnumeric_read(path, out):
    target = os.path.join(out, os.path.basename(path) + ".gnumeric.xlsx")
    done = subprocess.run(["ssconvert", path, target], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          timeout=300)
    if done.returncode != 0 or not os.path.exists(target):
        raise RuntimeError("ssconvert: " + done.stderr.decode(errors="replace").strip())
    return openpyxl_read(target)


def check(path, expected, out):
    xls = path.endswith(".xls")
    limits = (65536 if not path.endswith("_biff5.xls") else 16384, 256) if xls else (1048576, 16384)
    results = []
    readers = [("xlrd", xlrd_read)] if xls else [("openpyxl", openpyxl_read)]
    readers.append(("Gnumeric", lambda p: gnumeric_read(p, out)))
    for reader, read in readers:
        try:
            cells, names = read(path)
        except Exception as e:  # a refusal is what this script looks for
            results.append("%s refuses it: %s" % (reader, e))
            continue
        # Gnumeric writes .xlsx: its whole columns have the rows of that format.
        problems = compare(expected, cells, names, *((1048576, 16384) if reader == "Gnumeric" else limits),
                           print_names_kept=reader == "xlrd",
                           spans_kept=not (reader == "Gnumeric" and not xls))
        results += ["%s: %s" % (reader, p) for p in problems]
    return results


def main():
    args = sys.argv[1:]
    binary = args.pop(0) if args and os.path.sep in args[0] else os.path.join(
        HERE, "../../../build/ci/tests/test_formats_ooxml")
    features = set(args) or NAME_FEATURES
    failed = 0
    with tempfile.TemporaryDirectory() as out:
        env = dict(os.environ, CELVANE_ROUNDTRIP_OUT=out)
        subprocess.run([binary, "--gtest_filter=RoundTripTable.*"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        files = sorted(f for f in os.listdir(out) if f.endswith((".xlsx", ".xls")))
        if "all" not in features:
            files = [f for f in files if re.sub(r"_(biff5)?\.xlsx?$", "", f) in features]
        work = os.path.join(out, "peers")
        os.mkdir(work)
        jobs = [(os.path.join(out, f), read_expected(os.path.join(out, f + ".expected"))) for f in files]
        jobs.append((os.path.join(HERE, "../biff8/names.xls"), NAMES_XLS))
        for path, expected in jobs:
            problems = check(path, expected, work)
            print("%s: %s" % (os.path.basename(path), "same" if not problems else "; ".join(problems)))
            failed += bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
