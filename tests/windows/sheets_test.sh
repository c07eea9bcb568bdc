#!/usr/bin/env bash
# The three sheets that faecherwahl-run.exe writes as PDF under Wine against those of the Linux
# faecherwahl-run for the same pupil and moment: every word, its page and its place the same, and the record
# line the same, byte for byte. A line's first word is placed exactly; the words after it follow the font's
# advances, which the two builds' font rasterisers round a little differently: along the longest line of small
# print that adds up to 0.14 mm, so a word may be 0.2 mm away (a word in another typeface is millimetres
# away). The Windows runner is given its folders as Windows paths (Z:\...), as a school's script would.
#
# usage: sheets_test.sh WINDOWS_RUN LINUX_RUN SCRIPTS WORK
set -u
windows_run=$1
linux_run=$2
scripts=$3
work=$4
. "$(dirname "$0")/../lib/expect.sh"
[ -x "$linux_run" ] || { echo "SKIP: no Linux faecherwahl-run at $linux_run to compare with"; exit 77; }
command -v pdftotext >/dev/null || { echo "SKIP: no pdftotext"; exit 77; }

rm -rf "$work"
for side in linux windows; do
    mkdir -p "$work/$side/H" "$work/$side/pdf"
    : >"$work/$side/H/daten.agn"
done
expand_script "$scripts/save_and_print.run" "$work/linux" | "$linux_run" - >"$work/linux/events.json" 2>&1 ||
    { echo "FAIL: the Linux runner failed"; cat "$work/linux/events.json"; exit 1; }
windows_dir="Z:$(sed 's#/#\\#g' <<<"$work/windows")"
expand_script "$scripts/save_and_print.run" "$windows_dir" | sed 's#\(Z:[^ ]*\)/#\1\\#g' |
    "$windows_run" - >"$work/windows/events.json" 2>"$work/windows/stderr" ||
    { echo "FAIL: the Windows runner failed"; cat "$work/windows/events.json" "$work/windows/stderr"; exit 1; }

failed=0
cmp "$work/linux/H/daten.agn" "$work/windows/H/daten.agn" || { echo "FAIL: the record lines differ"; failed=1; }

# One line per word: page, its top-left corner in millimetres, text.
words() {
    pdftotext -bbox "$1" - | awk '
        /<page / { page++ }
        /<word / {
            match($0, /xMin="[^"]*"/); x = substr($0, RSTART + 6, RLENGTH - 7)
            match($0, /yMin="[^"]*"/); y = substr($0, RSTART + 6, RLENGTH - 7)
            match($0, />[^<]*</); w = substr($0, RSTART + 1, RLENGTH - 2)
            printf "%d %.3f %.3f %s\n", page, x * 25.4 / 72, y * 25.4 / 72, w
        }'
}
# Prints the words that are missing, added or more than 0.2 mm away on the other side.
compare_words() {
    local status=0
    paste -d'|' "$1" "$2" | awk -F'|' '
        { split($1, a, " "); split($2, b, " ")
          ta = $1; sub(/^[^ ]+ [^ ]+ [^ ]+ /, "", ta); tb = $2; sub(/^[^ ]+ [^ ]+ [^ ]+ /, "", tb)
          dx = a[2] - b[2]; dy = a[3] - b[3]
          if (a[1] != b[1] || ta != tb || dx > 0.2 || dx < -0.2 || dy > 0.2 || dy < -0.2) {
              print "Linux: " $1 "  Windows: " $2; bad = 1 } }
        END { exit bad }' || status=1
    [ "$(wc -l <"$1")" -eq "$(wc -l <"$2")" ] || { echo "Linux has $(wc -l <"$1") words, Windows $(wc -l <"$2")"; status=1; }
    return $status
}
for sheet in 1 2 3; do
    name="Fächerwahl Blatt $sheet von 3.pdf"
    for side in linux windows; do
        [ -s "$work/$side/pdf/$name" ] || { echo "FAIL: $side wrote no $name"; failed=1; continue 2; }
        words "$work/$side/pdf/$name" >"$work/$side/sheet$sheet.words"
    done
    if ! compare_words "$work/linux/sheet$sheet.words" "$work/windows/sheet$sheet.words" >"$work/sheet$sheet.diff"; then
        echo "FAIL: sheet $sheet differs:"
        head -20 "$work/sheet$sheet.diff"
        failed=1
    else
        echo "ok   sheet $sheet: $(wc -l <"$work/linux/sheet$sheet.words") words at the same places"
    fi
done
exit $failed
