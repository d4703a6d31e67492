#!/usr/bin/env bash
# Builds the Windows game into build-win/: the libraries from Debian's
# sources (once, windows/deps.sh), the icon from the native build given
# (default build/, whose asset generator draws it), and torvel.exe.
#   windows/build.sh [NATIVE_BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="${1:-$root/build}"
out="$root/build-win"
"$root/windows/deps.sh"
mkdir -p "$out/obj" "$out/inih"
# The settings reader's header, Debian's libinih's own (see the README).
cmp -s /usr/include/ini.h "$out/inih/ini.h" || cp /usr/include/ini.h "$out/inih/ini.h"
cmake --build "$native" --target torvel_desktop_icons >/dev/null
icon() { echo "$native/icons/hicolor/$1x$1/apps/io.github.torvel.Torvel.png"; }
# The largest kept as PNG inside the icon, as Windows reads it since Vista.
icotool -c -o "$out/obj/torvel.ico.new" "$(icon 32)" "$(icon 64)" "$(icon 128)" -r "$(icon 256)"
cmp -s "$out/obj/torvel.ico.new" "$out/obj/torvel.ico" || mv "$out/obj/torvel.ico.new" "$out/obj/torvel.ico"
rm -f "$out/obj/torvel.ico.new"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root/windows" -B "$out/obj" -DCMAKE_TOOLCHAIN_FILE="$root/windows/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DTORVEL_DEPS="$out/deps/prefix" -DTORVEL_INI_HEADER_DIR="$out/inih" \
    "${launcher[@]}" >/dev/null
cmake --build "$out/obj" -j"$(nproc)"
cp "$out/obj/torvel.exe" "$out/torvel.exe"
