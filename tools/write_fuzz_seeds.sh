#!/usr/bin/env bash
# Builds the seed writers of the fuzz targets and writes their seeds into the
# corpus folders under tests/data/fuzz/. Run it after changing the fixtures they
# are built from, then commit what changed. Seeds from elsewhere (peer files,
# crashes found by the fuzzer) are left as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
celvane_install_packages

BUILD_DIR=${BUILD_DIR:-build/asan}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCELVANE_SANITIZE=ON -DCELVANE_BENCH=OFF
cmake --build "$BUILD_DIR" --target write_ole_seeds
"$BUILD_DIR/tests/fuzz/write_ole_seeds" tests/data/fuzz/ole
git status --short tests/data/fuzz
