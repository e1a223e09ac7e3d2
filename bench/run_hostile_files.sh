#!/usr/bin/env bash
# Opens (and saves where the case says) every file bench/make_hostile_files.py
# wrote into DIR with celvane_bench of BUILD_DIR (a Release build with
# CELVANE_BENCH=ON) and prints one markdown row per case: wall time, processor
# time (user and system) and peak resident memory of the whole run
# (/usr/bin/time -v), and what was read, the log's lines and the saves, or the
# message that refused the file.
#
#   bench/run_hostile_files.sh DIR BUILD_DIR [CASE...]
#
# CASE picks rows by their number ("01", "20b"). Each run is held to
# HOSTILE_TIMEOUT seconds (default 120) and HOSTILE_VMEM_MB of address space
# (default 8192), so that a runaway case cannot take the machine; it runs on
# the cores HOSTILE_CPUS (default 3-4). A row over 10 s or 2 GB, or whose run
# did not end by itself, is marked OVER.
set -u
if [[ $# -lt 2 ]]; then
  echo "usage: $0 DIR BUILD_DIR [CASE...]" >&2
  exit 2
fi
dir=$1
bench=$2/bench/celvane_bench
shift 2
wanted=" $* "
[[ -x $bench ]] || { echo "no $bench: build with -DCELVANE_BENCH=ON" >&2; exit 2; }
[[ -f $dir/cases.tsv ]] || { echo "no $dir/cases.tsv: run bench/make_hostile_files.py $dir" >&2; exit 2; }
timeout_s=${HOSTILE_TIMEOUT:-120}
vmem_mb=${HOSTILE_VMEM_MB:-8192}
cpus=${HOSTILE_CPUS:-3-4}
work=$(mktemp -d /tmp/hostile_run.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The largest part of a saved package, as "name N KB".
largest_part() {
  python3 - "$1" <<'EOF'
import sys, zipfile
try:
    info = max(zipfile.ZipFile(sys.argv[1]).infolist(), key=lambda i: i.file_size)
    print(f"largest part {info.filename} {info.file_size // 1024:,} KB")
except Exception as e:
    print(f"not a package: {e}")
EOF
}

# run ID FILE WHAT [OUT...]: one row.
run() {
  local id=$1 file=$2 what=$3
  shift 3
  local start end
  rm -f "$work/time"
  (
    ulimit -v $((vmem_mb * 1024))
    exec /usr/bin/time -v -o "$work/time" timeout "$timeout_s" taskset -c "$cpus" \
      "$bench" --password celvane open "$file" "$@"
  ) >"$work/out" 2>"$work/err"
  local rc=$?
  local wall rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; printf "%.2f", s}' "$work/time" 2>/dev/null)
  rss=$(awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2 / 1024}' "$work/time" 2>/dev/null)
  local cpu
  cpu=$(awk -F': ' '/(User|System) time \(seconds\)/ {s += $2} END {printf "%.2f", s}' "$work/time" 2>/dev/null)
  local outcome
  outcome=$(grep -v -e '^read ms:' -e '^peak rss KB:' "$work/out" | sed -E 's/^saved (.*): ([0-9.]+) ms$/saved \1 in \2 ms/' | sed "s|$work/||g" | awk 'NR > 1 {printf "; "} {printf "%s", $0}')
  for out in "$@"; do
    [[ -f $out ]] && outcome+="; $(basename "$out"): $(($(stat -c %s "$out") / 1024)) KB, $(largest_part "$out")"
  done
  local verdict=ok
  if [[ $rc -eq 124 ]]; then
    outcome="TIMEOUT after ${timeout_s} s; $outcome"
  elif [[ $rc -ne 0 ]]; then
    outcome="EXIT $rc: $(tail -n 2 "$work/err" | paste -sd ' '); $outcome"
  fi
  if [[ $rc -ne 0 ]] || awk -v w="${wall:-999}" -v r="${rss:-99999}" 'BEGIN {exit !(w > 10 || r > 2048)}'; then
    verdict=OVER
  fi
  outcome=${outcome//|/\\|}
  printf '| %s | %s (%s KB) | %s | %s | %s | %s | %s | %s |\n' "$id" "$(basename "$file")" \
    "$(($(stat -c %s "$file") / 1024))" "$what" "${wall:-?}" "${cpu:-?}" "${rss:-?}" "$verdict" "$outcome"
}

echo "| case | file | what | wall s | CPU s | peak RSS MB | | outcome |"
echo "|---|---|---|---|---|---|---|---|"
while IFS=$'\t' read -r id name saves what; do
  [[ $wanted == "  " || $wanted == *" $id "* ]] || continue
  outs=()
  reopen=
  for format in $saves; do
    if [[ $format == reopen ]]; then
      reopen=1
    elif [[ $format != - ]]; then
      outs+=("$work/$id.$format")
    fi
  done
  run "$id" "$dir/$name" "$what" "${outs[@]}"
  [[ -n $reopen ]] && run "$id reopened" "$work/$id.ods" "the .ods saved above, read again"
  rm -f "$work/$id".*
done <"$dir/cases.tsv"
