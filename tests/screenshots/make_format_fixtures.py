#!/usr/bin/env python3
"""Writes two small hand-made xlsx packages for screenshots beside a peer's rendering:
conditional_formats.xlsx (cell rules, date and formula rules, both colour scales with several kinds
of stops, data bars over negative numbers or without their values, icon sets, reversed or without their values) and
cell_formats.xlsx (alignment without applyAlignment, every underline, numbers too wide, texts that
run into or stop at their neighbours, a merged cell beside a text).
  python3 tests/screenshots/make_format_fixtures.py /tmp/shots"""
import datetime
import os
import sys
import zipfile

MAIN = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
REL = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'


def col(c):
    return chr(ord('A') + c)


def cell(r, c, v, s=0):
    ref = f'{col(c)}{r + 1}'
    style = f' s="{s}"' if s else ''
    if isinstance(v, str):
        return f'<c r="{ref}" t="inlineStr"{style}><is><t>{v}</t></is></c>'
    return f'<c r="{ref}"{style}><v>{v}</v></c>'


def package(path, styles, sheet_data, tail='', cols=''):
    parts = {
        '[Content_Types].xml':
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
            '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
            '</Types>',
        '_rels/.rels':
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
            '</Relationships>',
        'xl/workbook.xml':
            f'<workbook {MAIN} {REL}><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>',
        'xl/_rels/workbook.xml.rels':
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
            '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
            '</Relationships>',
        'xl/styles.xml': f'<styleSheet {MAIN}>{styles}</styleSheet>',
        'xl/worksheets/sheet1.xml':
            f'<worksheet {MAIN} {REL}>{cols}<sheetData>{sheet_data}</sheetData>{tail}</worksheet>',
    }
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' + text)


BASE_STYLES = ('<fonts count="1"><font><sz val="10"/><name val="Liberation Sans"/></font></fonts>'
               '<fills count="2"><fill><patternFill patternType="none"/></fill>'
               '<fill><patternFill patternType="gray125"/></fill></fills>'
               '<borders count="1"><border/></borders>'
               '<cellStyleXfs count="1"><xf/></cellStyleXfs>')


def conditional_formats(path):
    styles = (BASE_STYLES + '<cellXfs count="2"><xf/><xf numFmtId="14" applyNumberFormat="1"/></cellXfs>'
              '<dxfs count="5">'
              '<dxf><font><b/><color rgb="FFFFFFFF"/></font><fill><patternFill><bgColor rgb="FFC00000"/>'
              '</patternFill></fill><border><bottom style="thick"><color rgb="FF00B050"/></bottom></border></dxf>'
              '<dxf><font><i/><u/><color rgb="FF0000FF"/></font></dxf>'
              '<dxf><fill><patternFill><bgColor rgb="FFFFFF00"/></patternFill></fill></dxf>'
              '<dxf><fill><patternFill><bgColor rgb="FFFFC000"/></patternFill></fill></dxf>'
              '<dxf><font><strike/><color rgb="FF00B050"/></font></dxf>'
              '</dxfs>')
    words = ['banana', 'apple', 'cherry', 'mango', 'grape', 'plum', 'orange', 'pear', 'lime', 'kiwi']
    dupes = [3, 7, 3, 1, 9, 7, 2, 5, 3, 8]
    heads = ['> 5', '2 colours', '3 colours', 'bars', 'arrows', 'ratings only', 'contains an',
             'duplicates', 'top 3', 'above avg', 'num/% stops', 'lights rev.', 'even', 'last 7 days', 'bars only']
    today = (datetime.date.today() - datetime.date(1899, 12, 30)).days
    rows = ['<row r="1">' + ''.join(cell(0, c, h) for c, h in enumerate(heads)) + '</row>']
    for r in range(1, 11):
        values = [r, r, r, r * 10 - 40, r, r, words[r - 1], dupes[r - 1], r * 7 % 11, r * 3 % 7, r, r, r,
                  today - 10 + 2 * r, r]
        rows.append(f'<row r="{r + 1}">' +
                    ''.join(cell(r, c, v, 1 if c == 13 else 0) for c, v in enumerate(values)) + '</row>')
    rules = (
        '<conditionalFormatting sqref="A2:A11"><cfRule type="cellIs" dxfId="0" priority="1" operator="greaterThan">'
        '<formula>5</formula></cfRule></conditionalFormatting>'
        '<conditionalFormatting sqref="B2:B11"><cfRule type="colorScale" priority="2"><colorScale>'
        '<cfvo type="min"/><cfvo type="max"/><color rgb="FFFFFFFF"/><color rgb="FF63BE7B"/>'
        '</colorScale></cfRule></conditionalFormatting>'
        '<conditionalFormatting sqref="C2:C11"><cfRule type="colorScale" priority="3"><colorScale>'
        '<cfvo type="min"/><cfvo type="percentile" val="50"/><cfvo type="max"/>'
        '<color rgb="FFF8696B"/><color rgb="FFFFEB84"/><color rgb="FF63BE7B"/></colorScale></cfRule>'
        '</conditionalFormatting>'
        '<conditionalFormatting sqref="D2:D11"><cfRule type="dataBar" priority="4"><dataBar>'
        '<cfvo type="min"/><cfvo type="max"/><color rgb="FF638EC6"/></dataBar></cfRule></conditionalFormatting>'
        '<conditionalFormatting sqref="E2:E11"><cfRule type="iconSet" priority="5"><iconSet iconSet="3Arrows">'
        '<cfvo type="percent" val="0"/><cfvo type="percent" val="33"/><cfvo type="percent" val="67"/>'
        '</iconSet></cfRule></conditionalFormatting>'
        '<conditionalFormatting sqref="F2:F11"><cfRule type="iconSet" priority="6">'
        '<iconSet iconSet="5Rating" showValue="0"><cfvo type="percent" val="0"/><cfvo type="percent" val="20"/>'
        '<cfvo type="percent" val="40"/><cfvo type="percent" val="60"/><cfvo type="percent" val="80"/>'
        '</iconSet></cfRule></conditionalFormatting>'
        '<conditionalFormatting sqref="G2:G11"><cfRule type="containsText" dxfId="1" priority="7" '
        'operator="containsText" text="an"><formula>NOT(ISERROR(SEARCH("an",G2)))</formula></cfRule>'
        '</conditionalFormatting>'
        '<conditionalFormatting sqref="H2:H11"><cfRule type="duplicateValues" dxfId="2" priority="8"/>'
        '</conditionalFormatting>'
        '<conditionalFormatting sqref="I2:I11"><cfRule type="top10" dxfId="3" priority="9" rank="3"/>'
        '</conditionalFormatting>'
        '<conditionalFormatting sqref="J2:J11"><cfRule type="aboveAverage" dxfId="4" priority="10"/>'
        '</conditionalFormatting>'
        '<conditionalFormatting sqref="K2:K11"><cfRule type="colorScale" priority="11"><colorScale>'
        '<cfvo type="num" val="3"/><cfvo type="percent" val="70"/><color rgb="FFFFEF9C"/><color rgb="FFFF7128"/>'
        '</colorScale></cfRule></conditionalFormatting>'
        '<conditionalFormatting sqref="L2:L11"><cfRule type="iconSet" priority="12">'
        '<iconSet iconSet="3TrafficLights1" reverse="1"><cfvo type="percent" val="0"/>'
        '<cfvo type="percentile" val="33"/><cfvo type="num" val="8"/></iconSet></cfRule></conditionalFormatting>'
        '<conditionalFormatting sqref="M2:M11"><cfRule type="expression" dxfId="3" priority="13">'
        '<formula>MOD(M2,2)=0</formula></cfRule></conditionalFormatting>'
        '<conditionalFormatting sqref="N2:N11"><cfRule type="timePeriod" dxfId="0" priority="14" '
        'timePeriod="last7Days"><formula>AND(TODAY()-FLOOR(N2,1)&lt;=6,FLOOR(N2,1)&lt;=TODAY())</formula>'
        '</cfRule></conditionalFormatting>'
        '<conditionalFormatting sqref="O2:O11"><cfRule type="dataBar" priority="15"><dataBar showValue="0">'
        '<cfvo type="min"/><cfvo type="max"/><color rgb="FF63BE7B"/></dataBar></cfRule></conditionalFormatting>')
    cols = '<cols><col min="1" max="15" width="11" customWidth="1"/></cols>'
    package(path, styles, ''.join(rows), rules, cols)


def cell_formats(path):
    fonts = ('<fonts count="6"><font><sz val="10"/><name val="Liberation Sans"/></font>'
             '<font><u val="none"/><sz val="10"/><name val="Liberation Sans"/></font>'
             '<font><u/><sz val="10"/><name val="Liberation Sans"/></font>'
             '<font><u val="double"/><sz val="10"/><name val="Liberation Sans"/></font>'
             '<font><u val="singleAccounting"/><sz val="10"/><name val="Liberation Sans"/></font>'
             '<font><u val="doubleAccounting"/><sz val="10"/><name val="Liberation Sans"/></font></fonts>')
    styles = (fonts + BASE_STYLES.split('</fonts>', 1)[1] +
              '<cellXfs count="11"><xf/>'
              '<xf><alignment horizontal="center"/></xf>'
              '<xf><alignment horizontal="right" vertical="top"/></xf>'
              '<xf><alignment wrapText="1"/></xf>'
              '<xf><alignment textRotation="90"/></xf>'
              '<xf fontId="1"/><xf fontId="2"/><xf fontId="3"/><xf fontId="4"/><xf fontId="5"/>'
              '<xf numFmtId="4"/></cellXfs>')
    rows = [
        '<row r="1">' + cell(0, 0, 'centred', 1) + cell(0, 1, 'right, top', 2) +
        cell(0, 2, 'a wrapped text in its cell', 3) + cell(0, 3, 'up', 4) + '</row>',
        '<row r="2">' + cell(1, 0, 'u none', 5) + cell(1, 1, 'single', 6) + cell(1, 2, 'double', 7) +
        cell(1, 3, 'accounting', 8) + cell(1, 4, 'double acc.', 9) + '</row>',
        '<row r="3">' + cell(2, 0, 123456789.5, 10) + cell(2, 1, 1234567890123) + cell(2, 2, 42) + '</row>',
        '<row r="4">' + cell(3, 0, 'a long text that runs into its empty neighbours') + '</row>',
        '<row r="5">' + cell(4, 0, 'a long text stopped by its neighbour') + cell(4, 1, 'next') + '</row>',
        '<row r="6">' + cell(5, 0, 'a long text in merged cells') + cell(5, 2, 'beside the merge') + '</row>',
    ]
    tail = '<mergeCells count="1"><mergeCell ref="A6:B6"/></mergeCells>'
    cols = '<cols><col min="1" max="5" width="11" customWidth="1"/></cols>'
    package(path, styles, ''.join(rows).replace('<row r="1">', '<row r="1" ht="40" customHeight="1">'), tail,
            cols)


if __name__ == '__main__':
    folder = sys.argv[1] if len(sys.argv) > 1 else '.'
    os.makedirs(folder, exist_ok=True)
    conditional_formats(os.path.join(folder, 'conditional_formats.xlsx'))
    cell_formats(os.path.join(folder, 'cell_formats.xlsx'))
