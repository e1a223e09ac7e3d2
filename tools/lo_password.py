#!/usr/bin/env python3
"""Opens or saves spreadsheets with a password in LibreOffice (headless, through
UNO), to make fixtures and to check password-protected files we make.

    tools/lo_password.py save IN OUT.xlsx PASSWORD   # OUT encrypted as LibreOffice does
    tools/lo_password.py csv IN OUT.csv PASSWORD     # IN opened with PASSWORD, first sheet as CSV

Needs Debian's libreoffice-calc-nogui and python3-uno; run with /usr/bin/python3.
LibreOffice runs with a private profile under $TMPDIR, so a running office is
left alone. Exits with 1 when LibreOffice cannot open IN.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import NamedValue, PropertyValue


STORE = os.environ.get("LO_STORE", "storeToURL")
CRYPTO = os.environ.get("LO_CRYPTO", "Agile")


def props(**values):
    result = []
    for name, value in values.items():
        p = PropertyValue()
        p.Name = name
        p.Value = value
        result.append(p)
    return tuple(result)


def url(path):
    return uno.systemPathToFileUrl(os.path.abspath(path))


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in ("save", "csv"):
        print(__doc__, file=sys.stderr)
        return 2
    command, source, target, password = sys.argv[1:]
    profile = tempfile.mkdtemp(prefix="lo_password_")
    # A copy, so that LibreOffice leaves no lock file beside the original.
    source = shutil.copy(source, profile)
    pipe = "lo_password_%d" % os.getpid()
    office = subprocess.Popen(
        [
            "soffice",
            "--headless",
            "--norestore",
            "--nologo",
            "-env:UserInstallation=" + url(profile),
            "--accept=pipe,name=%s;urp;" % pipe,
        ]
    )
    desktop = None
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        context = None
        for _ in range(600):
            try:
                context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                time.sleep(0.5)
        if context is None:
            print("LibreOffice did not start", file=sys.stderr)
            office.kill()
            return 2
        desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        load = props(Hidden=True, Password=password) if command == "csv" else props(Hidden=True)
        document = desktop.loadComponentFromURL(url(source), "_blank", 0, load)
        if document is None:
            print("LibreOffice cannot open %s" % source, file=sys.stderr)
            return 1
        if command == "save":
            # The Office Open XML filter takes the password as encryption data.
            data = uno.Any(
                "[]com.sun.star.beans.NamedValue",
                (NamedValue("OOXPassword", password), NamedValue("CryptoType", CRYPTO)),
            )
            store = props(FilterName="Calc MS Excel 2007 XML") + props(EncryptionData=data)
            uno.invoke(document, STORE, (url(target), uno.Any("[]com.sun.star.beans.PropertyValue", store)))
        else:
            document.storeToURL(url(target), props(FilterName="Text - txt - csv (StarCalc)", FilterOptions="44,34,76"))
        document.close(True)
        return 0
    finally:
        try:
            if desktop is not None:
                desktop.terminate()
        except Exception:
            pass
        try:
            office.wait(timeout=30)
        except subprocess.TimeoutExpired:
            office.kill()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
