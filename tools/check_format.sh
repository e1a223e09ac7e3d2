#!/usr/bin/env bash
# Fails when a C++ source file differs from what clang-format makes of it (.clang-format).
# With file names as arguments only those are checked, else every tracked source.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
  printf '%s\n' "$@" | grep -E '\.(cpp|h)$' > /tmp/celvane_fmt_files.$$ || true
else
  git ls-files '*.cpp' '*.h' > /tmp/celvane_fmt_files.$$
fi
status=0
if [ -s /tmp/celvane_fmt_files.$$ ]; then
  xargs -P"$(nproc)" -n32 clang-format --dry-run -Werror < /tmp/celvane_fmt_files.$$ 2>&1 | grep -E '^[^ ].*error:' | cut -d: -f1 | sort -u > /tmp/celvane_fmt_bad.$$ || true
  if [ -s /tmp/celvane_fmt_bad.$$ ]; then
    echo "These files differ from .clang-format (run clang-format -i on them):"
    cat /tmp/celvane_fmt_bad.$$
    status=1
  fi
fi
echo "check_format.sh: C++ files compared with what clang-format makes of them: $(wc -l < /tmp/celvane_fmt_files.$$)"
rm -f /tmp/celvane_fmt_files.$$ /tmp/celvane_fmt_bad.$$
exit $status
