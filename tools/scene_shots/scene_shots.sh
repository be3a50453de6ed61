#!/usr/bin/env bash
# Every shipped scene rendered headless to PNG at a few moments (with the
# win layer's confetti once), to compare the pictures of two builds.
# Usage: tools/scene_shots/scene_shots.sh BUILD_DIR OUT_DIR [WxH]
#   then BUILD_DIR/tools/scene_shots/shot_diff OLD_DIR NEW_DIR
# SHOT_FLAGS=--every-frame draws every frame on the way, as a window does
# (the caches that only later frames use take part); the same pictures either way.
set -euo pipefail
case "${1:-}" in -h | --help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;; esac
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
app="${1:?usage: scene_shots.sh BUILD_DIR OUT_DIR [WxH]}/pollywick"
out="${2:?usage: scene_shots.sh BUILD_DIR OUT_DIR [WxH]}"
size="${3:-1920x1080}"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
. "$here/../own_folders.sh"
own_folders "$tmp"
# Inside the home, so the parents' page shows the same ~/... in every run.
export XDG_PICTURES_DIR=$HOME/Pictures
mkdir -p "$XDG_PICTURES_DIR"
export SDL_AUDIODRIVER=dummy
run() {  # NAME SCENE SECONDS [INPUT]
  local input=()
  [ -n "${4:-}" ] && input=(--input "$4")
  rm -f "$tmp/s.ini"
  "$app" --headless --scene "$2" --seconds "$3" --size "$size" --seed 4 --settings "$tmp/s.ini" \
    --system-language en ${SHOT_FLAGS:-} "${input[@]}" --shot "$out/$1.png" >/dev/null
}
for f in "$here"/../../resources/scenes/*.json; do
  scene=$(basename "$f" .json)
  run "$scene-0" "$scene" 0
  run "$scene-2" "$scene" 2
done
# The win layer's confetti over a game, mid-fall.
printf '0.1 call Game win\n' >"$tmp/win.txt"
run Game1_Frog-win Game1_Frog 5 "$tmp/win.txt"
echo "shots in $out"
