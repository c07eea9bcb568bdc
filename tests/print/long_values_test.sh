#!/usr/bin/env bash
# Long and odd values on the printed sheets, through faecherwahl-run into PDF files: a surname of 60
# characters, a town and a street of about 40, a place of birth and a parent of 60, tabs and carriage
# returns in the nationality and the telephone number. On every sheet no text may run into another on the
# same line or over the printable area's right edge, the surname is cut with "…", and no control
# character reaches the printer.
#
# usage: long_values_test.sh FAECHERWAHL_RUN WORK      (exit 77: cannot run here)
set -u
runner=$1
work=$2
for tool in pdftotext jq; do
    command -v $tool >/dev/null || { echo "SKIPPED: no $tool"; exit 77; }
done
road=$(dirname "$0")/../summary/scripts/pupil_road.txt
rm -rf "$work"
mkdir -p "$work/pdf"
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

surname='Wolfeschlegelsteinhausenbergerdorff-Müller-Lüdenscheidt-Zwei'
{
    printf '%s\n' "clock 2027-06-17 10:15:30" "setting speichern 0" "pdf $work/pdf"
    sed -e "s|^\(type form2.ValueListEditor1 1\) .*|\1 $surname|" \
        -e 's|^\(type form2.ValueListEditor1 4\) .*|\1 Sankt Ingbert-Rohrbach an der Blies im Saarpfalz-Kreis Ortst|' \
        -e 's|^\(type form2.ValueListEditor1 6\) .*|\1 Zweibrücken-Ixheim am Hornbach Oberstadt|' \
        -e 's|^\(type form2.ValueListEditor1 7\) .*|\1 Hauptstraße 12 Hinterhaus links oben rechts|' \
        -e 's|^\(type form2.ValueListEditor1 8\) .*|\1 deutsch\\tschweizerisch|' \
        -e 's|^\(type form2.ValueListEditor1 9\) .*|\1 06332\\r\\t12345|' \
        -e 's|^\(type form2.ValueListEditor1 10\) .*|\1 Käthe Wolfeschlegelsteinhausenbergerdorff-Müller-Lüdenscheidt|' \
        "$road"
    echo "click Form7.Button2"
} >"$work/script.run"
"$runner" "$work/script.run" >"$work/events.json" 2>"$work/stderr" || fail "the run failed: $(tail -3 "$work/events.json")"
[ "$(jq -s '[.[] | select(.event == "print")] | length' "$work/events.json")" = 3 ] ||
    fail "not three sheets: $(jq -s -c '[.[] | select(.event == "print" or .event == "error-report")]' "$work/events.json" | head -c 400)"
[ "$(jq -s '[.[] | select(.event == "print") | .ops[].text | test("[\u0001-\u001f\u007f-\u009f]")] | any' "$work/events.json")" = false ] ||
    fail "a control character reaches the printer"
jq -s -e '[.[] | select(.event == "print")][0].ops | map(.text) | index("deutsch schweizerisch") != null' \
    "$work/events.json" >/dev/null || fail "the tab in the nationality is not a blank"

# The words of a PDF as "xMin yMin xMax yMax word" in millimetres from the top-left corner of the page.
words() {
    pdftotext -bbox "$1" - |
        sed -n 's|.*<word xMin="\([0-9.]*\)" yMin="\([0-9.]*\)" xMax="\([0-9.]*\)" yMax="\([0-9.]*\)">\(.*\)</word>.*|\1 \2 \3 \4 \5|p' |
        awk '{ k = 25.4 / 72; printf "%.2f %.2f %.2f %.2f", $1 * k, $2 * k, $3 * k, $4 * k; for (i = 5; i <= NF; i++) printf " %s", $i; print "" }'
}

for sheet in 1 2 3; do
    pdf="$work/pdf/Fächerwahl Blatt $sheet von 3.pdf"
    [ -s "$pdf" ] || { fail "no PDF of sheet $sheet"; continue; }
    words "$pdf" >"$work/words-$sheet.txt"
    # Two words on the same line (their heights overlap by more than half of the smaller one) must not
    # overlap; no word may reach past the printable area (A4, 10 pt margins: 206.5 mm).
    clashes=$(awk '
        { x1[NR] = $1; y1[NR] = $2; x2[NR] = $3; y2[NR] = $4; w[NR] = $5 }
        $3 > 206.6 { print "past the edge: " $5 " ends at " $3 " mm" }
        END {
            for (a = 1; a <= NR; a++) for (b = a + 1; b <= NR; b++) {
                top = y1[a] > y1[b] ? y1[a] : y1[b]; bottom = y2[a] < y2[b] ? y2[a] : y2[b]
                ha = y2[a] - y1[a]; hb = y2[b] - y1[b]; h = ha < hb ? ha : hb
                if (bottom - top <= h / 2) continue
                if (x1[a] < x2[b] - 0.05 && x1[b] < x2[a] - 0.05)
                    print "\"" w[a] "\" (" x1[a] "-" x2[a] " mm) runs into \"" w[b] "\" (" x1[b] "-" x2[b] " mm)"
            }
        }' "$work/words-$sheet.txt")
    [ -z "$clashes" ] || fail "sheet $sheet: $clashes"
    grep -q " ${surname:0:20}.*…,\?\$" "$work/words-$sheet.txt" ||
        fail "sheet $sheet: the surname is not cut with …: $(grep " ${surname:0:10}" "$work/words-$sheet.txt" | head -2)"
done
[ $failed -eq 0 ] && echo "PASSED: long values stay in their columns on all three sheets"
exit $failed
