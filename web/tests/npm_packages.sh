#!/usr/bin/env bash
# puppeteer-core for the page's test and benchmark, at the version
# web/tests/package-lock.json names, in build-web/npm (once).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
npm_dir="$root/build-web/npm"
if ! cmp -s "$root/web/tests/package-lock.json" "$npm_dir/package-lock.json" || [ ! -d "$npm_dir/node_modules/puppeteer-core" ]; then
    mkdir -p "$npm_dir"
    cp "$root/web/tests/package.json" "$root/web/tests/package-lock.json" "$npm_dir/"
    (cd "$npm_dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
