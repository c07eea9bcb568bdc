#!/usr/bin/env bash
# Every benchmark once (make bench), each printing its own figures, then one summary table with the machine
# it ran on. Needs a finished build of the whole project in the build dir.
#
#   bench/all.sh [build-dir]
set -euo pipefail
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
export LC_ALL=C
here=$(dirname "$0")
build=${1:-build}
make_run_folder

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
run pdf "$here/pdf.sh" "$build"
run planning "$here/planning.sh" "$build"
run planning_limit "$here/planning_limit.sh" "$build"

# The figure after the text $2 on the line of file $1 that holds it.
figure() { awk -v text="$2" 'i = index($0, text) { split(substr($0, i + length(text)), w, " "); print w[1]; exit }' "$folder/$1"; }
# Field $2 counted from the end (0 the last) of the start-up table's line that begins with $1.
startup() { awk -v title="$1" -v n="$2" 'index($0, title) == 1 { print $(NF - n); exit }' "$folder/startup"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

cpu=$(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
ram=$(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
echo "== summary"
echo "machine: $(nproc) cores, $cpu, $ram RAM; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "commit:  $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo unknown), $(date '+%Y-%m-%d %H:%M')"
app_ms=$(startup "faecherwahl " 3) app_cpu=$(startup "faecherwahl " 1) app_mib=$(startup "faecherwahl " 0)
label_ms=$(startup "one-label Qt window" 3) label_cpu=$(startup "one-label Qt window" 1) label_mib=$(startup "one-label Qt window" 0)
pages_ms=$(startup "faecherwahl, 5 pages" 3) pages_cpu=$(startup "faecherwahl, 5 pages" 1)
empty_ms=$(startup "empty Qt window" 3) empty_mib=$(startup "empty Qt window" 0)
road_line=$(grep -F 'whole road' "$folder/road") start_line=$(grep -F 'runner showing the first page' "$folder/road")
road_ms=$(awk '{ print $(NF - 4) }' <<<"$road_line") road_cpu=$(awk '{ print $(NF - 1) }' <<<"$road_line")
first_ms=$(awk '{ print $(NF - 4) }' <<<"$start_line") first_cpu=$(awk '{ print $(NF - 1) }' <<<"$start_line")
walk_line=$(grep -F 'walk and write' "$folder/kombinationen") write_line=$(grep -F 'write the same bytes' "$folder/kombinationen")
walk_s=$(awk '{ print $(NF - 5) }' <<<"$walk_line") walk_cpu=$(awk '{ print $(NF - 2) }' <<<"$walk_line")
write_s=$(awk '{ print $(NF - 5) }' <<<"$write_line") write_cpu=$(awk '{ print $(NF - 2) }' <<<"$write_line")
{
  printf '%s|%s|%s|%s\n' "Figure" "Now" "Floor" "Ratio"
  printf '%s|%s|%s|%s\n' "start-up to the first painted page" "$app_ms ms (CPU $app_cpu ms); all five pages made $pages_ms ms (CPU $pages_cpu ms)" \
    "one-label Qt window $label_ms ms (CPU $label_cpu ms); empty window $empty_ms ms" \
    "$(ratio "$app_ms" "$label_ms") wall, $(ratio "$app_cpu" "$label_cpu") CPU; $(ratio "$app_ms" "$empty_ms") x empty"
  printf '%s|%s|%s|%s\n' "peak memory at the first page" "$app_mib MiB" "one-label Qt window $label_mib MiB; empty $empty_mib MiB" \
    "$(ratio "$app_mib" "$label_mib"); $(ratio "$app_mib" "$empty_mib") x empty"
  printf '%s|%s|%s|%s\n' "faecherwahl-kombinationen, $(figure kombinationen 'output:') rows" "$walk_s s (CPU $walk_cpu s)" \
    "writing the same $(figure kombinationen 'choices,') bytes $write_s s (CPU $write_cpu s)" "$(ratio "$walk_s" "$write_s") wall"
  printf '%s|%s|%s|%s\n' "one pupil's road through faecherwahl-run" "$road_ms ms (CPU $road_cpu ms)" \
    "the runner showing the first page $first_ms ms (CPU $first_cpu ms)" \
    "$(ratio "$road_ms" "$first_ms") wall, $(ratio "$road_cpu" "$first_cpu") CPU"
  printf '%s|%s|%s|%s\n' "faecherwahl-auswertung, 10 000 lines" \
    "$(figure auswertung 'read, check and export (faecherwahl-auswertung):') s wall" \
    "one school year (300 lines) $(figure auswertung 'one school year (300 lines):') s; empty file $(figure auswertung 'the program on an empty file:') s" \
    "$(figure auswertung 'check / empty file:') wall (aim 0.5 s)"
  printf '%s|%s|%s|%s\n' "faecherwahl-auswertung, 1 million lines of \"#\"" \
    "$(figure auswertung 'peak memory, 1 million lines of "#":') MB peak" \
    "empty file $(figure auswertung 'peak memory, the program on an empty file:') MB" \
    "$(figure auswertung 'memory, 1 million lines of "#" / empty file:') (aim under 300 MB)"
  printf '%s|%s|%s|%s\n' "record stress ($(awk '$1 == "processes" { print $2 " x " $4 }' "$folder/records") saves)" \
    "$(figure records 'saves per second') saves/s, longest wait $(figure records 'longest wait') ms, $(figure records 'gave up') gave up" "" ""
} | awk -F'|' '{ printf "%-42s | %-26s | %-62s | %s\n", $1, $2, $3, $4 }'
