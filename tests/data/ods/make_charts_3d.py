# Writes the 3-D chart fixture: a hand-made package with a 3-D bar, pie, line and area chart, which
# LibreOffice then saves as its own (lo_charts_3d.ods, and lo_charts_3d.xlsx with the 3-D chart groups):
#   python3 make_charts_3d.py && soffice --headless --convert-to ods:calc8 --outdir out charts_3d.ods
#   soffice --headless --convert-to xlsx:"Calc MS Excel 2007 XML" --outdir out charts_3d.ods
# Sheet "Data" holds the values; every chart sits on it, with a title and two series (the pie one).
import zipfile
ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0" '
      'xmlns:dr3d="urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
      'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"')


def cell(v):
    if isinstance(v, str):
        return f'<table:table-cell office:value-type="string"><text:p>{v}</text:p></table:table-cell>'
    return f'<table:table-cell office:value-type="float" office:value="{v}"><text:p>{v}</text:p></table:table-cell>'


def rows(table):
    return ''.join('<table:table-row>' + ''.join(cell(v) for v in r) + '</table:table-row>' for r in table)


data = [['Month', 'Sales', 'Costs'], ['Jan', 10, 4], ['Feb', 14, 6], ['Mar', 9, 5], ['Apr', 17, 8]]


def axes():
    return ('<chart:axis chart:dimension="x" chart:name="primary-x"><chart:title><text:p>Month</text:p></chart:title>'
            '<chart:categories table:cell-range-address="Data.A2:Data.A5"/></chart:axis>'
            '<chart:axis chart:dimension="y" chart:name="primary-y"><chart:title><text:p>Euro</text:p></chart:title>'
            '<chart:grid chart:class="major"/></chart:axis>'
            '<chart:axis chart:dimension="z" chart:name="primary-z"/>')


def series(cls, col):
    return (f'<chart:series chart:class="chart:{cls}" chart:values-cell-range-address="Data.{col}2:Data.{col}5" '
            f'chart:label-cell-address="Data.{col}1"/>')


charts = [
    ('bar', '3-D bar chart', axes() + series('bar', 'B') + series('bar', 'C')),
    ('circle', '3-D pie chart', '<chart:axis chart:dimension="x" chart:name="primary-x"><chart:categories table:cell-range-address="Data.A2:Data.A5"/></chart:axis>'
     + series('circle', 'B')),
    ('line', '3-D line chart', axes() + series('line', 'B') + series('line', 'C')),
    ('area', '3-D area chart', axes() + series('area', 'B') + series('area', 'C')),
]


def chart_content(cls, title, plot):
    styles = '<style:style style:name="pa1" style:family="chart"><style:chart-properties chart:three-dimensional="true"/></style:style>'
    return (f'<?xml version="1.0" encoding="UTF-8"?><office:document-content {ns} office:version="1.2">'
            f'<office:automatic-styles>{styles}</office:automatic-styles><office:body><office:chart>'
            f'<chart:chart chart:class="chart:{cls}" svg:width="120mm" svg:height="80mm">'
            f'<chart:title><text:p>{title}</text:p></chart:title><chart:legend chart:legend-position="end"/>'
            f'<chart:plot-area chart:style-name="pa1" dr3d:projection="perspective">{plot}</chart:plot-area></chart:chart></office:chart></office:body></office:document-content>')


frames = ''.join(
    f'<draw:frame draw:z-index="{i}" svg:width="120mm" svg:height="80mm" svg:x="{10 + (i % 2) * 130}mm" svg:y="{40 + (i // 2) * 90}mm">'
    f'<draw:object draw:notify-on-update-of-ranges="Data.A1:Data.C5" '
    f'xlink:href="./Object {i + 1}" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/></draw:frame>'
    for i, c in enumerate(charts))
content = (f'<?xml version="1.0" encoding="UTF-8"?><office:document-content {ns} office:version="1.2"><office:body><office:spreadsheet>'
           f'<table:table table:name="Data"><table:shapes>{frames}</table:shapes>{rows(data)}</table:table>'
           f'</office:spreadsheet></office:body></office:document-content>')
styles = f'<?xml version="1.0" encoding="UTF-8"?><office:document-styles {ns} office:version="1.2"><office:styles/></office:document-styles>'
objects = ''.join(f'<manifest:file-entry manifest:full-path="Object {i + 1}/" manifest:media-type="application/vnd.oasis.opendocument.chart"/>'
                  f'<manifest:file-entry manifest:full-path="Object {i + 1}/content.xml" manifest:media-type="text/xml"/>'
                  for i in range(len(charts)))
manifest = (f'<?xml version="1.0" encoding="UTF-8"?><manifest:manifest {ns}><manifest:file-entry manifest:full-path="/" '
            f'manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry manifest:full-path="content.xml" '
            f'manifest:media-type="text/xml"/><manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>{objects}</manifest:manifest>')
with zipfile.ZipFile('charts_3d.ods', 'w') as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.spreadsheet')
    z.writestr('content.xml', content, zipfile.ZIP_DEFLATED)
    z.writestr('styles.xml', styles, zipfile.ZIP_DEFLATED)
    for i, c in enumerate(charts):
        z.writestr(f'Object {i + 1}/content.xml', chart_content(*c), zipfile.ZIP_DEFLATED)
    z.writestr('META-INF/manifest.xml', manifest, zipfile.ZIP_DEFLATED)
