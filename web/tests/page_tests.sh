#!/usr/bin/env bash
# The page in headless Chromium (web/tests/page_test.js), after
# web/build.sh: puppeteer-core comes from npm at the version the lock file
# names, installed once into build-web/npm.
#   web/tests/page_tests.sh [NATIVE_BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
native="$(cd "${1:-$root/build}" && pwd)"
"$root/web/tests/npm_packages.sh"
NODE_PATH="$root/build-web/npm/node_modules" node "$root/web/tests/page_test.js" "$root/build-web/page" \
    "$root/build-web/torvel-node.js" "$native" "$root/data" "$root/build-web/page-shots"
