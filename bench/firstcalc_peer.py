#!/usr/bin/python3
"""Times LibreOffice's full calculations of a workbook through its API, the
peer of `celvane_bench firstcalc FILE`: the file is opened, then calculateAll
runs ROUNDS times (default 3); prints the first and the later ones in
milliseconds. Our open keeps the formulas of a file as text and parses them
at the first calculation, LibreOffice at the open: compare its first
calculation with ours, and the open with the open.

    bench/firstcalc_peer.py FILE [ROUNDS]
"""
import statistics
import sys
import time

from office_peer import hidden, running_office, url


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    rounds = int(sys.argv[2]) if len(sys.argv) == 3 else 3
    with running_office("firstcalc_peer") as desktop:
        start = time.perf_counter()
        document = desktop.loadComponentFromURL(url(sys.argv[1]), "_blank", 0, hidden())
        opened = (time.perf_counter() - start) * 1000
        times = []
        for _ in range(rounds):
            start = time.perf_counter()
            document.calculateAll()
            times.append((time.perf_counter() - start) * 1000)
        print("LibreOffice %s: open %.0f ms, first full calculation %.0f ms, later ones %s ms"
              % (sys.argv[1], opened, times[0],
                 "%.0f" % statistics.median(times[1:]) if len(times) > 1 else "-"))
        document.close(True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
