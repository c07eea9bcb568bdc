#!/usr/bin/env bash
# What the two PDFs cost: the evaluation's report of a collection file of 10 000 lines (about 1 900 pages)
# and the printed plan of a school year of 300 pupils (about 120 pages, from a saved plan, without a search),
# each beside the same run without --pdf as its floor. Runs alternate; medians of wall, CPU and peak memory.
# With another build's faecherwahl-auswertung as third argument (the program before a change), that one
# runs in the same rounds, and the text of its PDFs is compared with this build's (pdftotext, the date of
# the file line and the page numbers left out).
#
#   bench/pdf.sh [build-dir] [runs] [other-program]
set -euo pipefail
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"

build=${1:-build}
runs=${2:-5}
other=${3:-}
program=$build/faecherwahl-auswertung
maker=$build/tests/evaluation/make_collection
require_built pdf.sh "build the targets faecherwahl-auswertung and make_collection" "$program" "$maker" ${other:+"$other"}

make_run_folder
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$folder
"$maker" 10000 20261217 "$folder/daten.agn"
"$maker" 300 2026 "$folder/jahr.agn"
# One plan, saved as the files for the timetable, which --kursplan reads back without searching.
"$program" "$folder/jahr.agn" --blockung --schienen 12 --sekunden 2 --csv "$folder/plan" --untis "$folder/untis" >/dev/null || true
plan=$folder/untis/ZUORDNUNG.CSV

measure() {
  local out=$1
  shift
  /usr/bin/time -o "$folder/time" -f '%e %U %S %M' "$@" >/dev/null 2>&1 || true
  tail -n 1 "$folder/time" | awk '{ printf "%.3f %.3f %.1f\n", $1, $2 + $3, $4 / 1024 }' >>"$folder/$out"
}
column() { awk -v c="$2" '{ print $c }' "$folder/$1" | median; }

for _ in $(seq 1 "$runs"); do
  for who in this ${other:+other}; do
    p=$program
    [ "$who" = other ] && p=$other
    measure "$who-report" "$p" "$folder/daten.agn" --csv "$folder/$who-csv" --pdf "$folder/$who-report.pdf"
    measure "$who-report-floor" "$p" "$folder/daten.agn" --csv "$folder/$who-csv"
    measure "$who-plan" "$p" --kursplan "$plan" --csv "$folder/$who-plancsv" --pdf "$folder/$who-plan.pdf"
    measure "$who-plan-floor" "$p" --kursplan "$plan" --csv "$folder/$who-plancsv"
  done
done

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$runs alternating runs, medians; pages: report $(pdfinfo "$folder/this-report.pdf" 2>/dev/null | awk '/^Pages/ { print $2 }'), plan $(pdfinfo "$folder/this-plan.pdf" 2>/dev/null | awk '/^Pages/ { print $2 }')"
for who in this ${other:+other}; do
  for what in report plan; do
    printf '%-6s %-6s with PDF %s s wall, %s s CPU, %s MB; without %s s wall, %s s CPU, %s MB' "$who" "$what" \
      "$(column "$who-$what" 1)" "$(column "$who-$what" 2)" "$(column "$who-$what" 3)" \
      "$(column "$who-$what-floor" 1)" "$(column "$who-$what-floor" 2)" "$(column "$who-$what-floor" 3)"
    awk -v a="$(column "$who-$what" 1)" -v b="$(column "$who-$what-floor" 1)" -v c="$(column "$who-$what" 2)" \
      -v d="$(column "$who-$what-floor" 2)" -v e="$(column "$who-$what" 3)" -v f="$(column "$who-$what-floor" 3)" \
      'BEGIN { printf "; ratio %.2f wall, %.2f CPU, %.2f memory\n", a / b, c / d, e / f }'
  done
done
if [ -n "$other" ] && command -v pdftotext >/dev/null; then
  for what in report plan; do
    for who in this other; do
      pdftotext "$folder/$who-$what.pdf" - | grep -v -e '^Seite [0-9]* von [0-9]*$' | sed 's/erstellt am .*//' | grep -v '^[[:space:]]*$' >"$folder/$who-$what.txt"
    done
    if cmp -s "$folder/this-$what.txt" "$folder/other-$what.txt"; then
      echo "text of the $what: the same as the other program's, apart from page numbers"
    else
      echo "text of the $what: differs from the other program's ($(diff "$folder/this-$what.txt" "$folder/other-$what.txt" | grep -c '^[<>]') lines)"
    fi
  done
fi
