#!/usr/bin/env bash
# Screenshots of the real program while AI answers arrive from a chat server
# on this machine (ai_answers_server): the workbook's 25 AI formulas ask again
# when C1 is typed over, the answers fill column B four at a time, the status
# bar counts them; Esc then cancels the rest, which show "Deferred" again.
# Keys go in as real X events (xdotool). Run under a virtual display:
#   xvfb-run -a -s "-screen 0 1400x900x24" tests/screenshots/ai_answers_screenshot.sh build/ci-clang /tmp/shots
set -euo pipefail
build=${1:-build/ci-clang}
out=${2:-screenshots}
mkdir -p "$out"
work=$(mktemp -d)
server_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The server runs until its standard input closes: a fifo held open here.
mkfifo "$work/hold"
"$build/tests/ai_answers_server" "$work/words.ods" 400 <"$work/hold" >"$work/url" &
server_pid=$!
exec 3>"$work/hold"
for _ in $(seq 100); do [ -s "$work/url" ] && break; sleep 0.1; done
url=$(head -n1 "$work/url")

# A settings folder of its own: the server as the local back-end, calculation not deferred.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/quorvel-celvane"
printf '[Settings]\nDeferFormulaCalculation=0\n[AskLocalAPI]\nAPI_URL=%s\n' "$url" \
  >"$XDG_CONFIG_HOME/quorvel-celvane/celvane.ini"
export CELVANE_NO_ABOUT=1 ASAN_OPTIONS=detect_leaks=0
"$build/celvane" "$work/words.ods" &
app_pid=$!
window=$(xdotool search --sync --onlyvisible --name "celvane" | head -n1)
# No window manager under xvfb: focus is given, not asked for; keys go to the focus as real events.
xdotool windowmove --sync "$window" 0 0 windowsize --sync "$window" 1200 800 windowfocus --sync "$window"
sleep 1
# A click into the grid gives it the keys; C1 is two to the right of A1; typing replaces it.
xdotool mousemove --window "$window" 400 400 click 1
sleep 0.3
xdotool key ctrl+Home Right Right
xdotool type --delay 60 "German"
xdotool key Return
sleep 1.5
import -window root "$out/ai_answers_arriving.png"
xdotool key Escape
sleep 1
import -window root "$out/ai_answers_cancelled.png"
echo "wrote $out/ai_answers_arriving.png $out/ai_answers_cancelled.png"
exec 3>&-
