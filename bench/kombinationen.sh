#!/usr/bin/env bash
# How long faecherwahl-kombinationen takes to walk every complete course choice and write its CSV, next to
# the time the machine needs merely to write the same bytes (a copy of the finished file with dd, and a read
# to /dev/null). Each figure is the best of several runs; the load average is printed because the machine
# is shared and a busy machine stretches the wall-clock figures.
#
#   bench/kombinationen.sh [build-dir] [runs]
#
# The build dir must hold faecherwahl-kombinationen (cmake --build <dir> --target faecherwahl-kombinationen).
set -euo pipefail

build=${1:-build}
runs=${2:-5}
tool=$build/faecherwahl-kombinationen
if [ ! -x "$tool" ]; then
  echo "kombinationen.sh: $tool is missing; build the target faecherwahl-kombinationen first" >&2
  exit 1
fi

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

# Prints "wall user+sys" in seconds for one run of the command.
measure() {
  /usr/bin/time -o "$folder/time" -f '%e %U %S' "$@" >/dev/null 2>&1
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$folder/time"
}

# Runs the command $runs times and prints the best wall time and the CPU time of that run.
best() {
  local best_wall="" best_cpu=""
  for _ in $(seq 1 "$runs"); do
    read -r wall cpu < <(measure "$@")
    if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then
      best_wall=$wall
      best_cpu=$cpu
    fi
  done
  echo "$best_wall $best_cpu"
}

csv=$folder/kombinationen.csv
read -r walk_wall walk_cpu < <(best "$tool" "$csv")
bytes=$(stat -c %s "$csv")
lines=$(($(tr -cd '\n' <"$csv" | wc -c) - 1))
read -r copy_wall copy_cpu < <(best dd if="$csv" of="$folder/copy.csv" bs=1M)
read -r read_wall read_cpu < <(best cat "$csv")

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "output: $lines choices, $bytes bytes"
printf 'walk and write (faecherwahl-kombinationen): %s s wall, %s s CPU\n' "$walk_wall" "$walk_cpu"
printf 'write the same bytes (dd to a file):        %s s wall, %s s CPU\n' "$copy_wall" "$copy_cpu"
printf 'read the same bytes (cat to /dev/null):     %s s wall, %s s CPU\n' "$read_wall" "$read_cpu"
awk -v walk="$walk_wall" -v copy="$copy_wall" 'BEGIN { if (copy > 0) printf "walk / write: %.1f\n", walk / copy }'
