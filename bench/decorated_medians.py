#!/usr/bin/env python3
"""Opens and saves the reference workbook plain and decorated (comments,
pictures, a whole-column rule, header and footer) with one or more builds of
celvane_bench, all runs interleaved so that each ratio decorated / plain is
taken in the same minutes, and prints the medians as a Markdown table.

    bench/decorated_medians.py REF.xlsx DIR NAME=CELVANE_BENCH... [--runs N]

The files are made in DIR with the first build ("plain" is REF as our writer
saves it) unless they are there already.
"""
import argparse
import os
import re
import statistics
import subprocess

FILES = [
    ("xlsx plain", "plain.xlsx", None),
    ("xlsx + 10,000 comments and 100 pictures", "comments_pictures.xlsx", ["comments=10000", "pictures=100"]),
    ("xlsx + a greater-than rule over column A", "columncf.xlsx", ["columncf"]),
    ("ods plain", "plain.ods", None),
    ("ods + column rule, 100 pictures, header and footer", "decorated.ods",
     ["columncf", "pictures=100", "headerfooter"]),
]


def run(args):
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    return {m.group(1): float(m.group(2)) for m in re.finditer(r"^([a-z ]+) ms: ([0-9.]+)$", out, re.M)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("ref")
    parser.add_argument("dir")
    parser.add_argument("builds", nargs="+", help="NAME=path of celvane_bench")
    parser.add_argument("--runs", type=int, default=5)
    a = parser.parse_args()
    builds = [b.split("=", 1) for b in a.builds]
    os.makedirs(a.dir, exist_ok=True)
    first = builds[0][1]
    for _, name, what in FILES:
        path = os.path.join(a.dir, name)
        if os.path.exists(path):
            continue
        if what is None:
            run([first, "write", a.ref, path])
        else:
            run([first, "decorate", a.ref, path] + what)
    times = {(b, name, kind): [] for b, _ in builds for _, name, _ in FILES for kind in ("read", "write")}
    for _ in range(a.runs):
        for _, name, _ in FILES:
            path = os.path.join(a.dir, name)
            out = os.path.join(a.dir, "out" + os.path.splitext(name)[1])
            for b, exe in builds:
                times[(b, name, "read")].append(run([exe, "read", path])["read"])
                times[(b, name, "write")].append(run([exe, "write", path, out])["write"])
    median = {k: statistics.median(v) for k, v in times.items()}
    header = "| file |" + "".join(f" {b} read ms | {b} write ms |" for b, _ in builds)
    print(header)
    print("|---|" + "---|---|" * len(builds))
    for label, name, what in FILES:
        plain = "plain.xlsx" if name.endswith(".xlsx") else "plain.ods"
        cells = []
        for b, _ in builds:
            for kind in ("read", "write"):
                m = median[(b, name, kind)]
                ratio = "" if what is None else f" ({m / median[(b, plain, kind)]:.2f})"
                cells.append(f" {m:,.0f}{ratio} |")
        print(f"| {label} |" + "".join(cells))


if __name__ == "__main__":
    main()
