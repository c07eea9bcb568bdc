#!/usr/bin/env bash
# Where the cold build of Qt for Windows (scripts/qt-windows) spends its time: Ninja's log of that build (kept
# in the cache as ninja_log) read per target of Qt's build (Core, Gui, Widgets, each plugin, each bundled
# library). For each: its steps, the seconds its steps took, their share of all step time, and the minutes of
# the build's wall time that share stands for (the steps run side by side, so a target's wall time is its share
# of the whole). An option that leaves a target out saves about that much; that is the figure to weigh it by.
#
#   bench/qt-windows-steps.sh [NINJA_LOG]   (default: the cache's, $FW_QT_WINDOWS_CACHE or ~/.cache/faecherwahl)
set -euo pipefail
cache=${FW_QT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/faecherwahl}
log=${1:-$(ls -1 "$cache"/qt-*-work/ninja_log 2>/dev/null | head -n 1)}
[ -n "$log" ] && [ -f "$log" ] || { echo "qt-windows-steps.sh: no Ninja log of a Qt build (${log:-none})" >&2; exit 1; }

# Ninja's log (v5): start ms, end ms, mtime, output, command hash; a step with several outputs is one line each,
# and a step run again in a later build is a line of its own: the last run of each output counts.
awk -F '\t' '
  /^#/ { next }
  { last[$4] = $1 "\t" $2 "\t" $5 }
  END {
    for (output in last) {
      split(last[output], f, "\t")
      key = f[1] "\t" f[2] "\t" f[3]
      if (key in seen) continue
      seen[key] = 1
      target = output
      if (match(output, /CMakeFiles\/[^\/]+\.dir\//)) {
        target = substr(output, RSTART + 11, RLENGTH - 16)
      } else if (output ~ /autogen/) {
        target = "moc and uic (autogen)"
      } else if (output ~ /\.(dll|a|exe)$/) {
        target = "linking"
      } else {
        target = "headers and other steps"
      }
      seconds[target] += (f[2] - f[1]) / 1000
      steps[target]++
      total += (f[2] - f[1]) / 1000
      if (first == "" || f[1] < first) first = f[1]
      if (f[2] > end) end = f[2]
    }
    wall = (end - first) / 1000
    printf "Qt build: %d steps, %.1f min wall (first step start to last step end), %.1f min of step time (%.2f steps at once)\n", \
      length(seen), wall / 60, total / 60, total / wall
    printf "%-44s %6s %9s %7s %9s\n", "target", "steps", "step s", "share", "wall min"
    fflush()
    sorted = "sort -t \"\t\" -k1,1gr | cut -f2-"
    for (t in seconds)
      printf "%f\t%-44s %6d %9.0f %6.1f%% %9.1f\n", seconds[t], t, steps[t], seconds[t], 100 * seconds[t] / total,
        wall * seconds[t] / total / 60 | sorted
    close(sorted)
  }' "$log"
