#!/usr/bin/env bash
# Packs build-win/torvel-windows-x64.zip: a torvel folder holding
# torvel.exe (everything linked in), the game's data/ and README.txt.
#   windows/package.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-win"
stage="$out/zip/torvel"
rm -rf "$out/zip" "$out/torvel-windows-x64.zip"
mkdir -p "$stage"
cp "$out/torvel.exe" "$stage/"
# The data the game reads; the generator's own list stays behind.
cp -rL "$root/data" "$stage/data"
rm -f "$stage/data/generated.txt"
# Windows' Notepad shows either line ending; CRLF is its own.
sed 's/$/\r/' "$root/windows/README.txt" >"$stage/README.txt"
(cd "$out/zip" && zip -q -9 -r -X "$out/torvel-windows-x64.zip" torvel)
ls -l "$out/torvel-windows-x64.zip" | awk '{print $5, $9}'
