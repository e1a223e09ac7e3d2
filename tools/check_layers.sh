#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own:
#   runtime < model+formula < formats (biff; package < text < ods; biff, text < ooxml; all)
#   model+formula < ai < controls < app
# Tests and benchmarks may include every layer. The dialogs in app/dialogs/ do not know the main
# window: they include neither app/smain.h nor app/mainactions.h (app/smain_dialogs.cpp wires them).
set -euo pipefail
cd "$(dirname "$0")/.."

folders="runtime model formula formats ai controls app"
existing=$(for f in $folders; do if [ -d "$f" ]; then echo "$f"; fi; done)
status=0
# shellcheck disable=SC2086
grep -rn --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include "' $existing | awk '
  function layer(path,   parts, n) {
    n = split(path, parts, "/")
    if (parts[1] == "formats" && n > 2) return parts[1] "/" parts[2]
    return n > 1 ? parts[1] : ""
  }
  BEGIN {
    core = "runtime model formula"
    fmt = "formats/biff formats/package formats/text formats/ooxml formats/ods formats/all"
    allowed["runtime"] = "runtime"
    allowed["model"] = core
    allowed["formula"] = core
    allowed["formats/biff"] = core " formats/biff"
    allowed["formats/package"] = core " formats/package"
    allowed["formats/text"] = core " formats/package formats/text"
    allowed["formats/ooxml"] = core " formats/biff formats/package formats/text formats/ooxml"
    allowed["formats/ods"] = core " formats/package formats/text formats/ods"
    allowed["formats/all"] = core " " fmt
    allowed["ai"] = core " ai"
    allowed["controls"] = core " ai controls"
    allowed["app"] = core " ai controls app " fmt
    failed = 0
  }
  {
    split($0, f, ":")
    file = f[1]; line = f[2]
    own = layer(file)
    if (!(own in allowed)) next
    header = $0
    sub(/^[^"]*"/, "", header)
    sub(/".*$/, "", header)
    if (file ~ /^app\/dialogs\// && (header == "app/smain.h" || header == "app/mainactions.h")) {
      printf "%s:%s: a dialog must not include the main window (%s)\n", file, line, header
      failed = 1
    }
    target = layer(header)
    if (target == "" || !(target in allowed)) next
    if (index(" " allowed[own] " ", " " target " ") == 0) {
      printf "%s:%s: %s must not include %s (layer %s)\n", file, line, own, header, target
      failed = 1
    }
  }
  END { exit failed }' || status=1
# shellcheck disable=SC2086
echo "check_layers.sh: files whose includes were held to the layers: $(grep -rlE --include='*.h' --include='*.cpp' \
  '^[[:space:]]*#[[:space:]]*include "' $existing | wc -l)"
exit "$status"
