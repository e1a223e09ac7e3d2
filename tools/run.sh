#!/usr/bin/env bash
# Installs what is missing, builds Quorvel Celvane (Release) and starts it:
#   tools/run.sh [workbook [sheet index]]
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")/.."
source tools/packages.sh
celvane_install_packages

BUILD_DIR=${BUILD_DIR:-build/rel}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --target celvane
args=("$@")
# The workbook is named from where the script was called.
if [ ${#args[@]} -gt 0 ] && [[ "${args[0]}" != /* ]]; then args[0]="$here/${args[0]}"; fi
exec "$BUILD_DIR/celvane" "${args[@]}"
