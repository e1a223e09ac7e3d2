#!/usr/bin/env bash
# The open of a package (BM_OpenWorkbook, values only) against zlib's streamed
# inflate of its parts (BM_ZlibInflateParts), both in one bench_inflate
# process per round with the cases interleaved, ROUNDS rounds on one core.
#
#   bench/compare_open_inflate.sh BUILD_DIR PACKAGE [ROUNDS] [CORE]
#
# Each round prints the load and, for each case, the median wall and CPU
# milliseconds of three repetitions; the last lines give the open / inflate
# ratios (wall and CPU) as min, median and max over the rounds.
set -euo pipefail
build=${1:?usage: compare_open_inflate.sh BUILD_DIR PACKAGE [ROUNDS] [CORE]}
package=${2:?usage: compare_open_inflate.sh BUILD_DIR PACKAGE [ROUNDS] [CORE]}
rounds=${3:-5}
core=${4:-2}
ratios=$(mktemp)
trap 'rm -f "$ratios"' EXIT
for ((r = 1; r <= rounds; ++r)); do
  out=$(CELVANE_REFERENCE_XLSX=$package taskset -c "$core" "$build/bench/bench_inflate" \
    --benchmark_filter='BM_ZlibInflateParts|BM_OpenWorkbook' --benchmark_repetitions=3 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2>/dev/null |
    grep '_median')
  zlib=$(awk '/BM_ZlibInflateParts/ {print $2, $4}' <<< "$out")
  open=$(awk '/BM_OpenWorkbook/ {print $2, $4}' <<< "$out")
  echo "# round $r, load $(cut -d' ' -f1 /proc/loadavg): inflate $zlib, open $open (ms wall, CPU)"
  echo "$zlib $open" | awk '{print $3 / $1, $4 / $2}' >> "$ratios"
done
spread() { sort -g | awk '{a[NR]=$1} END {printf "%.2f / %.2f / %.2f\n", a[1], a[int((NR+1)/2)], a[NR]}'; }
echo "open / inflate, wall (min / median / max): $(awk '{print $1}' "$ratios" | spread)"
echo "open / inflate, CPU (min / median / max): $(awk '{print $2}' "$ratios" | spread)"
