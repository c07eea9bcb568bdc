#!/usr/bin/env bash
# Every benchmark once (make bench), each printing its own figures, then one summary table with the machine
# it ran on. Needs a finished build of the whole project in the build dir.
#
#   bench/all.sh [build-dir]
set -euo pipefail
export LC_ALL=C
here=$(dirname "$0")
build=${1:-build}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

run() {
  local name=$1
  shift
  echo "== $name"
  "$@" | tee "$folder/$name"
  echo
}
run startup "$here/startup.sh" "$build"
run road "$here/road.sh" "$build"
run kombinationen "$here/kombinationen.sh" "$build"
run records "$here/records.sh" "$build"
run auswertung "$here/auswertung.sh" "$build"

# The figure after the text $2 on the line of file $1 that holds it.
figure() { awk -v text="$2" 'i = index($0, text) { split(substr($0, i + length(text)), w, " "); print w[1]; exit }' "$folder/$1"; }
startup_line() { grep -F -- "$1" "$folder/startup" | head -n1; }

cpu=$(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
ram=$(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
echo "== summary"
echo "machine: $(nproc) cores, $cpu, $ram RAM; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "commit:  $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo unknown), $(date '+%Y-%m-%d %H:%M')"
{
  printf '%s|%s\n' "Benchmark" "Figure"
  printf '%s|%s ms (empty Qt window %s ms), ratio %s\n' "start-up to the first shown page" \
    "$(startup_line 'faecherwahl ' | awk '{ print $2 }')" "$(startup_line 'empty Qt window' | awk '{ print $4 }')" \
    "$(figure startup 'start-up ratio (faecherwahl / empty window):')"
  printf '%s|%s MiB (empty Qt window %s MiB), ratio %s\n' "peak memory at the first page" \
    "$(startup_line 'faecherwahl ' | awk '{ print $4 }')" "$(startup_line 'empty Qt window' | awk '{ print $6 }')" \
    "$(figure startup 'peak memory ratio (faecherwahl / empty window):')"
  printf '%s|%s ms (the road itself %s ms)\n' "one pupil's road through faecherwahl-run" \
    "$(figure road 'whole road, start page to three PDF sheets:')" "$(figure road 'the road itself (difference):')"
  printf '%s|%s s wall for %s choices (%s x the time to write the bytes)\n' "walk of faecherwahl-kombinationen" \
    "$(figure kombinationen 'walk and write (faecherwahl-kombinationen):')" "$(figure kombinationen 'output:')" \
    "$(figure kombinationen 'walk / write:')"
  printf '%s|%s s wall, %s s CPU (one year of 300 lines %s s; empty file %s s)\n' "faecherwahl-auswertung, 10 000 lines" \
    "$(figure auswertung 'read, check and export (faecherwahl-auswertung):')" \
    "$(awk -F'wall, ' '/read, check and export/ { split($2, w, " "); print w[1] }' "$folder/auswertung")" \
    "$(figure auswertung 'one school year (300 lines):')" "$(figure auswertung 'the program on an empty file:')"
  printf '%s|%s saves/s, longest wait %s ms, %s gave up\n' "record stress ($(awk '$1 == "processes" { print $2 " x " $4 }' "$folder/records") saves)" \
    "$(figure records 'saves per second')" "$(figure records 'longest wait')" "$(figure records 'gave up')"
} | awk -F'|' '{ printf "%-44s %s\n", $1, $2 }'
