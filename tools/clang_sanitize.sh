#!/usr/bin/env bash
# Builds with clang's AddressSanitizer + UndefinedBehaviorSanitizer, warnings as
# errors (build/ci-clang), the build of tools/test.sh. Without arguments it builds
# everything and runs every test program whole, once in its own order and once
# shuffled, and the fuzz replays (CTest); with test programs named
# (tools/clang_sanitize.sh test_model test_app) it builds and runs those alone.
# Exits non-zero on any finding or failing case.
#
# clang's sanitizers hold every check of GCC's and more (a pointer formed past the
# end of an array, an offset added to a null pointer, a call through a pointer to a
# function of another type, a floating-point value converted to an integer it does
# not fit), and clang compiles in about 60% of GCC's time. The stack traces need no
# more debug information than their lines (-gline-tables-only).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build/ci-clang}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # ccache passes by a unit that reads a precompiled header unless told it may.
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
fi

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCELVANE_SANITIZE=ON -DCELVANE_BENCH=OFF \
  -DCELVANE_WERROR=ON -DCELVANE_TEST_EACH_CASE=OFF -DCELVANE_PCH=ON -DCELVANE_TESTS_O0=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only "${launcher[@]}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if [ $# -eq 0 ]; then
  cmake --build "$BUILD_DIR"
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
else
  cmake --build "$BUILD_DIR" --target "$@"
  for target in "$@"; do
    echo "== $target"
    "$BUILD_DIR/tests/$target" --gtest_brief=1
  done
fi
echo "clang sanitizers: no finding"
