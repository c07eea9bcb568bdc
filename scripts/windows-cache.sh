# The cache that scripts/qt-windows and scripts/windows-libs build into, to be sourced by them (bash, set -euo
# pipefail). Sets `cache` (the folder), `jobs` and `launcher` (ccache for CMake, when there is one), and:
#
#   cache_stdout          from here on the script's standard output is its standard error; cache_result prints
#                         on the real one. A caller takes the script's whole output as the prefix, so no step's
#                         chatter may end up there.
#   cache_result TEXT     prints TEXT on the real standard output
#   cache_lock NAME       takes the lock NAME of the cache for the rest of the script; while another build holds
#                         it, says so and waits. Two builds into the same work folder and prefix at once break
#                         each other; the second must wait and then find the first one's result.
#   cache_fail STEP LOG   says that STEP failed, shows Ninja's failed steps in LOG (read as text: a compiler's
#                         output may hold bytes that make grep take the log for binary) or else its end, and
#                         exits 1
cache=${FW_QT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/faecherwahl}
jobs=${JOBS:-$(nproc)}
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cache_stdout() {
  exec 3>&1 1>&2
}

cache_result() {
  printf '%s\n' "$1" >&3
}

cache_lock() {
  local lock="$cache/$1.lock"
  mkdir -p "$cache"
  exec 8>"$lock"
  if ! flock -n 8; then
    echo "${0##*/}: another build of $cache holds $lock; waiting for it to finish"
    flock 8
  fi
}

cache_fail() {
  local step=$1 log=$2 failed
  echo "${0##*/}: $step failed; the whole log is $log"
  failed=$(grep -a -B2 -A20 '^FAILED' "$log" | head -n 80 || true)
  if [ -n "$failed" ]; then
    printf '%s\n' "$failed"
  else
    tail -n 40 "$log"
  fi
  exit 1
}
