#!/usr/bin/env bash
# Measures reading and writing a 1,000,000-cell .xls (numbers, shared strings,
# formulas) written by our own BIFF8 writer, and reading the same file with
# xlrd, LibreOffice and Gnumeric, all in one run. Prints the median of several
# runs per reader (the machine is shared, so single runs are noisy).
# FORMAT=BIFF5 (or BIFF2, with CELLS=327680: 16384 rows) measures that format instead.
#
#   [FORMAT=BIFF5] [CELLS=N] bench/compare_xls_peers.sh BUILD_DIR [WORKDIR]
set -euo pipefail
BENCH=${1:?usage: compare_xls_peers.sh BUILD_DIR [WORKDIR]}/bench/celvane_bench
WORK=${2:-$(mktemp -d)}
mkdir -p "$WORK"
FILE=$WORK/sample.xls
RUNS=${RUNS:-5}
CELLS=${CELLS:-1000000}
FORMAT_ARGS=()
[ -n "${FORMAT:-}" ] && FORMAT_ARGS=(--format "$FORMAT")

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# Wall-clock milliseconds of a command.
wall_ms() {
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

"$BENCH" "${FORMAT_ARGS[@]}" sample "$FILE" "$CELLS" | sed 's/^/sample: /'

# The file must open in LibreOffice with all its cells.
rm -f "$WORK/sample.csv"
soffice -env:UserInstallation=file://$WORK/lo --headless --convert-to csv --outdir "$WORK" "$FILE" > /dev/null 2>&1
echo "LibreOffice rows: $(wc -l < "$WORK/sample.csv"), fields in row 1: $(head -1 "$WORK/sample.csv" | tr ',' '\n' | wc -l)"

for what in read "read formulas" write; do
  times=()
  for _ in $(seq "$RUNS"); do
    case $what in
      read) ms=$("$BENCH" read "$FILE" | awk '/read ms/ {print $3}') ;;
      "read formulas") ms=$("$BENCH" read "$FILE" formulas | awk '/read ms/ {print $3}') ;;
      write) ms=$("$BENCH" "${FORMAT_ARGS[@]}" write "$FILE" "$WORK/out.xls" | awk '/write ms/ {print $3}') ;;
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
