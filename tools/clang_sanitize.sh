#!/usr/bin/env bash
# Builds the tests of the model and of the file formats with clang's
# AddressSanitizer + UndefinedBehaviorSanitizer and runs them once. clang
# checks what GCC's sanitizers let pass (pointers formed past the end of an
# array, for one). Exits non-zero on any finding or failing case.
#
# The subset (no GUI, no AI, no fuzz replays) keeps tools/test.sh within its
# time budget; CLANG_TARGETS names other test programs to build and run.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build/clang-asan}
TARGETS=${CLANG_TARGETS:-test_runtime test_model test_formula test_formats_biff test_formats_text test_formats_ooxml test_formats_ods}
JOBS=${JOBS:-$(nproc)}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCELVANE_SANITIZE=ON -DCELVANE_BENCH=OFF \
  -DCELVANE_GUI=OFF -DCELVANE_TEST_EACH_CASE=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only "${launcher[@]}"
# shellcheck disable=SC2086
cmake --build "$BUILD_DIR" -j"$JOBS" --target $TARGETS

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for target in $TARGETS; do
  echo "== $target"
  "$BUILD_DIR/tests/$target" --gtest_brief=1
done
echo "clang sanitizers: no finding"
