#!/usr/bin/env bash
# torvel.exe under Wine with the arguments given, for the Linux suite's
# headless tests: TORVEL_TEST_BINARY=windows/tests/torvel_under_wine.sh.
# shellcheck source=windows/tests/wine_env.sh
source "$(dirname "$0")/wine_env.sh"
exec "$WINE" "$(dirname "$0")/../../build-win/torvel.exe" "$@" </dev/null
