#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs the Debian packages the game needs
# (only when one is missing) and builds a release build in build/.
set -euo pipefail

need_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
    fi
}

BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libfreetype-dev libfontconfig-dev libstb-dev
    fonts-motoya-l-maruberi fonts-ipaexfont-gothic fonts-inconsolata fonts-bebas-neue fonts-dejavu-core)
# The settings file's INI reader; Latin faces for the English texts.
BUILD_PACKAGES+=(libinih-dev fonts-open-sans fonts-comfortaa)
# zlib: the kit's quick PNG decoder inflates with it.
BUILD_PACKAGES+=(zlib1g-dev)
# PNG screenshots beside the BMPs.
BUILD_PACKAGES+=(libpng-dev)
# SHA-256 for the digest of replay files.
BUILD_PACKAGES+=(nettle-dev)
# ./run.sh package: cpack's .deb reads the libraries' packages with dpkg-shlibdeps.
PACKAGE_PACKAGES=(dpkg-dev file)
TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb xdotool xauth x11-utils)
# The benchmarks' private X server, and XTEST for the key-to-picture probe.
BENCH_PACKAGES=(xvfb libx11-dev libxtst-dev)
# The planted-fault runner, whose own check on a small fixture runs here.
TEST_PACKAGES+=(python3)
# The loudness meter (tools/loudness.cpp) that measures the mixed replays.
TEST_PACKAGES+=(libebur128-dev)
# The validators of the installed desktop entry and AppStream metainfo; the
# package's own check unpacks the .deb cpack builds.
TEST_PACKAGES+=(desktop-file-utils appstream "${PACKAGE_PACKAGES[@]}")
# A real window manager for the window tests (fullscreen, fitting, raising).
TEST_PACKAGES+=(openbox)

# The web build (web/build.sh): emscripten with its Node, dpkg-source for
# the libraries built from Debian's sources, Debian's ini.h.
WEB_PACKAGES=(emscripten nodejs dpkg-dev libinih-dev)
# The page's tests and benchmark: Debian's Chromium, driven by puppeteer-core
# from npm.
WEB_PACKAGES+=(chromium)
# NodeSource's Node carries its own npm, which Debian's npm package would
# conflict with; Debian's Node needs the package.
command -v npm >/dev/null || WEB_PACKAGES+=(npm)
# The page's sounds packed as Ogg Vorbis.
WEB_PACKAGES+=(vorbis-tools)

# The Windows build (windows/build.sh): mingw-w64's GCC with POSIX threads,
# its zlib, dpkg-source for the libraries built from Debian's sources,
# Debian's ini.h, the icon packer and zip; its tests run it under Wine.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev libinih-dev icoutils zip)
WINDOWS_TEST_PACKAGES=(wine64 unzip python3 xvfb xdotool x11-apps imagemagick)

build() {
    local tests="$1"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTORVEL_TESTS="$tests" >/dev/null
    cmake --build build -j"$(nproc)"
}

# The sanitizer build in build-asan: the whole suite with AddressSanitizer
# and UBSan, the fuzz targets and the soak, all built by clang with its
# libFuzzer and sanitizer runtimes.
TEST_PACKAGES+=(clang libclang-rt-14-dev)

build_sanitized() {
    CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DTORVEL_SANITIZE=ON -DTORVEL_FUZZ=ON -DTORVEL_TESTS=ON >/dev/null
    cmake --build build-asan -j"$(nproc)"
}

# Sanitizer errors stop the program; leaks inside system libraries are
# suppressed by the named entries of the suppression file.
sanitizer_env() {
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
    local root
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
}

# ./test.sh coverage: the release suite built by gcc with --coverage in
# build-coverage, then gcovr's line and branch figures per room (folder) and
# per file, as HTML and text.
COVERAGE_PACKAGES=(gcovr)
MUTANT_PACKAGES=(python3 ccache)

coverage_report() {
    # Atomic counters: pictures are drawn on several threads, and racing
    # counts come out negative, which gcovr refuses to read.
    cmake -S . -B build-coverage -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g --coverage -fprofile-update=atomic" \
        -DCMAKE_EXE_LINKER_FLAGS="--coverage" -DTORVEL_TESTS=ON >/dev/null
    cmake --build build-coverage -j"$(nproc)" --target torvel torvel_tests
    find build-coverage -name '*.gcda' -delete
    # The record-safety tests run the game as another user, whose counts
    # must reach the build folder too (and whose stderr must stay clean):
    # the folders open to all, and the count files made by any test too.
    find build-coverage -type d -exec chmod a+rwx {} +
    (cd build-coverage && umask 000 && ctest -j"$(nproc)" --output-on-failure) ||
        echo "(some tests failed; coverage of the run as it went)"
    local out=build-coverage/coverage
    mkdir -p "$out"
    local filters=(--root . --object-directory build-coverage --exclude 'tests/' --exclude 'bench/' --exclude 'build-coverage/'
        --exclude-unreachable-branches --exclude-throw-branches)
    gcovr "${filters[@]}" --html-details "$out/index.html" --json-summary "$out/summary.json" >/dev/null
    python3 tools/coverage_rooms.py "$out/summary.json" "$out/files.txt" | tee "$out/rooms.txt"
    echo "per file: $out/files.txt; HTML: $out/index.html"
}
