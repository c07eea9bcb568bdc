#!/usr/bin/env bash
# The real wizard in a real window: starts its own Xvfb on a free display, screenshots the start page,
# presses "Seite vor" with the mouse and waits for "Fächerwahl 2".
set -u
app=$1
shots=$2
for tool in Xvfb xauth xdotool xdpyinfo import; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"; exit 77
  fi
done
mkdir -p "$shots"
work=$(mktemp -d)
. "$(dirname "$0")/../lib/xvfb.sh"
app_pid=
cleanup() { kill "$app_pid" 2>/dev/null; stop_private_xvfb; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
start_private_xvfb 1024x768 "$work" || { echo "FAIL: Xvfb did not start"; xvfb_report; exit 1; }
export HOME="$work" QT_QPA_PLATFORM=xcb
"$app" >"$work/app.log" 2>&1 &
app_pid=$!

start=$(wait_window "Fächerwahl1") || { echo "FAIL: no window Fächerwahl1"; cat "$work/app.log"; xvfb_report; exit 1; }
sleep 0.5
import -window root "$shots/start-page.png"
# "Seite vor" lies at 752..912 x 560..601 on a 1024 x 768 screen.
xdotool mousemove --window "$start" 832 580 click 1
second=$(wait_window "Fächerwahl 2") || { echo "FAIL: Seite vor did not show Fächerwahl 2"; exit 1; }
sleep 0.5
import -window root "$shots/personal-data-page.png"
echo "ok: start page and personal-data page shown; screenshots in $shots"
