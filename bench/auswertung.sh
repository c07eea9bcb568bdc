#!/usr/bin/env bash
# How long faecherwahl-auswertung takes to read and check a collection file of 10 000 lines (random pupils
# over every language sequence and confession, so every walk of the course choice is indexed) and write its
# CSV exports, next to reading the same bytes (cat to /dev/null) and to the program on an empty file (its
# start, Qt and the empty exports), and a file of one school year (300 lines), whose lines hold fewer
# advanced-subject triples, so that less of each walk is needed. Runs alternate; medians of wall and CPU.
# Memory: the peak of a file of 1 million lines of "#" (2 MB that anyone who may append can add), and of
# 10 000 lines, against the program on an empty file as the floor. Aims: 10 000 lines read and checked
# in under 0.5 s; 1 million lines in under 300 MB.
#
#   bench/auswertung.sh [build-dir] [runs] [other-program]
#
# The build dir must hold faecherwahl-auswertung and tests/evaluation/make_collection. With another build's
# faecherwahl-auswertung as third argument (the program before a change), that one runs in the same rounds,
# alternating, and its exports of every input are compared with this build's byte for byte.
set -euo pipefail
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"

build=${1:-build}
runs=${2:-7}
other=${3:-}
program=$build/faecherwahl-auswertung
maker=$build/tests/evaluation/make_collection
require_built auswertung.sh "build the targets faecherwahl-auswertung and make_collection" \
  "$program" "$maker" ${other:+"$other"}

make_run_folder
file=$folder/daten.agn
"$maker" 10000 20261217 "$file"
"$maker" 300 2026 "$folder/jahr.agn"
: >"$folder/leer.agn"
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "#\r\n" }' >"$folder/rauten.agn"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$folder

# Appends "wall cpu peak-MB" (seconds, megabytes) of one run of the command to the file $1.
measure() {
  local out=$1
  shift
  /usr/bin/time -o "$folder/time" -f '%e %U %S %M' "$@" >/dev/null 2>&1 || true
  # The last line: before it GNU time notes a non-zero exit status.
  tail -n 1 "$folder/time" | awk '{ printf "%.3f %.3f %.1f\n", $1, $2 + $3, $4 / 1024 }' >>"$out"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column() { awk -v c="$2" '{ print $c }' "$1" | median; }

for _ in $(seq 1 "$runs"); do
  measure "$folder/full" "$program" "$file" --csv "$folder/csv"
  measure "$folder/read" cat "$file"
  measure "$folder/empty" "$program" "$folder/leer.agn" --csv "$folder/csv-leer"
  measure "$folder/year" "$program" "$folder/jahr.agn" --csv "$folder/csv-jahr"
  measure "$folder/hashes" "$program" "$folder/rauten.agn" --csv "$folder/csv-rauten"
  if [ -n "$other" ]; then
    measure "$folder/other-full" "$other" "$file" --csv "$folder/other-csv"
    measure "$folder/other-empty" "$other" "$folder/leer.agn" --csv "$folder/other-csv-leer"
    measure "$folder/other-year" "$other" "$folder/jahr.agn" --csv "$folder/other-csv-jahr"
  fi
done

lines=$(wc -l <"$file")
bytes=$(stat -c %s "$file")
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "input: $lines lines, $bytes bytes; $runs alternating runs, medians"
"$program" "$file" --csv "$folder/csv" | head -n1
printf 'read, check and export (faecherwahl-auswertung): %s s wall, %s s CPU\n' "$(column "$folder/full" 1)" "$(column "$folder/full" 2)"
printf 'one school year (300 lines):                    %s s wall, %s s CPU\n' "$(column "$folder/year" 1)" "$(column "$folder/year" 2)"
printf 'the program on an empty file:                   %s s wall, %s s CPU\n' "$(column "$folder/empty" 1)" "$(column "$folder/empty" 2)"
printf 'read the same bytes (cat to /dev/null):         %s s wall, %s s CPU\n' "$(column "$folder/read" 1)" "$(column "$folder/read" 2)"
printf '1 million lines of "#":                         %s s wall, %s s CPU\n' "$(column "$folder/hashes" 1)" "$(column "$folder/hashes" 2)"
printf 'peak memory, 1 million lines of "#":            %s MB\n' "$(column "$folder/hashes" 3)"
printf 'peak memory, 10 000 lines:                      %s MB\n' "$(column "$folder/full" 3)"
printf 'peak memory, the program on an empty file:      %s MB\n' "$(column "$folder/empty" 3)"
awk -v full="$(column "$folder/full" 1)" -v empty="$(column "$folder/empty" 1)" -v read="$(column "$folder/read" 1)" \
  -v fullcpu="$(column "$folder/full" 2)" -v emptycpu="$(column "$folder/empty" 2)" \
  -v hashes="$(column "$folder/hashes" 3)" -v floor="$(column "$folder/empty" 3)" 'BEGIN {
  if (empty > 0) printf "check / empty file: %.1f wall, %.1f CPU (aim: 10 000 lines under 0.5 s)\n", full / empty, fullcpu / (emptycpu > 0 ? emptycpu : 0.001)
  if (floor > 0) printf "memory, 1 million lines of \"#\" / empty file: %.2f (aim: under 300 MB)\n", hashes / floor
  if (read > 0) printf "check / read bytes: %.0f\n", full / read
  else printf "check / read bytes: more than %.0f (reading took under 10 ms)\n", full / 0.01
}'
if [ -n "$other" ]; then
  printf 'the other program (%s):\n' "$other"
  printf '  10 000 lines:   %s s wall, %s s CPU\n' "$(column "$folder/other-full" 1)" "$(column "$folder/other-full" 2)"
  printf '  300 lines:      %s s wall, %s s CPU\n' "$(column "$folder/other-year" 1)" "$(column "$folder/other-year" 2)"
  printf '  empty file:     %s s wall, %s s CPU\n' "$(column "$folder/other-empty" 1)" "$(column "$folder/other-empty" 2)"
  for pair in "csv other-csv" "csv-jahr other-csv-jahr" "csv-leer other-csv-leer"; do
    set -- $pair
    if diff -r "$folder/$1" "$folder/$2" >/dev/null; then
      echo "exports of $1: the same bytes as the other program's"
    else
      echo "exports of $1: DIFFERENT from the other program's"
    fi
  done
fi
awk -v full="$(column "$folder/full" 1)" -v year="$(column "$folder/year" 1)" -v empty="$(column "$folder/empty" 1)" \
  -v fullcpu="$(column "$folder/full" 2)" -v yearcpu="$(column "$folder/year" 2)" -v emptycpu="$(column "$folder/empty" 2)" 'BEGIN {
  printf "10 000 lines: %.3f s wall, %.3f s CPU (aim: both under 0.5 s)\n", full, fullcpu
  printf "300 lines above the empty file: %.3f s wall, %.3f s CPU (aim: under 0.1 s)\n", year - empty, yearcpu - emptycpu
}'
