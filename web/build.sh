#!/usr/bin/env bash
# Builds the web build into build-web/: the libraries from Debian's sources
# (once), the glyph atlas data/fonts.atlas by the native build given
# (default build/), torvel-node.js with its .wasm, and the page in
# build-web/page/.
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
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
emcmake cmake -S "$root/web" -B "$out/obj" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" -DTORVEL_DEPS="$out/deps/prefix" \
    -DTORVEL_INI_HEADER_DIR="$out/inih" >/dev/null
cmake --build "$out/obj" -j"$(nproc)"
cp "$out/obj/torvel-node.js" "$out/obj/torvel-node.wasm" "$out/"
mkdir -p "$out/page"
cp "$root/web/page/index.html" "$out/obj/torvel.js" "$out/obj/torvel.wasm" "$out/obj/torvel.data" "$out/page/"
