#!/usr/bin/env bash
# Saves the round-trip fixtures of tests/data (and a generated sample sheet)
# with two builds of celvane_bench in xlsx, ods, Excel 2003 XML and Excel 97-2003 (.xls),
# with and without formulas, unpacks what both wrote and compares every part byte for
# byte. Prints one line per differing part with the first lines that differ;
# parts that differ only in blanks inside tags are named as such.
#   bench/compare_writer_bytes.sh OLD_CELVANE_BENCH NEW_CELVANE_BENCH [FIXTURE...]
# Exit status 1 when any part differs.
set -uo pipefail
old=$1
new=$2
shift 2
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
  fixtures=("$@")
else
  mapfile -t fixtures < <(ls tests/data/ods/*.ods tests/data/ooxml/*.xlsx tests/data/xlsxml/*.xml tests/data/biff*/*.xls)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$new" sample "$work/sample.xlsx" 20000 > /dev/null && fixtures+=("$work/sample.xlsx")
status=0
for fixture in "${fixtures[@]}"; do
  for mode in values formulas; do
    for ext in xlsx ods xml xls; do
      name="$(basename "$fixture").$mode.$ext"
      extra=()
      [ "$mode" = formulas ] && extra=(formulas)
      if ! "$old" write "$fixture" "$work/old_$name" "${extra[@]}" > /dev/null 2>&1; then
        echo "skipped (the old build cannot read or write it): $name"
        continue
      fi
      "$new" write "$fixture" "$work/new_$name" "${extra[@]}" > /dev/null 2>&1 || { echo "FAILED with the new build: $name"; status=1; continue; }
      python3 - "$work/old_$name" "$work/new_$name" "$name" <<'PY' || status=1
import difflib, sys, zipfile
old, new, name = sys.argv[1:4]
def parts(path):
    if not zipfile.is_zipfile(path):
        return {"(file)": open(path, "rb").read()}
    with zipfile.ZipFile(path) as z:
        return {n: z.read(n) for n in z.namelist()}
import re
# Blanks inside a tag carry nothing: "<a x="1"  />" and "<a x="1" />" are the same element.
tag = re.compile(rb"<([^\s<>/?!]+)([^<>]*?)(/?)>")
attribute = re.compile(rb"([^\s=]+)\s*=\s*(\"[^\"]*\"|'[^']*')")
def canonical(data):
    return tag.sub(lambda m: b"<" + m.group(1) + b"".join(b" " + k + b"=" + v for k, v in attribute.findall(m.group(2)))
                   + m.group(3) + b">", data)
a, b = parts(old), parts(new)
bad = False
blanks = []
for part in sorted(set(a) | set(b)):
    if a.get(part) == b.get(part):
        continue
    if part in a and part in b and canonical(a[part]) == canonical(b[part]):
        blanks.append(part)
        continue
    bad = True
    print(f"DIFFERS {name}: {part}")
    la = (a.get(part) or b"").decode("utf-8", "replace").replace(">", ">\n").splitlines()
    lb = (b.get(part) or b"").decode("utf-8", "replace").replace(">", ">\n").splitlines()
    for line in list(difflib.unified_diff(la, lb, "old", "new", n=0, lineterm=""))[2:14]:
        print("    " + line[:200])
if blanks:
    print(f"blanks inside tags only: {name}: {', '.join(blanks)}")
if not bad:
    print(f"same: {name} ({len(a)} parts)")
sys.exit(1 if bad else 0)
PY
    done
  done
done
exit $status
