#!/usr/bin/env bash
# The Windows build plays the same game: the golden session and the DIF
# Lv.10 replay give the same files under Wine as from the desktop build,
# under the same names (the record file's Japanese name and the screenshot
# folder's among them), byte for byte.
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
other=wine
run_other() { "$WINE" "$exe" "$@" </dev/null; }
# shellcheck source=tools/replays_compared.sh
source "$root/tools/replays_compared.sh"

run_the_replays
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
