#!/usr/bin/env bash
# Builds the web build into build-web/: the libraries from Debian's sources
# (once), the glyph atlas data/fonts.atlas by the native build given
# (default build/), and torvel-node.js with its .wasm.
#   web/build.sh [NATIVE_BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="${1:-$root/build}"
out="$root/build-web"
# emscripten's linker needs Node's acorn from Debian's module folder.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
"$root/web/deps.sh"
mkdir -p "$out/inih"
cmp -s /usr/include/ini.h "$out/inih/ini.h" || cp /usr/include/ini.h "$out/inih/ini.h"
cmake --build "$native" --target torvel_fonts_atlas >/dev/null
emcmake cmake -S "$root/web" -B "$out/obj" -DCMAKE_BUILD_TYPE=Release -DTORVEL_DEPS="$out/deps/prefix" \
    -DTORVEL_INI_HEADER_DIR="$out/inih" >/dev/null
cmake --build "$out/obj" -j"$(nproc)"
cp "$out/obj/torvel-node.js" "$out/obj/torvel-node.wasm" "$out/"
