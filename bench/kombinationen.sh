#!/usr/bin/env bash
# How long faecherwahl-kombinationen takes to walk every complete course choice and write its CSV, next to
# the time the machine needs merely to write the same bytes (a copy of the finished file with dd, and a read
# to /dev/null). The three are run in turn and each figure is the median of the runs, with the CPU time
# beside the wall-clock time; the load average is printed because the machine is shared and a busy machine
# stretches the wall-clock figures.
#
#   bench/kombinationen.sh [build-dir] [runs] [other-tool]
#
# The build dir must hold faecherwahl-kombinationen (cmake --build <dir> --target faecherwahl-kombinationen).
# With another build's tool as third argument (the tool before a change), that one runs in the same rounds,
# and its file is compared with this build's byte for byte.
set -euo pipefail
export LC_ALL=C
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"

build=${1:-build}
runs=${2:-9}
other=${3:-}
tool=$build/faecherwahl-kombinationen
require_built kombinationen.sh "build the target faecherwahl-kombinationen first" "$tool" ${other:+"$other"}

make_run_folder

# Prints "wall cpu" in seconds for one run of the command.
measure() {
  local before after start end
  children_cpu_ms "$folder/times" >"$folder/cpu"
  read -r before <"$folder/cpu"
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  end=$EPOCHREALTIME
  children_cpu_ms "$folder/times" >"$folder/cpu"
  read -r after <"$folder/cpu"
  awk -v s="$start" -v e="$end" -v b="$before" -v a="$after" 'BEGIN { printf "%.3f %.3f\n", e - s, (a - b) / 1000 }'
}

# "wall cpu" medians of the runs in file $1
medians() { echo "$(cut -d' ' -f1 "$1" | median) $(cut -d' ' -f2 "$1" | median)"; }

csv=$folder/kombinationen.csv
"$tool" "$csv"
for _ in $(seq 1 "$runs"); do
  measure "$tool" "$csv" >>"$folder/walk"
  measure dd if="$csv" of="$folder/copy.csv" bs=1M >>"$folder/copy"
  measure cat "$csv" >>"$folder/read"
  if [ -n "$other" ]; then
    measure "$other" "$folder/other.csv" >>"$folder/other"
  fi
done
read -r walk_wall walk_cpu < <(medians "$folder/walk")
read -r copy_wall copy_cpu < <(medians "$folder/copy")
read -r read_wall read_cpu < <(medians "$folder/read")
bytes=$(stat -c %s "$csv")
lines=$(($(tr -cd '\n' <"$csv" | wc -c) - 1))

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "output: $lines choices, $bytes bytes; median of $runs alternate runs each"
printf 'walk and write (faecherwahl-kombinationen): %s s wall, %s s CPU\n' "$walk_wall" "$walk_cpu"
printf 'write the same bytes (dd to a file):        %s s wall, %s s CPU\n' "$copy_wall" "$copy_cpu"
printf 'read the same bytes (cat to /dev/null):     %s s wall, %s s CPU\n' "$read_wall" "$read_cpu"
awk -v walk="$walk_wall" -v copy="$copy_wall" -v wc="$walk_cpu" -v cc="$copy_cpu" \
  'BEGIN { if (copy > 0) printf "walk / write: %.1f wall", walk / copy; if (cc > 0) printf ", %.1f CPU", wc / cc; print "" }'
if [ -n "$other" ]; then
  read -r other_wall other_cpu < <(medians "$folder/other")
  printf 'the other tool (%s): %s s wall, %s s CPU\n' "$other" "$other_wall" "$other_cpu"
  awk -v walk="$other_wall" -v copy="$copy_wall" 'BEGIN { if (copy > 0) printf "other / write: %.1f wall\n", walk / copy }'
  if cmp -s "$csv" "$folder/other.csv"; then echo "files: the same bytes"; else echo "files: DIFFERENT"; fi
fi
