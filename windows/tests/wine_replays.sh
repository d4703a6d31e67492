#!/usr/bin/env bash
# The Windows build plays the same game: the golden session and the DIF
# Lv.10 replay, run headless by the desktop build and by torvel.exe under
# Wine, each in a folder of its own, must leave the same files under the
# same names (the record file's Japanese name and the screenshot folder's
# among them) with the same bytes: trace, record file, screenshots and the
# mixed sound.
#   windows/tests/wine_replays.sh [NATIVE_BUILD_DIR]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=windows/tests/wine_env.sh
source "$here/wine_env.sh"
native="$(cd "${1:-$root/build}" && pwd)/torvel"
exe="$root/build-win/torvel.exe"
work="$(mktemp -d)"
trap 'rm -rf "$work"; wine_down' EXIT
wine_up || exit 1
passed=0
failed=0

run_both() {
    local name="$1"
    shift
    for side in native wine; do
        mkdir -p "$work/$name/$side"
        ln -s "$root/data" "$work/$name/$side/data"
    done
    (cd "$work/$name/native" && "$native" --headless "$@" --trace trace.txt --audio-out sound.wav >out.txt 2>err.txt)
    local native_rc=$?
    (cd "$work/$name/wine" && "$WINE" "$exe" --headless "$@" --trace trace.txt --audio-out sound.wav \
        </dev/null >out.txt 2>err.txt)
    local wine_rc=$?
    if [ "$native_rc" -ne 0 ] || [ "$wine_rc" -ne 0 ]; then
        echo "FAIL $name: exit codes native $native_rc, wine $wine_rc"
        sed 's/^/  wine: /' "$work/$name/wine/err.txt" | head -5
        failed=$((failed + 1))
        return
    fi
    local files wine_files
    files="$(cd "$work/$name/native" && find . -path ./data -prune -o -type f -print | LC_ALL=C sort)"
    wine_files="$(cd "$work/$name/wine" && find . -path ./data -prune -o -type f -print | LC_ALL=C sort)"
    if [ "$files" != "$wine_files" ]; then
        echo "FAIL $name: different files"
        diff <(echo "$files") <(echo "$wine_files") | head -10
        failed=$((failed + 1))
        return
    fi
    local differ=0 same=0
    while IFS= read -r f; do
        if cmp -s "$work/$name/native/$f" "$work/$name/wine/$f"; then
            same=$((same + 1))
        else
            echo "  $name: $f differs"
            differ=1
        fi
    done <<<"$files"
    if [ "$differ" -eq 0 ]; then
        echo "ok   $name: $same of $(echo "$files" | wc -l) files the same"
        passed=$((passed + 1))
    else
        echo "FAIL $name"
        failed=$((failed + 1))
    fi
}

run_both golden --frames 2400 --keys "$root/tests/golden/session.keys" --seed 7 --now "2026-05-06 07:08:09"
run_both dif10 --frames 11400 --keys "$root/tests/mix/dif10.keys" --seed 7 --now "2026-05-06 07:08:09"
# The record file under its own name, byte for byte the name Linux gives it.
if [ -f "$work/golden/wine/最終飛行距離データ.torvel" ] && [ -d "$work/golden/wine/スクリーンショット" ]; then
    echo "ok   the record file and the screenshot folder named in Japanese"
    passed=$((passed + 1))
else
    echo "FAIL the Japanese names: $(ls "$work/golden/wine" | tr '\n' ' ')"
    failed=$((failed + 1))
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
