#!/usr/bin/env bash
# Our CSV read and write of the sample (bench/bench_csv.cpp) against polars'
# (bench/csv_polars_peer.js), interleaved round by round on the same cores:
# the read on two cores (polars with two threads) and on one (polars with one),
# the write on one core (polars with one thread), to an open file and as a
# save does it (BM_CSVSaveFile, through the temporary file). With OLD_BUILD_DIR
# the same runs of an older build go between ours.
#
#   NODE_PATH=DIR/node_modules bench/compare_csv_polars.sh BUILD_DIR [OLD_BUILD_DIR] [ROUNDS] [CORES]
#
# CORES is the pair of processors to run on (default "2,3"); the one-core runs
# take the first. Each line: what, build, median wall and CPU milliseconds of
# three repetitions (bench_csv: the reading or writing thread's CPU; polars:
# all its threads').
set -euo pipefail
new=$1
old=${2:-}
rounds=${3:-5}
cores=${4:-2,3}
one=${cores%%,*}
here=$(cd "$(dirname "$0")" && pwd)
sample=${TMPDIR:-/tmp}/celvane-compare-sample.csv
if [ ! -f "$sample" ]; then
  python3 - "$sample" <<'EOF'
import sys
WORDS = ["alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"]
with open(sys.argv[1], "w", newline="") as out:
    for i in range(1000000):
        out.write('%d,%d.%04d,%s,%d,"Customer %d, region %d"\r\n'
                  % (1000000 + i * 7, i % 100000, (i * 37) % 10000 + 1, WORDS[i % 8], i % 100,
                     i % 5000, i % 17))
EOF
fi

ours() {  # CORES BUILD FILTER LABEL
  local line
  line=$(taskset -c "$1" "$2/bench/bench_csv" --benchmark_filter="$3" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true 2>/dev/null | grep '_median' || true)
  echo "$4 $2 $(echo "$line" | awk '{print $2, $4}')"
}

polars() {  # CORES THREADS
  local line
  line=$(POLARS_MAX_THREADS=$2 taskset -c "$1" node "$here/csv_polars_peer.js" "$sample" 3)
  echo "read-$2 polars $(echo "$line" | sed -E 's/.*read median ([0-9]+) ms.*threads ([0-9]+) ms\), write.*/\1 \2/')"
  echo "write-$2 polars $(echo "$line" | sed -E 's/.*write median ([0-9]+) ms.*processor time ([0-9]+) ms\).*/\1 \2/')"
}

for ((r = 1; r <= rounds; ++r)); do
  echo "# round $r, load $(cut -d' ' -f1 /proc/loadavg)"
  for b in $new $old; do ours "$cores" "$b" BM_CSVReadDetectTypes read-2; done
  polars "$cores" 2 | grep read
  for b in $new $old; do ours "$one" "$b" BM_CSVReadDetectTypes read-1; done
  for b in $new $old; do ours "$one" "$b" BM_CSVWriteBackToFile write-1; done
  for b in $new $old; do ours "$one" "$b" BM_CSVSaveFile save-1; done
  polars "$one" 1
done
