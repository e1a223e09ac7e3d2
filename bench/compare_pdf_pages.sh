#!/usr/bin/env bash
# Writes each workbook as a PDF with `celvane --convert-to pdf` and with
# `soffice --headless --convert-to pdf`, and prints for each file the page
# count and paper of both, and the first and last number of each page's first
# column of cells for the pages named in PAGES (default 1 2 and the last).
#
#   bench/compare_pdf_pages.sh BUILD_DIR WORKDIR FILE...
set -euo pipefail
CELVANE=$(cd "${1:?usage: compare_pdf_pages.sh BUILD_DIR WORKDIR FILE...}" && pwd)/celvane
WORK=${2:?usage: compare_pdf_pages.sh BUILD_DIR WORKDIR FILE...}
shift 2
mkdir -p "$WORK/ours" "$WORK/theirs"
PROFILE="file://$(cd "$WORK" && pwd)/lo-profile"
QT_QPA_PLATFORM=offscreen "$CELVANE" --convert-to pdf --outdir "$WORK/ours" "$@" > /dev/null 2>&1 || true
soffice "-env:UserInstallation=$PROFILE" --headless --convert-to pdf --outdir "$WORK/theirs" "$@" > /dev/null 2>&1

info() { pdfinfo "$1" | awk -F': *' -v k="$2" '$1 == k {print $2}'; }
# The first and last leading number of the page's lines.
rows() {
  pdftotext -layout -f "$2" -l "$2" "$1" - | awk '$1 ~ /^[0-9]+$/ {if (!f) f = $1; l = $1} END {print f ".." l}'
}
for file in "$@"; do
  name=$(basename "${file%.*}").pdf
  ours=$WORK/ours/$name theirs=$WORK/theirs/$name
  n=$(info "$ours" Pages) m=$(info "$theirs" Pages)
  echo "$name: pages $n / $m, paper $(info "$ours" 'Page size') / $(info "$theirs" 'Page size')"
  for p in ${PAGES:-1 2 $n}; do
    [ "$p" -le "$n" ] && [ "$p" -le "$m" ] && echo "  page $p rows $(rows "$ours" "$p") / $(rows "$theirs" "$p")"
  done
done
