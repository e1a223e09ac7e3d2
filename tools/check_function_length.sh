#!/usr/bin/env bash
# Fails when a product function (outside tests/ and bench/) takes 100 lines or more, from its
# first line to its closing brace as universal-ctags measures them (`ctags --kinds-c++=f
# --fields=+ne`: end minus line plus one). A long function is read as a list of steps: give each
# step a function whose name says what it does.
# Two lists below hold the functions that may stay long for now:
#   - tables: a function whose body is rows of data, not statements, with the reason;
#   - being split: functions that another change is rewriting now, with what that change does;
#     the list empties as those changes land.
# A listed function that has become short is noted, so that its line can go.
set -euo pipefail
cd "$(dirname "$0")/.."

limit=100
folders="runtime model formula formats ai controls app"

# name|reason
tables=$(
  cat <<'EOF'
EOF
)

# name|change
being_split=$(
  cat <<'EOF'
TsSpreadOOXMLReader::ReadCellXfs|cell formats that take their parts from their cell style
EOF
)

if ! command -v ctags >/dev/null || ! ctags --version 2>/dev/null | grep -q 'Universal Ctags'; then
  echo "check_function_length.sh: needs universal-ctags (tools/packages.sh)" >&2
  exit 1
fi

existing=$(for f in $folders; do if [ -d "$f" ]; then echo "$f"; fi; done)
# shellcheck disable=SC2086
ctags -R --languages=C++ --kinds-c++=f --fields=+ne -f - $existing | awk -F'\t' \
  -v limit="$limit" -v tables="$tables" -v split_list="$being_split" '
  function load(text, into,   lines, n, i, parts) {
    n = split(text, lines, "\n")
    for (i = 1; i <= n; i++) {
      if (lines[i] == "") continue
      split(lines[i], parts, "|")
      into[parts[1]] = parts[2]
    }
  }
  BEGIN {
    load(tables, table)
    load(split_list, splitting)
    failed = 0
  }
  {
    line = ""; end = ""; scope = ""
    for (i = 4; i <= NF; i++) {
      if ($i ~ /^line:/) line = substr($i, 6)
      else if ($i ~ /^end:/) end = substr($i, 5)
      else if ($i ~ /^(class|struct):/) { scope = $i; sub(/^[a-z]+:/, "", scope) }
    }
    if (line == "" || end == "") next
    sub(/^celvane::/, "", scope)
    name = (scope == "" ? $1 : scope "::" $1)
    length_ = end - line + 1
    if (length_ >= limit) {
      long[name] = 1
      if (name in table || name in splitting) next
      printf "%s:%s: %s has %d lines (a function stays under %d: split it into named steps)\n", \
        $2, line, name, length_, limit
      failed = 1
    }
  }
  END {
    for (name in table) if (!(name in long)) printf "check_function_length.sh: %s is short now: remove it from the tables\n", name
    for (name in splitting) if (!(name in long)) printf "check_function_length.sh: %s is short now: remove it from the list being split\n", name
    exit failed
  }'
echo "check_function_length.sh: no function of $limit lines or more but those listed"
