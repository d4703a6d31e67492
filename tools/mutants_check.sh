#!/usr/bin/env bash
# The planted-fault runner's own check, quick enough for every ./test.sh: on
# a tiny project of two files, a fault its test catches must be reported
# caught, and a harmless change marked equivalent must be reported equivalent.
set -euo pipefail
cd "$(dirname "$0")/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 tools/mutants.py --source tests/tools/mutants_fixture --table tests/tools/mutants_fixture/faults.tsv \
    --work "$work/copy" --build "g++ -O0 -o limit_test limit.cc limit_test.cc" --tests ./limit_test \
    --report "$work/report" >/dev/null
grep -q '^  1 caught .*<- the tests command$' "$work/report" &&
    grep -q '^  2 equivalent .*<- only its name changes$' "$work/report" &&
    grep -q '^1 caught, 0 slipped, 1 equivalent$' "$work/report" || {
    echo "tools/mutants.py: wrong report on its fixture:" >&2
    cat "$work/report" >&2
    exit 1
}
echo "tools/mutants.py: its fixture's fault caught, the harmless change equivalent"
