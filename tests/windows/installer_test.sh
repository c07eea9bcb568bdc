#!/usr/bin/env bash
# The Windows program as a school's IT installs it, in a fresh Wine prefix: the MSI package with
# "msiexec /i … /qn" or the NSIS setup with /S, each over a package of a lower version that it must replace.
# Then the files are those of the staged folder, the two Start-menu entries point at the programs, Windows
# lists the program with its version and publisher; the installed faecherwahl.exe shows its first page
# (screenshots of it and of Wine's Start menu), the installed faecherwahl-auswertung.com reads a collection
# file on its command line. Removal ("msiexec /x … /qn", or the uninstaller with /S) leaves no file and no
# registry key of ours.
#
# usage: installer_test.sh msi|nsis WINDOWS_BUILD VERSION OUTDIR   (exit 77: packages not built, or no Wine)
set -u
kind=$1 build=$(cd "$2" && pwd) version=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED ($kind): $*"; exit 1; }
for tool in wine wineboot wineserver makensis wixl Xvfb xauth xdotool xdpyinfo import python3; do
    command -v $tool >/dev/null || skip "no $tool"
done
stage="$build/stage/faecherwahl-$version-windows-x64"
case $kind in
    msi) package="$build/faecherwahl-$version-x64.msi" ;;
    nsis) package="$build/faecherwahl-$version-setup.exe" ;;
    *) fail "unknown kind $kind" ;;
esac
[ -f "$package" ] && [ -d "$stage" ] || skip "$(basename "$package") is not built (make windows)"

rm -rf "$out"
mkdir -p "$out/shots" "$out/data"
. "$here/../lib/xvfb.sh"
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    wineserver -k 2>/dev/null
    stop_private_xvfb
    wait 2>/dev/null
}
trap cleanup EXIT

# A prefix of its own, as a freshly set-up PC; no menu entries on the Linux desktop of the machine.
export WINEPREFIX="$out/prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wineboot -i >/dev/null 2>&1 && wineserver -w || fail "cannot make a Wine prefix"
win() { printf 'Z:%s' "${1//\//\\}"; }
drive_c="$WINEPREFIX/drive_c"
folder="$drive_c/Program Files/Fächerwahl"
# Runs a Windows program and waits until every process of the prefix has ended (an NSIS uninstaller goes on
# as a copy of itself in the temporary folder); returns the program's status.
run() {
    wine "$@" >>"$out/wine.log" 2>&1
    local status=$?
    wineserver -w
    return $status
}

# The uninstall entry of ours in the registry (HKLM, 64-bit view): "DisplayName|DisplayVersion|Publisher", one
# line an entry.
uninstall_entries() {
    python3 - "$WINEPREFIX/system.reg" <<'PY'
import re, sys
text = open(sys.argv[1], encoding='utf-8', errors='replace').read()
def unescape(v):
    return re.sub(r'\\x([0-9a-fA-F]{1,4})', lambda m: chr(int(m.group(1), 16)), v).replace('\\\\', '\\')
for block in re.split(r'\n(?=\[)', text):
    head = block.split('\n', 1)[0]
    if not re.match(r'\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\[^\]]+\]', head):
        continue
    values = dict((k, unescape(v)) for k, v in re.findall(r'^"([^"]+)"="((?:[^"\\]|\\.)*)"', block, re.M))
    if values.get('DisplayName') == 'Fächerwahl':
        print('|'.join(values.get(k, '') for k in ('DisplayName', 'DisplayVersion', 'Publisher')))
PY
}

install_package() { # PACKAGE
    case $kind in
        msi) run msiexec /i "$(win "$1")" /qn ;;
        nsis) run "$1" /S ;;
    esac
}

# A package of a lower version first, from the same folder with one library more (one a later version no
# longer ships): the current package must replace it, that library included.
cp -a "$stage" "$out/old-stage"
echo "veraltet" >"$out/old-stage/veraltet.dll"
case $kind in
    msi)
        old_package="$out/faecherwahl-0.9.0-x64.msi"
        "$source_dir/packaging/windows/make-msi.sh" 0.9.0 "$build/faecherwahl.wxs" "$out/old-stage" \
            "$build/faecherwahl.ico" "$old_package" >"$out/old-package.log" 2>&1
        ;;
    nsis)
        old_package="$out/faecherwahl-0.9.0-setup.exe"
        makensis -V2 -INPUTCHARSET UTF8 -DVERSION=0.9.0 -DPUBLISHER=Fächerwahl-Autoren -DSTAGE="$out/old-stage" \
            -DICON="$build/faecherwahl.ico" -DOUTFILE="$old_package" "$source_dir/packaging/windows/faecherwahl.nsi" \
            >"$out/old-package.log" 2>&1
        ;;
esac || fail "cannot build the older package: $(cat "$out/old-package.log")"
install_package "$old_package" || fail "the silent installation of the older package failed"
[ "$(uninstall_entries)" = "Fächerwahl|0.9.0|Fächerwahl-Autoren" ] ||
    fail "the older package is not listed as installed: $(uninstall_entries)"
[ -f "$folder/veraltet.dll" ] || fail "the older package did not install its files"

install_package "$package" || fail "the silent installation of $(basename "$package") failed: $(tail -5 "$out/wine.log")"

# The files: exactly the staged folder (and the NSIS uninstaller), nothing of the older version.
(cd "$stage" && find . -type f | LC_ALL=C sort) >"$out/expected-files.txt"
[ "$kind" = nsis ] && { echo ./Deinstallieren.exe >>"$out/expected-files.txt"; LC_ALL=C sort -o "$out/expected-files.txt" "$out/expected-files.txt"; }
[ -d "$folder" ] || fail "nothing installed in C:\\Program Files\\Fächerwahl"
(cd "$folder" && find . -type f | LC_ALL=C sort) >"$out/installed-files.txt"
diff -u "$out/expected-files.txt" "$out/installed-files.txt" >"$out/files.diff" ||
    fail "the installed files are not the package's: $(head -20 "$out/files.diff")"
cmp -s "$stage/faecherwahl.exe" "$folder/faecherwahl.exe" || fail "the installed faecherwahl.exe is not the built one"

# The Start-menu entries (the all-users menu; Wine's msiexec puts an MSI's into the account's own).
for entry in "Fächerwahl|faecherwahl.exe" "Fächerwahl-Auswertung|faecherwahl-auswertung.exe"; do
    name=${entry%|*} target=${entry#*|}
    link=$(find "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" \
        "$drive_c/users"/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs -maxdepth 1 -name "$name.lnk" 2>/dev/null | head -n1)
    [ -n "$link" ] || fail "no Start-menu entry \"$name\""
    # The link's target as strings reads it: the umlaut of the folder drops out.
    strings -a "$link" | grep -q "cherwahl\\\\$target\$" ||
        fail "the Start-menu entry \"$name\" does not start $target"
done

[ "$(uninstall_entries)" = "Fächerwahl|$version|Fächerwahl-Autoren" ] ||
    fail "Windows does not list Fächerwahl $version once with its publisher: $(uninstall_entries)"

# The installed wizard shows its first page.
start_private_xvfb 1024x768 "$out/x" || fail "Xvfb did not start: $(xvfb_report)"
wine "$folder/faecherwahl.exe" >"$out/app.log" 2>&1 &
app_pid=$!
wait_window "Fächerwahl1" >/dev/null || fail "the installed faecherwahl.exe showed no first page: $(cat "$out/app.log")"
sleep 1
import -window root "$out/shots/$kind-first-page.png"
kill "$app_pid" 2>/dev/null
app_pid=
wineserver -k 2>/dev/null
wineserver -w

# Wine's desktop with its Start menu open on the programs, the wizard's window beside it with its icon.
# (Wine shows its taskbar and Start menu on a desktop named "shell".)
wine explorer /desktop=shell,1024x768 "$folder/faecherwahl.exe" >>"$out/wine.log" 2>&1 &
app_pid=$!
wait_window "shell - Wine desktop" >/dev/null || fail "Wine's desktop did not show"
sleep 5
xdotool mousemove 20 757 click 1 && sleep 1.5 && xdotool mousemove 40 696 && sleep 1.5
import -window root "$out/shots/$kind-start-menu.png"
kill "$app_pid" 2>/dev/null
app_pid=
wineserver -k 2>/dev/null
wineserver -w
stop_private_xvfb

# The installed coordinator's program reads a collection file on its command line, through its console twin as
# a script calls it.
run "$build/make_collection.exe" 6 3 "$(win "$out/data/daten.agn")" || fail "make_collection.exe failed"
wine "$folder/faecherwahl-auswertung.com" "$(win "$out/data/daten.agn")" --csv "$(win "$out/data/listen")" \
    --xlsx "$(win "$out/data/listen/faecherwahl.xlsx")" >"$out/auswertung.log" 2>&1
status=$?
wineserver -w
[ "$status" -eq 0 ] || fail "the installed faecherwahl-auswertung.com ended with $status: $(cat "$out/auswertung.log")"
grep -q "6 Schüler gezählt" "$out/auswertung.log" || fail "faecherwahl-auswertung.com did not count 6 pupils: $(cat "$out/auswertung.log")"
[ -s "$out/data/listen/kurse.csv" ] && [ -s "$out/data/listen/faecherwahl.xlsx" ] ||
    fail "faecherwahl-auswertung.com wrote no lists: $(cat "$out/auswertung.log")"

# Removal.
case $kind in
    msi) run msiexec /x "$(win "$package")" /qn || fail "msiexec /x failed" ;;
    nsis) run "$folder/Deinstallieren.exe" /S || fail "the uninstaller failed" ;;
esac
[ ! -e "$folder" ] || fail "the removal left files behind: $(cd "$folder" && find . | head)"
left=$(find "$drive_c" -name "Fächerwahl*.lnk" | head -n3)
[ -z "$left" ] || fail "the removal left Start-menu entries: $left"
# Our keys: Software\Faecherwahl, the uninstall entry, and Windows Installer's records of the product (its name)
# and of its upgrade code (stored with the GUID's digits packed).
upgrade_code=$(sed -n 's/.*UpgradeCode="{\([^}]*\)}".*/\1/p' "$build/faecherwahl.wxs")
packed=$(python3 -c '
import sys
g = sys.argv[1].replace("-", "")
print(g[7::-1] + g[11:7:-1] + g[15:11:-1] + "".join(g[i + 1] + g[i] for i in range(16, 32, 2)))' "$upgrade_code")
keys=$(grep -a -i -n "cherwahl\|$packed" "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" | head -n5)
[ -z "$keys" ] || fail "the removal left registry entries of ours: $keys"
echo "ok ($kind): installed silently, files, Start menu and uninstall entry as built, first page shown," \
    "collection file read, removed without a trace (screenshots in $out/shots)"
