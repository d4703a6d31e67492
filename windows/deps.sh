#!/usr/bin/env bash
# The C libraries the Windows game links, cross-built with mingw-w64 from
# Debian's own source packages, pinned to bookworm's versions: SDL2 (static,
# the only variant the game links), libpng and Nettle's hashes. zlib is
# Debian's own mingw package (libz-mingw-w64-dev). No FreeType, fontconfig
# or expat: the game draws its texts from baked glyph atlases. Built once
# into build-win/deps/prefix; a later run finds them there and does nothing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deps="$root/build-win/deps"
prefix="$deps/prefix"
[ -f "$prefix/.done" ] && exit 0
host=x86_64-w64-mingw32
cc="$host-gcc-posix"
mkdir -p "$deps/apt/lists/partial" "$prefix/lib" "$prefix/include"
cd "$deps"
# A private source list: the machine's own apt setup stays as it is.
echo "deb-src http://deb.debian.org/debian bookworm main" > apt/src.list
apt=(-o Dir::Etc::SourceList="$deps/apt/src.list" -o Dir::Etc::SourceParts=- -o Dir::State::Lists="$deps/apt/lists")
apt-get "${apt[@]}" update -qq
apt-get "${apt[@]}" source --download-only -qq libsdl2=2.26.5+dfsg-1 libpng1.6=1.6.39-2+deb12u5 nettle=3.8.1-2 \
    2>/dev/null
for dsc in libsdl2_*.dsc libpng1.6_*.dsc nettle_*.dsc; do
    dir="$(basename "$dsc" .dsc | sed -E 's/_([^-]*)-.*$/-\1/')"
    [ -d "$dir" ] || dpkg-source -x "$dsc" >/dev/null
done
jobs="$(nproc)"

# libpng: its sources compiled straight, against Debian's mingw zlib.
pdir="$(ls -d libpng1.6-*/ | head -1)"; pdir="${pdir%/}"
cp "$pdir/scripts/pnglibconf.h.prebuilt" "$pdir/pnglibconf.h"
mkdir -p obj-png
objs=()
for c in png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c \
    pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c; do
    "$cc" -O2 -ffp-contract=off -I"$pdir" -c "$pdir/$c" -o "obj-png/${c%.c}.o" &
    objs+=("obj-png/${c%.c}.o")
    [ "$(jobs -r | wc -l)" -lt "$jobs" ] || wait -n
done
wait
"$host-ar" rcs "$prefix/lib/libpng.a" "${objs[@]}"
cp "$pdir/png.h" "$pdir/pngconf.h" "$pdir/pnglibconf.h" "$prefix/include/"

# Nettle's hashes alone (no public-key part, which would need GMP).
ndir="$(ls -d nettle-*/ | head -1)"; ndir="${ndir%/}"
(cd "$ndir" && ./configure --host="$host" CC="$cc" --disable-assembler --disable-public-key \
    --disable-documentation --disable-shared --disable-openssl --disable-fat CFLAGS="-O2" >/dev/null &&
    make -j"$jobs" libnettle.a >/dev/null)
mkdir -p "$prefix/include/nettle"
cp "$ndir"/*.h "$prefix/include/nettle/"
cp "$ndir/libnettle.a" "$prefix/lib/"

# SDL2, static only, without its tests; what Windows itself provides
# (Direct3D, WASAPI, XInput, the Raw Input joysticks) stays on.
sdir="$(ls -d libsdl2-*/ | head -1)"; sdir="${sdir%/}"
cmake -S "$sdir" -B obj-sdl -DCMAKE_TOOLCHAIN_FILE="$root/windows/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF \
    -DSDL_STATIC_PIC=OFF >/dev/null
cmake --build obj-sdl -j"$jobs" >/dev/null
cmake --install obj-sdl >/dev/null
touch "$prefix/.done"
