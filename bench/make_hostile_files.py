#!/usr/bin/env python3
"""Writes the hostile files at full size into DIR, and DIR/cases.tsv listing
them for bench/run_hostile_files.sh: the case, the file, the formats it is
saved to after the read ("reopen" reads the saved .ods again) and what it is.

    bench/make_hostile_files.py DIR [CASE...]

CASE is a case's number ("1", "20"); without any, every case is written. The
files are small (a few MB at most) however much they unpack to. Standard
library only: the encrypted cases use the compound file and the key of
tools/make_encrypted_xlsx.py with the small AES below.
"""
import os
import random
import struct
import sys
import zipfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import make_encrypted_xlsx as ole  # noqa: E402
from cell_names import cell_range, column_letters  # noqa: E402

REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
MAIN_NS = f'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="{REL}"'
DRAWING_NS = (
    'xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" '
    'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
    f'xmlns:r="{REL}" xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"'
)
CHART_NS = (
    'xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" '
    f'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="{REL}"'
)
ODS_NS = (
    'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
    'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
    'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
    'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
    'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
    'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
    'xmlns:xlink="http://www.w3.org/1999/xlink" '
    'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
    'xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0" office:version="1.3"'
)
MANIFEST_NS = 'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3"'
XML_HEAD = '<?xml version="1.0" encoding="UTF-8"?>\n'
CHUNK = 1 << 20
STRIDE = 1 << 16


# ---------------------------------------------------------------- packages


def write_zip(path, parts):
    """parts: (name, data) in order; data is text, bytes, or a function that is
    given the open entry and writes the part in pieces (for the huge ones)."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts:
            if callable(data):
                with z.open(name, "w", force_zip64=True) as f:
                    data(f)
            elif name == "mimetype":
                z.writestr(name, data, compress_type=zipfile.ZIP_STORED)
            else:
                z.writestr(name, data)


def repeated(head, unit, total_bytes, tail):
    """A part writer: head, unit repeated until the part is about total_bytes, tail. An
    element of its own every 64 KB keeps the part packing at about 900 to 1: more than
    1000 to 1 is refused as a ZIP bomb before the part is ever read."""

    def write(f):
        f.write(head.encode())
        run = unit * (STRIDE // len(unit))
        written = 0
        while written < total_bytes:
            piece = "".join(run + f'<x n="{written + i}"/>' for i in range(0, CHUNK, STRIDE)).encode()
            f.write(piece)
            written += len(piece)
        f.write(tail.encode())

    return write


def rels(items):
    body = "".join(f'<Relationship Id="{i}" Type="{REL}/{t}" Target="{target}"/>' for i, t, target in items)
    return XML_HEAD + f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{body}</Relationships>'


def xlsx(path, sheet_children, parts=(), sheet_rels=(), sheet_data="<sheetData/>"):
    """One sheet "Sheet1": sheet_data, then sheet_children (drawing, comments, formats);
    parts adds or replaces any part."""
    content_types = (
        XML_HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>'
        '<Default Extension="bmp" ContentType="image/bmp"/>'
        '<Override PartName="/xl/workbook.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>'
    )
    all_parts = {
        "[Content_Types].xml": content_types,
        "_rels/.rels": rels([("rId1", "officeDocument", "xl/workbook.xml")]),
        "xl/workbook.xml": XML_HEAD
        + f'<workbook {MAIN_NS}><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>',
    }
    if callable(sheet_data):
        all_parts["xl/worksheets/sheet1.xml"] = sheet_data
    else:
        all_parts["xl/worksheets/sheet1.xml"] = XML_HEAD + f"<worksheet {MAIN_NS}>{sheet_data}{sheet_children}</worksheet>"
    if sheet_rels:
        all_parts["xl/worksheets/_rels/sheet1.xml.rels"] = rels(sheet_rels)
    all_parts.update(dict(parts))
    workbook_rels = [("rId1", "worksheet", "worksheets/sheet1.xml")]
    for kind in ("styles", "sharedStrings"):
        if f"xl/{kind}.xml" in all_parts:
            workbook_rels.append((f"rId{len(workbook_rels) + 1}", kind, f"{kind}.xml"))
    all_parts["xl/_rels/workbook.xml.rels"] = rels(workbook_rels)
    write_zip(path, list(all_parts.items()))


def number_rows(values):
    return "<sheetData>" + "".join(f'<row r="{i + 1}"><c r="A{i + 1}"><v>{v}</v></c></row>' for i, v in enumerate(values)) + "</sheetData>"


def marker(name, col, row):
    return f"<xdr:{name}><xdr:col>{col}</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>{row}</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:{name}>"


def chart_anchor(shape_id, row, rel_id="rId1"):
    return (
        f'<xdr:twoCellAnchor>{marker("from", 1, row)}{marker("to", 5, row + 10)}<xdr:graphicFrame macro="">'
        f'<xdr:nvGraphicFramePr><xdr:cNvPr id="{shape_id}" name="Chart {shape_id}"/><xdr:cNvGraphicFramePr/>'
        '</xdr:nvGraphicFramePr><xdr:xfrm/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">'
        f'<c:chart r:id="{rel_id}"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor>'
    )


def picture_anchor(shape_id, from_row, to_col, to_row, rel_id="rId1"):
    return (
        f'<xdr:twoCellAnchor>{marker("from", 0, from_row)}{marker("to", to_col, to_row)}<xdr:pic><xdr:nvPicPr>'
        f'<xdr:cNvPr id="{shape_id}" name="Picture {shape_id}"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill>'
        f'<a:blip r:embed="{rel_id}"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr/></xdr:pic>'
        "<xdr:clientData/></xdr:twoCellAnchor>"
    )


def drawing(anchors):
    return XML_HEAD + f"<xdr:wsDr {DRAWING_NS}>{anchors}</xdr:wsDr>"


def series(count, ref="Sheet1!$A$1:$A$3", kind="c:val"):
    return "".join(
        f'<c:ser><c:idx val="{i}"/><c:order val="{i}"/><{kind}><c:numRef><c:f>{ref}</c:f></c:numRef></{kind}></c:ser>'
        for i in range(count)
    )


def chart_part(plot, space_children=""):
    return (
        XML_HEAD + f"<c:chartSpace {CHART_NS}><c:chart><c:plotArea>{plot}"
        '<c:catAx><c:axId val="1"/><c:crossAx val="2"/></c:catAx><c:valAx><c:axId val="2"/><c:crossAx val="1"/></c:valAx>'
        f"</c:plotArea></c:chart>{space_children}</c:chartSpace>"
    )


def bar_chart(body):
    return f'<c:barChart><c:barDir val="col"/><c:grouping val="clustered"/>{body}<c:axId val="1"/><c:axId val="2"/></c:barChart>'


def chart_package(path, chart, frames, sheet_data, chart_rels=(), extra=()):
    """Sheet1 with a drawing of `frames` frames that all show xl/charts/chart1.xml."""
    parts = [
        ("xl/drawings/drawing1.xml", drawing("".join(chart_anchor(i + 2, i * 12) for i in range(frames)))),
        ("xl/drawings/_rels/drawing1.xml.rels", rels([("rId1", "chart", "../charts/chart1.xml")])),
        ("xl/charts/chart1.xml", chart),
    ]
    if chart_rels:
        parts.append(("xl/charts/_rels/chart1.xml.rels", rels(chart_rels)))
    xlsx(path, '<drawing r:id="rId1"/>', parts + list(extra), [("rId1", "drawing", "../drawings/drawing1.xml")], sheet_data)


def ods(path, tables, objects=(), files=(), manifest_extra="", automatic_styles=""):
    """tables: the office:spreadsheet body; objects: (folder, content.xml) of chart objects;
    files: further (name, data, media type) entries."""
    manifest = '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
    manifest += '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
    manifest += '<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>'
    entries = []
    for folder, content in objects:
        manifest += f'<manifest:file-entry manifest:full-path="{folder}/" manifest:media-type="application/vnd.oasis.opendocument.chart"/>'
        manifest += f'<manifest:file-entry manifest:full-path="{folder}/content.xml" manifest:media-type="text/xml"/>'
        entries.append((f"{folder}/content.xml", content))
    for name, data, media in files:
        manifest += f'<manifest:file-entry manifest:full-path="{name}" manifest:media-type="{media}"/>'
        entries.append((name, data))
    manifest += manifest_extra
    write_zip(
        path,
        [
            ("mimetype", "application/vnd.oasis.opendocument.spreadsheet"),
            ("META-INF/manifest.xml", XML_HEAD + f"<manifest:manifest {MANIFEST_NS}>{manifest}</manifest:manifest>"),
            ("styles.xml", XML_HEAD + f"<office:document-styles {ODS_NS}><office:styles/></office:document-styles>"),
            (
                "content.xml",
                XML_HEAD + f"<office:document-content {ODS_NS}><office:automatic-styles>{automatic_styles}"
                f"</office:automatic-styles><office:body><office:spreadsheet>{tables}</office:spreadsheet></office:body>"
                "</office:document-content>",
            ),
        ]
        + entries,
    )


def ods_table(shapes, values):
    rows = "".join(
        f'<table:table-row><table:table-cell office:value-type="float" office:value="{v}"/></table:table-row>' for v in values
    )
    return f'<table:table table:name="Sheet1"><table:shapes>{shapes}</table:shapes><table:table-column/>{rows}</table:table>'


def ods_frame(href, y_mm=0, kind="object"):
    return (
        f'<draw:frame svg:width="120mm" svg:height="80mm" svg:x="10mm" svg:y="{y_mm}mm">'
        f'<draw:{kind} xlink:href="{href}"/></draw:frame>'
    )


def ods_chart(plot, styles=""):
    return (
        XML_HEAD + f"<office:document-content {ODS_NS}><office:automatic-styles>{styles}</office:automatic-styles>"
        f'<office:body><office:chart><chart:chart chart:class="chart:bar" svg:width="120mm" svg:height="80mm">'
        f"<chart:plot-area>{plot}</chart:plot-area></chart:chart></office:chart></office:body></office:document-content>"
    )


def ods_series(count, rng="Sheet1.A1:Sheet1.A3", children=""):
    return f'<chart:series chart:values-cell-range-address="{rng}" chart:class="chart:bar">{children}</chart:series>' * count


def chart_style(name, color):
    return (
        f'<style:style style:name="{name}" style:family="chart">'
        f'<style:graphic-properties draw:fill="solid" draw:fill-color="#{color:06X}"/></style:style>'
    )


def bmp(width, height):
    """A 24-bit BMP of width x height pixels, black but for 16 random bytes every 64 KB
    (so that it packs below the ZIP-bomb ratio of 1000 to 1), written in pieces."""
    row = ((width * 3 + 3) // 4) * 4
    size = 54 + row * height
    rng = random.Random(5)

    def write(f):
        f.write(b"BM" + struct.pack("<IHHI", size, 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, row * height, 2835, 2835, 0, 0))
        left = row * height
        while left > 0:
            piece = bytes(STRIDE - 16) + bytes(rng.randrange(256) for _ in range(16))
            f.write(piece[:left])
            left -= len(piece)

    return write


def png(width, height):
    """A small PNG of one grey pixel row per line, of its own for each size."""

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = (b"\0" + b"\x80" * width) * height
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
        + chunk(b"IDAT", zlib.compress(raw))
        + chunk(b"IEND", b"")
    )


# ---------------------------------------------------------------- AES for the encrypted cases


def _aes_sbox():
    def mul(a, b):
        p = 0
        while b:
            if b & 1:
                p ^= a
            a = ((a << 1) ^ (0x11B if a & 0x80 else 0)) & 0xFF
            b >>= 1
        return p

    def inverse(a):
        r = 1
        for _ in range(254):
            r = mul(r, a)
        return r if a else 0

    def rotl(b, n):
        return ((b << n) | (b >> (8 - n))) & 0xFF

    box = []
    for a in range(256):
        b = inverse(a)
        box.append(b ^ rotl(b, 1) ^ rotl(b, 2) ^ rotl(b, 3) ^ rotl(b, 4) ^ 0x63)
    return box, mul


SBOX, GF_MUL = _aes_sbox()


def aes_ecb(key, data):
    """AES-128 in ECB mode, encrypting only: what the encrypted cases need."""
    assert len(key) == 16 and len(data) % 16 == 0
    words = [list(key[i : i + 4]) for i in range(0, 16, 4)]
    rcon = 1
    for i in range(4, 44):
        w = list(words[i - 1])
        if i % 4 == 0:
            w = [SBOX[b] for b in w[1:] + w[:1]]
            w[0] ^= rcon
            rcon = GF_MUL(rcon, 2)
        words.append([a ^ b for a, b in zip(words[i - 4], w)])
    round_keys = [sum(words[r * 4 : r * 4 + 4], []) for r in range(11)]
    out = bytearray()
    for at in range(0, len(data), 16):
        s = [a ^ b for a, b in zip(data[at : at + 16], round_keys[0])]
        for r in range(1, 11):
            s = [SBOX[b] for b in s]
            s = [s[row + 4 * ((col + row) % 4)] for col in range(4) for row in range(4)]
            if r < 10:
                mixed = []
                for c in range(4):
                    a0, a1, a2, a3 = s[4 * c : 4 * c + 4]
                    mixed += [
                        GF_MUL(a0, 2) ^ GF_MUL(a1, 3) ^ a2 ^ a3,
                        a0 ^ GF_MUL(a1, 2) ^ GF_MUL(a2, 3) ^ a3,
                        a0 ^ a1 ^ GF_MUL(a2, 2) ^ GF_MUL(a3, 3),
                        GF_MUL(a0, 3) ^ a1 ^ a2 ^ GF_MUL(a3, 2),
                    ]
                s = mixed
            s = [a ^ b for a, b in zip(s, round_keys[r])]
        out += bytes(s)
    return bytes(out)


# ---------------------------------------------------------------- the cases

CASES = {}


def case(number, name, saves, what):
    def register(make):
        CASES[number] = (name, saves, what, make)
        return make

    return register


@case(1, "01_repeated_points.ods", "ods xlsx", "100 series, each one data-point repeated 1,048,576 times")
def _(path):
    styles = chart_style("p1", 0xFF0000)
    plot = ods_series(100, children='<chart:data-point chart:repeated="1048576" chart:style-name="p1"/>')
    ods(path, ods_table(ods_frame("./Object 1"), [1, 2, 3]), [("Object 1", ods_chart(plot, styles))])


@case(2, "02_styled_points.ods", "ods", "one series of 25,000 points, each with a style of its own")
def _(path):
    styles = "".join(chart_style(f"p{i}", i * 613) for i in range(25000))
    points = "".join(f'<chart:data-point chart:style-name="p{i}"/>' for i in range(25000))
    plot = ods_series(1, "Sheet1.A1:Sheet1.A25000", points)
    ods(path, ods_table(ods_frame("./Object 1"), range(25000)), [("Object 1", ods_chart(plot, styles))])


@case(3, "03_series_to_row_2147483647.ods", "ods xlsx", "three series over A1:A2147483647")
def _(path):
    plot = ods_series(3, "Sheet1.A1:Sheet1.A2147483647")
    ods(path, ods_table(ods_frame("./Object 1"), [1, 2, 3]), [("Object 1", ods_chart(plot))])


@case(4, "04_chart_in_40000_frames.xlsx", "", "one chart part of 200 series shown by 40,000 frames")
def _(path):
    chart_package(path, chart_part(bar_chart(series(200))), 40000, number_rows([1, 2, 3]))


@case(5, "05_chart_picture_fill_200MB.xlsx", "", "one chart filled with a 200 MB BMP, shown by 16 frames")
def _(path):
    fill = '<c:spPr><a:blipFill><a:blip r:embed="rId1"/><a:stretch><a:fillRect/></a:stretch></a:blipFill></c:spPr>'
    chart_package(
        path,
        chart_part(bar_chart(series(1)), fill),
        16,
        number_rows([1, 2, 3]),
        [("rId1", "image", "../media/image1.bmp")],
        [("xl/media/image1.bmp", bmp(8192, 8533))],
    )


@case(6, "06_picture_in_10_frames.ods", "", "one 200 MB BMP listed 10 times in the manifest and shown by 10 frames")
def _(path):
    name = "Pictures/big.bmp"
    frames = "".join(ods_frame(name, i * 90, "image") for i in range(10))
    again = f'<manifest:file-entry manifest:full-path="{name}" manifest:media-type="image/bmp"/>' * 9
    ods(path, ods_table(frames, [1]), files=[(name, bmp(8192, 8533), "image/bmp")], manifest_extra=again)


@case(7, "07_cf_16000_blocks.xlsx", "", "one conditional format whose sqref lists 16,000 blocks of 64 x 64 cells")
def _(path):
    sqref = " ".join(cell_range((i // 200) * 64, (i % 200) * 64, (i // 200) * 64 + 63, (i % 200) * 64 + 63) for i in range(16000))
    xlsx(path, f'<conditionalFormatting sqref="{sqref}"><cfRule type="duplicateValues" priority="1"/></conditionalFormatting>')


@case(8, "08_drawing_160MB.xlsx", "", "a drawing part of 160 MB of empty elements")
def _(path):
    part = repeated(XML_HEAD + f"<xdr:wsDr {DRAWING_NS}>", "<a/>", 160 << 20, "</xdr:wsDr>")
    xlsx(
        path,
        '<drawing r:id="rId1"/>',
        [("xl/drawings/drawing1.xml", part)],
        [("rId1", "drawing", "../drawings/drawing1.xml")],
    )


def styles_part(children):
    return XML_HEAD + f"<styleSheet {MAIN_NS}>{children}</styleSheet>"


@case(9, "09a_styles_250MB_empty.xlsx", "", "styles.xml of 250 MB of empty elements")
def _(path):
    part = repeated(XML_HEAD + f"<styleSheet {MAIN_NS}>", "<a/>", 250 << 20, "</styleSheet>")
    xlsx(path, "", [("xl/styles.xml", part)])


@case(9.5, "09b_styles_250MB_xf.xlsx", "", "styles.xml of 250 MB of cellXfs (4.6 million xf); A1 uses the last")
def _(path):
    unit = '<xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>'
    count = (250 << 20) // len(unit)
    head = (
        XML_HEAD + f'<styleSheet {MAIN_NS}><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
        '<fills count="1"><fill><patternFill patternType="none"/></fill></fills><borders count="1"><border/></borders>'
        f'<cellXfs count="{count}">'
    )

    def write(f):
        f.write(head.encode())
        block = unit * 10000
        for _ in range(count // 10000):
            f.write(block.encode())
        f.write((unit * (count % 10000)).encode())
        f.write(b"</cellXfs></styleSheet>")

    xlsx(path, "", [("xl/styles.xml", write)], sheet_data=f'<sheetData><row r="1"><c r="A1" s="{count - 1}"><v>1</v></c></row></sheetData>')


@case(10, "10_cf_100000_one_cell.xlsx", "", "100,000 one-cell conditional formats")
def _(path):
    formats = "".join(
        f'<conditionalFormatting sqref="A{i + 1}"><cfRule type="cellIs" dxfId="0" priority="{i + 1}" operator="equal">'
        "<formula>0</formula></cfRule></conditionalFormatting>"
        for i in range(100000)
    )
    styles = styles_part('<dxfs count="1"><dxf><fill><patternFill><bgColor rgb="FFFF0000"/></patternFill></fill></dxf></dxfs>')
    xlsx(path, formats, [("xl/styles.xml", styles)])


@case(11, "11_pictures_100000.xlsx", "", "100,000 pictures, each a PNG of its own through its own relationship")
def _(path):
    count = 100000
    anchors = "".join(picture_anchor(i + 2, i, 2, i + 1, f"rId{i + 1}") for i in range(count))
    items = [(f"rId{i + 1}", "image", f"../media/image{i + 1}.png") for i in range(count)]
    media = [(f"xl/media/image{i + 1}.png", png(1 + i % 300, 1 + i // 300)) for i in range(count)]
    xlsx(
        path,
        '<drawing r:id="rId1"/>',
        [("xl/drawings/drawing1.xml", drawing(anchors)), ("xl/drawings/_rels/drawing1.xml.rels", rels(items))] + media,
        [("rId1", "drawing", "../drawings/drawing1.xml")],
    )


@case(12, "12a_chart_300000_series.xlsx", "ods", "one chart part of 300,000 series")
def _(path):
    chart_package(path, chart_part(bar_chart(series(300000))), 1, number_rows([1, 2, 3]))


@case(12.5, "12b_chart_300000_series.ods", "ods", "one chart object of 300,000 series")
def _(path):
    ods(path, ods_table(ods_frame("./Object 1"), [1, 2, 3]), [("Object 1", ods_chart(ods_series(300000)))])


@case(13, "13_custom_props_100000.xlsx", "", "100,000 custom document properties")
def _(path):
    props = "".join(
        f'<property fmtid="{{D5CDD505-2E9C-101B-9397-08002B2CF9AE}}" pid="{i + 2}" name="Property{i}"><vt:lpwstr>value {i}</vt:lpwstr></property>'
        for i in range(100000)
    )
    custom = (
        XML_HEAD + '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" '
        f'xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">{props}</Properties>'
    )
    xlsx(path, "", [("docProps/custom.xml", custom)])


@case(14, "14_chart_objects_25000.ods", "", "25,000 chart objects, each in a frame of its own")
def _(path):
    count = 25000
    frames = "".join(ods_frame(f"./Object {i + 1}", (i % 100) * 90) for i in range(count))
    objects = [(f"Object {i + 1}", ods_chart(ods_series(1))) for i in range(count)]
    ods(path, ods_table(frames, [1, 2, 3]), objects)


def picture_package(path, anchors):
    xlsx(
        path,
        '<drawing r:id="rId1"/>',
        [
            ("xl/drawings/drawing1.xml", drawing(anchors)),
            ("xl/drawings/_rels/drawing1.xml.rels", rels([("rId1", "image", "../media/image1.png")])),
            ("xl/media/image1.png", png(40, 40)),
        ],
        [("rId1", "drawing", "../drawings/drawing1.xml")],
        '<sheetData><row r="3" ht="30" customHeight="1"/></sheetData>',
    )


@case(15, "15_pictures_to_row_2147483647.xlsx", "", "four pictures anchored from row 0 to row 2147483647")
def _(path):
    picture_package(path, "".join(picture_anchor(i + 2, 0, 3, 2147483647) for i in range(4)))


@case(16, "16_stock_chart_to_row_2147483648.xlsx", "ods", "a stock chart of four series over A1:A2147483648")
def _(path):
    plot = (
        series(4, "Sheet1!$A$1:$A$2147483648")
        + '<c:hiLowLines/><c:upDownBars><c:upBars/><c:downBars/></c:upDownBars><c:axId val="1"/><c:axId val="2"/>'
    )
    sheet = '<sheetData><row r="1"><c r="A1"><v>1</v></c></row><row r="500001"><c r="A500001"><v>2</v></c></row></sheetData>'
    chart_package(path, chart_part(f"<c:stockChart>{plot}</c:stockChart>"), 1, sheet)


@case(17, "17_picture_at_row_4294967296.xlsx", "", "a picture anchored at row 4294967296 (2^32)")
def _(path):
    picture_package(path, picture_anchor(2, 4294967296, 3, 4294967297))


@case(18, "18_million_cells_10KB_text.xlsx", "ods reopen", "1,000 x 1,000 cells of one shared 10 KB text")
def _(path):
    text = ("Quorvel " * 1280)[:10240]
    sst = XML_HEAD + f'<sst {MAIN_NS.split(" xmlns:r")[0]} count="1000000" uniqueCount="1"><si><t>{text}</t></si></sst>'

    def sheet(f):
        f.write((XML_HEAD + f"<worksheet {MAIN_NS}><sheetData>").encode())
        cols = [column_letters(c) for c in range(1000)]
        for r in range(1, 1001):
            f.write((f'<row r="{r}">' + "".join(f'<c r="{c}{r}" t="s"><v>0</v></c>' for c in cols) + "</row>").encode())
        f.write(b"</sheetData></worksheet>")

    xlsx(path, "", [("xl/sharedStrings.xml", sst)], sheet_data=sheet)


@case(19, "19_comments_beyond_the_sheet.xlsx", "", "comments at XFE1, A1048577, A4294967295 and B2")
def _(path):
    comments = "".join(
        f'<comment ref="{ref}" authorId="0"><text><t>at {ref}</t></text></comment>' for ref in ("XFE1", "A1048577", "A4294967295", "B2")
    )
    xlsx(
        path,
        '<legacyDrawing r:id="rId2"/>',
        [("xl/comments1.xml", XML_HEAD + f"<comments {MAIN_NS}><authors><author>A</author></authors><commentList>{comments}</commentList></comments>")],
        [("rId1", "comments", "../comments1.xml"), ("rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml")],
    )


PASSWORD = "celvane"  # bench/run_hostile_files.sh reads with it


def encrypted(path, streams_of):
    """A compound file of standard encryption (AES-128) of a one-cell package;
    streams_of(info, package) gives the streams to write."""
    plain = path + ".plain.xlsx"
    xlsx(plain, "", sheet_data=number_rows([42]))
    with open(plain, "rb") as f:
        package = f.read()
    os.remove(plain)
    rng = random.Random(20)
    salt = bytes(rng.randrange(256) for _ in range(16))
    verifier = bytes(rng.randrange(256) for _ in range(16))
    key = ole.derive_key(PASSWORD, salt, 128)
    info = ole.encryption_info(key, 128, salt, verifier, 4, encrypt=aes_ecb)
    data = ole.compound_file(streams_of(info, ole.encrypted_package(key, package, rng, encrypt=aes_ecb)))
    with open(path, "wb") as f:
        f.write(data)
    return data


@case(20, "20a_encrypted_control.xlsx", "", "encrypted package, whole: A1 = 42 (the control)")
def _(path):
    encrypted(path, lambda info, package: [("EncryptionInfo", info), ("EncryptedPackage", package)])


@case(20.1, "20b_encrypted_cut_short.xlsx", "", "encrypted package cut to half its stated size")
def _(path):
    encrypted(path, lambda info, package: [("EncryptionInfo", info), ("EncryptedPackage", package[: len(package) // 2])])


@case(20.2, "20c_encrypted_claims_2p63.xlsx", "", "encrypted package stating 2^63 bytes")
def _(path):
    encrypted(path, lambda info, package: [("EncryptionInfo", info), ("EncryptedPackage", struct.pack("<Q", 1 << 63) + package[8:])])


@case(20.3, "20d_encrypted_no_package.xlsx", "", "encryption information without the EncryptedPackage stream")
def _(path):
    encrypted(path, lambda info, package: [("EncryptionInfo", info)])


@case(20.4, "20e_sector_shift_30.xlsx", "", "the control's compound file with sector shift 30 (1 GB sectors)")
def _(path):
    data = bytearray(encrypted(path, lambda info, package: [("EncryptionInfo", info), ("EncryptedPackage", package)]))
    data[30:32] = struct.pack("<H", 30)
    with open(path, "wb") as f:
        f.write(data)


@case(21, "21_a1_and_xfd1048576.xlsx", "csv slk html ods xls",
      "A1 and XFD1048576: a used range of 17 G positions, two cells")
def _(path):
    xlsx(path, "", sheet_data='<sheetData><row r="1"><c r="A1"><v>1</v></c></row>'
         '<row r="1048576"><c r="XFD1048576"><v>2</v></c></row></sheetData>')


@case(22, "22_sylk_reference_far_past_the_sheet.slk", "ods", "a SYLK formula of R2147483647C2147483647")
def _(path):
    with open(path, "w", newline="") as f:
        f.write("ID;PXYZ\r\nC;Y1;X1;K1\r\nC;Y1;X2;K0;ER2147483647C2147483647\r\nC;Y2;X1;K2;ER1C1*2\r\nE\r\n")


@case(23, "23_a_report_of_the_first_quarter_of_2026_by_region.csv", "xlsx xls",
      "a CSV file whose name without extension is 48 characters long")
def _(path):
    with open(path, "w", newline="") as f:
        f.write("a,b\r\n1,2\r\n")


@case(24, "24_cells_in_column_2000.xlsx", "ods xls", "cells in A1 and BXX1 (column 2,000), past .ods and .xls")
def _(path):
    xlsx(path, "", sheet_data=f'<sheetData><row r="1"><c r="A1"><v>1</v></c><c r="{column_letters(1999)}1"><v>2</v></c>'
         "</row></sheetData>")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    wanted = {int(a) for a in sys.argv[2:]}
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "cases.tsv"), "w") as listing:
        for number in sorted(CASES):
            name, saves, what, make = CASES[number]
            if wanted and int(number) not in wanted:
                continue
            path = os.path.join(folder, name)
            make(path)
            # "-": no save (an empty field would vanish between two tabs for the shell's read).
            listing.write(f"{name.split('_')[0]}\t{name}\t{saves or '-'}\t{what}\n")
            print(f"{name}: {os.path.getsize(path):,} bytes", flush=True)


if __name__ == "__main__":
    main()
