#!/usr/bin/env bash
# The record file's safety on Windows, each case run by the desktop build
# and by torvel.exe under Wine in folders of their own: the same exit code,
# the same first line on standard error (with the folder's name in it made
# alike) and the same files left. Then two games on one record file, and
# kills at random moments of saving, which must leave the record file
# whole. The Linux rows that have no Windows counterpart (a named pipe, a
# symbolic link, permission bits, a full tmpfs) stay with the Linux suite.
#   windows/tests/wine_record_safety.sh [NATIVE_BUILD_DIR]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=windows/tests/wine_env.sh
source "$here/wine_env.sh"
native="$(cd "${1:-$root/build}" && pwd)/torvel"
exe="$root/build-win/torvel.exe"
work="$(mktemp -d)"
chmod 755 "$work"
trap 'rm -rf "$work"; wine_down' EXIT
wine_up || exit 1
records="最終飛行距離データ.torvel"
record_size=327616
passed=0
failed=0

ok() { echo "ok   $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1"; failed=$((failed + 1)); }

# A valid record file whose every byte tells where it came from, with the
# screenshot counter at $2.
pattern() {
    python3 - "$1" "$2" <<'PY'
import struct, sys
b = bytearray((i * 7 + i // 251) % 251 for i in range(327616))
b[327608:327612] = struct.pack('<i', int(sys.argv[2]))
open(sys.argv[1], 'wb').write(b)
PY
}

# The desktop game runs as a player (nobody) when the tests run as root, so
# that a read-only file means what it means for a player; Wine keeps a
# read-only file read-only for root too.
game() {  # side, then the game's arguments; in the working folder
    local side="$1"
    shift
    if [ "$side" = wine ]; then
        "$WINE" "$exe" "$@"
    elif [ "$(id -u)" -eq 0 ]; then
        chown -hR 65534:65534 .
        setpriv --reuid=65534 --regid=65534 --clear-groups "$native" "$@"
    else
        "$native" "$@"
    fi
}

# One case: its name, the set-up run in the fresh folder, the files whose
# bytes must match after the run.
same_case() {
    local name="$1" setup="$2"
    shift 2
    local side
    for side in native wine; do
        local dir="$work/$name/$side"
        mkdir -p "$dir"
        ln -s "$root/data" "$dir/data"
        (cd "$dir" && printf '2 2 LCONTROL\n' >keys.txt && eval "$setup" &&
            game "$side" --headless --frames 4 --keys keys.txt </dev/null >out.txt 2>err.txt
            echo $? >code.txt)
        chmod -R u+w "$dir"
        [ "$(id -u)" -ne 0 ] || chown -hR 0:0 "$dir"
        # The folder as each system names it.
        local winfolder
        winfolder="Z:$(echo "$dir" | tr / '\\')"
        sed -e "s|$dir|FOLDER|g" -e "s|$(printf '%s' "$winfolder" | sed 's/\\/\\\\/g')|FOLDER|g" "$dir/err.txt" |
            head -1 >"$dir/said.txt"
    done
    local a="$work/$name/native" b="$work/$name/wine" same=1
    cmp -s "$a/code.txt" "$b/code.txt" || { echo "  exit codes $(cat "$a/code.txt") and $(cat "$b/code.txt")"; same=0; }
    cmp -s "$a/said.txt" "$b/said.txt" || { echo "  native: $(cat "$a/said.txt")"; echo "  wine:   $(cat "$b/said.txt")"; same=0; }
    for f in "$@"; do
        cmp -s "$a/$f" "$b/$f" || { echo "  $f differs"; same=0; }
    done
    if [ "$same" -eq 1 ]; then ok "$name: exit $(cat "$a/code.txt"), \"$(cat "$a/said.txt")\""; else fail "$name"; fi
}

same_case "read-only record file" "pattern '$records' 10 && chmod 0444 '$records'" "$records"
same_case "damaged record file (short)" "pattern '$records' 10 && truncate -s 100 '$records'" "$records" "$records.bak"
same_case "damaged record file (long)" "pattern '$records' 10 && truncate -s 400000 '$records'" "$records" "$records.bak"
same_case "empty record file" ": >'$records'" "$records"
same_case "a folder in the record file's place" "mkdir '$records'"

# A second game on the same records: refused with the Linux game's line.
second_game() {
    local dir="$work/second"
    mkdir -p "$dir"
    ln -s "$root/data" "$dir/data"
    cd "$dir" || return
    pattern "$records" 3
    "$WINE" "$exe" --headless --frames 100000000 </dev/null >/dev/null 2>first.txt &
    local first=$!
    for _ in $(seq 100); do [ -f "$records.lock" ] && break; sleep 0.1; done
    sleep 1
    "$WINE" "$exe" --headless --frames 2 </dev/null >/dev/null 2>err.txt
    local code=$?
    kill -9 "$first" 2>/dev/null
    wait "$first" 2>/dev/null
    local said
    said="$(head -1 err.txt)"
    if [ "$code" -eq 1 ] && [[ "$said" == "torvel: the records $records in "*" are in use by another game"* ]] &&
        [ "$(wc -l <err.txt)" -eq 1 ]; then
        ok "a second game on the same records: exit 1, \"$said\""
    else
        fail "a second game on the same records: exit $code, $said"
    fi
    "$WINE" "$exe" --headless --frames 2 </dev/null >/dev/null 2>err.txt
    code=$?
    if [ "$code" -eq 0 ] && cmp -s "$records" <(pattern /dev/stdout 3); then
        ok "the records free again once the first game is gone, and unchanged"
    else
        fail "after the first game: exit $code, $(head -1 err.txt)"
    fi
    cd "$work" || return
}
second_game

# Killed at random moments while saving the records and a screenshot every
# other frame: the record file is always whole, never short or mixed, and
# the next game clears the temporary files the kills left.
kills() {
    local dir="$work/kills" rounds="${TORVEL_KILL_ROUNDS:-6}"
    mkdir -p "$dir"
    ln -s "$root/data" "$dir/data"
    cd "$dir" || return
    pattern "$records" 0
    for frame in $(seq 2 2 3998); do echo "$frame $frame LCONTROL"; done >keys.txt
    local round last=0 bad=0
    for round in $(seq "$rounds"); do
        "$WINE" "$exe" --headless --frames 4000 --keys keys.txt </dev/null >/dev/null 2>err.txt &
        local pid=$!
        sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.2f", 1.5 + r % 200 / 100 }')"
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        local size count
        size="$(stat -c %s "$records")"
        count="$(od -An -tu4 -j327608 -N4 "$records" | tr -d ' ')"
        if [ "$size" -ne "$record_size" ] || ! cmp -s "$records" <(pattern /dev/stdout "$count") ||
            [ "$count" -lt "$last" ]; then
            echo "  round $round: size $size, count $count after $last"
            bad=1
        fi
        last="$count"
    done
    local temporaries
    temporaries="$(find . -name '*.saving-*' | wc -l)"
    "$WINE" "$exe" --headless --frames 2 </dev/null >/dev/null 2>err.txt
    local code=$? left
    left="$(find . -maxdepth 1 -name '*.saving-*' | wc -l)"
    if [ "$bad" -eq 0 ] && [ "$code" -eq 0 ] && [ "$left" -eq 0 ] && [ "$last" -gt 0 ]; then
        ok "kills while saving: $rounds rounds, $last saves, the record file always whole; $temporaries temporary files cleared"
    else
        fail "kills while saving: exit $code, $left temporary files left, $last saves"
    fi
    cd "$work" || return
}
kills

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
