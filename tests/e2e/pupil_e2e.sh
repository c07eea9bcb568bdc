#!/usr/bin/env bash
# A pupil's whole road through the real wizard in a real window: Xvfb at the given size, a private print
# server with a cups-pdf queue as the default printer, the collection file on drive H: (the home directory).
# The road is a faecherwahl-run script; the runner (with "trace on") tells where a pupil clicks, and this
# script does it with xdotool, mouse and typing, except on the keyboard page, which it does with keys alone.
# Ends with: the new line of daten.agn equal to the runner's line for the same pupil (date and time
# aside), three PDFs of the sheets in their order, and a screenshot of each page.
#
# With KEYBOARD_PAGE "all" the whole road is done by keyboard alone, from SCRIPT's .keys file: lines
# "wait TITLE", "keys KEY...", "type TEXT"; "//" starts a comment.
#
# BOX says what becomes of the message boxes of the save: "return" acknowledges each with Return, as a
# pupil does; "unmap" (xdotool windowunmap) and "destroy" (DESTROY_WINDOW) take each away from outside,
# as another client on a desktop without a window manager can. A box taken away counts as acknowledged:
# the sheets must be printed all the same.
#
# usage: pupil_e2e.sh FAECHERWAHL RUNNER SCRIPT WxH KEYBOARD_PAGE OUTDIR [BOX [DESTROY_WINDOW]]
#        (exit 77: cannot run here)
set -u
# xdotool can drop a typed key when the machine is busy (seen about once in fifteen runs under load); the
# road is then driven once more. A fault of the program fails both times. The first attempt's folder, with
# its screenshots and logs, is kept beside OUTDIR as OUTDIR.attempt1.
if [ -z "${FW_E2E_ATTEMPT:-}" ]; then
    first=$6.attempt1
    rm -rf "$first"
    FW_E2E_ATTEMPT=1 "$0" "$@" && exit 0
    status=$?
    [ $status -eq 77 ] && exit 77
    [ -e "$6" ] && mv "$6" "$first"
    echo "first attempt failed (exit status $status), its folder kept as $first; driving the road once more"
    FW_E2E_ATTEMPT=2 "$0" "$@"
    status=$?
    [ $status -eq 0 ] && echo "passed on the second attempt; the first attempt's screenshots and logs are in $first"
    exit $status
fi
app=$1 runner=$2 script=$3 size=$4 keyboard_page=$5 out=$6 box_mode=${7:-return} destroy=${8:-}
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
for tool in Xvfb xauth xdotool xdpyinfo import jq unshare; do command -v $tool >/dev/null || skip "no $tool"; done

rm -rf "$out"
mkdir -p "$out"/{home,ref,shots,pdf}
work=$out
. "$here/../print/private_cupsd.sh"
start_private_cupsd "$work/cups" || skip "no private print server here: $cups_skip_reason"

app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    stop_private_xvfb
    stop_private_cupsd
    wait 2>/dev/null
}
trap cleanup EXIT

# The reference: the same pupil through the runner, with the click points of every step.
: >"$out/ref/daten.agn"
{
    echo "screen ${size%x*} ${size#*x}"
    echo "drive H $out/ref"
    echo "trace on"
    grep -v '^screen ' "$script"
    echo "click Form7.Button2"
} >"$out/road.run"
"$runner" "$out/road.run" >"$out/road.jsonl" 2>"$out/runner.err" || fail "the runner did not get through: $(tail -2 "$out/road.jsonl")"
[ "$(wc -l <"$out/ref/daten.agn")" -eq 1 ] || fail "the runner wrote no record"

# Steps: "target" lines and, for the keyboard page, the picks.
jq -r --arg kp "$keyboard_page" '
    if .event == "target" then
        ["target", .command, .window, (.x|tostring), (.y|tostring), ((.text // "") | @base64)] | @tsv
    elif .event == "pick" and .page == $kp then
        . as $p | ["pick", .page, (.items | index($p.picked) | tostring)] | @tsv
    else empty end' "$out/road.jsonl" >"$out/steps.tsv"

# The real program on a real display.
. "$here/../lib/xvfb.sh"
start_private_xvfb "$size" "$out/x" || fail "Xvfb did not start: $(xvfb_report)"
# A German keyboard, as in the school: xdotool then types capital umlauts with Shift, as a pupil does.
setxkbmap de 2>/dev/null || echo "note: no German keyboard layout (setxkbmap)"
# Drive H: is the home directory of the account in the account database; the program reads no
# environment. In a mount namespace of its own, the test's folder stands in for that home directory.
: >"$out/home/daten.agn"
account_home=$(getent passwd "$(id -u)" | cut -d: -f6)
unshare --mount --propagation private true 2>/dev/null || skip "no mount namespace here (needs root)"
HOME="$out/home" QT_QPA_PLATFORM=xcb LC_ALL=de_DE.UTF-8 unshare --mount --propagation private \
    sh -c 'mount --bind "$1" "$2" && exec "$3"' sh "$out/home" "$account_home" "$app" >"$out/app.log" 2>&1 &
app_pid=$!

page_title() {
    case $1 in Form1) echo "Fächerwahl1" ;; form2) echo "Fächerwahl 2" ;; Form4) echo "Fächerwahl 3" ;;
        Form5) echo "Fächerwahl 4" ;; Form7) echo "Fächerwahl 5" ;; esac
}
shot_of() { screenshot_once "$out/shots/$1.png" 0.4; } # one screenshot per page, the first time it is met

if [ "$keyboard_page" = all ]; then
    while IFS= read -r line; do
        case $line in
        '' | //*) ;;
        "wait "*)
            wait_window "${line#wait }" >/dev/null || fail "the window \"${line#wait }\" is not shown"
            shot_of "${line#wait }"
            ;;
        "keys "*) for key in ${line#keys }; do xdotool key "$key"; sleep 0.08; done ;;
        "type "*) xdotool type --delay 60 "${line#type }" ;;
        *) fail "a line the keyboard road does not know: $line" ;;
        esac
        sleep 0.1
    done <"${script%.run}.keys"
else
    skip_targets=0
    while IFS=$'\t' read -r kind a b c d e; do
        if [ "$kind" = pick ]; then
            # The keyboard page: the focus is on the open group's first item; arrow keys select, Tab goes to
            # the group's "OK?" and Return presses it.
            wait_window "$(page_title "$a")" >/dev/null || fail "the keyboard page $a is not shown"
            shot_of "$(page_title "$a")"
            if [ "$b" -eq 0 ]; then xdotool key space; else for _ in $(seq "$b"); do xdotool key Down; done; fi
            xdotool key Tab Return
            sleep 0.2
            skip_targets=2
            continue
        fi
        # The two clicks of a pick that the keyboard has done already.
        if [ $skip_targets -gt 0 ]; then skip_targets=$((skip_targets - 1)); continue; fi
        command=$a title=$b x=$c y=$d text=$(printf '%s' "$e" | base64 -d)
        id=$(wait_window "$title") || fail "no window \"$title\" for $command at $x,$y; $(xvfb_report)"
        shot_of "$title"
        case $command in
            click | select) xdotool mousemove --sync "$x" "$y" click 1 ;;
            type)
                xdotool mousemove --sync "$x" "$y" click 1
                sleep 0.1
                xdotool type --delay 60 "$text"
                ;;
            key) xdotool key Return ;;
        esac
        sleep 0.15
    done <"$out/steps.tsv"
fi

# The last step pressed "Drucken": acknowledge every message box of the save, then wait for the prints.
for _ in $(seq 50); do
    box=$(xdotool search --onlyvisible --name '^Fächerwahl$' 2>/dev/null | head -n1)
    if [ -n "$box" ]; then
        shot_of "message"
        case $box_mode in
        return) acknowledge_message_box "$box" ;;
        unmap) xdotool windowunmap "$box" ;;
        destroy) "$destroy" "$box" || fail "cannot destroy the message box" ;;
        esac
        continue
    fi
    [ "$(count_private_pdfs)" -ge 3 ] && break
    sleep 0.2
done
collect_private_pdfs "$out/pdf" 3 || fail "the three sheets did not arrive: $(ls "$out/pdf")"
shot_of "after-printing"
kill -0 "$app_pid" 2>/dev/null || { wait "$app_pid"; fail "the wizard is gone after printing (exit status $?); it should wait on its summary page"; }

# The record: one new line, equal to the runner's apart from the date and time.
[ "$(wc -l <"$out/home/daten.agn")" -eq 1 ] || fail "daten.agn holds $(wc -l <"$out/home/daten.agn") lines"
difference=$(same_record_line "$out/home/daten.agn" "$out/ref/daten.agn") || fail "$difference"
ls "$out/pdf"
echo "ok: record line equal, $(ls "$out/pdf" | wc -l) sheets, screenshots in $out/shots"
