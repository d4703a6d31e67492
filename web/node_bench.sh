#!/usr/bin/env bash
# The web build's speed under Node beside the desktop build's: frames per
# second of the DIF Lv.10 replay run headless as the tests run it (11,400
# frames; headless, a frame is drawn only where a screenshot needs it), each
# the best of three runs, and the ratio of their times.
#   web/node_bench.sh [NATIVE_BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="$(cd "${1:-$root/build}" && pwd)/torvel"
node_build="$root/build-web/torvel-node.js"
frames=11480
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ln -s "$root/data" "$work/data"
cd "$work"
best() {
    local best_s=""
    for _ in 1 2 3; do
        rm -f 最終飛行距離データ.torvel*
        local t0 t1
        t0=$(date +%s.%N)
        "$@" --headless --frames "$frames" --keys "$root/tests/mix/dif10.keys" --seed 7 --now "2026-05-06 07:08:09" \
            >/dev/null 2>&1
        t1=$(date +%s.%N)
        local s
        s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
        if [ -z "$best_s" ] || awk -v s="$s" -v b="$best_s" 'BEGIN { exit !(s < b) }'; then best_s=$s; fi
    done
    echo "$best_s"
}
n=$(best "$native")
w=$(best node --no-experimental-fetch "$node_build")
awk -v f="$frames" -v n="$n" -v w="$w" 'BEGIN {
    printf "web build under Node, DIF Lv.10 replay headless (%d frames)\n", f
    printf "  desktop build   %7.1f frames/s (%.2f s)\n", f / n, n
    printf "  under Node      %7.1f frames/s (%.2f s, start-up included)\n", f / w, w
    printf "  ratio           %7.2f x the desktop time\n", w / n
}'

