#!/usr/bin/env python3
"""Writes the reference workbook for measuring .xlsx reading and writing.

One sheet of 10 columns x 100,000 rows (1,000,000 cells):
  A  whole numbers            F  formula SUM(A:B) of the row, cached value
  B  fractional numbers       G  booleans
  C  shared strings (1,000)   H  dates (built-in format 14)
  D  shared strings (unique)  I  numbers with many digits
  E  formula A*2, cached      J  shared strings (10)

Only the standard library is used; the output is the same on every run.

    bench/make_reference_xlsx.py OUT.xlsx [ROWS]
"""
import sys
import zipfile

MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

CONTENT_TYPES = DECL + (
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
    '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
    '</Types>')

PACKAGE_RELS = DECL + (
    f'<Relationships xmlns="{PKG_REL_NS}">'
    f'<Relationship Id="rId1" Type="{REL_NS}/officeDocument" Target="xl/workbook.xml"/>'
    '</Relationships>')

WORKBOOK = DECL + (
    f'<workbook xmlns="{MAIN_NS}" xmlns:r="{REL_NS}">'
    '<workbookPr/><bookViews><workbookView activeTab="0"/></bookViews>'
    '<sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets>'
    '</workbook>')

WORKBOOK_RELS = DECL + (
    f'<Relationships xmlns="{PKG_REL_NS}">'
    f'<Relationship Id="rId1" Type="{REL_NS}/worksheet" Target="worksheets/sheet1.xml"/>'
    f'<Relationship Id="rId2" Type="{REL_NS}/styles" Target="styles.xml"/>'
    f'<Relationship Id="rId3" Type="{REL_NS}/sharedStrings" Target="sharedStrings.xml"/>'
    '</Relationships>')

STYLES = DECL + (
    f'<styleSheet xmlns="{MAIN_NS}">'
    '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
    '<fills count="2"><fill><patternFill patternType="none"/></fill>'
    '<fill><patternFill patternType="gray125"/></fill></fills>'
    '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
    '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
    '<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
    '<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>'
    '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
    '</styleSheet>')

POOL = 1000
GROUPS = 10


def shared_strings(rows):
    """The string table: the pool, the groups, then one unique text per row."""
    texts = [f"Item {i}" for i in range(POOL)]
    texts += [f"Group {chr(ord('A') + i)}" for i in range(GROUPS)]
    texts += [f"Name {r:06d}" for r in range(1, rows + 1)]
    return texts


def write_shared_strings(out, texts):
    out.write((DECL + f'<sst xmlns="{MAIN_NS}" count="{3 * (len(texts) - POOL - GROUPS)}" '
               f'uniqueCount="{len(texts)}">').encode())
    chunk = []
    for t in texts:
        chunk.append(f"<si><t>{t}</t></si>")
        if len(chunk) == 4096:
            out.write("".join(chunk).encode())
            chunk = []
    out.write(("".join(chunk) + "</sst>").encode())


def write_sheet(out, rows):
    out.write((DECL + f'<worksheet xmlns="{MAIN_NS}" xmlns:r="{REL_NS}">'
               f'<dimension ref="A1:J{rows}"/>'
               '<sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews>'
               '<sheetFormatPr defaultRowHeight="15"/>'
               '<cols><col min="4" max="4" width="14" customWidth="1"/>'
               '<col min="8" max="8" width="11" customWidth="1"/></cols>'
               '<sheetData>').encode())
    chunk = []
    for r in range(1, rows + 1):
        a = r
        b = r * 1.25 + 0.1
        date = 36526 + (r * 7) % 9000
        i_val = r / 7.0
        chunk.append(
            f'<row r="{r}" spans="1:10">'
            f'<c r="A{r}"><v>{a}</v></c>'
            f'<c r="B{r}"><v>{b!r}</v></c>'
            f'<c r="C{r}" t="s"><v>{r % POOL}</v></c>'
            f'<c r="D{r}" t="s"><v>{POOL + GROUPS + r - 1}</v></c>'
            f'<c r="E{r}"><f>A{r}*2</f><v>{2 * a}</v></c>'
            f'<c r="F{r}"><f>SUM(A{r}:B{r})</f><v>{a + b!r}</v></c>'
            f'<c r="G{r}" t="b"><v>{r % 2}</v></c>'
            f'<c r="H{r}" s="1"><v>{date}</v></c>'
            f'<c r="I{r}"><v>{i_val!r}</v></c>'
            f'<c r="J{r}" t="s"><v>{POOL + r % GROUPS}</v></c>'
            '</row>')
        if len(chunk) == 1024:
            out.write("".join(chunk).encode())
            chunk = []
    out.write(("".join(chunk) + '</sheetData>'
               '<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>'
               '</worksheet>').encode())


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    rows = int(sys.argv[2]) if len(sys.argv) == 3 else 100000
    # A fixed time stamp keeps the output byte for byte the same.
    stamp = (2024, 1, 1, 0, 0, 0)

    def entry(name):
        info = zipfile.ZipInfo(name, stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        return info

    with zipfile.ZipFile(sys.argv[1], "w") as z:
        z.writestr(entry("[Content_Types].xml"), CONTENT_TYPES)
        z.writestr(entry("_rels/.rels"), PACKAGE_RELS)
        z.writestr(entry("xl/workbook.xml"), WORKBOOK)
        z.writestr(entry("xl/_rels/workbook.xml.rels"), WORKBOOK_RELS)
        z.writestr(entry("xl/styles.xml"), STYLES)
        with z.open(entry("xl/sharedStrings.xml"), "w") as out:
            write_shared_strings(out, shared_strings(rows))
        with z.open(entry("xl/worksheets/sheet1.xml"), "w") as out:
            write_sheet(out, rows)


if __name__ == "__main__":
    main()
