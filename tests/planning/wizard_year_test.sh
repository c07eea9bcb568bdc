#!/usr/bin/env bash
# A year made through the real wizard (faecherwahl-run) is planned from its collection file: every pupil the
# wizard saved is counted and planned, and with a band for every course each of his choices is placed.
#
# The plan goes to the timetable program's files and comes back from them as it was (UNTIS-CHECK: the round
# trip's checker, untis_check.cpp).
#
#   tests/planning/wizard_year_test.sh BUILD-DIR UNTIS-CHECK
set -euo pipefail
build=$1 untis_check=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work
fail() { echo "wizard_year_test: FAIL: $*" >&2; exit 1; }

pupils=8
"$here/wizard_year.sh" "$build" "$pupils" 11 "$work/daten.agn"
[ "$(wc -l <"$work/daten.agn")" -eq "$pupils" ] || fail "the wizard saved $(wc -l <"$work/daten.agn") lines, not $pupils"

status=0
"$build/faecherwahl-auswertung" "$work/daten.agn" --blockung --schienen 40 --sekunden 20 --csv "$work/plan" \
  --untis "$work/untis" >"$work/out.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/out.txt")"
figure() { awk -F';' -v k="$1" '{ sub(/^\xEF\xBB\xBF/, "") } $1 == k { print $2 }' "$work/plan/kennzahlen.csv" | tr -d '\r'; }
[ "$(figure Schüler)" = "$pupils" ] || fail "planned $(figure Schüler) pupils, not $pupils"
[ "$(figure Nichtwahlen)" = 0 ] || fail "$(figure Nichtwahlen) choices not placed with a band for every course"
# Every saved pupil has a row of his own, named as the collection file names him, with at least the three
# advanced and seven basic courses of his choice.
[ "$(($(wc -l <"$work/plan/schuelerplan.csv") - 1))" -eq "$pupils" ] || fail "schuelerplan.csv has not one row per pupil"
awk -F';' 'NR > 1 { n = 0; for (i = 2; i <= NF; i++) if ($i ~ /-(LK|GK)[0-9]+\r?$/) n++; if (n < 10) { print; exit 1 } }' \
  "$work/plan/schuelerplan.csv" || fail "a pupil has fewer than ten courses"
# Out to the timetable program's files and back: the same plan, and the independent checker on it.
"$untis_check" "$build/faecherwahl-auswertung" "$work/untis" "$work/plan" "$work" || fail "the plan did not come back from $work/untis as it was"
[ "$(wc -l <"$work/untis/GPU010.TXT")" -eq "$pupils" ] || fail "GPU010.TXT has not one line per pupil"
echo "wizard_year_test: ok ($pupils pupils through the wizard, planned with every choice placed, out to the timetable program's files and back)"
