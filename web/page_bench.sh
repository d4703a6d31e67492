#!/usr/bin/env bash
# The page's benchmark in headless Chromium (web/page_bench.js), after
# web/build.sh has built the page.
#   web/page_bench.sh [NATIVE_BUILD_DIR] [FRAMES]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="$(cd "${1:-$root/build}" && pwd)"
"$root/web/tests/npm_packages.sh"
NODE_PATH="$root/build-web/npm/node_modules" node "$root/web/page_bench.js" "$root/build-web/page" "$native" ${2:+"$2"}
