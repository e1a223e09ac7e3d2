#!/usr/bin/env python3
"""Writes external_reference.ods: formulas that read another file, as
LibreOffice writes them, with the table in which LibreOffice caches the other
file's sheet. Usage: make_external_reference.py OUT.ods"""
import sys
import zipfile

CONTENT = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2">
<office:body><office:spreadsheet>
<table:table table:name="Sheet1">
<table:table-row>
<table:table-cell table:formula="of:=['file:///tmp/extdata.ods'#$Sheet1.A1]" office:value-type="float" office:value="5"><text:p>5</text:p></table:table-cell>
<table:table-cell table:formula="of:=['file:///tmp/extdata.ods'#$Sheet1.A1]*2" office:value-type="float" office:value="10"><text:p>10</text:p></table:table-cell>
<table:table-cell table:formula="of:=[.B1]+1" office:value-type="float" office:value="11"><text:p>11</text:p></table:table-cell>
<table:table-cell table:formula="of:=NOSUCHFUNCTION(1)" office:value-type="float" office:value="7"><text:p>7</text:p></table:table-cell>
</table:table-row>
</table:table>
<table:table table:name="&apos;file:///tmp/extdata.ods&apos;#Sheet1" table:print="false">
<table:table-source xlink:type="simple" xlink:href="file:///tmp/extdata.ods" table:table-name="Sheet1" table:mode="copy-results-only"/>
<table:table-row><table:table-cell office:value-type="float" office:value="5"><text:p>5</text:p></table:table-cell></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document-content>'''
STYLES = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" office:version="1.2"/>'''
MANIFEST = '''<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>
</manifest:manifest>'''

with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.spreadsheet')
    z.writestr('META-INF/manifest.xml', MANIFEST, zipfile.ZIP_DEFLATED)
    z.writestr('content.xml', CONTENT, zipfile.ZIP_DEFLATED)
    z.writestr('styles.xml', STYLES, zipfile.ZIP_DEFLATED)
