#!/usr/bin/env bash
# Measures reading and writing a 1,000,000-cell .xls (numbers, shared strings,
# formulas) written by our own BIFF8 writer, and reading the same file with
# xlrd, LibreOffice and Gnumeric, all in one run. Prints the median of several
# runs per reader (the machine is shared, so single runs are noisy).
#
#   bench/compare_xls_peers.sh BUILD_DIR [WORKDIR]
set -euo pipefail
BENCH=${1:?usage: compare_xls_peers.sh BUILD_DIR [WORKDIR]}/bench/celvane_bench
WORK=${2:-$(mktemp -d)}
mkdir -p "$WORK"
FILE=$WORK/sample-1m.xls
RUNS=${RUNS:-5}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# Wall-clock milliseconds of a command.
wall_ms() {
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

"$BENCH" sample "$FILE" 1000000 | sed 's/^/sample: /'

# The file must open in LibreOffice with all its cells.
rm -f "$WORK/sample-1m.csv"
soffice -env:UserInstallation=file://$WORK/lo --headless --convert-to csv --outdir "$WORK" "$FILE" > /dev/null 2>&1
echo "LibreOffice rows: $(wc -l < "$WORK/sample-1m.csv"), fields in row 1: $(head -1 "$WORK/sample-1m.csv" | tr ',' '\n' | wc -l)"

for what in read "read formulas" write; do
  times=()
  for _ in $(seq "$RUNS"); do
    case $what in
      read) ms=$("$BENCH" read "$FILE" | awk '/read ms/ {print $3}') ;;
      "read formulas") ms=$("$BENCH" read "$FILE" formulas | awk '/read ms/ {print $3}') ;;
      write) ms=$("$BENCH" write "$FILE" "$WORK/out.xls" | awk '/write ms/ {print $3}') ;;
    esac
    times+=("$ms")
  done
  echo "celvane $what ms (median of $RUNS): $(printf '%s\n' "${times[@]}" | median)  [${times[*]}]"
done

peer() {
  local name=$1
  shift
  local times=()
  for _ in $(seq 3); do times+=("$(wall_ms "$@")"); done
  echo "$name ms (median of 3, wall clock): $(printf '%s\n' "${times[@]}" | median)  [${times[*]}]"
}
peer "xlrd open_workbook" /usr/bin/python3 -c "import xlrd; xlrd.open_workbook('$FILE')"
peer "LibreOffice convert to csv" soffice -env:UserInstallation=file://$WORK/lo --headless --convert-to csv \
  --outdir "$WORK/lo-out" "$FILE"
peer "Gnumeric ssconvert to csv" ssconvert "$FILE" "$WORK/gnumeric.csv"
