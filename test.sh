#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite; then the
# same suite built with AddressSanitizer and UBSan, the fuzz targets' short
# runs and a few simulated minutes of soak.
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
case "${1:-}" in
    # ./test.sh coverage: line and branch coverage of the release suite, per
    # room and per file, in build-coverage/coverage/ (a report, no threshold).
    coverage) need_packages "${COVERAGE_PACKAGES[@]}"; coverage_report; exit ;;
    # ./test.sh mutants: the planted faults of tools/mutants/faults.tsv, each
    # run against the release tests (minutes; not part of the default run).
    mutants) need_packages "${MUTANT_PACKAGES[@]}"; python3 tools/mutants.py "${@:2}"; exit ;;
    "") ;;
    *) echo "usage: ./test.sh [coverage | mutants [--only N,...]]" >&2; exit 2 ;;
esac
build ON
(cd build && ctest --output-on-failure -j2)
tools/mutants_check.sh

# The web build under Node replays the golden session and the DIF Lv.10
# run to the same bytes as the build above.
need_packages "${WEB_PACKAGES[@]}"
web/build.sh build
web/tests/node_replays.sh build
# The page in headless Chromium: the title, the session's keys frame for
# frame, records kept over a reload, export and import, a hidden tab.
web/tests/page_tests.sh build

# The Windows build under Wine: the same replays to the same bytes, the
# record file's safety with the same messages, the suite's headless tests,
# and the zip as a player unpacks it, headless, portable and in a window.
need_packages "${WINDOWS_PACKAGES[@]}" "${WINDOWS_TEST_PACKAGES[@]}"
windows/build.sh build
windows/package.sh
windows/tests/wine_replays.sh build
windows/tests/wine_record_safety.sh build
windows/tests/wine_suite.sh build
windows/tests/wine_package.sh

build_sanitized
sanitizer_env
# Left out there: the asset generator (a build tool, not the game), the
# determinism replays, which play the same sessions as the golden replay, and
# the window on SDL's renderer, whose OpenGL driver SDL loads and unloads
# again, so its leftovers cannot be told apart from the game's (the window on
# the CPU present path runs).
(cd build-asan && ctest --output-on-failure -j2 -E '^(AssetsGenerat|HeadlessDeterminism|WindowRenderer)|/renderer')
tools/fuzz.sh --short
tools/soak.sh 7200
