#!/usr/bin/python3
"""Times one edit under a SUM of the whole column of a million numbers in
LibreOffice through its API (the peer of bench_formula's BM_EditUnderWholeColumnSum).

    bench/edit_sum_peer.py [EDITS]

Column A gets the numbers r % 10 for a million rows, C1 =SUM(A:A); then EDITS
cells (default 50) are each raised by one with setValue and C1 read back, as
our benchmark does. Prints the median and the best edit in milliseconds.
Needs Debian's libreoffice-calc-nogui and python3-uno; LibreOffice runs with a
private profile under $TMPDIR.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue

ROWS = 1000000


def url(path):
    return uno.systemPathToFileUrl(os.path.abspath(path))


def main():
    edits = int(sys.argv[1]) if len(sys.argv) > 1 else 50
    profile = tempfile.mkdtemp(prefix="edit_sum_peer_")
    pipe = "edit_sum_peer_%d" % os.getpid()
    office = subprocess.Popen(["soffice", "--headless", "--norestore", "--nologo",
                               "-env:UserInstallation=" + url(profile),
                               "--accept=pipe,name=%s;urp;" % pipe])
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
            return 2
        desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        hidden = PropertyValue()
        hidden.Name, hidden.Value = "Hidden", True
        document = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (hidden,))
        sheet = document.Sheets.getByIndex(0)
        sheet.getCellRangeByName("A1:A%d" % ROWS).setDataArray(tuple((float(r % 10),) for r in range(ROWS)))
        total = sheet.getCellRangeByName("C1")
        total.setFormula("=SUM(A:A)")
        expected = 4500000.0
        if total.getValue() != expected:
            print("wrong sum %r" % total.getValue(), file=sys.stderr)
            return 1
        times = []
        row = 1
        for _ in range(edits):
            cell = sheet.getCellByPosition(0, row)
            value = cell.getValue()
            start = time.perf_counter()
            cell.setValue(value + 1)
            got = total.getValue()
            times.append((time.perf_counter() - start) * 1000)
            expected += 1
            if got != expected:
                print("wrong sum %r, expected %r" % (got, expected), file=sys.stderr)
                return 1
            row = (row + 7919) % ROWS
        print("LibreOffice edit under SUM(A:A), %d edits: median %.2f ms, best %.2f ms"
              % (edits, statistics.median(times), min(times)))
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
