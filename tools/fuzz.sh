#!/usr/bin/env bash
# Runs every fuzz target of the sanitizer build (build-asan, made by
# ./test.sh) from the seed corpus in tests/fuzz/corpus.
#   tools/fuzz.sh --short        a fixed number of inputs per target (./test.sh)
#   tools/fuzz.sh SECONDS        each target for that long (default 600)
# New inputs found go to build-asan/fuzz-corpus/, never into the repository;
# a failing input is written there as crash-* and the script stops non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. tools/setup.sh
sanitizer_env

# Inputs per target in the short run: the whole-game record target starts
# the game for each input, so it gets fewer.
declare -A short_runs=([records]=40 [record_screens]=2000 [png]=3000 [wav]=3000 [keys]=3000 [settings]=3000 [replay]=3000 [font_atlas]=3000)

for target in records record_screens png wav keys settings replay font_atlas; do
    bin="build-asan/tests/fuzz/torvel_fuzz_$target"
    [ -x "$bin" ] || { echo "fuzz: $bin is missing; run ./test.sh first" >&2; exit 1; }
    corpus="build-asan/fuzz-corpus/$target"
    mkdir -p "$corpus"
    cp -n tests/fuzz/corpus/"$target"/* "$corpus"/
    if [ "${1:-}" = "--short" ]; then
        # A fixed seed: the short run in ./test.sh is a check that gives
        # the same verdict on every run; the long run explores.
        limit=(-runs="${short_runs[$target]}" -seed=1)
    else
        limit=(-max_total_time="${1:-600}")
    fi
    log="build-asan/fuzz-$target.log"
    # Absolute paths: each target makes a temporary folder its working folder.
    if ! "$root/$bin" "${limit[@]}" -artifact_prefix="$root/build-asan/fuzz-corpus/" "$root/$corpus" \
            >"$root/$log" 2>&1; then
        tail -40 "$log" >&2
        echo "fuzz: $target FAILED (input in build-asan/fuzz-corpus/crash-*)" >&2
        exit 1
    fi
    echo "fuzz: $target $(grep -E '^Done' "$log")"
done
