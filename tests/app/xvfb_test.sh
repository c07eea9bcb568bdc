#!/usr/bin/env bash
# The real wizard in a real window: starts its own Xvfb on a free display, screenshots the start page,
# presses "Seite vor" with the mouse and waits for "Fächerwahl 2".
set -u
app=$1
shots=$2
for tool in Xvfb xdotool import; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"; exit 77
  fi
done
mkdir -p "$shots"
work=$(mktemp -d)
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
cleanup() { kill "$app_pid" 2>/dev/null; kill "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
app_pid=
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
# The server announces its number before it accepts every client; wait until it answers.
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
export HOME="$work" QT_QPA_PLATFORM=xcb
"$app" >"$work/app.log" 2>&1 &
app_pid=$!

wait_window() {
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

start=$(wait_window "Fächerwahl1") || { echo "FAIL: no window Fächerwahl1"; cat "$work/app.log"; exit 1; }
sleep 0.5
import -window root "$shots/start-page.png"
# "Seite vor" lies at 752..912 x 560..601 on a 1024 x 768 screen.
xdotool mousemove --window "$start" 832 580 click 1
second=$(wait_window "Fächerwahl 2") || { echo "FAIL: Seite vor did not show Fächerwahl 2"; exit 1; }
sleep 0.5
import -window root "$shots/personal-data-page.png"
echo "ok: start page and personal-data page shown; screenshots in $shots"
