# Writes the fixture of conditional formats kept only as style:map conditions, as other ODF producers
# write them: a hand-made package that LibreOffice saves as its own (with both forms), whose
# calcext:conditional-formats are then taken out (lo_stylemap_condformats.ods):
#   python3 make_stylemap_condformats.py && soffice --headless --convert-to ods:calc8 --outdir out cf_maps.ods
#   python3 make_stylemap_condformats.py strip out/cf_maps.ods lo_stylemap_condformats.ods
import re
import sys
import zipfile
ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" '
      'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"')


def strip(source, target):
    with zipfile.ZipFile(source) as z, zipfile.ZipFile(target, 'w') as out:
        for info in z.infolist():
            data = z.read(info.filename)
            if info.filename.startswith(('Thumbnails/', 'Configurations2/')):
                continue
            if info.filename == 'content.xml':
                data = re.sub(rb'<calcext:conditional-formats>.*?</calcext:conditional-formats>', b'', data, flags=re.S)
            out.writestr(info, data, zipfile.ZIP_STORED if info.filename == 'mimetype' else zipfile.ZIP_DEFLATED)


if len(sys.argv) == 4 and sys.argv[1] == 'strip':
    strip(sys.argv[2], sys.argv[3])
    sys.exit(0)

styles = f'''<?xml version="1.0" encoding="UTF-8"?><office:document-styles {ns} office:version="1.2"><office:styles>
<style:style style:name="Default" style:family="table-cell"/>
<style:style style:name="Alert" style:family="table-cell" style:parent-style-name="Default"><style:text-properties fo:font-weight="bold" fo:color="#c00000"/></style:style>
<style:style style:name="Calm" style:family="table-cell" style:parent-style-name="Default"><style:text-properties fo:font-style="italic"/></style:style>
</office:styles></office:document-styles>'''
rows = ''.join('<table:table-row>' + ''.join(f'<table:table-cell office:value-type="float" office:value="{i * m}"><text:p>{i * m}</text:p></table:table-cell>' for m in (1, 10, 1, 1)) + '</table:table-row>' for i in range(1, 11))


def rule(target, *conditions):
    return f'<calcext:conditional-format calcext:target-range-address="{target}">' + ''.join(
        f'<calcext:condition calcext:apply-style-name="{s}" calcext:value="{v}" calcext:base-cell-address="Rules.A1"/>' for v, s in conditions) + '</calcext:conditional-format>'


content = f'''<?xml version="1.0" encoding="UTF-8"?><office:document-content {ns} office:version="1.2"><office:body><office:spreadsheet>
<table:table table:name="Rules">{rows}
<calcext:conditional-formats>
{rule("Rules.A1:Rules.A10", ("between(3,6)", "Alert"))}
{rule("Rules.B1:Rules.B10", ("&lt;30", "Alert"), ("&gt;=80", "Calm"))}
{rule("Rules.C1:Rules.C5", ("formula-is([.C1]&gt;[.A1]+1)", "Calm"))}
{rule("Rules.D1:Rules.D10", ("not-between(2,4)", "Alert"))}
</calcext:conditional-formats></table:table></office:spreadsheet></office:body></office:document-content>'''
manifest = f'''<?xml version="1.0" encoding="UTF-8"?><manifest:manifest {ns}><manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/><manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/></manifest:manifest>'''
with zipfile.ZipFile('cf_maps.ods', 'w') as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.spreadsheet')
    z.writestr('content.xml', content, zipfile.ZIP_DEFLATED)
    z.writestr('styles.xml', styles, zipfile.ZIP_DEFLATED)
    z.writestr('META-INF/manifest.xml', manifest, zipfile.ZIP_DEFLATED)
