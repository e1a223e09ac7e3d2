#!/usr/bin/python3
"""Times one edit under a SUM of the whole column of a million numbers in
LibreOffice through its API (the peer of bench_formula's BM_EditUnderWholeColumnSum).

    bench/edit_sum_peer.py [EDITS] [--reference REF.xlsx [--formula-sum]]

Column A gets the numbers r % 10 for a million rows, C1 =SUM(A:A); then EDITS
cells (default 50) are each raised by one with setValue and C1 read back, as
our benchmark does. Prints the median and the best edit in milliseconds.
With --reference the workbook of bench/make_reference_xlsx.py is opened
instead (E = A*2 and F = SUM(A:B) in each of its rows) and L1 gets =SUM(A:A),
the peer of BM_EditUnderWholeColumnSumBesideRowFormulas; each edit reads back
the sum and the row's E. With --formula-sum M1 also gets =SUM(E:E), a sum
over a formula in every row, read back with the others (the peer of
BM_EditUnderSumsOfNumbersAndFormulas).
Needs Debian's libreoffice-calc-nogui and python3-uno; LibreOffice runs with a
private profile under $TMPDIR.
"""
import os
import statistics
import sys
import time

from office_peer import hidden, running_office, url

ROWS = 1000000


def main():
    args = sys.argv[1:]
    reference = None
    formula_sum = "--formula-sum" in args
    if formula_sum:
        args.remove("--formula-sum")
    if "--reference" in args:
        at = args.index("--reference")
        reference = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    edits = int(args[0]) if args else 50
    with running_office("edit_sum_peer") as desktop:
        if reference:
            document = desktop.loadComponentFromURL(url(reference), "_blank", 0, hidden())
            sheet = document.Sheets.getByIndex(0)
            cursor = sheet.createCursor()
            cursor.gotoEndOfUsedArea(False)
            rows = cursor.getRangeAddress().EndRow + 1
            total = sheet.getCellRangeByName("L1")
            total.setFormula("=SUM(A:A)")
            expected = total.getValue()
            if formula_sum:
                twice_total = sheet.getCellRangeByName("M1")
                twice_total.setFormula("=SUM(E:E)")
        else:
            document = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, hidden())
            sheet = document.Sheets.getByIndex(0)
            sheet.getCellRangeByName("A1:A%d" % ROWS).setDataArray(tuple((float(r % 10),) for r in range(ROWS)))
            total = sheet.getCellRangeByName("C1")
            total.setFormula("=SUM(A:A)")
            expected = 4500000.0
            rows = ROWS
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
            twice = sheet.getCellByPosition(4, row).getValue() if reference else 2 * (value + 1)
            got_twice = twice_total.getValue() if formula_sum else 2 * got
            times.append((time.perf_counter() - start) * 1000)
            expected += 1
            if got != expected or twice != 2 * (value + 1) or got_twice != 2 * expected:
                print("wrong sum %r, expected %r" % (got, expected), file=sys.stderr)
                return 1
            row = (row + 7919) % rows
        print("LibreOffice edit under SUM(A:A)%s%s, %d edits: median %.2f ms, best %.2f ms"
              % (" and SUM(E:E)" if formula_sum else "", " of the reference workbook" if reference else "",
                 edits, statistics.median(times), min(times)))
        document.close(True)
        return 0


if __name__ == "__main__":
    sys.exit(main())
