#!/usr/bin/env bash
# The coordinator's workbook on Windows against the Linux one: faecherwahl-auswertung.exe under Wine and the
# Linux faecherwahl-auswertung read the same collection file (a few pupils and the flawed lines the program
# must list) and write their CSV files and their XLSX workbook; the CSV files must be the same bytes and the
# workbooks the same sheets with the same cell values. The Windows workbook goes to a folder with an umlaut
# in its name, as a teacher's folder may have.
#
# usage: xlsx_test.sh WINE_RUN AUSWERTUNG_EXE LINUX_BUILD OUTDIR   (exit 77: no Linux build to compare with)
set -u
wine_run=$1 exe=$2 linux=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
[ -x "$linux/faecherwahl-auswertung" ] && [ -x "$linux/tests/evaluation/make_collection" ] ||
    skip "no Linux build in '$linux' to compare with (FW_LINUX_BUILD)"

rm -rf "$out"
mkdir -p "$out/linux" "$out/Auswertung für Köln"
"$linux/tests/evaluation/make_collection" 12 7 "$out/daten.agn" --flaws || fail "make_collection failed"

QT_QPA_PLATFORM=offscreen "$linux/faecherwahl-auswertung" "$out/daten.agn" --csv "$out/linux" \
    --xlsx "$out/linux/faecherwahl.xlsx" >"$out/linux.log" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "the Linux program ended with $status, not 1 (lines with problems): $(cat "$out/linux.log")"

windows_out="$out/Auswertung für Köln"
# Wine's drive Z: is the Linux root.
win() { printf 'Z:%s' "${1//\//\\}"; }
"$wine_run" "$exe" "$(win "$out/daten.agn")" --csv "$(win "$windows_out")" \
    --xlsx "$(win "$windows_out/faecherwahl.xlsx")" >"$out/windows.log" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "the Windows program ended with $status, not 1: $(cat "$out/windows.log")"
[ -s "$windows_out/faecherwahl.xlsx" ] || fail "the Windows program wrote no workbook: $(cat "$out/windows.log")"

for csv in "$out"/linux/*.csv; do
    cmp -s "$csv" "$windows_out/$(basename "$csv")" || fail "$(basename "$csv") differs between Linux and Windows"
done
"$here/xlsx_cells.py" "$out/linux/faecherwahl.xlsx" >"$out/linux-cells.txt" || fail "cannot read the Linux workbook"
"$here/xlsx_cells.py" "$windows_out/faecherwahl.xlsx" >"$out/windows-cells.txt" ||
    fail "cannot read the Windows workbook"
[ -s "$out/linux-cells.txt" ] || fail "the Linux workbook has no cells"
diff -u "$out/linux-cells.txt" "$out/windows-cells.txt" >"$out/cells.diff" ||
    fail "the workbooks differ: $(head -20 "$out/cells.diff")"
echo "ok: $(cut -f1 "$out/linux-cells.txt" | uniq | wc -l) sheets, $(wc -l <"$out/linux-cells.txt") cells alike"
