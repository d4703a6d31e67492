# shellcheck shell=bash
# Sourced by the comparisons of another build with the desktop build
# (web/tests/node_replays.sh, windows/tests/wine_replays.sh): both play the
# golden session and the DIF Lv.10 replay headless, each in a folder of its
# own, and must leave the same files under the same names with the same
# bytes: trace, record file, screenshots and the mixed sound.
# The sourcing script sets root (the project), native (the desktop build's
# program), work (a scratch folder), other (the other build's name) and
# defines run_other, which runs the other build with the given arguments in
# the current folder.
passed=0
failed=0

run_both() {
    local name="$1"
    shift
    for side in native "$other"; do
        mkdir -p "$work/$name/$side"
        ln -s "$root/data" "$work/$name/$side/data"
    done
    (cd "$work/$name/native" && "$native" --headless "$@" --trace trace.txt --audio-out sound.wav >out.txt 2>err.txt)
    local native_rc=$?
    (cd "$work/$name/$other" && run_other --headless "$@" --trace trace.txt --audio-out sound.wav >out.txt 2>err.txt)
    local other_rc=$?
    if [ "$native_rc" -ne 0 ] || [ "$other_rc" -ne 0 ]; then
        echo "FAIL $name: exit codes native $native_rc, $other $other_rc"
        sed "s/^/  $other: /" "$work/$name/$other/err.txt" | head -5
        failed=$((failed + 1))
        return
    fi
    local files other_files
    files="$(cd "$work/$name/native" && find . -path ./data -prune -o -type f -print | LC_ALL=C sort)"
    other_files="$(cd "$work/$name/$other" && find . -path ./data -prune -o -type f -print | LC_ALL=C sort)"
    if [ "$files" != "$other_files" ]; then
        echo "FAIL $name: different files"
        diff <(echo "$files") <(echo "$other_files") | head -10
        failed=$((failed + 1))
        return
    fi
    local differ=0 same=0
    while IFS= read -r f; do
        if cmp -s "$work/$name/native/$f" "$work/$name/$other/$f"; then
            same=$((same + 1))
        else
            echo "  $name: $f differs"
            differ=1
        fi
    done <<<"$files"
    if [ "$differ" -eq 0 ]; then
        echo "ok   $name: $same of $(echo "$files" | wc -l) files the same"
        passed=$((passed + 1))
    else
        echo "FAIL $name"
        failed=$((failed + 1))
    fi
}

run_the_replays() {
    run_both golden --frames 2400 --keys "$root/tests/golden/session.keys" --seed 7 --now "2026-05-06 07:08:09"
    run_both dif10 --frames 11480 --keys "$root/tests/mix/dif10.keys" --seed 7 --now "2026-05-06 07:08:09"
}
