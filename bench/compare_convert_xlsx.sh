#!/usr/bin/env bash
# Converts the 1 M-cell reference workbook to xlsx with `celvane --convert-to
# xlsx` and with `soffice --headless --convert-to xlsx` in turn (ours, theirs,
# ours, ...), so that both are measured in the same minutes, and prints each
# run's wall-clock seconds and the medians. Each program runs on core CORE.
#
#   [RUNS=N] [CORE=N] bench/compare_convert_xlsx.sh BUILD_DIR WORKDIR
#   (WORKDIR gets ref.xlsx from bench/make_reference_xlsx.py when it has none)
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
CELVANE=$(cd "${1:?usage: compare_convert_xlsx.sh BUILD_DIR WORKDIR}" && pwd)/celvane
WORK=${2:?usage: compare_convert_xlsx.sh BUILD_DIR WORKDIR}
RUNS=${RUNS:-5}
CORE=${CORE:-2}
mkdir -p "$WORK/ours" "$WORK/theirs"
[ -f "$WORK/ref.xlsx" ] || python3 "$HERE/make_reference_xlsx.py" "$WORK/ref.xlsx"
# The office suite's own profile, so that no running instance takes the job.
PROFILE="file://$(cd "$WORK" && pwd)/lo-profile"

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN {printf "%.2f\n", b - a}'
}

export QT_QPA_PLATFORM=offscreen
# Warm-up: the file in the page cache, the suite's profile made.
taskset -c "$CORE" "$CELVANE" --convert-to xlsx --outdir "$WORK/ours" "$WORK/ref.xlsx" > /dev/null 2>&1
taskset -c "$CORE" soffice "-env:UserInstallation=$PROFILE" --headless --convert-to xlsx --outdir "$WORK/theirs" \
  "$WORK/ref.xlsx" > /dev/null 2>&1
: > "$WORK/pairs.txt"
for _ in $(seq "$RUNS"); do
  ours=$(seconds taskset -c "$CORE" "$CELVANE" --convert-to xlsx --outdir "$WORK/ours" "$WORK/ref.xlsx")
  theirs=$(seconds taskset -c "$CORE" soffice "-env:UserInstallation=$PROFILE" --headless --convert-to xlsx \
    --outdir "$WORK/theirs" "$WORK/ref.xlsx")
  echo "$ours $theirs" | tee -a "$WORK/pairs.txt"
done
echo "celvane --convert-to xlsx s: $(awk '{print $1}' "$WORK/pairs.txt" | median)"
echo "soffice --convert-to xlsx s: $(awk '{print $2}' "$WORK/pairs.txt" | median)"
echo "soffice/celvane: $(awk '{print $2 / $1}' "$WORK/pairs.txt" | median)"
