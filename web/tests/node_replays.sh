#!/usr/bin/env bash
# The web build plays the same game: the golden session and the DIF Lv.10
# replay, run headless by the desktop build and by the WebAssembly build
# under Node, each in a folder of its own, must leave the same trace, record
# file and mixed sound, byte for byte, and the same screenshots: both draw
# their text from the glyph atlas the desktop build baked (data/fonts.atlas).
#   web/tests/node_replays.sh [NATIVE_BUILD_DIR]
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
native="$(cd "${1:-$root/build}" && pwd)/torvel"
node_build="$root/build-web/torvel-node.js"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

run_both() {
    local name="$1"
    shift
    for side in native node; do
        mkdir -p "$work/$name/$side"
        ln -s "$root/data" "$work/$name/$side/data"
    done
    (cd "$work/$name/native" && "$native" --headless "$@" --trace trace.txt --audio-out sound.wav >out.txt 2>err.txt)
    local native_rc=$?
    (cd "$work/$name/node" && node --no-experimental-fetch "$node_build" --headless "$@" --trace trace.txt \
        --audio-out sound.wav >out.txt 2>err.txt)
    local node_rc=$?
    if [ "$native_rc" -ne 0 ] || [ "$node_rc" -ne 0 ]; then
        echo "FAIL $name: exit codes native $native_rc, node $node_rc"
        sed 's/^/  node: /' "$work/$name/node/err.txt" | head -5
        failed=$((failed + 1))
        return
    fi
    local files
    files="$(cd "$work/$name/native" && find . -path ./data -prune -o -type f -print | sort)"
    local node_files
    node_files="$(cd "$work/$name/node" && find . -path ./data -prune -o -type f -print | sort)"
    if [ "$files" != "$node_files" ]; then
        echo "FAIL $name: different files"
        diff <(echo "$files") <(echo "$node_files") | head -10
        failed=$((failed + 1))
        return
    fi
    local differ=0 same=0
    while IFS= read -r f; do
        if cmp -s "$work/$name/native/$f" "$work/$name/node/$f"; then
            same=$((same + 1))
            continue
        fi
        echo "  $name: $f differs"
        differ=1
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
run_both dif10 --frames 11480 --keys "$root/tests/mix/dif10.keys" --seed 7 --now "2026-05-06 07:08:09"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
