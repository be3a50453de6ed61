#!/usr/bin/env bash
# The store listing's screenshots, made by the headless runner.
# Usage: tools/screenshots.sh BUILD_DIR [OUT_DIR]     e.g. tools/screenshots.sh build/release
# OUT_DIR defaults to packaging/screenshots; the metainfo file names these files.
set -euo pipefail
case "${1:-}" in -h | --help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;; esac
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
app="${1:?usage: screenshots.sh BUILD_DIR [OUT_DIR]}/pollywick"
out="${2:-$here/../packaging/screenshots}"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
. "$here/own_folders.sh"
own_folders "$tmp"
shot() {  # NAME SCENE SECONDS
  "$app" --headless --scene "$2" --seconds "$3" --size 1600x900 --seed 4 --settings "$tmp/s.ini" --shot "$out/$1.png"
}
shot menu MainMenu 1
shot frog Game1_Frog 2
printf "0.5 call Game init 2\n1 tap Canvas/Board/3/Tapa\n1.2 tap Canvas/Board/8/Tapa\n" >"$tmp/memory.txt"
"$app" --headless --scene Game3_Memory --seconds 1.9 --size 1600x900 --seed 4 --settings "$tmp/s.ini" \
  --input "$tmp/memory.txt" --shot "$out/memory.png"
echo "screenshots in $out"
