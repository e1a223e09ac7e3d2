# Writes the conditional-format fixture: a hand-made package that LibreOffice then saves as its own
# (lo_condformats.ods): python3 make_condformats.py && soffice --headless --convert-to ods:calc8 --outdir out cf.ods
import zipfile
ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" '
      'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"')
styles = f'''<?xml version="1.0" encoding="UTF-8"?><office:document-styles {ns} office:version="1.2"><office:styles>
<style:style style:name="Default" style:family="table-cell"/>
<style:style style:name="Alert" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties fo:background-color="#ffcccc"/><style:text-properties fo:font-weight="bold" fo:color="#c00000"/></style:style>
</office:styles></office:document-styles>'''
rows = ''.join(f'<table:table-row><table:table-cell office:value-type="float" office:value="{i}"><text:p>{i}</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="{i*10}"><text:p>{i*10}</text:p></table:table-cell></table:table-row>' for i in range(1, 11))
content = f'''<?xml version="1.0" encoding="UTF-8"?><office:document-content {ns} office:version="1.2"><office:body><office:spreadsheet>
<table:table table:name="Rules">{rows}
<calcext:conditional-formats>
<calcext:conditional-format calcext:target-range-address="Rules.A1:Rules.A10"><calcext:condition calcext:apply-style-name="Alert" calcext:value="between(3,6)" calcext:base-cell-address="Rules.A1"/></calcext:conditional-format>
<calcext:conditional-format calcext:target-range-address="Rules.B1:Rules.B10"><calcext:color-scale><calcext:color-scale-entry calcext:value="0" calcext:type="minimum" calcext:color="#f8696b"/><calcext:color-scale-entry calcext:value="50" calcext:type="percentile" calcext:color="#ffeb84"/><calcext:color-scale-entry calcext:value="0" calcext:type="maximum" calcext:color="#63be7b"/></calcext:color-scale></calcext:conditional-format>
<calcext:conditional-format calcext:target-range-address="Rules.C1:Rules.C10"><calcext:icon-set calcext:icon-set-type="3Arrows"><calcext:formatting-entry calcext:value="0" calcext:type="percent"/><calcext:formatting-entry calcext:value="33" calcext:type="percent"/><calcext:formatting-entry calcext:value="67" calcext:type="percent"/></calcext:icon-set></calcext:conditional-format>
<calcext:conditional-format calcext:target-range-address="Rules.D1:Rules.D10"><calcext:date-is calcext:date="today" calcext:style="Alert"/></calcext:conditional-format>
</calcext:conditional-formats></table:table></office:spreadsheet></office:body></office:document-content>'''
manifest = f'''<?xml version="1.0" encoding="UTF-8"?><manifest:manifest {ns}><manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/><manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/></manifest:manifest>'''
with zipfile.ZipFile('cf.ods','w') as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.spreadsheet')
    z.writestr('content.xml', content, zipfile.ZIP_DEFLATED)
    z.writestr('styles.xml', styles, zipfile.ZIP_DEFLATED)
    z.writestr('META-INF/manifest.xml', manifest, zipfile.ZIP_DEFLATED)
