#!/usr/bin/env bash
# Fails when a source file restates, by hand, a job that has one shared form:
#   - a local guard struct whose destructor only lowers a counter, puts a variable
#     back, or releases a workbook or grid lock (runtime/CounterScope.h's
#     TCounterScope and TValueScope, the workbook's lock scopes in
#     model/roDadovedirad.h, TsGridUpdateScope in controls/roDadovediradGrid.h);
#   - an XML attribute glued from strings (="" << or ="" +, in either quotes, or a printf pattern
#     inside the value, name=\"%s\") outside the two cell
#     loops, which write through a buffer of their own for speed; everything else
#     goes through TXMLTextWriter's element calls;
#   - an ISO 8601 date, time or duration pattern written by hand outside runtime/
#     (runtime/DateTimeISO.h writes and reads them all).
# Files that still have a glued attribute or a hand-written ISO pattern are listed
# below while they are migrated: the check fails on any other file, and notes a
# listed file that no longer needs its place.
set -euo pipefail
cd "$(dirname "$0")/.."

folders="runtime model formula formats ai controls app tests bench"
existing=$(for f in $folders; do if [ -d "$f" ]; then echo "$f"; fi; done)
failed=0

# ---- local guard structs

# The files that define the scope classes themselves.
scope_homes="runtime/CounterScope.h model/roDadovedirad.h controls/roDadovediradGrid.h"
# shellcheck disable=SC2086
guards=$(find $existing -name '*.cpp' -o -name '*.h' | sort | while read -r file; do
  case " $scope_homes " in *" $file "*) continue ;; esac
  awk -v file="$file" '
    # A statement that a scope class already makes: --x, x--, x = y, a lock released.
    function restates(s) {
      if (s ~ /^(--[A-Za-z_][A-Za-z0-9_.>-]*|[A-Za-z_][A-Za-z0-9_.>-]*--)$/) return 1
      if (s ~ /^[A-Za-z_][A-Za-z0-9_.>()-]* = [^=].*$/) return 1
      if (s ~ /(Unlock(Formulas|Calculation)|EnableNotifications|EndUpdate|SetIOState)\(.*\)$/) return 1
      return 0
    }
    function check(body, start,   n, parts, i, s, all) {
      n = split(body, parts, ";")
      all = 0
      for (i = 1; i <= n; ++i) {
        s = parts[i]
        gsub(/^[ \t]+|[ \t]+$/, "", s)
        if (s == "") continue
        if (!restates(s)) return
        all = 1
      }
      if (all) printf "%s:%d: a guard whose destructor restates a scope class: %s\n", file, start, head
    }
    /^[ \t]*~[A-Za-z_][A-Za-z0-9_]*\(\)[ \t]*(noexcept[ \t]*)?\{/ {
      head = $0
      gsub(/^[ \t]+/, "", head)
      start = FNR
      body = $0
      sub(/^[^{]*\{/, "", body)
      depth = 1 + gsub(/\{/, "{", body) - gsub(/\}/, "}", body)
      while (depth > 0 && (getline line) > 0) {
        depth += gsub(/\{/, "{", line) - gsub(/\}/, "}", line)
        body = body " " line
      }
      sub(/\}[^}]*$/, "", body)
      check(body, start)
    }
  ' "$file"
done)
if [ -n "$guards" ]; then
  echo "$guards"
  echo "Use TCounterScope, TValueScope, TsFormulaLockScope, TsCalculationLockScope," \
    "TsNotificationLockScope, TsIOStateScope or TsGridUpdateScope instead."
  failed=1
fi

# ---- patterns allowed only in known places

# $1: rule name, $2: grep -E pattern, $3: files where it belongs, $4: files not yet migrated,
# $5: folders searched.
check_pattern() {
  local name=$1 pattern=$2 homes=$3 pending=$4 where=$5 file hits
  # shellcheck disable=SC2086
  hits=$(grep -rlE --include='*.cpp' --include='*.h' -e "$pattern" $where 2>/dev/null | sort || true)
  for file in $hits; do
    case " $homes " in *" $file "*) continue ;; esac
    case " $pending " in *" $file "*) continue ;; esac
    # Comments may show a pattern.
    if ! grep -nE -e "$pattern" "$file" | grep -vqE '^[0-9]+:[[:space:]]*//'; then continue; fi
    grep -nE -e "$pattern" "$file" | grep -vE '^[0-9]+:[[:space:]]*//' | sed "s|^|$file:|"
    echo "$file: $name"
    failed=1
  done
  for file in $pending; do
    if [ -f "$file" ] && grep -qE -e "$pattern" "$file"; then continue; fi
    echo "note: $file has no $name any more; take it off the list in $0"
  done
}

# An attribute value opened by the string and filled from outside it, or by a
# printf pattern inside it; the name must be written out, which leaves out the
# messages that quote an attribute (%s=\"%s\").
glued='=(\\"|'"'"')" *[<+]|(^|[^%A-Za-z0-9_:.-])[A-Za-z_][A-Za-z0-9_:.-]*=\\"[^"\\]*%[-+#0-9.:lhz*]*[diouxXeEfgGs]'
glued_homes="formats/ooxml/xlsxooxml_writer_sheets.cpp formats/ods/ods_writer_cells.cpp"
glued_pending=""
# shellcheck disable=SC2086
check_pattern "glued XML attribute" "$glued" "$glued_homes" "$(echo $glued_pending)" \
  "$(echo "$existing" | grep -vE '^(tests|bench)$' | tr '\n' ' ')"

# A printf pattern of a date (%4d-%2d-%2d), of a time after its "T" (T%2d:%2d) or of a
# duration ("PT" and a number).
iso='%[-.0-9l]*[diu]-%[-.0-9l]*[diu]-%|T%[-.0-9l]*[diu]:%|PT%'
# shellcheck disable=SC2086
check_pattern "hand-written ISO 8601 pattern" "$iso" "" "" \
  "$(echo "$existing" | grep -vE '^(runtime|tests|bench)$' | tr '\n' ' ')"

# shellcheck disable=SC2086
echo "check_idioms.sh: C++ files searched for guards restating a scope class, glued XML attributes" \
  "and hand-written ISO 8601 patterns: $(find $existing -name '*.cpp' -o -name '*.h' | wc -l)"
exit "$failed"
