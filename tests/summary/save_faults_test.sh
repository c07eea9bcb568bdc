#!/usr/bin/env bash
# "Drucken" through faecherwahl-run against a data file that a hostile or unlucky network puts in the way:
# another run holding the lock, something that is not a regular file in the file's place, a file-size
# limit. Each case gets a folder of its own under WORK, mapped as H:.
#
#   lock-released     another run holds the lock and lets go half a second after "Drucken": the first
#                     attempt waits for it and saves
#   lock-hung         another run holds the lock and never lets go: three failed attempts, each ending
#                     after the attempt's wait, and the program ends
#   fifo              a FIFO with a reader in the file's place: three failed attempts, nothing read
#   dev-null          a link to /dev/null in the file's place: three failed attempts
#   size-limit        the program runs under a file-size limit that cuts the record line: the general
#                     error report says the file is too big and unchanged, the file is as it was
#
# usage: save_faults_test.sh FAECHERWAHL_RUN RECORD_FILE_HELPER WORK
set -u
runner=$1
helper=$2
work=$3
failed=0
. "$(dirname "$0")/../lib/expect.sh"

saved_first='["Daten im 1. Versuch erfolgreich gespeichert!"]'
gave_up='["Datenspeicherung im 1. Versuch gescheitert!","2. Versuch!","Datenspeicherung auch im 2. Versuch gescheitert! Bitte warten!","Datenspeicherung im letzten Versuch gescheitert!","Bitte von vorne beginnen!"]'
# The wait of one attempt for another run's lock (LockWait), in milliseconds.
lock_wait_ms=3000

fail() {
    echo "FAIL $name: $*"
    case_failed=1
    failed=1
}

messages() { jq -s -c '[.[] | select(.event == "message") | .text]' "$1"; }
error_report() { jq -s -r '[.[] | select(.event == "error-report") | .text] | join("|")' "$1"; }
now_ms() { date +%s%3N; }

# Runs the pupil to "Drucken" with the events in $dir/events.json. Every event line is also handed to
# on_event, which may act when the summary page is dumped right before the click. The record is saved to
# $dir/H; the sheets only go to the runner's print events.
run_pupil() { # [PREFIX...] (e.g. prlimit --fsize=N)
    {
        printf '%s\n' "clock 2027-06-17 10:15:30" "drive H $dir/H"
        cat "$fw_pupil_road"
        printf '%s\n' "dump Form7" "click Form7.Button2"
    } | "$@" "$runner" - 2>"$dir/stderr" | while IFS= read -r event; do
        printf '%s\n' "$event" >>"$dir/events.json"
        on_event "$event"
    done
    status=${PIPESTATUS[1]}
}
on_event() { :; }

# Another run that holds the lock on the file until a line arrives on fd 9 (or fd 9 is closed).
start_holder() {
    mkfifo "$dir/holder.in"
    "$helper" hold "$dir/H/daten.agn" <"$dir/holder.in" >"$dir/holder.out" &
    holder_pid=$!
    exec 9>"$dir/holder.in"
    for _ in $(seq 100); do
        [ "$(cat "$dir/holder.out")" = locked ] && return 0
        sleep 0.05
    done
    fail "the other run could not lock the file"
}
stop_holder() {
    exec 9>&-
    wait "$holder_pid" 2>/dev/null
}

earlier=$'earlier pupil\r\n'
rm -rf "$work"
for name in lock-released lock-hung fifo dev-null size-limit; do
    case_failed=0
    dir=$work/$name
    mkdir -p "$dir/H"
    : >"$dir/events.json"
    status=
    case $name in
    lock-released)
        printf '%s' "$earlier" >"$dir/H/daten.agn"
        start_holder
        # Half a second: much longer than two retries 100 ms apart, much shorter than one attempt's wait.
        on_event() { case $1 in '{"event":"dump"'*) sleep 0.5 && echo >&9 ;; esac; }
        run_pupil
        on_event() { :; }
        stop_holder
        [ "$(messages "$dir/events.json")" = "$saved_first" ] || fail "messages $(messages "$dir/events.json")"
        [ "$(tail -c +$((${#earlier} + 1)) "$dir/H/daten.agn" | tr -cd '\n' | wc -c)" = 1 ] ||
            fail "not one record after the earlier line: $(od -c "$dir/H/daten.agn" | tail -3)"
        ;;
    lock-hung)
        printf '%s' "$earlier" >"$dir/H/daten.agn"
        start_holder
        on_event() { case $1 in '{"event":"dump"'*) date +%s%3N >"$dir/clicked" ;; '{"event":"end"'*) date +%s%3N >"$dir/ended" ;; esac; }
        run_pupil
        on_event() { :; }
        stop_holder
        [ "$(messages "$dir/events.json")" = "$gave_up" ] || fail "messages $(messages "$dir/events.json")"
        elapsed=$(($(cat "$dir/ended") - $(cat "$dir/clicked")))
        echo "     $name: three attempts against a hung lock took $elapsed ms"
        [ "$elapsed" -ge $((3 * lock_wait_ms)) ] && [ "$elapsed" -lt $((3 * lock_wait_ms + 5000)) ] ||
            fail "three attempts took $elapsed ms, expected about $((3 * lock_wait_ms)) ms"
        printf '%s' "$earlier" >"$dir/before"
        cmp -s "$dir/H/daten.agn" "$dir/before" || fail "the file changed"
        ;;
    fifo)
        mkfifo "$dir/H/daten.agn"
        cat "$dir/H/daten.agn" >"$dir/read" &
        reader_pid=$!
        sleep 0.2 # the reader is waiting in its open
        run_pupil
        kill "$reader_pid" 2>/dev/null
        wait "$reader_pid" 2>/dev/null
        [ "$(messages "$dir/events.json")" = "$gave_up" ] || fail "messages $(messages "$dir/events.json")"
        [ ! -s "$dir/read" ] || fail "the record went into the FIFO"
        ;;
    dev-null)
        ln -s /dev/null "$dir/H/daten.agn"
        run_pupil
        [ "$(messages "$dir/events.json")" = "$gave_up" ] || fail "messages $(messages "$dir/events.json")"
        ;;
    size-limit)
        # Large enough for everything else the program writes, 40 bytes short of the record line.
        for _ in $(seq 20000); do printf '%s' "$earlier"; done >"$dir/H/daten.agn"
        cp "$dir/H/daten.agn" "$dir/before"
        run_pupil prlimit --fsize=$(($(stat -c %s "$dir/before") + 40))
        report=$(error_report "$dir/events.json")
        case $report in
        *"Die Datei ist zu groß"*"Die Datei ist unverändert."*) ;;
        *) fail "error report: '$report', stderr: $(tail -3 "$dir/stderr")" ;;
        esac
        cmp -s "$dir/H/daten.agn" "$dir/before" || fail "the file changed: $(tail -c 60 "$dir/H/daten.agn" | od -c | head -3)"
        [ "$(jq -s '[.[] | select(.event == "print")] | length' "$dir/events.json")" = 0 ] ||
            fail "printed although the record is not in the file"
        ;;
    esac
    [ "$status" = 0 ] || fail "exit status $status"
    [ $case_failed -eq 0 ] && echo "ok   $name"
done
exit $failed
