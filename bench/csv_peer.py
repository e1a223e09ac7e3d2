#!/usr/bin/python3
"""Times pandas' read_csv on the CSV benchmarks' sample (bench/csv_sample.h).

    bench/csv_peer.py [FILE] [RUNS]

Writes the 1 M-row sample to FILE (default /tmp/celvane-sample.csv) unless it
exists, then prints the best of RUNS reads in milliseconds.
"""
import os
import sys
import time

import pandas

WORDS = ["alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"]


def write_sample(path):
    with open(path, "w", newline="") as out:
        for i in range(1000000):
            out.write('%d,%d.%04d,%s,%d,"Customer %d, region %d"\r\n'
                      % (1000000 + i * 7, i % 100000, (i * 37) % 10000 + 1, WORDS[i % 8], i % 100,
                         i % 5000, i % 17))


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "/tmp/celvane-sample.csv"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    if not os.path.exists(path):
        write_sample(path)
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        pandas.read_csv(path, header=None)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print("%s: %d bytes, best of %d: %.0f ms" % (path, os.path.getsize(path), runs, best * 1000))


if __name__ == "__main__":
    main()
