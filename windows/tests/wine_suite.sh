#!/usr/bin/env bash
# The Linux suite's tests that start the game headless, run on torvel.exe
# under Wine (TORVEL_TEST_BINARY). Left out, as Windows differs on purpose:
# NoGameData (the folders a Windows game looks in are not Linux's), and the
# bad-arguments table (a folder given as the keys file cannot be opened on
# Windows at all: "Permission denied" where Linux reads and says "Is a
# directory"). The rest of the suite tests code in its own process, or
# needs what Windows has not (fork and signals, flock, setuid, X servers).
#   windows/tests/wine_suite.sh [NATIVE_BUILD_DIR]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=windows/tests/wine_env.sh
source "$here/wine_env.sh"
native="$(cd "${1:-$root/build}" && pwd)"
trap 'wine_down' EXIT
wine_up || exit 1
tests="HeadlessEndToEnd.*:HeadlessDeterminism.*:HeadlessArguments.*:HeadlessKeysFile.*:ReplayRoundTrip.*"
tests+=":AssetReport.*:ScreenshotNumbers.*:MixLevels.*:PauseKeysFile.*:QuitRun.*:GoldenSession.*"
skipped="-HeadlessArguments.BadArgumentsExitWithCode2AndTheUsage"
cd "$native" && TORVEL_TEST_BINARY="$here/torvel_under_wine.sh" "$native/tests/torvel_tests" \
    --gtest_filter="$tests$skipped" --gtest_brief=1
