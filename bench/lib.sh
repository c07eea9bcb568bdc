# Shared by the benchmark scripts (sourced).

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The CPU time (user and system) that the finished children of this shell have used so far, in
# milliseconds, from the shell's own accounting (millisecond steps, where /usr/bin/time has ten). Call it in
# the measuring shell itself, not in $(...): a subshell starts its count afresh.
children_cpu_ms() {
  times >"$1"
  awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%.1f\n", (u[1] * 60 + u[2] + s[1] * 60 + s[2]) * 1000 }' "$1"
}

# Stops the script when a program or library it measures has not been built:
#   require_built SCRIPT "what to build" FILE...
require_built() {
  local script=$1 hint=$2 file
  shift 2
  for file in "$@"; do
    if [ -z "$file" ] || [ ! -e "$file" ]; then
      echo "$script: ${file:-a file it needs} is missing; $hint" >&2
      exit 1
    fi
  done
}

# A temporary folder for the run in $folder, removed when the script ends.
make_run_folder() {
  folder=$(mktemp -d)
  trap 'rm -rf "$folder"' EXIT
}
