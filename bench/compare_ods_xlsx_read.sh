#!/usr/bin/env bash
# Opens the reference workbook as .ods and as .xlsx in turn (ods, xlsx, ods,
# ...), so that both are measured in the same minutes, and prints the medians
# of the read's wall clock and of the reading thread's CPU time, with the
# median of the ods/xlsx ratios pair by pair.
#
#   [RUNS=N] [FORMULAS=1] [CORE=N] bench/compare_ods_xlsx_read.sh BUILD_DIR WORKDIR
#   (WORKDIR holds ref.ods and ref.xlsx of bench/make_reference_ods.sh;
#   FORMULAS=1 reads the formulas too, CORE pins every read to that processor)
set -euo pipefail
BENCH=${1:?usage: compare_ods_xlsx_read.sh BUILD_DIR WORKDIR}/bench/celvane_bench
WORK=${2:?usage: compare_ods_xlsx_read.sh BUILD_DIR WORKDIR}
RUNS=${RUNS:-11}
WHAT=()
[ "${FORMULAS:-0}" = 1 ] && WHAT=(formulas)
PIN=()
[ -n "${CORE:-}" ] && PIN=(taskset -c "$CORE")

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
field() { awk -F': ' -v k="$1" '$1 == k {print $2}'; }

"${PIN[@]}" "$BENCH" read "$WORK/ref.ods" "${WHAT[@]}" > /dev/null  # warm-up
: > "$WORK/pairs.txt"
for _ in $(seq "$RUNS"); do
  ods=$("${PIN[@]}" "$BENCH" read "$WORK/ref.ods" "${WHAT[@]}")
  xlsx=$("${PIN[@]}" "$BENCH" read "$WORK/ref.xlsx" "${WHAT[@]}")
  echo "$(field 'read ms' <<< "$ods") $(field 'reading thread cpu ms' <<< "$ods")" \
       "$(field 'read ms' <<< "$xlsx") $(field 'reading thread cpu ms' <<< "$xlsx")" \
       "$(cut -d' ' -f1 /proc/loadavg)" >> "$WORK/pairs.txt"
done
echo "ods read ms: $(awk '{print $1}' "$WORK/pairs.txt" | median), cpu ms: $(awk '{print $2}' "$WORK/pairs.txt" | median)"
echo "xlsx read ms: $(awk '{print $3}' "$WORK/pairs.txt" | median), cpu ms: $(awk '{print $4}' "$WORK/pairs.txt" | median)"
echo "ods/xlsx read: $(awk '{print $1 / $3}' "$WORK/pairs.txt" | median), cpu: $(awk '{print $2 / $4}' "$WORK/pairs.txt" | median)"
echo "ods/xlsx cpu, lowest and highest pair: $(awk '{print $2 / $4}' "$WORK/pairs.txt" | sort -g | sed -n '1p;$p' | tr '\n' ' ')"
echo "load: $(awk '{print $5}' "$WORK/pairs.txt" | sort -g | sed -n '1p;$p' | tr '\n' ' ')"
