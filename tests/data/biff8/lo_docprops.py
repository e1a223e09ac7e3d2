#!/usr/bin/python3
"""Document properties of .xls files through LibreOffice (python3-uno; run
with /usr/bin/python3, soffice on the PATH).

    lo_docprops.py make OUT.xls   writes lo_docprops.xls: one sheet, document
        properties set in LibreOffice and stored as "MS Excel 97" (LibreOffice
        sets the modification time and last author itself when it stores)
    lo_docprops.py show FILE.xls  prints the properties LibreOffice
        reads from FILE, one "name<TAB>value" a line"""
import os
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.util import DateTime


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def office():
    profile = tempfile.mkdtemp(prefix="lo_docprops_")
    pipe = "lo_docprops_%d" % os.getpid()
    proc = subprocess.Popen(["soffice", "--headless", "--norestore", "--nologo",
                             "-env:UserInstallation=file://" + profile,
                             "--accept=pipe,name=%s;urp;" % pipe])
    resolver = uno.getComponentContext().ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", uno.getComponentContext())
    for _ in range(100):
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except Exception:
            time.sleep(0.3)
    else:
        proc.kill()
        raise SystemExit("soffice did not answer")
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    return proc, desktop


def when(y, mo, d, h, mi, s):
    t = DateTime()
    t.Year, t.Month, t.Day, t.Hours, t.Minutes, t.Seconds = y, mo, d, h, mi, s
    return t


def make(desktop, out, fmt):
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
    doc.Sheets.getByIndex(0).getCellByPosition(0, 0).setString("properties")
    p = doc.DocumentProperties
    p.Title = "Quarterly figures"
    p.Subject = "Sales by région"
    p.Author = "Ann Author"
    p.Keywords = ("sales", "2024")
    p.Description = "First line\nsecond line"
    p.ModifiedBy = "Ben Editor"
    p.CreationDate = when(2024, 3, 5, 9, 30, 15)
    p.ModificationDate = when(2024, 4, 6, 17, 45, 0)
    user = p.UserDefinedProperties
    user.addProperty("Project", 0, "Orion")
    user.addProperty("Reviewer", 0, "Cleo")
    doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(out)), (prop("FilterName", fmt),))
    doc.close(True)


def show(desktop, path):
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0,
                                       (prop("Hidden", True),))
    p = doc.DocumentProperties

    def stamp(t):
        return "%04d-%02d-%02d %02d:%02d:%02d" % (t.Year, t.Month, t.Day, t.Hours, t.Minutes, t.Seconds)

    print("Title\t%s" % p.Title)
    print("Subject\t%s" % p.Subject)
    print("Author\t%s" % p.Author)
    print("Keywords\t%s" % ";".join(p.Keywords))
    print("Description\t%r" % p.Description)
    print("ModifiedBy\t%s" % p.ModifiedBy)
    print("Created\t%s" % stamp(p.CreationDate))
    print("Modified\t%s" % stamp(p.ModificationDate))
    for v in p.UserDefinedProperties.getPropertyValues():
        print("Custom %s\t%s" % (v.Name, v.Value))
    doc.close(True)


proc, desktop = office()
try:
    if sys.argv[1] == "make":
        make(desktop, sys.argv[2], "MS Excel 97")
    else:
        show(desktop, sys.argv[2])
finally:
    try:
        desktop.terminate()
    except Exception:
        pass
    proc.wait(timeout=30)
