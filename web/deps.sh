#!/usr/bin/env bash
# The C libraries the web build links, built with emcc from Debian's own
# source packages (emscripten's ports download from elsewhere, which this
# machine cannot): zlib and libpng, with Debian's patches, and Nettle for
# the replays' SHA-256. Text needs no FreeType here: it is drawn from the
# baked glyph atlas. Built once into build-web/deps/prefix; a later run finds
# them there and does nothing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deps="$root/build-web/deps"
prefix="$deps/prefix"
[ -f "$prefix/.done" ] && [ -f "$prefix/lib/libnettle.a" ] && exit 0
mkdir -p "$deps/apt/lists/partial" "$prefix/lib" "$prefix/include"
cd "$deps"
# A private source list: the machine's own apt setup stays as it is.
echo "deb-src http://deb.debian.org/debian bookworm main" > apt/src.list
apt=(-o Dir::Etc::SourceList="$deps/apt/src.list" -o Dir::Etc::SourceParts=- -o Dir::State::Lists="$deps/apt/lists")
apt-get "${apt[@]}" update -qq
apt-get "${apt[@]}" source --download-only -qq zlib libpng1.6 nettle 2>/dev/null
for dsc in zlib_*.dsc libpng1.6_*.dsc nettle_*.dsc; do
    dir="$(basename "$dsc" .dsc | sed -E 's/_([^-]*)-.*$/-\1/')"
    [ -d "$dir" ] || dpkg-source -x "$dsc" >/dev/null
done
jobs="$(nproc)"

# zlib and libpng: their sources compiled straight, without their build systems.
build_lib() {
    local name="$1" dir="$2"
    shift 2
    local objs=()
    mkdir -p "obj-$name"
    for c in "$@"; do
        emcc -O2 -ffp-contract=off -I"$dir" -I"$prefix/include" -c "$dir/$c" -o "obj-$name/${c%.c}.o"
        objs+=("obj-$name/${c%.c}.o")
    done
    emar rcs "$prefix/lib/lib$name.a" "${objs[@]}"
}
zdir="$(ls -d zlib-*/ | head -1)"; zdir="${zdir%/}"
build_lib z "$zdir" adler32.c compress.c crc32.c deflate.c infback.c \
    inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
cp "$zdir/zlib.h" "$zdir/zconf.h" "$prefix/include/"

pdir="$(ls -d libpng1.6-*/ | head -1)"; pdir="${pdir%/}"
cp "$pdir/scripts/pnglibconf.h.prebuilt" "$pdir/pnglibconf.h"
build_lib png "$pdir" png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c \
    pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
cp "$pdir/png.h" "$pdir/pngconf.h" "$pdir/pnglibconf.h" "$prefix/include/"

# Nettle's hashes alone, in C (no assembler, no public-key part, which would
# need GMP); its configure cannot run test programs for wasm, hence --host.
ndir="$(ls -d nettle-*/ | head -1)"; ndir="${ndir%/}"
(cd "$ndir" && emconfigure ./configure --host=wasm32-unknown-emscripten --disable-assembler --disable-public-key \
    --disable-documentation --disable-shared --disable-openssl --disable-fat CFLAGS="-O2 -ffp-contract=off" >/dev/null &&
    emmake make -j"$jobs" libnettle.a >/dev/null)
mkdir -p "$prefix/include/nettle"
cp "$ndir"/*.h "$prefix/include/nettle/"
cp "$ndir/libnettle.a" "$prefix/lib/"
touch "$prefix/.done"
