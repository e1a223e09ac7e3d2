#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer + UndefinedBehaviorSanitizer
# (warnings are errors) and runs every test program whole, once in its own order and
# once shuffled, then tools/clang_sanitize.sh. Exits non-zero on any failure.
#
# One process per case (CELVANE_TEST_EACH_CASE, a developer's default) costs more
# processor time than both whole runs together (36 times a whole run for the formula
# tests, 4 times for the window's), nearly all of it in starting processes; the
# shuffled run shows most of what it shows, a case that passes only after another.
# The stack traces need no more debug information than their lines (-g1, which
# takes a quarter off the compile time).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
celvane_install_packages

# No file includes a layer above its own.
tools/check_layers.sh
# Every source file keeps the layout of .clang-format.
tools/check_format.sh
# One form for each job: scope classes, XML element calls, the ISO 8601 writer.
tools/check_idioms.sh

BUILD_DIR=${BUILD_DIR:-build/ci}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCELVANE_SANITIZE=ON -DCELVANE_BENCH=OFF \
  -DCELVANE_WERROR=ON -DCELVANE_TEST_EACH_CASE=OFF -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
cmake --build "$BUILD_DIR"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
# clang's sanitizers check what GCC's let pass; the model and format tests once more.
tools/clang_sanitize.sh
