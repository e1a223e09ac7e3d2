#!/usr/bin/env python3
"""Writes an .xlsx whose one part is a document far larger parsed than packed.

    bench/make_big_document_part.py OUT.xlsx styles [MB]    xl/styles.xml of MB (default 250) of
                                                            empty font elements
    bench/make_big_document_part.py OUT.xlsx drawing [MB]   the sheet's drawing of MB (default 160)
                                                            of empty elements

The sheet holds one number in A1, so that a read that leaves the drawing out
still shows a cell.
"""
import sys
import zipfile

out, kind = sys.argv[1], sys.argv[2]
mb = int(sys.argv[3]) if len(sys.argv) > 3 else (250 if kind == 'styles' else 160)
ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
rns = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
pkg = 'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"'
drawing = kind == 'drawing'


def write_big(z, name, head, item, tail):
    with z.open(name, 'w', force_zip64=True) as f:
        f.write(head.encode())
        chunk = (item * ((1 << 20) // len(item))).encode()
        for _ in range((mb << 20) // len(chunk)):
            f.write(chunk)
        f.write(tail.encode())


with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    z.writestr('[Content_Types].xml', '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/drawings/drawing1.xml" ContentType="application/vnd.openxmlformats-officedocument.drawing+xml"/></Types>')
    z.writestr('_rels/.rels', f'<?xml version="1.0" encoding="UTF-8"?><Relationships {pkg}><Relationship Id="rId1" Type="{rel}officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr('xl/workbook.xml', f'<?xml version="1.0" encoding="UTF-8"?><workbook {ns} {rns}><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr('xl/_rels/workbook.xml.rels', f'<?xml version="1.0" encoding="UTF-8"?><Relationships {pkg}><Relationship Id="rId1" Type="{rel}worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="{rel}styles" Target="styles.xml"/></Relationships>')
    z.writestr('xl/worksheets/sheet1.xml', f'<?xml version="1.0" encoding="UTF-8"?><worksheet {ns} {rns}><sheetData><row r="1"><c r="A1"><v>5</v></c></row></sheetData><drawing r:id="rId1"/></worksheet>')
    z.writestr('xl/worksheets/_rels/sheet1.xml.rels', f'<?xml version="1.0" encoding="UTF-8"?><Relationships {pkg}><Relationship Id="rId1" Type="{rel}drawing" Target="../drawings/drawing1.xml"/></Relationships>')
    xdr = 'xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"'
    if drawing:
        z.writestr('xl/styles.xml', f'<?xml version="1.0" encoding="UTF-8"?><styleSheet {ns}/>')
        write_big(z, 'xl/drawings/drawing1.xml', f'<?xml version="1.0" encoding="UTF-8"?><xdr:wsDr {xdr}>', '<a/>', '</xdr:wsDr>')
    else:
        z.writestr('xl/drawings/drawing1.xml', f'<?xml version="1.0" encoding="UTF-8"?><xdr:wsDr {xdr}/>')
        write_big(z, 'xl/styles.xml', f'<?xml version="1.0" encoding="UTF-8"?><styleSheet {ns}>', '<a/>', '</styleSheet>')
