#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game.
#   ./run.sh install     installs the game for this user (prefix ~/.local)
#   ./run.sh uninstall   removes it again; records and screenshots stay
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
need_packages "${BUILD_PACKAGES[@]}"
build OFF
case "${1:-}" in
    install)
        cmake --install build --prefix "$HOME/.local"
        # Started from the home folder, as the menu starts it.
        cd "$HOME"
        exec "$HOME/.local/bin/torvel" --where
        ;;
    uninstall) exec ./build/uninstall.sh "$HOME/.local" ;;
esac
exec ./build/torvel "$@"
