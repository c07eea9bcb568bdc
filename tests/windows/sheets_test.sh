#!/usr/bin/env bash
# The three sheets that faecherwahl-run.exe writes as PDF under Wine against those of the Linux
# faecherwahl-run for the same pupil and moment: every word, its page and its place (within 0.05 mm) the
# same; and the record line the same, byte for byte. The Windows runner is given its folders as Windows
# paths (Z:\...), as a school's script would.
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

# One line per word: page, text and its box in millimetres rounded to 0.05 mm.
words() {
    pdftotext -bbox "$1" - | awk '
        /<page / { page++ }
        /<word / {
            match($0, /xMin="[^"]*"/); x = substr($0, RSTART + 6, RLENGTH - 7)
            match($0, /yMin="[^"]*"/); y = substr($0, RSTART + 6, RLENGTH - 7)
            match($0, />[^<]*</); w = substr($0, RSTART + 1, RLENGTH - 2)
            printf "%d %.0f %.0f %s\n", page, x * 25.4 / 72 * 20, y * 25.4 / 72 * 20, w
        }'
}
for sheet in 1 2 3; do
    name="Fächerwahl Blatt $sheet von 3.pdf"
    for side in linux windows; do
        [ -s "$work/$side/pdf/$name" ] || { echo "FAIL: $side wrote no $name"; failed=1; continue 2; }
        words "$work/$side/pdf/$name" >"$work/$side/sheet$sheet.words"
    done
    if ! diff "$work/linux/sheet$sheet.words" "$work/windows/sheet$sheet.words" >"$work/sheet$sheet.diff"; then
        echo "FAIL: sheet $sheet differs (< Linux, > Windows):"
        head -20 "$work/sheet$sheet.diff"
        failed=1
    else
        echo "ok   sheet $sheet: $(wc -l <"$work/linux/sheet$sheet.words") words at the same places"
    fi
done
exit $failed
