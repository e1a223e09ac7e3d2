#!/usr/bin/python3
"""Times a copy and paste of a tenth of the reference workbook in LibreOffice
through its API (the peer of bench_edit's BM_CopyPasteTenthOfTheSheet).

    bench/copy_paste_peer.py REF.xlsx [RUNS]

The workbook of bench/make_reference_xlsx.py is opened, and RUNS times
(default 10) A1:J10000 (100,000 cells, 20,000 formulas) is copied to L1 with
the sheet's copyRange, the in-document copy, and the moved formula of P10000
read back. Prints the median and the best run in milliseconds.
Needs Debian's libreoffice-calc-nogui and python3-uno; LibreOffice runs with a
private profile under $TMPDIR.
"""
import os
import statistics
import sys
import time

from office_peer import hidden, running_office, url  # imports uno first

from com.sun.star.table import CellAddress, CellRangeAddress  # noqa: E402


def main():
    reference = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    with running_office("copy_paste_peer") as desktop:
        document = desktop.loadComponentFromURL(url(reference), "_blank", 0, hidden())
        sheet = document.Sheets.getByIndex(0)
        source = CellRangeAddress(0, 0, 0, 9, 9999)
        target = CellAddress(0, 11, 0)
        times = []
        for _ in range(runs):
            start = time.perf_counter()
            sheet.copyRange(target, source)
            moved = sheet.getCellByPosition(15, 9999).getValue()
            times.append((time.perf_counter() - start) * 1000)
            if moved != 2 * sheet.getCellByPosition(11, 9999).getValue():
                print("wrong pasted formula %r" % moved, file=sys.stderr)
                return 1
        print("LibreOffice copy and paste of A1:J10000 at L1, %d runs: median %.1f ms, best %.1f ms"
              % (runs, statistics.median(times), min(times)))
        document.close(True)
        return 0


if __name__ == "__main__":
    sys.exit(main())
