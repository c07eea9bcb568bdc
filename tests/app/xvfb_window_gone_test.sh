#!/usr/bin/env bash
# The real wizard in a real window under its own Xvfb, when another client takes the visible page away:
#   unmap    the personal-data page, shown after "Seite vor", is unmapped (xdotool windowunmap)
#   destroy  the start page's window is destroyed (XDestroyWindow)
# Either way the program must end by itself, as closing the page does, instead of running on with
# nothing on the screen. The hand-over from the start page, which unmaps that page too, must not end it.
#
# usage: xvfb_window_gone_test.sh FAECHERWAHL DESTROY_WINDOW      (exit 77: cannot run here)
set -u
app=$1
destroy=$2
for tool in Xvfb xauth xdotool xdpyinfo; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
. "$(dirname "$0")/../lib/xvfb.sh"
app_pid=
cleanup() { [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null; stop_private_xvfb; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
start_private_xvfb 1024x768 "$work" || { echo "FAIL: Xvfb did not start"; xvfb_report; exit 1; }
export HOME="$work" QT_QPA_PLATFORM=xcb
failed=0

# Waits up to 10 s for the program to end; 0 when it did.
ended() {
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

for case in unmap destroy; do
    "$app" >"$work/app.log" 2>&1 &
    app_pid=$!
    start=$(wait_window "Fächerwahl1") || { echo "FAIL $case: no window Fächerwahl1"; cat "$work/app.log"; exit 1; }
    case $case in
    unmap)
        # "Seite vor" lies at 752..912 x 560..601 on a 1024 x 768 screen.
        sleep 0.5
        xdotool mousemove --window "$start" 832 580 click 1
        page=$(wait_window "Fächerwahl 2") || { echo "FAIL $case: Seite vor did not show Fächerwahl 2"; exit 1; }
        sleep 1
        kill -0 "$app_pid" 2>/dev/null || { echo "FAIL $case: the hand-over ended the program"; failed=1; continue; }
        xdotool windowunmap "$page"
        ;;
    destroy)
        sleep 0.5
        "$destroy" "$start" || { echo "FAIL $case: cannot destroy the window"; failed=1; }
        ;;
    esac
    if ended; then
        wait "$app_pid"
        status=$?
        # As closing the page does: the event loop ends and the program returns 0.
        if [ $status -eq 0 ]; then
            echo "ok   $case: the program ended"
        else
            echo "FAIL $case: the program ended with status $status"
            cat "$work/app.log"
            failed=1
        fi
    else
        echo "FAIL $case: the program runs on without its page"
        failed=1
        kill "$app_pid" 2>/dev/null
        wait "$app_pid" 2>/dev/null
    fi
    app_pid=
done
exit $failed
