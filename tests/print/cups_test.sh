#!/bin/bash
# Prints the three sheets through a real print server: a private cupsd (its own configuration, spool and
# socket under WORK) with a cups-pdf queue as its default printer. The machine's own printers and print
# server are never touched: every client call reaches the private server through CUPS_SERVER.
#
# A whole pupil goes through the wizard in faecherwahl-run and presses "Drucken", which prints on the default
# printer ("printer system") and, in the same run, straight into PDF files ("pdf DIR").
#
# Checks: three jobs arrive as three PDF files whose names (the job titles) give the sheets in their order;
# each, rendered, matches the same sheet printed straight to PDF; a queue that refuses jobs, one that
# refuses the second sheet, a server without printers and a stopped server end the print with a German
# error message in the general error report that names the sheets not printed.
#
# usage: cups_test.sh FAECHERWAHL_RUN WORK      (exit 77: cannot run here)
set -u

runner=$1
work=$2
skip=77
# The pupil's road from the start page to the summary page.
road=$(dirname "$0")/../summary/scripts/pupil_road.txt

skip_because() {
    echo "SKIPPED: $*"
    exit $skip
}
fail() {
    echo "FAILED: $*"
    exit 1
}

for tool in cupsreject pdftoppm pdfinfo compare jq; do
    command -v $tool >/dev/null || skip_because "no $tool"
done

. "$(dirname "$0")/private_cupsd.sh"
. "$(dirname "$0")/printed_sheets.sh"
trap stop_private_cupsd EXIT
start_private_cupsd "$work/cups" || skip_because "$cups_skip_reason"
mkdir -p "$work"/{out,direct,png,home,log}
[ "$(lpstat -d)" = "system default destination: PDF" ] || fail "default destination: $(lpstat -d)"
# No lpoptions of the account may choose another default printer.
export HOME=$work/home
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

wait_for_jobs() {
    wait_private_jobs || fail "the jobs did not complete: $(lpstat -l -p PDF | tr -s ' \n' ' ')"
}

# Runs the pupil with the given printer commands and "Drucken"; the events go to the named file. The record
# is not saved: this test is about the printer.
print_pupil() { # EVENTS PRINTER_COMMAND...
    local events=$1
    shift
    { printf '%s\n' "clock 2027-06-17 10:15:30" "setting speichern 0" "$@"; cat "$road"; echo "click Form7.Button2"; } |
        "$runner" - >"$events" 2>>"$work/log/runner_stderr"
}
# The general error report of a run, or nothing.
reported_error() { jq -r 'select(.event == "error-report") | .text' "$1"; }

print_pupil "$work/events.json" "printer system" "pdf $work/direct" || fail "the pupil's run failed"
[ -z "$(reported_error "$work/events.json")" ] || fail "printing reported: $(reported_error "$work/events.json")"
[ "$(jq -s -c '[.[] | select(.event == "print") | .title]' "$work/events.json")" = \
    '["Fächerwahl Blatt 1 von 3","Fächerwahl Blatt 2 von 3","Fächerwahl Blatt 3 von 3"]' ] ||
    fail "the run did not print the three sheets: $(tail -3 "$work/events.json")"
wait_for_jobs

collect_private_pdfs "$work/out" 3
check_printed_sheets "$work/out" "$work/direct" "$work/png" ||
    fail "the printed sheets are not the direct ones ($(tail -5 "$work/cups/log/error_log"))"

# A queue that refuses jobs: the print ends with the German message, in German although the session's
# language is not, naming every sheet that was not printed, and nothing more arrives.
cupsreject PDF || fail "cannot make the queue refuse jobs"
print_pupil "$work/refused.json" "printer system" || fail "the refused run failed"
message=$(reported_error "$work/refused.json")
echo "refused: $message"
[ "$(jq -s '[.[] | select(.event == "print")] | length' "$work/refused.json")" = 0 ] ||
    fail "a refused job still counts as printed"
[ "$message" = "Der Drucker hat den Druckauftrag „Fächerwahl Blatt 1 von 3“ abgelehnt: Der Drucker nimmt zurzeit keine Aufträge an. Blatt 1, 2 und 3 wurden nicht gedruckt." ] ||
    fail "unexpected message for a refused job: $message"
wait_for_jobs
move_private_pdfs "$work/out"
[ "$(ls "$work/out" | wc -l)" -eq 3 ] || fail "a refused print still produced files"

# A queue that takes the first sheet and refuses the second: a quota of 1 KB, which the first job uses up.
# The message names the refused sheet and every sheet after it; the server's own words (English here, as
# the session's language is not German) give the reason in parentheses after a German lead.
lpadmin -p Quota -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -o job-k-limit=1 -o job-quota-period=86400 &&
    lpadmin -d Quota || fail "cannot set up the queue with a quota"
print_pupil "$work/quota.json" "printer system" || fail "the run against the quota failed"
message=$(reported_error "$work/quota.json")
echo "refused after the first sheet: $message"
[ "$(jq -s -c '[.[] | select(.event == "print") | .title]' "$work/quota.json")" = '["Fächerwahl Blatt 1 von 3"]' ] ||
    fail "not exactly the first sheet printed: $(jq -s -c '[.[] | select(.event == "print") | .title]' "$work/quota.json")"
case "$message" in
"Der Drucker hat den Druckauftrag „Fächerwahl Blatt 2 von 3“ abgelehnt (Grund des Druckservers: "?*"). Blatt 2 und 3 wurden nicht gedruckt.") ;;
*) fail "unexpected message for a job refused after the first sheet: $message" ;;
esac
wait_for_jobs

# No printer at all: Qt would fall back to a PDF file; we report it instead.
lpadmin -x Quota && lpadmin -x PDF || fail "cannot remove the queues"
print_pupil "$work/no_printer.json" "printer system" || fail "the run without printer failed"
message=$(reported_error "$work/no_printer.json")
echo "no printer: $message"
[ "$message" = "Es ist kein Standarddrucker eingerichtet. Blatt 1, 2 und 3 wurden nicht gedruckt." ] ||
    fail "a missing printer was not reported: $message"

# The print server stopped: that is what the message says, not that no printer is set up.
stop_private_cupsd
print_pupil "$work/no_server.json" "printer system" || fail "the run without print server failed"
message=$(reported_error "$work/no_server.json")
echo "no print server: $message"
[ "$message" = "Der Druckserver ist nicht erreichbar. Blatt 1, 2 und 3 wurden nicht gedruckt." ] ||
    fail "a stopped print server was not reported: $message"

echo "PASSED: three sheets through cups-pdf in their order, each like its direct PDF; refusals reported"
