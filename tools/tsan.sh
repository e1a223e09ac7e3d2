#!/usr/bin/env bash
# Builds the tests of the code that starts threads with ThreadSanitizer and
# runs the cases that start them. Run it whenever threaded code changes; with
# test programs named (tools/tsan.sh test_formats_text) it builds and runs the
# cases of those alone. Exits non-zero on a data race or a failing case.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
celvane_install_packages

BUILD_DIR=${BUILD_DIR:-build/tsan}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCELVANE_SANITIZE=OFF -DCELVANE_BENCH=OFF \
  -DCELVANE_GUI=OFF -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer -O1" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
programs=("$@")
[ ${#programs[@]} -gt 0 ] ||
  programs=(test_runtime test_model test_formats_package test_formats_text test_formats_ooxml test_formats_ods test_ai)
cmake --build "$BUILD_DIR" --target "${programs[@]}"

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
# Binary, then the cases of it that start threads.
runs=(
  "test_runtime:HugeChunk*"
  "test_model:CellText.*"
  "test_formats_package:StreamZipper.*Deflate*"
  # A large CSV file is cut in parts on helper threads (two of them in the read of a whole file).
  "test_formats_text:CsvPartsTest.*"
  # Every xlsx and ods save deflates its parts on helper threads.
  "test_formats_ooxml:OoxmlTest.*"
  "test_formats_ods:OdsWriter*:OdsRoundTrip.*"
  # The AI requests run on the request pool's workers.
  "test_ai:AIRequests.*:AIFunctions.*:Recalculation.*"
)
for run in "${runs[@]}"; do
  binary=${run%%:*}
  filter=${run#*:}
  [[ " ${programs[*]} " == *" $binary "* ]] || continue
  echo "== $binary $filter"
  "$BUILD_DIR/tests/$binary" --gtest_filter="$filter" --gtest_brief=1
done
echo "tsan: no data race found"
