#!/usr/bin/env bash
# Soak: scripted random play over every screen, run headless by the
# sanitizer build (build-asan, made by ./test.sh), or with --release by the
# release build (build), whose memory is the game's own, without the
# sanitizers' bookkeeping.
#   tools/soak.sh [--release] [FRAMES [SEED]]   default 216000 frames: one hour of play
# Random key presses and holds, wheel turns and now and then a screenshot
# lead the game through the title, the mode select, the graphs, runs that
# crash, retire and restart, and the results. It passes when the game ends
# without a sanitizer error, the record file is whole and no temporary file
# is left; it prints the memory the game held early on and at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=build-asan
if [ "${1:-}" = "--release" ]; then
    build=build
    shift
fi
frames="${1:-216000}"
seed="${2:-1}"
. tools/setup.sh
sanitizer_env
bin="$root/$build/torvel"
[ -x "$bin" ] || { echo "soak: $bin is missing; run ./test.sh first" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/torvel-soak-XXXXXX")"
trap 'rm -rf "$work"' EXIT
ln -s "$root/data" "$work/data"
cd "$work"

# One action every 20 to 60 frames, weighted towards what keeps a game
# moving: RETURN and the arrows; BACK, SPACE, M, R and the wheel less often;
# a screenshot about every 5000 frames.
awk -v frames="$frames" -v seed="$seed" 'BEGIN {
    srand(seed)
    split("RETURN RETURN RETURN UP DOWN LEFT RIGHT LEFT RIGHT SPACE BACK M R WHEEL", acts, " ")
    n = length(acts)
    f = 2
    while (f < frames) {
        a = acts[int(rand() * n) + 1]
        if (a == "WHEEL") printf "%d WHEEL %.1f\n", f, (rand() * 12) - 6
        else if (a == "LEFT" || a == "RIGHT" || a == "UP" || a == "DOWN") printf "%d %d %s\n", f, f + int(rand() * 40), a
        else printf "%d %d %s\n", f, f, a
        if (rand() < 0.006) printf "%d %d LCONTROL\n", f + 5, f + 5
        f += 20 + int(rand() * 40)
    }
    # The last screenshot saves the records once more just before the end.
    printf "%d %d RCONTROL\n", frames - 30, frames - 30
}' >soak.keys

start=$(date +%s)
"$bin" --headless --frames "$frames" --keys soak.keys --seed "$seed" 2>soak.err &
pid=$!
# Resident memory sampled five times a second while the game runs.
samples=()
while kill -0 "$pid" 2>/dev/null; do
    now=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$now" ] && samples+=("$now")
    sleep 0.2
done
status=0
wait "$pid" || status=$?
seconds=$(($(date +%s) - start))

fail() { echo "soak: FAILED: $*" >&2; tail -30 soak.err >&2; exit 1; }
[ "$status" -eq 0 ] || fail "the game exited with $status"
[ ! -s soak.err ] || fail "the game wrote to standard error"
[ "$(stat -c %s 最終飛行距離データ.torvel 2>/dev/null || echo 0)" -eq 327616 ] || fail "the record file is not whole"
# Temporary files are named "<target>.saving-" and six letters.
leftover=$(find . -name '*.saving-??????' | wc -l)
[ "$leftover" -eq 0 ] || fail "$leftover temporary files left"
shots=$(find スクリーンショット -name '*.bmp' 2>/dev/null | wc -l)
n=${#samples[@]}
if [ "$n" -ge 10 ]; then
    # Early: a tenth into the run, once start-up is over; late: the last
    # sample taken while the game still ran fully.
    memory="RSS $((samples[n / 10])) kB early, $((samples[n - 2])) kB at the end, $(printf '%s\n' "${samples[@]}" | sort -n | tail -1) kB at most"
else
    memory="too short a run to follow its memory"
fi
echo "soak: $frames frames in ${seconds}s, $shots screenshots, record file whole; $memory"
