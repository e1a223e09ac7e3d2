# Writes the fixture of chart features: a hand-made package whose charts carry a secondary axis, a
# trend line, error bars, data labels, styled data points, a gradient, a hatch, a percent-stacked bar
# chart and a date axis, which LibreOffice then saves as its own (lo_chart_features.ods):
#   python3 make_chart_features.py && soffice --headless --convert-to ods:calc8 --outdir out features.ods
import zipfile
ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
      'xmlns:loext="urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0" '
      'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"')


def cell(v):
    if isinstance(v, str):
        return f'<table:table-cell office:value-type="string"><text:p>{v}</text:p></table:table-cell>'
    return f'<table:table-cell office:value-type="float" office:value="{v}"><text:p>{v}</text:p></table:table-cell>'


data = [['X', 'Y', 'Z', 'Err'], [1, 2, 30, 0.5], [2, 4.5, 25, 0.5], [3, 5.5, 40, 1], [4, 8, 35, 1]]
rows = ''.join('<table:table-row>' + ''.join(cell(v) for v in r) + '</table:table-row>' for r in data)


def style(name, props):
    return f'<style:style style:name="{name}" style:family="chart">{props}</style:style>'


# 1: a scatter chart with a linear trend line and its equation, y error bars from cells, a secondary
#    y axis for the second series, data labels and a styled point; a gradient wall.
styles1 = (style('wall', '<style:graphic-properties draw:fill="gradient" draw:fill-gradient-name="Sky"/>')
           + style('x', '<style:chart-properties chart:minimum="0" chart:maximum="5"/>')
           + style('y2', '<style:chart-properties chart:logarithmic="false" chart:reverse-direction="true"/>')
           + style('s1', '<style:chart-properties chart:symbol-type="named-symbol" chart:symbol-name="diamond" '
                   'chart:symbol-width="0.3cm" chart:symbol-height="0.3cm" chart:data-label-number="value" chart:label-position="top"/>'
                   '<style:graphic-properties svg:stroke-color="#ff0000" draw:fill-color="#ff0000"/>')
           + style('s2', '<style:chart-properties chart:symbol-type="named-symbol" chart:symbol-name="circle"/>'
                   '<style:graphic-properties svg:stroke-color="#0000ff" draw:fill-color="#0000ff"/>')
           + style('trend', '<style:chart-properties chart:regression-type="linear" chart:regression-name="Fit"/>'
                   '<style:graphic-properties svg:stroke-color="#00aa00"/>')
           + style('eq', '<style:text-properties fo:font-size="9pt"/>')
           + style('err', '<style:chart-properties chart:error-category="cell-range" chart:error-upper-range="Data.D2:Data.D5" '
                   'chart:error-lower-range="Data.D2:Data.D5" chart:error-upper-indicator="true" chart:error-lower-indicator="true"/>')
           + style('pt', '<style:graphic-properties draw:fill-color="#ffcc00" svg:stroke-color="#ffcc00"/>'))
body1 = ('<chart:title><text:p>Measured</text:p></chart:title><chart:legend chart:legend-position="bottom"/>'
         '<chart:plot-area>'
         '<chart:axis chart:dimension="x" chart:name="primary-x" chart:style-name="x"><chart:title><text:p>Time</text:p></chart:title></chart:axis>'
         '<chart:axis chart:dimension="y" chart:name="primary-y"><chart:title><text:p>Level</text:p></chart:title><chart:grid chart:class="major"/></chart:axis>'
         '<chart:axis chart:dimension="y" chart:name="secondary-y" chart:style-name="y2"/>'
         '<chart:series chart:class="chart:scatter" chart:style-name="s1" chart:values-cell-range-address="Data.B2:Data.B5" chart:label-cell-address="Data.B1">'
         '<chart:domain table:cell-range-address="Data.A2:Data.A5"/>'
         '<chart:regression-curve chart:style-name="trend"><chart:equation chart:display-equation="true" chart:display-r-square="true" chart:style-name="eq"/></chart:regression-curve>'
         '<chart:error-indicator chart:dimension="y" chart:style-name="err"/>'
         '<chart:data-point chart:repeated="2"/><chart:data-point chart:style-name="pt"/><chart:data-point/></chart:series>'
         '<chart:series chart:class="chart:scatter" chart:style-name="s2" chart:attached-axis="secondary-y" chart:values-cell-range-address="Data.C2:Data.C5" chart:label-cell-address="Data.C1">'
         '<chart:domain table:cell-range-address="Data.A2:Data.A5"/></chart:series>'
         '<chart:wall chart:style-name="wall"/></chart:plot-area>')
objects1 = ('<draw:gradient draw:name="Sky" draw:display-name="Sky" draw:style="linear" draw:start-color="#dde8ff" '
            'draw:end-color="#ffffff" draw:start-intensity="100%" draw:end-intensity="100%" draw:angle="0deg" draw:border="0%"/>')

# 2: a percent-stacked bar chart with a hatch on the first series and data labels in percent.
styles2 = (style('plot', '<style:chart-properties chart:stacked="true" chart:percentage="true"/>')
           + style('b1', '<style:graphic-properties draw:fill="hatch" draw:fill-hatch-name="Lines" draw:fill-hatch-solid="true" draw:fill-color="#ffffcc"/>'
                   '<style:chart-properties chart:data-label-number="percentage"/>')
           + style('b2', '<style:graphic-properties draw:fill="solid" draw:fill-color="#336699"/>'))
body2 = ('<chart:title><text:p>Shares</text:p></chart:title><chart:legend chart:legend-position="top"/>'
         '<chart:plot-area chart:style-name="plot">'
         '<chart:axis chart:dimension="x" chart:name="primary-x"><chart:categories table:cell-range-address="Data.A2:Data.A5"/></chart:axis>'
         '<chart:axis chart:dimension="y" chart:name="primary-y"/>'
         '<chart:series chart:class="chart:bar" chart:style-name="b1" chart:values-cell-range-address="Data.B2:Data.B5" chart:label-cell-address="Data.B1"/>'
         '<chart:series chart:class="chart:bar" chart:style-name="b2" chart:values-cell-range-address="Data.C2:Data.C5" chart:label-cell-address="Data.C1"/>'
         '</chart:plot-area>')
objects2 = '<draw:hatch draw:name="Lines" draw:display-name="Lines" draw:style="single" draw:color="#cc0000" draw:distance="2mm" draw:rotation="450"/>'

charts = [('scatter', styles1, body1, objects1), ('bar', styles2, body2, objects2)]


def chart_content(cls, styles, body):
    return (f'<?xml version="1.0" encoding="UTF-8"?><office:document-content {ns} office:version="1.2">'
            f'<office:automatic-styles>{styles}</office:automatic-styles><office:body><office:chart>'
            f'<chart:chart chart:class="chart:{cls}" svg:width="120mm" svg:height="80mm">{body}</chart:chart>'
            f'</office:chart></office:body></office:document-content>')


def chart_styles(objects):
    return (f'<?xml version="1.0" encoding="UTF-8"?><office:document-styles {ns} office:version="1.2">'
            f'<office:styles>{objects}</office:styles></office:document-styles>')


frames = ''.join(
    f'<draw:frame draw:z-index="{i}" svg:width="120mm" svg:height="80mm" svg:x="{10 + i * 130}mm" svg:y="40mm">'
    f'<draw:object draw:notify-on-update-of-ranges="Data.A1:Data.D5" xlink:href="./Object {i + 1}" xlink:type="simple" '
    f'xlink:show="embed" xlink:actuate="onLoad"/></draw:frame>' for i in range(len(charts)))
content = (f'<?xml version="1.0" encoding="UTF-8"?><office:document-content {ns} office:version="1.2"><office:body><office:spreadsheet>'
           f'<table:table table:name="Data"><table:shapes>{frames}</table:shapes>{rows}</table:table></office:spreadsheet></office:body></office:document-content>')
styles = f'<?xml version="1.0" encoding="UTF-8"?><office:document-styles {ns} office:version="1.2"><office:styles/></office:document-styles>'
entries = ''.join(f'<manifest:file-entry manifest:full-path="Object {i + 1}/" manifest:media-type="application/vnd.oasis.opendocument.chart"/>'
                  f'<manifest:file-entry manifest:full-path="Object {i + 1}/content.xml" manifest:media-type="text/xml"/>'
                  f'<manifest:file-entry manifest:full-path="Object {i + 1}/styles.xml" manifest:media-type="text/xml"/>'
                  for i in range(len(charts)))
manifest = (f'<?xml version="1.0" encoding="UTF-8"?><manifest:manifest {ns}><manifest:file-entry manifest:full-path="/" '
            f'manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry manifest:full-path="content.xml" '
            f'manifest:media-type="text/xml"/><manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>{entries}</manifest:manifest>')
with zipfile.ZipFile('features.ods', 'w') as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.spreadsheet')
    z.writestr('content.xml', content, zipfile.ZIP_DEFLATED)
    z.writestr('styles.xml', styles, zipfile.ZIP_DEFLATED)
    for i, (cls, st, body, objects) in enumerate(charts):
        z.writestr(f'Object {i + 1}/content.xml', chart_content(cls, st, body), zipfile.ZIP_DEFLATED)
        z.writestr(f'Object {i + 1}/styles.xml', chart_styles(objects), zipfile.ZIP_DEFLATED)
    z.writestr('META-INF/manifest.xml', manifest, zipfile.ZIP_DEFLATED)
