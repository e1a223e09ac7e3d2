#!/usr/bin/env python3
"""Writes the small .xlsx packages whose structure the reader must cope with:
workbook_elsewhere.xlsx (the workbook part is not at xl/workbook.xml; its
relationships use relative and absolute targets), duplicate_entries.xlsx (a
sheet part stored twice, and a second entry whose name differs only in case)
crc_mismatch.xlsx (a sheet entry whose stored CRC is wrong),
with_comment.xlsx (a cell comment), with_chart.xlsx (a chart frame in a
drawing, whose chart part holds an empty chart), stored_results.xlsx
(formulas whose stored values differ from what they calculate: RAND(), a
formula over it, one over a number, and a constant formula holding a stale
value) and unread_parts.xlsx (two pivot tables and a VBA project, which the
reader passes over)."""
import os
import struct
import warnings
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
MAIN = ('xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"


def rels(items):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<Relationships xmlns="%s">' % PKG +
            "".join('<Relationship Id="%s" Type="%s%s" Target="%s"/>' % i for i in items) +
            "</Relationships>")


def types(overrides):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>' +
            "".join('<Override PartName="/%s" ContentType="application/vnd.openxmlformats-officedocument.'
                    'spreadsheetml.%s+xml"/>' % o for o in overrides) + "</Types>")


def workbook(sheets):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<workbook %s><sheets>' % MAIN +
            "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (n, i + 1, i + 1)
                    for i, n in enumerate(sheets)) + "</sheets></workbook>")


def sheet(rows):
    return '<?xml version="1.0" encoding="UTF-8"?>\n<worksheet %s><sheetData>%s</sheetData></worksheet>' % (
        MAIN, rows)


STYLES = ('<?xml version="1.0" encoding="UTF-8"?>\n<styleSheet %s>'
          '<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font>'
          '<font><b/><sz val="11"/><name val="Calibri"/></font></fonts>'
          '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
          '<borders count="1"><border/></borders>'
          '<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>'
          '<xf numFmtId="0" fontId="1" fillId="0" borderId="0" applyFont="1"/></cellXfs></styleSheet>') % MAIN
STRINGS = ('<?xml version="1.0" encoding="UTF-8"?>\n<sst %s count="1" uniqueCount="1"><si><t>moved</t></si></sst>'
           % MAIN)


def write(name, entries):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        with zipfile.ZipFile(os.path.join(HERE, name), "w", zipfile.ZIP_DEFLATED) as z:
            for entry, text in entries:
                info = zipfile.ZipInfo(entry, (2024, 1, 1, 0, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, text)


def plain(sheet1):
    return [
        ("[Content_Types].xml", types([("xl/workbook.xml", "sheet.main"), ("xl/worksheets/sheet1.xml", "worksheet")])),
        ("_rels/.rels", rels([("rId1", REL, "officeDocument", "xl/workbook.xml")])),
        ("xl/workbook.xml", workbook(["Data"])),
        ("xl/_rels/workbook.xml.rels", rels([("rId1", REL, "worksheet", "worksheets/sheet1.xml")])),
        ("xl/worksheets/sheet1.xml", sheet1),
    ]


write("workbook_elsewhere.xlsx", [
    ("[Content_Types].xml", types([("book/main.xml", "sheet.main"), ("book/tabs/one.xml", "worksheet"),
                                   ("tabs2/two.xml", "worksheet"), ("look/s.xml", "styles"),
                                   ("book/text.xml", "sharedStrings")])),
    ("_rels/.rels", rels([("rId1", REL, "officeDocument", "/book/main.xml")])),
    ("book/main.xml", workbook(["One", "Two"])),
    ("book/_rels/main.xml.rels", rels([("rId1", REL, "worksheet", "tabs/one.xml"),
                                       ("rId2", REL, "worksheet", "../tabs2/two.xml"),
                                       ("rId3", REL, "styles", "/look/s.xml"),
                                       ("rId4", REL, "sharedStrings", "text.xml")])),
    ("book/tabs/one.xml", sheet('<row r="1"><c r="A1" t="s" s="1"><v>0</v></c></row>')),
    ("tabs2/two.xml", sheet('<row r="1"><c r="A1"><v>2</v></c></row>')),
    ("look/s.xml", STYLES),
    ("book/text.xml", STRINGS),
])

first = sheet('<row r="1"><c r="A1"><v>1</v></c></row>')
write("duplicate_entries.xlsx", plain(first) + [
    ("xl/worksheets/sheet1.xml", sheet('<row r="1"><c r="A1"><v>99</v></c></row>')),
    ("XL/Worksheets/Sheet1.xml", sheet('<row r="1"><c r="A1"><v>98</v></c></row>')),
])

write("crc_mismatch.xlsx", plain(sheet('<row r="1"><c r="A1"><v>5</v></c><c r="B1"><v>6</v></c></row>')))
# Spoil the stored CRC of the sheet entry in its local header and in the central directory.
path = os.path.join(HERE, "crc_mismatch.xlsx")
data = bytearray(open(path, "rb").read())
with zipfile.ZipFile(path) as z:
    info = z.getinfo("xl/worksheets/sheet1.xml")
    bad = info.CRC ^ 0x5A5A5A5A
    struct.pack_into("<I", data, info.header_offset + 14, bad)
    central = data.find(b"PK\x01\x02")
    while struct.unpack_from("<I", data, central + 42)[0] != info.header_offset:
        central = data.find(b"PK\x01\x02", central + 4)
    struct.pack_into("<I", data, central + 16, bad)
open(path, "wb").write(data)

commented = plain(sheet('<row r="1"><c r="A1"><v>1</v></c></row>').replace(
    "</sheetData>", '</sheetData><legacyDrawing r:id="rId2"/>'))
commented[3] = ("xl/_rels/workbook.xml.rels", rels([("rId1", REL, "worksheet", "worksheets/sheet1.xml")]))
write("with_comment.xlsx", commented + [
    ("xl/worksheets/_rels/sheet1.xml.rels", rels([("rId1", REL, "comments", "../comments1.xml"),
                                                  ("rId2", REL, "vmlDrawing", "../drawings/vmlDrawing1.vml")])),
    ("xl/comments1.xml", '<?xml version="1.0" encoding="UTF-8"?>\n<comments %s><authors><author>me</author>'
                         '</authors><commentList><comment ref="A1" authorId="0"><text><t>note</t></text>'
                         '</comment></commentList></comments>' % MAIN),
    ("xl/drawings/vmlDrawing1.vml", '<xml xmlns:v="urn:schemas-microsoft-com:vml"/>'),
])

charted = plain(sheet('<row r="1"><c r="A1"><v>1</v></c></row>').replace(
    "</sheetData>", '</sheetData><drawing r:id="rId1"/>'))
write("with_chart.xlsx", charted + [
    ("xl/worksheets/_rels/sheet1.xml.rels", rels([("rId1", REL, "drawing", "../drawings/drawing1.xml")])),
    ("xl/drawings/drawing1.xml",
     '<?xml version="1.0" encoding="UTF-8"?>\n<xdr:wsDr '
     'xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" '
     'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
     'xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><xdr:twoCellAnchor>'
     '<xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff>'
     '</xdr:from><xdr:to><xdr:col>5</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>9</xdr:row>'
     '<xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:graphicFrame macro=""><xdr:nvGraphicFramePr>'
     '<xdr:cNvPr id="2" name="Chart 1"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm>'
     '<a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm><a:graphic>'
     '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart r:id="rId1"/>'
     '</a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>'),
    ("xl/drawings/_rels/drawing1.xml.rels", rels([("rId1", REL, "chart", "../charts/chart1.xml")])),
    ("xl/charts/chart1.xml",
     '<?xml version="1.0" encoding="UTF-8"?>\n<c:chartSpace '
     'xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart/></c:chartSpace>'),
])

write("stored_results.xlsx", plain(sheet(
    '<row r="1"><c r="A1"><f>RAND()</f><v>0.7868</v></c><c r="B1"><v>5</v></c></row>'
    '<row r="2"><c r="A2"><f>A1*2</f><v>1.5736</v></c><c r="B2"><f>B1+1</f><v>6</v></c>'
    '<c r="C2"><f>1+1</f><v>7</v></c></row>')))

unread = plain(sheet('<row r="1"><c r="A1"><v>1</v></c></row>'))
unread[3] = ("xl/_rels/workbook.xml.rels", rels([
    ("rId1", REL, "worksheet", "worksheets/sheet1.xml"),
    ("rId2", "http://schemas.microsoft.com/office/2006/relationships/", "vbaProject", "vbaProject.bin")]))
write("unread_parts.xlsx", unread + [
    ("xl/worksheets/_rels/sheet1.xml.rels", rels([("rId1", REL, "pivotTable", "../pivotTables/pivotTable1.xml"),
                                                  ("rId2", REL, "pivotTable", "../pivotTables/pivotTable2.xml")])),
    ("xl/vbaProject.bin", "not a real project"),
])
