#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get as an administrator does, checks what it put where,
# and starts the installed /usr/bin/faecherwahl on a private X server until its start page "Fächerwahl1"
# shows; then ends it. Installs a package on the machine, so it runs in .ci/run (as root), never in
# make test. A package that was not installed before is removed again at the end.
#
#   packaging/install-test.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
. tests/lib/xvfb.sh

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
apt_get() { DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get "$@"; }
installed() { dpkg-query -W -f='${Status}' faecherwahl 2>/dev/null | grep -q 'install ok installed'; }
fail() { echo "install-test: FAIL: $*" >&2; exit 1; }

make package BUILD="$build"
deb=$(ls -t "$build"/faecherwahl_*_amd64.deb | head -n1)
echo "install-test: installing $deb"

# Dependencies the package must declare: Debian's Qt 6 runtime and the fonts standing in for Arial.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 fonts-liberation; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done

# Debian's own checks: no error or warning but the missing copyright file, which waits for the choice of a
# licence for the project's own code.
if command -v lintian >/dev/null; then
  findings=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null | grep -E '^[EW]: ' | grep -v ': no-copyright-file$' || true)
  [ -z "$findings" ] || fail "lintian reports: $findings"
  # The listing is taken whole first: grep -q ends at its first hit, and under pipefail the writer's
  # broken pipe would count as a failure.
  contents=$(dpkg-deb -c "$deb")
  for page in faecherwahl faecherwahl-auswertung; do
    grep -q "usr/share/man/man1/$page.1.gz" <<<"$contents" || fail "the package has no manual page for $page"
  done
else
  echo "install-test: no lintian (scripts/install-deps installs it)"
fi

was_installed=false
installed && was_installed=true
work=$(mktemp -d)
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  stop_private_xvfb
  wait 2>/dev/null
  rm -rf "$work"
  if [ "$was_installed" = false ] && installed; then
    apt_get remove -y -qq faecherwahl >/dev/null
  fi
}
trap cleanup EXIT

apt_get install -y -qq "$(realpath "$deb")" >/dev/null

for file in /usr/bin/faecherwahl /usr/bin/faecherwahl-auswertung /usr/share/applications/faecherwahl.desktop \
    /usr/share/applications/faecherwahl-auswertung.desktop \
    /usr/share/icons/hicolor/scalable/apps/faecherwahl.svg /usr/share/doc/faecherwahl/README.md; do
  [ -f "$file" ] || fail "$file is not installed"
done
desktop=/usr/share/applications/faecherwahl.desktop
grep -qx 'Name=Fächerwahl' "$desktop" || fail "$desktop has no German name"
grep -q '^Comment=.' "$desktop" || fail "$desktop has no comment"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ "$(command -v "$exec_name")" = /usr/bin/faecherwahl ] || fail "Exec=$exec_name is not /usr/bin/faecherwahl"
# The installed program must find Debian's Qt, not a library of the build tree.
if grep -Eq 'RPATH|RUNPATH' <<<"$(readelf -d /usr/bin/faecherwahl)"; then
  fail "/usr/bin/faecherwahl carries a runpath: $(readelf -d /usr/bin/faecherwahl | grep -E 'RPATH|RUNPATH')"
fi
if grep -q 'not found' <<<"$(ldd /usr/bin/faecherwahl)"; then
  fail "libraries of /usr/bin/faecherwahl are missing: $(ldd /usr/bin/faecherwahl | grep 'not found')"
fi

# A private X server on a free display, as an administrator's session would be; the program starts from
# an empty folder with an empty home, so nothing of the source or build tree can help it.
start_private_xvfb 1024x768 "$work/x" || fail "Xvfb did not start: $(xvfb_report)"

mkdir -m 700 "$work/home"
(cd "$work/home" && HOME="$work/home" XDG_RUNTIME_DIR="$work/home" QT_QPA_PLATFORM=xcb exec /usr/bin/faecherwahl) \
  >"$work/app.log" 2>&1 &
app_pid=$!

window=$(wait_window "Fächerwahl1") || window=
[ -n "$window" ] || fail "the installed program showed no window Fächerwahl1: $(cat "$work/app.log"); $(xvfb_report)"
mkdir -p "$build/screenshots"
sleep 0.5
import -window root "$build/screenshots/installed-start-page.png" 2>/dev/null || true

kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=

# The coordinator's program: its menu entry, and its window on an empty collection file.
desktop=/usr/share/applications/faecherwahl-auswertung.desktop
grep -qx 'Name=Fächerwahl-Auswertung' "$desktop" || fail "$desktop has no German name"
[ "$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")" = faecherwahl-auswertung ] || fail "$desktop does not start faecherwahl-auswertung"
if grep -q 'not found' <<<"$(ldd /usr/bin/faecherwahl-auswertung)"; then
  fail "libraries of /usr/bin/faecherwahl-auswertung are missing: $(ldd /usr/bin/faecherwahl-auswertung | grep 'not found')"
fi
: >"$work/home/daten.agn"
(cd "$work/home" && HOME="$work/home" XDG_RUNTIME_DIR="$work/home" QT_QPA_PLATFORM=xcb \
  exec /usr/bin/faecherwahl-auswertung "$work/home/daten.agn") >"$work/auswertung.log" 2>&1 &
app_pid=$!
window=$(wait_window "Fächerwahl-Auswertung – daten.agn") || window=
[ -n "$window" ] || fail "the installed faecherwahl-auswertung showed no window: $(cat "$work/auswertung.log"); $(xvfb_report)"
sleep 0.5
import -window root "$build/screenshots/installed-auswertung.png" 2>/dev/null || true
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=
echo "install-test: ok: $(basename "$deb") installed, /usr/bin/faecherwahl showed its start page, faecherwahl-auswertung its window (screenshots in $build/screenshots)"
