#!/usr/bin/env python3
"""Opens the files of the round-trip table in LibreOffice and compares what it
shows with what the program shows.

The test RoundTripTable (in test_formats_ooxml) writes each feature's workbook
in every format it keeps there, beside a .expected file: one line per filled
cell, "address<TAB>text", one per column, "column<TAB>width in mm", one per
name, "name:NAME<TAB>definition" in Excel A1 text, and one per merged range,
"merge:first cell<TAB>last cell". The RoundTripTable of test_formats_ods writes
the .ods fixtures of the OpenDocument reader and writer the same way, with the
hand-made packages their workbooks were read from, and lines
"note:address<TAB>comment" and "link:address<TAB>target". This
script runs that test with CELVANE_ROUNDTRIP_OUT set, converts every file once
with LibreOffice headless to OpenDocument (its flat form leaves out the comments
it has not drawn yet), and checks that each cell shows
the same text (line breaks compared as line feeds), each column is as wide
within 1%, each name has the same definition, each merge the same span, each
comment the same text and each link the same target.

    tests/data/roundtrip/libreoffice_check.py [build/ci/tests/test_formats_ooxml]
    tests/data/roundtrip/libreoffice_check.py build/ci/tests/test_formats_ods

Exit status 0 when every file agrees. Run with /usr/bin/python3 (no packages
beyond the standard library); soffice must be on the PATH."""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "xlink": "http://www.w3.org/1999/xlink",
}
UNITS = {"mm": 1.0, "cm": 10.0, "in": 25.4, "pt": 25.4 / 72, "pc": 25.4 / 6}
# What LibreOffice does not read as Excel does, by a pattern of the file, one of
# the report and the reason; reported as known, not as a disagreement. Files of
# the same kind that Excel writes give the same reports.
KNOWN = [
    (r"\.xml$", r"column [A-Z]+: .* LibreOffice (22\.58|None) mm",
     "LibreOffice's Excel 2003 XML reader takes no default column width (ss:DefaultColumnWidth)"),
    (r"_biff2\.xls$", r"column [A-Z]+: .* LibreOffice 22\.58 mm",
     "LibreOffice's BIFF2 reader takes no default column width (DEFCOLWIDTH)"),
    (r"\.xml$", r"cell note:", "LibreOffice's Excel 2003 XML reader reads no comments"),
    (r"\.xml$", r"cell A[0-9]+: '1899-12-30 .*', LibreOffice '1899-12-31 |cell A[0-9]+: '12/30/1899 .*', "
     r"LibreOffice '12/31/1899 ",
     "LibreOffice reads the day 0 of Excel's system (1899-12-31), on which Excel writes a time alone, as a day"),
    (r"\.xml$", r"cell name:Both_Sheets: .* LibreOffice .*r1c1",
     "LibreOffice's Excel 2003 XML reader keeps a name over a block of sheets as its R1C1 text"),
    (r"^shown_formula_results_.*\.(xls|xml)$", r"cell E1: 'TRUE', LibreOffice '1'",
     "LibreOffice shows the TRUE a formula stored in .xls or 2003 XML as 1 until it calculates"),
]


def q(name):
    prefix, local = name.split(":")
    return "{%s}%s" % (NS[prefix], local)


def length(text):
    m = re.fullmatch(r"([0-9.]+)([a-z]+)", text)
    return float(m.group(1)) * UNITS[m.group(2)]


def column_name(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(65 + rest) + name
    return name


def cell_text(cell):
    lines = []
    for p in cell.findall(q("text:p")):
        parts = [p.text or ""]
        for child in p:
            if child.tag == q("text:s"):
                parts.append(" " * int(child.get(q("text:c"), "1")))
            elif child.tag == q("text:line-break"):
                parts.append("\n")
            else:
                parts.append("".join(child.itertext()))
            parts.append(child.tail or "")
        lines.append("".join(parts))
    return "\n".join(lines)


def ods_range(text):
    """An OpenDocument reference ($'My Sheet'.$A$1:.$B$2) in Excel A1 text ('My Sheet'!$A$1:$B$2)."""
    sheets, cells = [], []
    for part in text.split(":"):
        # A cell, or a whole column or row ($A, $5).
        m = re.fullmatch(r"\$?('(?:[^']|'')*'|[^.']*)\.(\$?[A-Z]+\$?[0-9]+|\$?[A-Z]+|\$?[0-9]+)", part)
        if not m:
            return text
        sheets.append(m.group(1))
        cells.append(m.group(2))
    first = sheets[0]
    last = next((s for s in sheets[1:] if s and s != first), first)
    sheet = first
    if last != first:
        # A span with a quoted name is quoted as one: 'Sheet 1:Sheet 3'.
        quoted = first.startswith("'") or last.startswith("'")
        sheet = "'%s:%s'" % (first.strip("'"), last.strip("'")) if quoted else first + ":" + last
    if len(cells) == 2 and cells[0] == cells[1] and last == first and re.search("[A-Z]", cells[0]) and \
            re.search("[0-9]", cells[0]):
        cells = cells[:1]
    return sheet + "!" + ":".join(cells)


def ods_expression(text):
    """A named expression's formula (of:=[$Sheet1.$A$1]*2) in Excel A1 text."""
    text = re.sub(r"^(of:)?=", "", text)
    text = re.sub(r"\[([^\]]*)\]", lambda m: ods_range(m.group(1)), text)
    # Deleted cells of a sheet, in brackets or not: [$'My Sheet'.#REF!]
    return re.sub(r"^\$?('(?:[^']|'')*'|[^.'\[]+)\.#REF!$", r"\1!#REF!", text)


def names(root, table):
    """The names of the document and of the first table, as name:NAME -> Excel A1 text."""
    result = {}
    spreadsheet = root.find(q("office:body")).find(q("office:spreadsheet"))
    for holder in [h for parent in (spreadsheet, table) for h in parent.findall(q("table:named-expressions"))]:
        for item in holder:
            name = item.get(q("table:name"))
            if item.tag == q("table:named-range"):
                result["name:" + name] = ods_range(item.get(q("table:cell-range-address"), ""))
            elif item.tag == q("table:named-expression"):
                result["name:" + name] = ods_expression(item.get(q("table:expression"), ""))
    return result


def shown(ods):
    """Cells, column widths, names and merges of the first table, as the .expected files hold them."""
    with zipfile.ZipFile(ods) as package:
        root = ET.fromstring(package.read("content.xml"))
    widths = {}
    for st in root.iter(q("style:style")):
        props = st.find(q("style:table-column-properties"))
        if props is not None and props.get(q("style:column-width")):
            widths[st.get(q("style:name"))] = length(props.get(q("style:column-width")))
    table = next(root.iter(q("table:table")))
    cells, columns = {}, []
    # Columns up to the last of a sheet (16384); a trailing run of the rest repeats past it.
    for col in table.iter(q("table:table-column")):
        repeat = min(int(col.get(q("table:number-columns-repeated"), "1")), 16384 - len(columns))
        columns += [widths.get(col.get(q("table:style-name")))] * max(repeat, 0)
    row_index = 0
    for row in table.iter(q("table:table-row")):
        col_index = 0
        first = len(cells)
        for cell in row:
            if cell.tag not in (q("table:table-cell"), q("table:covered-table-cell")):
                continue
            repeat = int(cell.get(q("table:number-columns-repeated"), "1"))
            text = cell_text(cell)
            at = "%s%d" % (column_name(col_index), row_index + 1)
            note = cell.find(q("office:annotation"))
            if note is not None:
                cells["note:" + at] = cell_text(note)
            link = next(cell.iter(q("text:a")), None)
            if link is not None:
                cells["link:" + at] = link.get(q("xlink:href"), "")
            across = int(cell.get(q("table:number-columns-spanned"), "1"))
            down = int(cell.get(q("table:number-rows-spanned"), "1"))
            if across > 1 or down > 1:
                cells["merge:%s%d" % (column_name(col_index), row_index + 1)] = "%s%d" % (
                    column_name(col_index + across - 1), row_index + down)
            if text:
                for k in range(min(repeat, 64)):
                    cells["%s%d" % (column_name(col_index + k), row_index + 1)] = text
            col_index += repeat
        rows = int(row.get(q("table:number-rows-repeated"), "1"))
        # The texts of a repeated row stand in each of its rows.
        shown_here = [(k, v) for k, v in list(cells.items())[first:] if re.fullmatch(r"[A-Z]+[0-9]+", k)]
        for k in range(1, min(rows, 10000)):
            for key, value in shown_here:
                cells[re.sub(r"[0-9]+$", str(row_index + 1 + k), key)] = value
        row_index += rows
    cells.update(names(root, table))
    return cells, columns


def compare(expected_file, ods):
    cells, columns = shown(ods)
    problems = []
    for line in open(expected_file, encoding="utf-8").read().split("\n"):
        if not line:
            continue
        key, value = line.split("\t", 1)
        if key.isalpha():
            index = 0
            for ch in key:
                index = index * 26 + ord(ch) - 64
            want = float(value)
            got = columns[index - 1] if index - 1 < len(columns) else None
            if got is None or abs(got - want) > want * 0.01:
                problems.append("column %s: %s mm, LibreOffice %s mm" % (key, value, got and "%.2f" % got))
        else:
            want = value.replace("\\n", "\n")
            got = cells.get(key, "")
            if key.startswith("name:"):
                # LibreOffice's .xls reader spells a dot in a name as "_" and a built-in name
                # that it cannot use (print titles over deleted rows) with "Excel_BuiltIn_".
                if key not in cells and os.path.basename(os.path.dirname(ods)).endswith("_xls"):
                    got = cells.get(key.replace("_xlnm.", "Excel_BuiltIn_").replace(".", "_"), "")
                # Sheet names and error literals are no matter of case (LibreOffice writes some in lower case).
                got, want = got.lower(), want.lower()
                # A name of deleted cells is one whatever sheet it keeps; LibreOffice may keep it empty
                # or leave it out.
                if "#ref!" in want and (got == "" or "#ref!" in got):
                    got = want
            if got.replace("\r\n", "\n").replace("\r", "\n") != want:
                problems.append("cell %s: %r, LibreOffice %r" % (key, want, got))
    return problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "../../../build/ci/tests/test_formats_ooxml")
    with tempfile.TemporaryDirectory() as out:
        env = dict(os.environ, CELVANE_ROUNDTRIP_OUT=out)
        subprocess.run([binary, "--gtest_filter=RoundTripTable.*"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        files = sorted(f for f in os.listdir(out) if not f.endswith((".expected", ".values")))
        converted = os.path.join(out, "lo")
        profile = "file://" + os.path.join(out, "profile")
        for f in files:
            subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "ods",
                            "--outdir", os.path.join(converted, f.replace(".", "_")), os.path.join(out, f)],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        failed = 0
        for f in files:
            folder = os.path.join(converted, f.replace(".", "_"))
            result = [os.path.join(folder, g) for g in os.listdir(folder)] if os.path.isdir(folder) else []
            if not result:
                print("%s: LibreOffice did not open it" % f)
                failed += 1
                continue
            problems, known = [], []
            for problem in compare(os.path.join(out, f + ".expected"), result[0]):
                reason = next((why for name, pattern, why in KNOWN
                               if re.search(name, f) and re.search(pattern, problem)), None)
                if reason:
                    known.append("%s (%s)" % (problem, reason))
                else:
                    problems.append(problem)
            print("%s: %s" % (f, "same" if not problems else "; ".join(problems)))
            for line in known:
                print("    known: " + line)
            failed += bool(problems)
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
