#!/usr/bin/env bash
# Installs what is missing, builds, and runs every benchmark program in
# bench/, printing each figure with its goal and ratio (1 or less: met).
# The programs run in a scratch folder with the game's data/ linked in, so
# nothing they save lands in the project.
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
need_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
# An existing build keeps its configuration (tests and all); a fresh one
# builds without the tests.
if [ -f build/CMakeCache.txt ]; then
    cmake --build build -j"$(nproc)"
else
    build OFF
fi
root="$PWD"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
ln -s "$root/data" "$scratch/data"
mkdir "$scratch/スクリーンショット"
cd "$scratch"
status=0
for program in "$root"/build/bench/torvel_bench_*; do
    [ -x "$program" ] && [ -f "$program" ] || continue
    "$program" || status=1
    echo
done
# The web build's headless speed under Node, when ./test.sh has built it.
if [ -f "$root/build-web/torvel-node.js" ]; then
    "$root/web/node_bench.sh" "$root/build" || status=1
fi
# The page in headless Chromium, when ./test.sh has built it.
if [ -f "$root/build-web/page/torvel.js" ] && [ -x /usr/bin/chromium ]; then
    echo
    "$root/web/page_bench.sh" "$root/build" || status=1
fi
exit "$status"
