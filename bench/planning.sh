#!/usr/bin/env bash
# The course planning (faecherwahl-auswertung --blockung) on generated years:
#  - planted years of 150, 200 and 250 pupils (11 bands, the first 3 for advanced courses, each pupil one
#    course in every band): the median over seeds of the seconds until every choice was placed, and the
#    largest Kursdifferenz found beside its bound;
#  - a real-sized year (150 pupils with 12 choices, 25 subjects in 84 courses, 12 bands, 4 courses fixed to
#    their band; a plan that places everything with Kursdifferenz at most 1 is known): placed and Kursdifferenz
#    within 60 s;
#  - years that cannot be planned: one band too few (a bound), and an odd ring of single courses (the solver);
#  - real-shaped years of 150, 200 and 250 pupils (tests/planning/real_years.h: 12 bands, subjects of very
#    different popularity, two kinds of basic course merged, 4 courses fixed, a full plan with Kursdifferenz
#    at most 1 by construction): per year and seed the seconds to the first plan, to every choice placed and
#    to the Kursdifferenz at its bound, the final figures, wall and CPU time; `echt-sekunden` each (default 60);
#  - the same years with rooms exactly as large as the largest course of a plan found first without a limit
#    (`--hoechstens N`: a plan that places every choice within N exists, but no course has a seat to spare);
#  - years drawn as pupils choose (tests/planning/drawn_years.h: no planted plan, skewed popularity, 11 to 14
#    bands, the courses "Kurse vorschlagen" opens), a different year for every seed, 120 to 250 pupils: the
#    same figures as for the real-shaped years, each beside its bound; whether every choice can be placed is
#    not known beforehand (a run that places them all shows it can, a bound or the solver that it cannot).
# Beside each run its wall and CPU time, and as the floor the same program stopped after its first round
# (reading, bounds, one round of search, writing).
#
#   bench/planning.sh [build-dir] [seeds] [seconds] [part: alle|geplant|echt|eng|gezogen] [echt-sekunden]
set -euo pipefail
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"

build=${1:-build}
seeds=${2:-3}
seconds=${3:-20}
part=${4:-alle}
realSeconds=${5:-60}
program=$build/faecherwahl-auswertung
maker=$build/tests/planning/make_planning_year
require_built planning.sh "build faecherwahl-auswertung and make_planning_year" "$program" "$maker"
make_run_folder
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$folder

# Runs the planning on year folder $1 with $2 bands for $3 seconds, seed $4, further options $5...; prints
# "wall cpu placed-seconds largest-difference bound result first-plan-seconds".
plan() {
  local year=$1 bands=$2 secs=$3 seed=$4
  shift 4
  /usr/bin/time -o "$folder/time" -f '%e %U %S' "$program" --wahlen "$year/wahlen.csv" --blockung --schienen "$bands" \
    --kurse "$year/kurse.csv" --regeln "$year/regeln.csv" --sekunden "$secs" --startwert "$seed" --csv "$year/aus" "$@" \
    >"$year/ausgabe.txt" 2>&1 || true
  local figures=$year/aus/kennzahlen.csv
  value() { awk -F';' -v k="$1" '{ sub(/^\xEF\xBB\xBF/, "") } $1 == k { print $2 }' "$figures" | tr -d '\r'; }
  local placed
  placed=$(value 'Sekunden bis alle Wahlen gesetzt')
  printf '%s %s %s %s %s %s %s\n' "$(tail -n1 "$folder/time" | awk '{ printf "%.2f", $1 }')" "$(tail -n1 "$folder/time" | awk '{ printf "%.2f", $2 + $3 }')" \
    "${placed:--}" "$(value 'Größte Kursdifferenz')" "$(value 'Schranke Kursdifferenz')" "$(value 'Ergebnis')" \
    "$(value 'Sekunden bis zum ersten Plan')"
}
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$part" = alle ] || [ "$part" = geplant ]; then
echo "planted years, 11 bands (3 for LK), $seeds seeds, at most $seconds s each; medians"
for pupils in 150 200 250; do
  : >"$folder/runs"
  : >"$folder/floor"
  for seed in $(seq 1 "$seeds"); do
    year=$folder/geplant-$pupils-$seed
    "$maker" geplant "$seed" "$year" "$pupils"
    plan "$year" 11 0.01 "$seed" >>"$folder/floor"
    plan "$year" 11 "$seconds" "$seed" >>"$folder/runs"
  done
  placedRuns=$(awk '$3 != "-"' "$folder/runs" | wc -l)
  printf '%s pupils: all placed in %s of %s runs, median %s s to all placed; largest Kursdifferenz median %s (bound %s); first plan after %s s; run %s s wall, %s s CPU; floor (one round) %s s wall, %s s CPU\n' \
    "$pupils" "$placedRuns" "$seeds" "$(awk '$3 != "-" { print $3 }' "$folder/runs" | median)" \
    "$(awk '{ print $4 }' "$folder/runs" | median)" "$(awk '{ print $5 }' "$folder/runs" | median)" \
    "$(awk '{ print $7 }' "$folder/runs" | median)" "$(awk '{ print $1 }' "$folder/runs" | median)" "$(awk '{ print $2 }' "$folder/runs" | median)" \
    "$(awk '{ print $1 }' "$folder/floor" | median)" "$(awk '{ print $2 }' "$folder/floor" | median)"
done

echo "real-sized year (150 pupils, 12 choices, 84 courses, 12 bands, 4 courses fixed), 60 s"
for seed in $(seq 1 2); do
  year=$folder/jahrgang-$seed
  "$maker" jahrgang "$seed" "$year"
  read -r wall cpu placed largest bound result first < <(plan "$year" 12 60 "$seed")
  printf 'seed %s: first plan after %s s, all placed after %s s; largest Kursdifferenz %s (bound %s, planted plan 1); %s; %s s wall, %s s CPU\n' \
    "$seed" "$first" "$placed" "$largest" "$bound" "$result" "$wall" "$cpu"
done

echo "years that cannot be planned"
year=$folder/zu-wenig
"$maker" geplant 1 "$year" 150
read -r wall cpu _ _ _ result < <(plan "$year" 10 5 1)
printf 'one band too few (150 pupils, 10 bands): %s, "%s"; %s s wall, %s s CPU\n' "$result" \
  "$(awk -F';' '$1 == "Grund" { print $2 }' "$year/aus/kennzahlen.csv" | tr -d '\r')" "$wall" "$cpu"
year=$folder/ring
"$maker" ring 1 "$year"
read -r wall cpu _ _ _ result < <(plan "$year" 2 5 1)
printf 'odd ring of single courses, 2 bands: %s, "%s"; %s s wall, %s s CPU\n' "$result" \
  "$(awk -F';' '$1 == "Grund" { print $2 }' "$year/aus/kennzahlen.csv" | tr -d '\r')" "$wall" "$cpu"
fi

[ "$part" = geplant ] && exit 0
if [ "$part" != eng ] && [ "$part" != gezogen ]; then
# Real-shaped years: one row per year and seed. "bound after" is when the largest Kursdifferenz first reached
# its bound (printed by the program where it knows it; "-" not reached or not reported).
echo "real-shaped years, 12 bands, $seeds seeds, at most $realSeconds s each (load average $(cut -d' ' -f1-3 /proc/loadavg))"
echo "pupils seed | first plan s | all placed s | Kursdifferenz at bound s | unplaced | largest difference (bound) | same-band pairs (bound) | result | wall s | CPU s"
for pupils in 150 200 250; do
  for seed in $(seq 1 "$seeds"); do
    year=$folder/echt-$pupils-$seed
    "$maker" echt 1 "$year" "$pupils"
    read -r wall cpu placed largest bound result first < <(plan "$year" 12 "$realSeconds" "$seed")
    figures=$year/aus/kennzahlen.csv
    value() { awk -F';' -v k="$1" '{ sub(/^\xEF\xBB\xBF/, "") } $1 == k { print $2 }' "$figures" | tr -d '\r'; }
    atBound=$(sed -n 's/.*Kursdifferenz an ihrer Schranke nach \([0-9.]*\) s.*/\1/p' "$year/ausgabe.txt")
    sameBound=$(sed -n 's/.*Parallele Kurse in einer Schiene: [0-9]* (Schranke \([0-9]*\)).*/\1/p' "$year/ausgabe.txt")
    printf '%s %s | %s | %s | %s | %s | %s (%s) | %s (%s) | %s | %s | %s\n' "$pupils" "$seed" "$first" "$placed" "${atBound:--}" \
      "$(value Nichtwahlen)" "$largest" "$bound" "$(value 'Kurse eines Fachs in einer Schiene')" "${sameBound:--}" "$result" "$wall" "$cpu"
  done
done
fi

[ "$part" = echt ] && exit 0
# Drawn years: a year of its own for every seed, the search's seed 1.
drawn() {
echo "drawn years, $seeds years each, at most $realSeconds s each (load average $(cut -d' ' -f1-3 /proc/loadavg))"
echo "pupils year | bands | courses | first plan s | all placed s | Kursdifferenz at bound s | unplaced (bound) | largest difference (bound) | same-band pairs (bound) | result | wall s | CPU s"
for pupils in 120 160 200 250; do
  for seed in $(seq 1 "$seeds"); do
    year=$folder/gezogen-$pupils-$seed
    "$maker" gezogen "$seed" "$year" "$pupils"
    bands=$(cat "$year/schienen.txt")
    read -r wall cpu placed largest bound result first < <(plan "$year" "$bands" "$realSeconds" 1)
    figures=$year/aus/kennzahlen.csv
    value() { awk -F';' -v k="$1" '{ sub(/^\xEF\xBB\xBF/, "") } $1 == k { print $2 }' "$figures" | tr -d '\r'; }
    atBound=$(sed -n 's/.*Kursdifferenz an ihrer Schranke nach \([0-9.]*\) s.*/\1/p' "$year/ausgabe.txt")
    sameBound=$(sed -n 's/.*Parallele Kurse in einer Schiene: [0-9]* (Schranke \([0-9]*\)).*/\1/p' "$year/ausgabe.txt")
    unplacedBound=$(sed -n 's/.*Nichtwahlen: [0-9]* (Schranke \([0-9]*\)).*/\1/p' "$year/ausgabe.txt")
    courses=$(awk -F';' 'NR > 1 { n += $3 } END { print n }' "$year/kurse.csv")
    printf '%s %s | %s | %s | %s | %s | %s | %s (%s) | %s (%s) | %s (%s) | %s | %s | %s\n' "$pupils" "$seed" "$bands" "$courses" "$first" "$placed" \
      "${atBound:--}" "$(value Nichtwahlen)" "${unplacedBound:--}" "$largest" "$bound" "$(value 'Kurse eines Fachs in einer Schiene')" \
      "${sameBound:--}" "$result" "$wall" "$cpu"
  done
done
}
if [ "$part" = gezogen ]; then
  drawn
  exit 0
fi
# Tight rooms: the largest course of a plan found without a limit becomes every course's Höchstens.
echo "real-shaped years with tight rooms, 12 bands, $seeds seeds, at most $realSeconds s each (load average $(cut -d' ' -f1-3 /proc/loadavg))"
echo "pupils seed | Höchstens | all placed s | unplaced | pupils beyond limits | largest difference (bound) | result | wall s | CPU s"
for pupils in 150 200 250; do
  year=$folder/eng-$pupils
  "$maker" echt 1 "$year" "$pupils"
  plan "$year" 12 "$realSeconds" 1 >/dev/null
  most=$(awk -F';' 'NR > 1 { print $5 }' "$year/aus/schienenplan.csv" | sort -n | tail -n1)
  for seed in $(seq 1 "$seeds"); do
    read -r wall cpu placed largest bound result _ < <(plan "$year" 12 "$realSeconds" "$seed" --hoechstens "$most")
    figures=$year/aus/kennzahlen.csv
    value() { awk -F';' -v k="$1" '{ sub(/^\xEF\xBB\xBF/, "") } $1 == k { print $2 }' "$figures" | tr -d '\r'; }
    printf '%s %s | %s | %s | %s | %s | %s (%s) | %s | %s | %s\n' "$pupils" "$seed" "$most" "$placed" "$(value Nichtwahlen)" \
      "$(value 'Schüler außerhalb der Kursgrößen')" "$largest" "$bound" "$result" "$wall" "$cpu"
  done
done

[ "$part" = alle ] && drawn
exit 0
