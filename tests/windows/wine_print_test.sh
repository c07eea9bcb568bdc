#!/bin/bash
# The three sheets of faecherwahl-run.exe on Windows' default printer, under Wine: Wine's print spooler hands
# the jobs to the private print server of the Linux print test, whose cups-pdf queue is its default printer.
# Checks: three jobs arrive in their order with the job titles "Fächerwahl Blatt N von 3", each one like the
# same sheet that the same run writes straight as PDF, up to where the printable area begins.
#
# usage: wine_print_test.sh WINDOWS_RUN WORK      (exit 77: cannot run here)
set -u
windows_run=$1
work=$2
tests=$(cd "$(dirname "$0")/.." && pwd)

skip_because() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAILED: $*"
    exit 1
}
for tool in pdftoppm pdfinfo compare jq; do
    command -v $tool >/dev/null || skip_because "no $tool"
done

. "$tests/print/private_cupsd.sh"
. "$tests/print/printed_sheets.sh"
. "$tests/lib/expect.sh"
trap stop_private_cupsd EXIT
start_private_cupsd "$work/cups" || skip_because "$cups_skip_reason"
mkdir -p "$work"/{out,direct,png}
# A prefix of its own, so that Wine takes this server's default queue as Windows' default printer.
export FW_WINEPREFIX=$work/wineprefix
direct="Z:$(sed 's#/#\\#g' <<<"$work/direct")"
{
    printf '%s\n' "clock 2027-06-17 10:15:30" "setting speichern 0" "printer system" "pdf $direct"
    cat "$fw_pupil_road"
    echo "click Form7.Button2"
} | "$windows_run" - >"$work/events.json" 2>"$work/stderr" || fail "the pupil's run failed: $(tail -3 "$work/stderr")"
report=$(jq -r 'select(.event == "error-report") | .text' "$work/events.json")
[ -z "$report" ] || fail "printing reported: $report"
[ "$(jq -s -c '[.[] | select(.event == "print") | .title]' "$work/events.json")" = \
    '["Fächerwahl Blatt 1 von 3","Fächerwahl Blatt 2 von 3","Fächerwahl Blatt 3 von 3"]' ] ||
    fail "the run did not print the three sheets: $(tail -3 "$work/events.json")"
wait_private_jobs || fail "the jobs did not complete: $(lpstat -l -p PDF | tr -s ' \n' ' ')"
collect_private_pdfs "$work/out" 3
# Wine's printer has no unprintable border, so its sheets begin at the paper's corner, the direct PDF's
# inside its 10 pt margins: the same sheet, moved by 3.5 mm.
PRINTED_SHEETS_ALIGN=content check_printed_sheets "$work/out" "$work/direct" "$work/png" ||
    fail "the sheets printed through Wine are not the direct ones ($(tail -5 "$work/cups/log/error_log"))"
echo "PASSED: three sheets through Wine's spooler and cups-pdf in their order, each like its direct PDF"
