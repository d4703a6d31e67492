#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game.
#   ./run.sh install     installs the game for this user (prefix ~/.local)
#   ./run.sh uninstall   removes it again, without building; records and
#                        screenshots stay
#   ./run.sh package     builds build/torvel_VERSION_ARCH.deb
#   ./run.sh windows     cross-builds build-win/torvel-windows-x64.zip
#   ./run.sh web [PORT]  builds the page into build-web/page and serves it on
#                        127.0.0.1 (default port 8060), printing the address
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
if [ "${1:-}" = uninstall ]; then
    # The uninstaller is written when the build is configured; configuring
    # compiles nothing.
    [ -x build/uninstall.sh ] || { need_packages "${BUILD_PACKAGES[@]}"; cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null; }
    exec ./build/uninstall.sh "$HOME/.local"
fi
need_packages "${BUILD_PACKAGES[@]}"
build OFF
case "${1:-}" in
    install)
        cmake --install build --prefix "$HOME/.local"
        # Started from the home folder, as the menu starts it.
        cd "$HOME"
        exec "$HOME/.local/bin/torvel" --where
        ;;
    web)
        need_packages "${WEB_PACKAGES[@]}"
        web/build.sh build
        exec node web/page_server.js build-web/page "${2:-8060}"
        ;;
    package)
        need_packages "${PACKAGE_PACKAGES[@]}"
        (cd build && cpack -G DEB >/dev/null)
        ls build/torvel_*.deb
        exit
        ;;
    windows)
        need_packages "${WINDOWS_PACKAGES[@]}"
        windows/build.sh build
        windows/package.sh
        exit
        ;;
esac
exec ./build/torvel "$@"
