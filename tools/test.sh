#!/usr/bin/env bash
# Installs what is missing, checks the layers and the layout, compiles every unit of the
# libraries and the program with GCC for its warnings and errors, then builds everything with clang's
# AddressSanitizer + UndefinedBehaviorSanitizer (warnings are errors) and runs every
# test program whole, once in its own order and once shuffled (tools/clang_sanitize.sh).
# Exits non-zero on any failure.
#
# One build carries both sanitizer families: clang's hold every check of GCC's. GCC
# compiles each library once more with -fsyntax-only, writing no code (tools/syntax_only.sh),
# so that its warnings and errors stay in the run. clang's build takes precompiled headers
# (CELVANE_PCH); a developer's build has none and shows a unit that includes less than it
# uses.
# One process per case (CELVANE_TEST_EACH_CASE, a developer's default) costs more
# processor time than both whole runs together (36 times a whole run for the formula
# tests, 4 times for the window's), nearly all of it in starting processes; the
# shuffled run shows most of what it shows, a case that passes only after another.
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
# The messages the model, the formats and the controls show name things in words and stand in
# their strings headers.
tools/check_messages.sh
# No product function of 100 lines or more, but the tables and those being split.
tools/check_function_length.sh

# GCC's warnings and errors: the objects' targets alone, as no object is written. The
# test programs are left to clang's pass, which compiles and runs them with -Werror:
# they are half of all units, and a developer's GCC build compiles them with -Werror too.
# Each library is checked as one unit (a unity build of all its files): parsing the
# headers they share once instead of once a file costs a tenth of the processor time,
# and two files of a library that define file-local helpers of the same name fail here
# at once, whatever the order of the files.
GCC_DIR=${GCC_DIR:-build/ci-gcc-check}
cmake -S . -B "$GCC_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCELVANE_SANITIZE=ON -DCELVANE_BENCH=OFF \
  -DCELVANE_TESTS=OFF -DCELVANE_WERROR=ON -DCELVANE_TEST_EACH_CASE=OFF -DCELVANE_PCH=OFF -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 -DCMAKE_CXX_COMPILER_LAUNCHER="$PWD/tools/syntax_only.sh"
mapfile -t objects < <(ninja -C "$GCC_DIR" -t targets all | sed -n 's/\.o: .*/.o/p')
ninja -C "$GCC_DIR" "${objects[@]}"

tools/clang_sanitize.sh
