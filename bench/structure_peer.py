#!/usr/bin/python3
"""Times rows inserted and deleted in LibreOffice through its API (the peer
of `celvane_bench lines`).

    bench/structure_peer.py FILE FIRST COUNT ROUNDS

Opens FILE (the workbook of bench/make_reference_xlsx.py), then ROUNDS times
inserts COUNT rows at row FIRST (1-based) of the first sheet with
insertByIndex and deletes them again with removeByIndex, reading back F of a
row below after each, and prints the median, least and greatest milliseconds
of each, as ours does. Needs Debian's libreoffice-calc-nogui and python3-uno.
"""
import statistics
import sys
import time

from office_peer import hidden, running_office, url


def spread(what, times):
    print("%s: median %.2f ms, %.2f to %.2f" % (what, statistics.median(times), min(times), max(times)))


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    path = sys.argv[1]
    first, count, rounds = (int(a) for a in sys.argv[2:5])
    with running_office("structure_peer") as desktop:
        document = desktop.loadComponentFromURL(url(path), "_blank", 0, hidden())
        sheet = document.Sheets.getByIndex(0)
        rows = sheet.getRows()
        probe = (5, first - 1 + 5)
        before = sheet.getCellByPosition(*probe).getValue()
        inserts, deletes = [], []
        for _ in range(rounds):
            start = time.perf_counter()
            rows.insertByIndex(first - 1, count)
            sheet.getCellByPosition(probe[0], probe[1] + count).getValue()
            inserts.append((time.perf_counter() - start) * 1000)
            start = time.perf_counter()
            rows.removeByIndex(first - 1, count)
            sheet.getCellByPosition(*probe).getValue()
            deletes.append((time.perf_counter() - start) * 1000)
        if sheet.getCellByPosition(*probe).getValue() != before:
            print("the sheet does not read as before", file=sys.stderr)
            return 1
        spread("insert %d rows" % count, inserts)
        spread("delete %d rows" % count, deletes)
        document.close(True)
        return 0


if __name__ == "__main__":
    sys.exit(main())
