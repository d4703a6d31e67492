# shellcheck shell=bash
# Sourced by the Windows tests: Debian's wine64 (not on PATH) in a private
# prefix inside build-win/, quiet, without the .NET and HTML installers,
# with a wineserver that stays up between the runs. The server's and the
# services' standard streams are detached: started by a test, they would
# inherit its pipes and keep the test's caller waiting forever.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
export WINEPREFIX="${WINEPREFIX:-$root/build-win/wine-prefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml='
# Wine's sound endpoints fail without a device; the game plays silent.
export SDL_AUDIODRIVER=dummy
wine_up() {
    [ -x "$WINE" ] || { echo "wine64 is not installed (apt-get install wine64)"; return 1; }
    mkdir -p "$WINEPREFIX"
    "$WINESERVER" -p </dev/null >/dev/null 2>&1 &
    # Wine's services start with the prefix's first program and keep its
    # streams: started here, they keep none of a test's.
    if [ -f "$WINEPREFIX/system.reg" ]; then
        "$WINE" wineboot </dev/null >/dev/null 2>&1
    else
        "$WINE" wineboot -i </dev/null >/dev/null 2>&1
    fi
    return 0
}
wine_down() { "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true; }
