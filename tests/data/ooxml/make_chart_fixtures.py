#!/usr/bin/env python3
"""Writes peer_charts.fods (one sheet of data and one chart of each kind that
LibreOffice makes, as flat OpenDocument with the charts inline), has
LibreOffice save it as peer_charts_libreoffice.xlsx and Gnumeric save that
again as peer_charts_gnumeric.xlsx; the first chart alone, saved by
LibreOffice as ../ods/with_chart.ods, is an .ods whose chart the reader
passes over (without the replacement picture of the chart, which the .ods
reader does not find under its "./" name). Needs soffice and ssconvert on the path. Gnumeric reads no stock
chart and writes the filled radar as a plain one."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0" '
      'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"')

# Month, then open, high, low, close (usable by every chart kind).
ROWS = [("Jan", 10, 14, 8, 12), ("Feb", 12, 15, 11, 13), ("Mar", 13, 18, 12, 17),
        ("Apr", 17, 19, 14, 15), ("May", 15, 16, 10, 11)]
HEAD = ("Month", "Open", "High", "Low", "Close")


def cell(v):
    if isinstance(v, str):
        return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % v
    return '<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p></table:table-cell>' % (v, v)


def rng(col, first=2, last=6):
    return "Sheet1.%s%d:Sheet1.%s%d" % (col, first, col, last)


def series(cls, col, extra=""):
    return ('<chart:series chart:class="chart:%s" chart:values-cell-range-address="%s" '
            'chart:label-cell-address="Sheet1.%s1">%s</chart:series>' % (cls, rng(col), col, extra))


def chart(index, name, cls, title, body, plot_props="", x_axis=True):
    style = ('<office:automatic-styles><style:style style:name="pa" style:family="chart">'
             '<style:chart-properties %s/></style:style></office:automatic-styles>' % plot_props)
    axes = ""
    if x_axis:
        axes = ('<chart:axis chart:dimension="x" chart:name="primary-x">'
                '<chart:categories table:cell-range-address="%s"/></chart:axis>'
                '<chart:axis chart:dimension="y" chart:name="primary-y"/>' % rng("A"))
    y = 5 + (index // 2) * 55
    x = 110 + (index % 2) * 85
    return ('<draw:frame draw:z-index="%d" draw:name="%s" svg:width="80mm" svg:height="50mm" '
            'svg:x="%dmm" svg:y="%dmm"><draw:object>'
            '<office:document office:mimetype="application/vnd.oasis.opendocument.chart" office:version="1.3">'
            '%s<office:body><office:chart><chart:chart chart:class="chart:%s" svg:width="80mm" svg:height="50mm">'
            '<chart:title><text:p>%s</text:p></chart:title><chart:legend chart:legend-position="end"/>'
            '<chart:plot-area chart:style-name="pa" table:cell-range-address="Sheet1.A1:Sheet1.E6" '
            'chart:data-source-has-labels="both">%s%s</chart:plot-area></chart:chart></office:chart></office:body>'
            '</office:document></draw:object></draw:frame>' % (index, name, x, y, style, cls, title, axes, body))


def without_replacement(source, target):
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w") as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "content.xml":
                data = re.sub(rb'<draw:image xlink:href="\./ObjectReplacements/[^"]*"[^>]*/>', b"", data)
            zout.writestr(item, data, zipfile.ZIP_STORED if item.filename == "mimetype" else zipfile.ZIP_DEFLATED)


def main():
    two = lambda cls: series(cls, "B") + series(cls, "C")
    charts = [
        ("Columns", "bar", "Column chart", two("bar"), ""),
        ("Bars", "bar", "Bar chart", two("bar"), 'chart:vertical="true"'),
        ("Lines", "line", "Line chart", two("line"), ""),
        ("Areas", "area", "Area chart", two("area"), 'chart:stacked="true"'),
        ("Pie", "circle", "Pie chart", series("circle", "B"), ""),
        ("Ring", "ring", "Ring chart", series("circle", "B"), ""),
        ("Scatter", "scatter", "Scatter chart",
         series("scatter", "C", '<chart:domain table:cell-range-address="%s"/>' % rng("B")), ""),
        ("Bubble", "bubble", "Bubble chart",
         series("bubble", "D", '<chart:domain table:cell-range-address="%s"/>'
                '<chart:domain table:cell-range-address="%s"/>' % (rng("C"), rng("B"))), ""),
        ("Radar", "radar", "Radar chart", two("radar"), ""),
        ("FilledRadar", "filled-radar", "Filled radar chart", two("filled-radar"), ""),
        ("Stock", "stock", "Stock chart",
         series("stock", "B") + series("stock", "D") + series("stock", "C") + series("stock", "E"),
         'chart:japanese-candle-stick="true"'),
    ]
    frames = "".join(chart(i, n, c, t, b, p)
                     for i, (n, c, t, b, p) in enumerate(charts))
    rows = "".join("<table:table-row>%s</table:table-row>" % "".join(cell(v) for v in r)
                   for r in [HEAD] + ROWS)
    fods = os.path.join(HERE, "peer_charts.fods")
    work = tempfile.mkdtemp(prefix="peer_charts_")
    single = os.path.join(work, "with_chart.fods")
    for path, shown in ((fods, frames), (single, chart(0, *charts[0]))):
        with open(path, "w", encoding="utf-8") as out:
            out.write('<?xml version="1.0" encoding="UTF-8"?>\n<office:document %s office:version="1.3" '
                      'office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:body>'
                      '<office:spreadsheet><table:table table:name="Sheet1"><table:shapes>%s</table:shapes>'
                      '<table:table-column table:number-columns-repeated="5"/>%s</table:table>'
                      '</office:spreadsheet></office:body></office:document>\n' % (NS, shown, rows))
    try:
        subprocess.run(["soffice", "--headless", "--norestore", "-env:UserInstallation=file://" + work + "/profile",
                        "--convert-to", "xlsx", "--outdir", work, fods], check=True)
        libreoffice = os.path.join(HERE, "peer_charts_libreoffice.xlsx")
        shutil.copy(os.path.join(work, "peer_charts.xlsx"), libreoffice)
        subprocess.run(["ssconvert", libreoffice, os.path.join(HERE, "peer_charts_gnumeric.xlsx")], check=True)
        subprocess.run(["soffice", "--headless", "--norestore", "-env:UserInstallation=file://" + work + "/profile",
                        "--convert-to", "ods", "--outdir", work, single], check=True)
        without_replacement(os.path.join(work, "with_chart.ods"), os.path.join(HERE, "..", "ods", "with_chart.ods"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


main()
