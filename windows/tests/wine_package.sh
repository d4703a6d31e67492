#!/usr/bin/env bash
# The zip as a player gets it, under Wine: unpacked into a fresh folder on
# the Wine prefix's C: drive (a prefix holding nothing of the game's),
# torvel.exe started from another folder plays the title headless and finds
# its data; --where names %APPDATA%\torvel, or the exe's own folder once a
# portable.txt lies beside it; and the window game under Xvfb, in portable
# mode: its title in the caption, keys reaching the mode select (the cursor
# moved there is what the settings file keeps), a screenshot by CONTROL,
# and every file it writes beside the exe; a second start meanwhile brings
# the running game forward instead of opening another; a start refused
# (records in use) says why in a message box.
#   windows/tests/wine_package.sh [SCREENSHOT_PNG]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=windows/tests/wine_env.sh
source "$here/wine_env.sh"
zip="$root/build-win/torvel-windows-x64.zip"
look="${1:-$root/build-win/window-under-wine.png}"
fresh="$WINEPREFIX/drive_c/fresh-$$"
elsewhere="$(mktemp -d)"
xvfb=""
trap 'rm -rf "$fresh" "$elsewhere"; wine_down; [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null' EXIT
# A private X server, up before Wine's first program: the desktop process
# that program starts keeps the display it was started with, and one started
# without a display refuses every window of the later programs.
# A display number nobody holds (another test's server would answer the
# check below and take the window instead).
n=$((90 + $$ % 100))
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
display=":$n"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
wine_up || exit 1
passed=0
failed=0
ok() { echo "ok   $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1"; failed=$((failed + 1)); }

mkdir -p "$fresh"
unzip -q "$zip" -d "$fresh"
exe="$fresh/torvel/torvel.exe"

(cd "$elsewhere" && "$WINE" "$exe" --headless --frames 300 --trace trace.txt --trace-only DrawImage,PlaySound </dev/null \
    >out.txt 2>err.txt)
code=$?
if [ "$code" -eq 0 ] && [ ! -s "$elsewhere/err.txt" ] && grep -q "DrawImage data/" "$elsewhere/trace.txt"; then
    ok "the unpacked zip plays the title headless from another folder, every picture and sound found"
else
    fail "the unpacked zip: exit $code, $(head -3 "$elsewhere/err.txt")"
fi

where_home() { (cd "$elsewhere" && "$WINE" "$exe" --where </dev/null 2>&1 | sed -n 's/^home folder: *//p' | tr -d '\r'); }
home="$(where_home)"
if [[ "$home" == *'\AppData\Roaming\torvel' ]]; then ok "installed: home folder $home"; else fail "installed: home folder '$home'"; fi
: >"$fresh/torvel/portable.txt"
home="$(where_home)"
if [[ "$home" == *'\fresh-'*'\torvel' ]]; then ok "portable: home folder $home"; else fail "portable: home folder '$home'"; fi

# The window, in portable mode.
appdata_before="$(find "$WINEPREFIX/drive_c/users" -path '*Roaming/torvel*' 2>/dev/null | wc -l)"
"$WINE" "$exe" </dev/null >"$elsewhere/window.out" 2>"$elsewhere/window.err" &
game=$!
id=""
for _ in $(seq 300); do
    id="$(xdotool search --name TORVEL 2>/dev/null | head -n 1)"
    [ -n "$id" ] && break
    sleep 0.1
done
if [ -n "$id" ]; then
    ok "the window is up, its caption \"$(xdotool getwindowname "$id")\""
    sleep 3
    # A second start finds the running game, asks it to come forward and
    # ends at once, without a second window.
    "$WINE" "$exe" </dev/null >/dev/null 2>"$elsewhere/second.err"
    second=$?
    windows="$(xdotool search --name TORVEL 2>/dev/null | wc -l)"
    if [ "$second" -eq 0 ] && [ "$windows" -eq 1 ] && [ ! -s "$elsewhere/second.err" ]; then
        ok "a second start brings the running game forward and ends (exit 0, one window)"
    else
        fail "a second start: exit $second, $windows windows, $(head -2 "$elsewhere/second.err")"
    fi
    # First start: RETURN leaves the title for How to play, RETURN closes it
    # on the mode select, DOWN moves the cursor to the next mode. Each key is
    # held a moment, as a player's is, so a frame sees it held.
    xdotool windowfocus "$id"
    hold() { xdotool keydown "$1" sleep 0.5 keyup "$1"; }
    hold Return
    sleep 1.5
    hold Return
    # Closing How to play writes the settings file: the mode select is up.
    for _ in $(seq 100); do [ -f "$fresh/torvel/settings.ini" ] && break; sleep 0.1; done
    sleep 1
    hold Down
    sleep 1.5
    xdotool keydown Control_L sleep 0.3 keyup Control_L
    sleep 1.5
    xwd -root -silent -display "$display" | convert xwd:- "$look" 2>/dev/null
    # Ctrl+Q quits at the mode select, keeping the cursor's place.
    xdotool keydown Control_L sleep 0.1 key q sleep 0.1 keyup Control_L
fi
for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
kill -9 "$game" 2>/dev/null
wait "$game"
code=$?
beside="$fresh/torvel"
shots="$(find "$beside/スクリーンショット" -name '*.bmp' 2>/dev/null | wc -l)"
mode="$(sed -n 's/^mode_line = *//p' "$beside/settings.ini" 2>/dev/null | tr -d '\r')"
if [ -n "$id" ] && [ "$code" -eq 0 ] && [ "$shots" -ge 1 ] && [ -f "$beside/最終飛行距離データ.torvel" ] &&
    [ "$mode" = 1 ]; then
    ok "the window game took the keys to the mode select (mode_line = $mode kept), saved $shots screenshot(s) and the records beside the exe"
else
    fail "the window game: exit $code, $shots screenshots, mode_line '$mode', $(head -3 "$elsewhere/window.err")"
fi
# A refused start from the desktop says why in a message box as well: the
# records held by a headless game in the same folder.
cd "$beside" || exit 1
"$WINE" "$exe" --headless --frames 100000000 </dev/null >/dev/null 2>&1 &
holder=$!
cd "$elsewhere" || exit 1
for _ in $(seq 100); do [ -f "$beside/最終飛行距離データ.torvel.lock" ] && break; sleep 0.1; done
sleep 2
"$WINE" "$exe" </dev/null >/dev/null 2>"$elsewhere/refused.err" &
refused=$!
box=""
for _ in $(seq 150); do
    box="$(xdotool search --name 'TORVEL cannot start' 2>/dev/null | head -n 1)"
    [ -n "$box" ] && break
    sleep 0.1
done
[ -z "$box" ] || { sleep 1; xdotool windowfocus "$box" key Return; }
for _ in $(seq 100); do kill -0 "$refused" 2>/dev/null || break; sleep 0.1; done
kill -9 "$refused" 2>/dev/null
wait "$refused"
code=$?
{ kill -9 "$holder" && wait "$holder"; } 2>/dev/null
if [ -n "$box" ] && [ "$code" -eq 1 ] && grep -q "are in use by another game" "$elsewhere/refused.err"; then
    ok "a refused start shows a message box and says why on standard error (exit 1)"
else
    fail "a refused start: box '$box', exit $code, $(head -2 "$elsewhere/refused.err")"
fi
appdata_after="$(find "$WINEPREFIX/drive_c/users" -path '*Roaming/torvel*' 2>/dev/null | wc -l)"
if [ "$appdata_after" -eq "$appdata_before" ]; then ok "portable: nothing written to %APPDATA%"; else fail "portable: files in %APPDATA%\\torvel"; fi
echo "window picture: $look"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
