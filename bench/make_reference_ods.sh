#!/usr/bin/env bash
# Writes the reference workbook of bench/make_reference_xlsx.py as .xlsx and
# its OpenDocument form, converted once by LibreOffice, so that reading the
# two can be compared on the same cells.
#
#   bench/make_reference_ods.sh WORKDIR [ROWS]     (WORKDIR/ref.xlsx, WORKDIR/ref.ods)
set -euo pipefail
WORK=${1:?usage: make_reference_ods.sh WORKDIR [ROWS]}
ROWS=${2:-100000}
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
python3 "$HERE/make_reference_xlsx.py" "$WORK/ref.xlsx" "$ROWS"
# A profile of its own, so that a running office suite is not disturbed.
PROFILE=$(mktemp -d)
trap 'rm -rf "$PROFILE"' EXIT
soffice -env:UserInstallation="file://$PROFILE" --headless --convert-to ods --outdir "$WORK" \
  "$WORK/ref.xlsx" > /dev/null 2>&1
ls -l "$WORK/ref.xlsx" "$WORK/ref.ods"
