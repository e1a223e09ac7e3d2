#!/usr/bin/env bash
# Compiler launcher of tools/test.sh's GCC pass: every unit is compiled for its warnings
# and errors alone (-fsyntax-only, no code), while a precompiled header is still written.
for arg in "$@"; do
  if [ "$arg" = "c++-header" ]; then
    exec "$@"
  fi
done
exec "$@" -fsyntax-only
