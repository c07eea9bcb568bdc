#!/usr/bin/env bash
# One pupil through the real faecherwahl.exe in a real Wine window on a private Xvfb: the road of
# NAME.keys ("wait TITLE", "keys KEY...", "type TEXT", "click CONTROL" at the runner's click point), the
# save messages acknowledged, a screenshot of every page in OUTDIR/shots. Drive H: of the Wine prefix is a
# folder of the test. Ends with the record line equal to the one the runner writes for NAME.run (the
# Linux runner's when there is one, else the Windows runner's), date and time aside.
#
# "click CONTROL" clicks where the runner clicked first in the window last waited for. Every page's window
# must reach the screen's edges.
#
# With SCALE (percent, default 100) the prefix's display scaling is set to it, as Windows' "Skalierung"
# setting does: Qt then lays the pages out on the screen's size divided by the scale, and so does the runner
# that gives the click points, which are scaled back to the screen's pixels. Such a prefix should be one of
# its own (FW_WINEPREFIX).
#
# usage: wine_window_test.sh FAECHERWAHL_EXE WINDOWS_RUN LINUX_RUN NAME.run WxH OUTDIR [SCALE]
#        (exit 77: cannot run)
set -u
exe=$1 windows_run=$2 linux_run=$3 script=$4 size=$5 out=$6 scale=${7:-100}
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
for tool in Xvfb xauth xdotool xdpyinfo xwininfo import jq wine; do command -v $tool >/dev/null || skip "no $tool"; done

rm -rf "$out"
mkdir -p "$out"/{H,ref,shots}
. "$here/../lib/xvfb.sh"
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    stop_private_xvfb
    wait 2>/dev/null
}
trap cleanup EXIT

# The reference, with the runner's click points.
reference_run=$linux_run
[ -x "$reference_run" ] || reference_run=$windows_run
: >"$out/ref/daten.agn"
{
    echo "screen $((${size%x*} * 100 / scale)) $((${size#*x} * 100 / scale))"
    echo "drive H $out/ref"
    echo "trace on"
    grep -v '^screen ' "$script"
    echo "click Form7.Button2"
} >"$out/road.run"
"$reference_run" "$out/road.run" >"$out/road.jsonl" 2>"$out/runner.err" || fail "the runner did not get through: $(tail -2 "$out/road.jsonl")"
[ "$(wc -l <"$out/ref/daten.agn")" -eq 1 ] || fail "the runner wrote no record"

start_private_xvfb "$size" "$out/x" || fail "Xvfb did not start: $(xvfb_report)"
setxkbmap de 2>/dev/null || echo "note: no German keyboard layout (setxkbmap)"

# Drive H: of the prefix is the test's folder; the collection file exists, as the school prepares it.
build=$(cd "$(dirname "$exe")" && pwd)
"$here/../../scripts/wine-run" "$build/file_holder.exe" >/dev/null 2>&1 # makes the prefix once
export WINEPREFIX=${FW_WINEPREFIX:-$build/wineprefix} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $((96 * scale / 100)) /f >/dev/null 2>&1 &&
    wineserver -w || fail "cannot set the display scaling of the prefix"
: >"$out/H/daten.agn"
ln -sfn "$out/H" "$WINEPREFIX/dosdevices/h:"
wine "$exe" >"$out/app.log" 2>&1 &
app_pid=$!

shot_of() { screenshot_once "$out/shots/$1.png" 0.8; }
# A page's window reaches the screen's right and lower edges (the top may hold its caption).
fills_screen() { # WINDOW_TITLE
    local geometry
    geometry=$(xwininfo -id "$(wait_window "$1")" | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
    read -r x y w h <<<"$geometry"
    [ "$x" -le 0 ] && [ $((x + w)) -ge "${size%x*}" ] && [ $((y + h)) -ge "${size#*x}" ] ||
        fail "the window \"$1\" does not fill the ${size} screen: ${w}x${h} at ${x},${y}"
}
click_point() { # WINDOW_TITLE -> "x y" of the runner's first click in that window, relative to it
    jq -r --arg w "$1" --argjson scale "$scale" 'select(.event == "target" and .command == "click" and .window == $w) |
        "\(.x * $scale / 100 | floor) \(.y * $scale / 100 | floor)"' "$out/road.jsonl" | head -n1
}

while IFS= read -r line; do
    case $line in
    '' | //*) ;;
    "wait "*)
        title=${line#wait }
        wait_window "${line#wait }" >/dev/null || { sleep 20; wait_window "${line#wait }" >/dev/null; } ||
            fail "the window \"${line#wait }\" is not shown; $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
        shot_of "${line#wait }"
        fills_screen "${line#wait }"
        ;;
    "click "*)
        point=$(click_point "$title")
        [ -n "$point" ] || fail "the runner gave no click point for ${line#click } in \"$title\""
        # shellcheck disable=SC2086
        xdotool mousemove --window "$(wait_window "$title")" --sync $point click 1
        ;;
    "keys "*) for key in ${line#keys }; do xdotool key "$key"; sleep 0.15; done ;;
    "type "*) xdotool type --delay 80 "${line#type }" ;;
    *) fail "a line the road does not know: $line" ;;
    esac
    sleep 0.3
done <"${script%.run}.keys"

# "Drucken" was pressed: acknowledge each message box (the save, then the printer's answer).
messages=0
for _ in $(seq 100); do
    box=$(xdotool search --onlyvisible --name '^Fächerwahl$' 2>/dev/null | head -n1)
    if [ -n "$box" ]; then
        messages=$((messages + 1))
        shot_of "message$messages"
        acknowledge_message_box "$box"
        continue
    fi
    [ $messages -ge 1 ] && [ -s "$out/H/daten.agn" ] && break
    sleep 0.2
done
sleep 1
shot_of "after-printing"
kill -0 "$app_pid" 2>/dev/null || fail "the wizard is gone after printing; it should wait on its summary page"

[ "$(wc -l <"$out/H/daten.agn")" -eq 1 ] || fail "daten.agn holds $(wc -l <"$out/H/daten.agn") lines"
difference=$(same_record_line "$out/H/daten.agn" "$out/ref/daten.agn") || fail "$difference"
echo "ok: record line equal to $(basename "$reference_run")'s, $messages message(s), screenshots in $out/shots"
