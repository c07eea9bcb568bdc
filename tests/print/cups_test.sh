#!/bin/bash
# Prints the three sheets through a real print server: a private cupsd (its own configuration, spool and
# socket under WORK) with a cups-pdf queue as its default printer. The machine's own printers and print
# server are never touched: every client call reaches the private server through CUPS_SERVER.
#
# A whole pupil goes through the wizard in faecherwahl-run and presses "Drucken", which prints on the default
# printer ("printer system") and, in the same run, straight into PDF files ("pdf DIR").
#
# Checks: three jobs arrive as three PDF files whose names (the job titles) give the sheets in their order;
# each, rendered, matches the same sheet printed straight to PDF; a queue that refuses jobs and a server
# without printers end the print with the German error message in the general error report.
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

[ "$(id -u)" -eq 0 ] || skip_because "the cups-pdf backend runs only under a cupsd started as root"
[ -x /usr/sbin/cupsd ] || skip_because "no cupsd (package cups)"
[ -e /usr/lib/cups/backend/cups-pdf ] || skip_because "no cups-pdf backend (package printer-driver-cups-pdf)"
for tool in lpadmin lpstat cupsreject pdftoppm pdfinfo compare jq; do
    command -v $tool >/dev/null || skip_because "no $tool"
done

rm -rf "$work"
mkdir -p "$work"/{conf/ppd,spool,cache,state,log,tmp,out,direct,png,home}
socket=$work/cups.sock
# The filters run as the user lp: they reach the spool through these folders and write into tmp.
chmod 755 "$work"
chgrp lp "$work/tmp" && chmod 1770 "$work/tmp"

cat >"$work/conf/cupsd.conf" <<EOF
Listen $socket
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$work/conf/cups-files.conf" <<EOF
ServerRoot $work/conf
RequestRoot $work/spool
TempDir $work/tmp
CacheDir $work/cache
StateDir $work/state
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
SystemGroup root
Printcap $work/state/printcap
EOF
# cups-pdf reads only the machine's /etc/cups/cups-pdf.conf and writes into its "Out" folder, by default
# ~/PDF of the user who printed. Files from this run are told apart by time and moved into WORK.
out_setting=$(sed -n 's/^Out[[:space:]]\+//p' /etc/cups/cups-pdf.conf 2>/dev/null | tail -1)
out_setting=${out_setting:-'${HOME}/PDF'}
cups_pdf_out=${out_setting//'${HOME}'/$(getent passwd "$(id -un)" | cut -d: -f6)}
touch "$work/started"

/usr/sbin/cupsd -f -c "$work/conf/cupsd.conf" -s "$work/conf/cups-files.conf" &
cupsd_pid=$!
stop_cupsd() {
    kill "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
}
trap stop_cupsd EXIT

export CUPS_SERVER=$socket
# No lpoptions of the account may choose another default printer.
export HOME=$work/home
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
for _ in $(seq 50); do
    [ -S "$socket" ] && lpstat -r >/dev/null 2>&1 && break
    kill -0 "$cupsd_pid" 2>/dev/null || fail "cupsd did not start: $(tail -5 "$work/log/error_log" 2>/dev/null)"
    sleep 0.2
done
lpstat -r | grep -q 'is running' || fail "cupsd does not answer on $socket"

lpadmin -p PDF -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -o TitlePref=1 || fail "cannot add the queue"
lpadmin -d PDF || fail "cannot make the queue the default"
[ "$(lpstat -d)" = "system default destination: PDF" ] || fail "default destination: $(lpstat -d)"

wait_for_jobs() {
    for _ in $(seq 240); do
        [ -z "$(lpstat -W not-completed -o 2>/dev/null)" ] && return 0
        # A filter failure stops the queue, and its jobs would wait for ever.
        lpstat -p PDF 2>/dev/null | grep -q disabled &&
            fail "the queue stopped: $(lpstat -l -p PDF | tr -s ' \n' ' ')"
        sleep 0.5
    done
    fail "jobs still not completed: $(lpstat -W not-completed -o)"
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

collect_output() {
    [ -d "$cups_pdf_out" ] || return 0
    find "$cups_pdf_out" -maxdepth 1 -name '*-job_*.pdf' -newer "$work/started" -exec mv -t "$work/out" {} +
}
collect_output
# cups-pdf names a file "<job title>-job_<job id>.pdf", blanks turned into "_"; the job ids of this private
# server give the order of printing.
mapfile -t files < <(cd "$work/out" && ls -- *.pdf 2>/dev/null | sed 's/.*-job_\([0-9]*\)\.pdf$/\1 &/' | sort -n | cut -d' ' -f2-)
[ ${#files[@]} -eq 3 ] || fail "expected 3 PDF files, found ${#files[@]}: ${files[*]-} ($(tail -5 "$work/log/error_log"))"

render() { # PDF PNG
    pdftoppm -q -r 100 -gray -singlefile -png "$1" "${2%.png}" || fail "cannot render $1"
}
# Pixels that differ by more than a fifth of black, both pictures blurred first: the print server turns the
# fonts into Type 3 glyphs that rasterise a shade thinner, which the blur evens out, while a missing or
# another line of text, or text moved by a millimetre, still changes thousands of pixels.
differing_pixels() { # A B
    convert "$1" -blur 0x2 "$1.blurred.png" && convert "$2" -blur 0x2 "$2.blurred.png" &&
        compare -metric AE -fuzz 20% "$1.blurred.png" "$2.blurred.png" null: 2>&1 >/dev/null
}

# Measured: 0 for the same sheet, 39 for text moved by 0.5 mm, over 5,000 between two different sheets.
limit=100
for sheet in 1 2 3; do
    file=${files[$((sheet - 1))]}
    case "$file" in
    "Fächerwahl_Blatt_${sheet}_von_3-job_"*.pdf) ;;
    *) fail "file $sheet is '$file', expected the title 'Fächerwahl Blatt $sheet von 3'" ;;
    esac
    info=$(pdfinfo "$work/out/$file")
    grep -q '^Pages: *1$' <<<"$info" || fail "$file has not exactly one page"
    grep -q '^Page size:.*(A4)' <<<"$info" || fail "$file is not A4: $(grep '^Page size' <<<"$info")"
    render "$work/out/$file" "$work/png/cups-$sheet.png"
    render "$work/direct/Fächerwahl Blatt $sheet von 3.pdf" "$work/png/direct-$sheet.png"
done
for sheet in 1 2 3; do
    for other in 1 2 3; do
        ae=$(differing_pixels "$work/png/cups-$sheet.png" "$work/png/direct-$other.png")
        echo "print server sheet $sheet against direct sheet $other: $ae pixels differ"
        if [ "$sheet" = "$other" ]; then
            [ "${ae%%.*}" -le $limit ] 2>/dev/null || fail "sheet $sheet through the print server differs from the direct PDF"
        else
            [ "${ae%%.*}" -gt $limit ] 2>/dev/null || fail "sheets $sheet and $other cannot be told apart"
        fi
    done
done

# A queue that refuses jobs: the print ends with the German message and nothing more arrives.
cupsreject PDF || fail "cannot make the queue refuse jobs"
print_pupil "$work/refused.json" "printer system" || fail "the refused run failed"
message=$(reported_error "$work/refused.json")
echo "refused: $message"
[ "$(jq -s '[.[] | select(.event == "print")] | length' "$work/refused.json")" = 0 ] ||
    fail "a refused job still counts as printed"
case "$message" in
*"Der Drucker hat den Druckauftrag „Fächerwahl Blatt 1 von 3“ abgelehnt"*) ;;
*) fail "unexpected message for a refused job: $message" ;;
esac
wait_for_jobs
collect_output
[ "$(ls "$work/out" | wc -l)" -eq 3 ] || fail "a refused print still produced files"

# No printer at all: Qt would fall back to a PDF file; we report it instead.
lpadmin -x PDF || fail "cannot remove the queue"
print_pupil "$work/no_printer.json" "printer system" || fail "the run without printer failed"
message=$(reported_error "$work/no_printer.json")
echo "no printer: $message"
[ "$message" = "Es ist kein Standarddrucker eingerichtet." ] || fail "a missing printer was not reported: $message"

echo "PASSED: three sheets through cups-pdf in their order, each like its direct PDF"
