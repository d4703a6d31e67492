#!/usr/bin/env bash
# The web build plays the same game: the golden session and the DIF Lv.10
# replay give the same files under Node as from the desktop build, byte for
# byte, screenshots included: both draw their text from the glyph atlas the
# desktop build baked (data/fonts.atlas).
#   web/tests/node_replays.sh [NATIVE_BUILD_DIR]
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
native="$(cd "${1:-$root/build}" && pwd)/torvel"
node_build="$root/build-web/torvel-node.js"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
other=node
run_other() { node --no-experimental-fetch "$node_build" "$@"; }
# shellcheck source=tools/replays_compared.sh
source "$root/tools/replays_compared.sh"

run_the_replays
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
