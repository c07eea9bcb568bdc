#!/usr/bin/env bash
# The coordinator's program as a Windows desktop program: faecherwahl-auswertung.exe belongs to the GUI subsystem
# and faecherwahl-auswertung.com to the console. In cmd the name alone starts the .com, and a batch file gets the
# program's output where it redirects it and its exit status in %ERRORLEVEL%; typed into a console (a terminal
# behind Wine's console), its German text arrives whole. Started as Explorer starts it ("start"), the window
# comes without a console window; the .com started the same way shows one, so the check does see a console.
#
# usage: console_test.sh WINDOWS_BUILD OUTDIR   (exit 77: cannot run)
set -u
build=$(cd "$1" && pwd) out=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
for tool in wine wineserver x86_64-w64-mingw32-objdump script Xvfb xauth xdotool xdpyinfo xwininfo import; do
    command -v $tool >/dev/null || skip "no $tool"
done
exe=$build/faecherwahl-auswertung.exe
com=$build/faecherwahl-auswertung.com

subsystem() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^Subsystem[[:space:]]*[0-9a-f]*[[:space:]]*//p'; }
[ "$(subsystem "$exe")" = "(Windows GUI)" ] || fail "faecherwahl-auswertung.exe is $(subsystem "$exe"), not a GUI program"
[ "$(subsystem "$com")" = "(Windows CUI)" ] || fail "faecherwahl-auswertung.com is $(subsystem "$com"), not a console program"

rm -rf "$out"
mkdir -p "$out/data" "$out/shots"
# A prefix of its own: the window part ends every process in it. Made through wine-run, as the other tests'.
export FW_WINEPREFIX=$build/wineprefix-console
export WINEPREFIX=$FW_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
. "$here/../lib/xvfb.sh"
cleanup() {
    wineserver -k 2>/dev/null
    stop_private_xvfb
}
trap cleanup EXIT
"$here/../../scripts/wine-run" "$build/file_holder.exe" >/dev/null 2>&1
win() { printf 'Z:%s' "${1//\//\\}"; }

"$here/../../scripts/wine-run" "$build/make_collection.exe" 6 3 "$(win "$out/data/daten.agn")" >/dev/null ||
    fail "make_collection.exe failed"
cp "$out/data/daten.agn" "$out/data/fehler.agn"
printf 'keine Zeile der Sammeldatei\r\n' >>"$out/data/fehler.agn"

# One case a row: name | arguments | exit status | file the text goes to (out or err) | text in it.
cases=(
    "all read|daten.agn --csv listen|0|out|6 Zeilen gelesen, 6 Schüler gezählt"
    "a line with a problem|fehler.agn --csv listen-fehler|1|out|Zeile 7: "
    "a usage error|daten.agn --csv|2|err|Nach --csv fehlt der Name."
    "a file that is not there|fehlt.agn --csv listen-fehlt|2|err|fehlt.agn"
)
{
    # The program folder on cmd's search path, as a school's script would set it.
    printf '@echo off\r\nset PATH=%s;%%PATH%%\r\ncd /d %s\r\n' "$(win "$build")" "$(win "$out/data")"
    for row in "${cases[@]}"; do
        IFS='|' read -r name arguments _ <<<"$row"
        file=${name// /-}
        printf 'faecherwahl-auswertung %s >%s.out 2>%s.err\r\necho %%ERRORLEVEL%% >%s.status\r\n' \
            "$arguments" "$file" "$file" "$file"
    done
} >"$out/data/aufrufe.bat"
wine cmd /c "$(win "$out/data/aufrufe.bat")" >"$out/cmd.log" 2>&1
for row in "${cases[@]}"; do
    IFS='|' read -r name _ status stream text <<<"$row"
    file=$out/data/${name// /-}
    [ -f "$file.status" ] || fail "$name: cmd did not run the program: $(cat "$out/cmd.log")"
    [ "$(tr -d ' \r\n' <"$file.status")" = "$status" ] ||
        fail "$name: %ERRORLEVEL% is $(cat "$file.status"), not $status; output: $(cat "$file.out" "$file.err")"
    grep -qF "$text" "$file.$stream" || fail "$name: \"$text\" is not in the redirected $stream: $(cat "$file.out" "$file.err")"
done

# Typed into a console: Wine's console on a terminal, whose code page is not UTF-8. Only the relay through
# the .com writes the umlauts as text; the program's own UTF-8 bytes would show as "Sch├╝ler".
(cd "$out/data" && WINEPATH="$(win "$build")" LC_ALL=C.UTF-8 \
    script -qec "wine cmd /c faecherwahl-auswertung daten.agn --csv listen-konsole" /dev/null) |
    sed -e 's/\x1b\[[0-9;?]*[a-zA-Z]//g' -e 's/\r//g' >"$out/console.txt"
# Wine's console may draw a space as a move of the cursor: compared without spaces.
tr -d ' ' <"$out/console.txt" | grep -qF "6Schülergezählt" ||
    fail "the console shows the text wrongly: $(cat "$out/console.txt")"

# Started as Explorer and the Start menu start it: the window, and no console window beside it.
# Wine's desktop process keeps the display of the first program of its session: the session without one ends.
wineserver -k 2>/dev/null
wineserver -w
start_private_xvfb 1024x768 "$out/x" || fail "Xvfb did not start: $(xvfb_report)"
consoles() { xwininfo -root -tree | grep -c '("conhost.exe"'; }
# "start" gives the program a working folder of its own: the file by its whole path.
wine start /unix "$exe" "$(win "$out/data/daten.agn")" >>"$out/wine.log" 2>&1
wait_window "Fächerwahl-Auswertung – daten.agn" >/dev/null ||
    fail "the window did not show: $(xwininfo -root -tree | grep '"' | head)"
sleep 2
import -window root "$out/shots/window.png"
[ "$(consoles)" -eq 0 ] || fail "a console window opened beside the window (shots/window.png)"
wineserver -k 2>/dev/null
wineserver -w
wine start /unix "$com" "$(win "$out/data/daten.agn")" >>"$out/wine.log" 2>&1
wait_window "Fächerwahl-Auswertung – daten.agn" >/dev/null || fail "the window did not show through the .com"
sleep 2
import -window root "$out/shots/window-through-com.png"
[ "$(consoles)" -ge 1 ] || fail "the .com showed no console window: the check cannot see one"
echo "ok: GUI .exe and console .com; exit status, redirected output and console text through cmd; the window" \
    "started without a console (screenshots in $out/shots)"
