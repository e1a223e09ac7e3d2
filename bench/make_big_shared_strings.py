#!/usr/bin/env python3
"""Writes an .xlsx of real size for the bound on parts read as a document.

xl/sharedStrings.xml holds N entries (about 100 MB for the default N), unique
texts of 8 characters, and the one sheet uses every entry once, 8 per row, with
a number cell beside each. With "short" the texts are 0 to 999 (1 to 3
characters, as codes are), which give the most parsed nodes per byte.

    bench/make_big_shared_strings.py OUT.xlsx [N] [short]
"""
import sys
import zipfile

from cell_names import column_letters

out = sys.argv[1]
n = int(sys.argv[2]) if len(sys.argv) > 2 else 4_400_000
cols = 8
SHORT = len(sys.argv) > 3
ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
rns = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    z.writestr('[Content_Types].xml', '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
    z.writestr('_rels/.rels', '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr('xl/workbook.xml', f'<?xml version="1.0" encoding="UTF-8"?><workbook {ns} {rns}><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr('xl/_rels/workbook.xml.rels', '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
    with z.open('xl/sharedStrings.xml', 'w', force_zip64=True) as f:
        f.write(f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst {ns} count="{n}" uniqueCount="{n}">'.encode())
        buf = []
        for i in range(n):
            buf.append(f'<si><t>{i%1000}</t></si>' if SHORT else f'<si><t>K{i:07d}</t></si>')
            if len(buf) == 100000:
                f.write(''.join(buf).encode()); buf = []
        f.write(''.join(buf).encode())
        f.write(b'</sst>')
    with z.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as f:
        f.write(f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet {ns} {rns}><sheetData>'.encode())
        buf = []
        rows = (n + cols - 1) // cols
        for r in range(rows):
            cells = ''.join(f'<c r="{column_letters(c)}{r+1}" t="s"><v>{r*cols+c}</v></c><c r="{column_letters(c+cols)}{r+1}"><v>{r*0.5}</v></c>' for c in range(cols) if r*cols+c < n)
            buf.append(f'<row r="{r+1}">{cells}</row>')
            if len(buf) == 20000:
                f.write(''.join(buf).encode()); buf = []
        f.write(''.join(buf).encode())
        f.write(b'</sheetData></worksheet>')
