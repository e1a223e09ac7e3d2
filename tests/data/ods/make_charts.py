# Writes the chart fixture: a hand-made package with one chart object of each kind that LibreOffice
# makes, which LibreOffice then saves as its own (lo_charts.ods):
#   python3 make_charts.py && soffice --headless --convert-to ods:calc8 --outdir out charts.ods
# Sheet "Data" holds the values, sheet "Stock" the prices; every chart sits on sheet "Data".
import zipfile
ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
      'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"')


def cell(v):
    if isinstance(v, str):
        return f'<table:table-cell office:value-type="string"><text:p>{v}</text:p></table:table-cell>'
    return f'<table:table-cell office:value-type="float" office:value="{v}"><text:p>{v}</text:p></table:table-cell>'


def rows(table):
    return ''.join('<table:table-row>' + ''.join(cell(v) for v in r) + '</table:table-row>' for r in table)


data = [['Month', 'Sales', 'Costs', 'Size'], ['Jan', 10, 4, 3], ['Feb', 14, 6, 5], ['Mar', 9, 5, 2], ['Apr', 17, 8, 6]]
stock = [['Day', 'Open', 'Low', 'High', 'Close'], ['Mon', 20, 18, 24, 22], ['Tue', 22, 19, 25, 20],
         ['Wed', 20, 17, 23, 21], ['Thu', 21, 20, 27, 26]]


def axes(categories=True):
    cat = '<chart:categories table:cell-range-address="Data.A2:Data.A5"/>' if categories else ''
    return (f'<chart:axis chart:dimension="x" chart:name="primary-x">{cat}</chart:axis>'
            '<chart:axis chart:dimension="y" chart:name="primary-y"><chart:grid chart:class="major"/></chart:axis>')


def series(cls, col, extra=''):
    return (f'<chart:series chart:class="chart:{cls}" chart:values-cell-range-address="Data.{col}2:Data.{col}5" '
            f'chart:label-cell-address="Data.{col}1">{extra}</chart:series>')


# (class of the chart, title, plot area content)
charts = [
    ('bar', 'Bar chart', axes() + series('bar', 'B') + series('bar', 'C')),
    ('line', 'Line chart', axes() + series('line', 'B') + series('line', 'C')),
    ('area', 'Area chart', axes() + series('area', 'B') + series('area', 'C')),
    ('scatter', 'Scatter chart', axes(False) + series('scatter', 'C', '<chart:domain table:cell-range-address="Data.B2:Data.B5"/>')),
    ('bubble', 'Bubble chart', axes(False) + series('bubble', 'D', '<chart:domain table:cell-range-address="Data.C2:Data.C5"/>'
                                                     '<chart:domain table:cell-range-address="Data.B2:Data.B5"/>')),
    ('circle', 'Pie chart', '<chart:axis chart:dimension="x" chart:name="primary-x"><chart:categories table:cell-range-address="Data.A2:Data.A5"/></chart:axis>'
     + series('circle', 'B')),
    ('ring', 'Ring chart', '<chart:axis chart:dimension="x" chart:name="primary-x"><chart:categories table:cell-range-address="Data.A2:Data.A5"/></chart:axis>'
     + series('circle', 'B') + series('circle', 'C')),
    ('radar', 'Net chart', axes() + series('radar', 'B') + series('radar', 'C')),
    ('filled-radar', 'Filled net chart', axes() + series('filled-radar', 'B')),
    ('stock', 'Stock chart',
     '<chart:axis chart:dimension="x" chart:name="primary-x"><chart:categories table:cell-range-address="Stock.A2:Stock.A5"/></chart:axis>'
     '<chart:axis chart:dimension="y" chart:name="primary-y"/>'
     + ''.join(f'<chart:series chart:values-cell-range-address="Stock.{c}2:Stock.{c}5" chart:label-cell-address="Stock.{c}1"/>' for c in 'BCDE')
     + '<chart:stock-gain-marker/><chart:stock-loss-marker/><chart:stock-range-line/>'),
]


def chart_content(cls, title, plot):
    candle = ' chart:style-name="pa1"' if cls == 'stock' else ''
    styles = ('<style:style style:name="pa1" style:family="chart"><style:chart-properties chart:japanese-candle-stick="true"/></style:style>'
              if cls == 'stock' else '')
    return (f'<?xml version="1.0" encoding="UTF-8"?><office:document-content {ns} office:version="1.2">'
            f'<office:automatic-styles>{styles}</office:automatic-styles><office:body><office:chart>'
            f'<chart:chart chart:class="chart:{cls}" svg:width="120mm" svg:height="80mm">'
            f'<chart:title><text:p>{title}</text:p></chart:title><chart:legend chart:legend-position="end"/>'
            f'<chart:plot-area{candle}>{plot}</chart:plot-area></chart:chart></office:chart></office:body></office:document-content>')


frames = ''.join(
    f'<draw:frame draw:z-index="{i}" svg:width="120mm" svg:height="80mm" svg:x="{10 + (i % 2) * 130}mm" svg:y="{40 + (i // 2) * 90}mm">'
    f'<draw:object draw:notify-on-update-of-ranges="{"Stock.A1:Stock.E5" if c[0] == "stock" else "Data.A1:Data.D5"}" '
    f'xlink:href="./Object {i + 1}" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/></draw:frame>'
    for i, c in enumerate(charts))
content = (f'<?xml version="1.0" encoding="UTF-8"?><office:document-content {ns} office:version="1.2"><office:body><office:spreadsheet>'
           f'<table:table table:name="Data"><table:shapes>{frames}</table:shapes>{rows(data)}</table:table>'
           f'<table:table table:name="Stock">{rows(stock)}</table:table></office:spreadsheet></office:body></office:document-content>')
styles = f'<?xml version="1.0" encoding="UTF-8"?><office:document-styles {ns} office:version="1.2"><office:styles/></office:document-styles>'
objects = ''.join(f'<manifest:file-entry manifest:full-path="Object {i + 1}/" manifest:media-type="application/vnd.oasis.opendocument.chart"/>'
                  f'<manifest:file-entry manifest:full-path="Object {i + 1}/content.xml" manifest:media-type="text/xml"/>'
                  for i in range(len(charts)))
manifest = (f'<?xml version="1.0" encoding="UTF-8"?><manifest:manifest {ns}><manifest:file-entry manifest:full-path="/" '
            f'manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry manifest:full-path="content.xml" '
            f'manifest:media-type="text/xml"/><manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>{objects}</manifest:manifest>')
with zipfile.ZipFile('charts.ods', 'w') as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.spreadsheet')
    z.writestr('content.xml', content, zipfile.ZIP_DEFLATED)
    z.writestr('styles.xml', styles, zipfile.ZIP_DEFLATED)
    for i, c in enumerate(charts):
        z.writestr(f'Object {i + 1}/content.xml', chart_content(*c), zipfile.ZIP_DEFLATED)
    z.writestr('META-INF/manifest.xml', manifest, zipfile.ZIP_DEFLATED)
