#!/usr/bin/env bash
# The fishing game at its busiest: hard, after 60 s of play in a real window
# under Xvfb at 1920x1080 with the accelerated renderer and vsync off. A
# scripted finger lets the line down for 2 s every 4.5 s, so the hook sweeps
# the water and catches now and then (each catch swells to ten times its
# size); the game is not won in that time, so the swimmers never stop.
#   bench/fishing.sh BUILD_DIR        e.g. bench/fishing.sh build/release
# Knobs (environment): RUNS (scene loads, default 7), FRAME_RUNS (window runs
# of play, default 2), SKIP_MS (frames before this much game time are dropped,
# default 60000), KEEP_MS (then this much is kept, default 4000), FISH (0: nobody
# touches the screen, so nothing is caught; default 1).
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bench_args "$@"
RUNS=${RUNS:-7}
FRAME_RUNS=${FRAME_RUNS:-2}
SKIP_MS=${SKIP_MS:-60000}
KEEP_MS=${KEEP_MS:-4000}
AIM_FRAME_MS=8
AIM_RSS_MIB=160
SCENE=Game11_Fisherman
FISH=${FISH:-1}

need Xvfb

bench_begin
HARD=$TMP/hard.ini
printf 'DIFICULTAD=2\n' >"$HARD"

# Only the menu applies the stored difficulty, so a played run starts there.
END_S=$(awk -v ms=$((SKIP_MS + KEEP_MS)) 'BEGIN {print ms / 1000}')
awk -v end="$END_S" 'BEGIN {
  print "0.5 scene '"$SCENE"'"
  if ('"$FISH"' == 0) exit
  for (t = 3; t < end; t += 4.5) { printf "%.2f touch-begin 0 1500 300\n%.2f touch-end 0 1500 300\n", t, t + 2 }
}' >"$TMP/play.txt"

start_xvfb

window() {  # window OUT.json SCENE [FLAGS...]
  local out=$1 scene=$2
  shift 2
  "$APP" --windowed --size 1920x1080 --settings "$HARD" --stats "$out" --scene "$scene" "$@" >>"$TMP/app.log" 2>&1 ||
    { echo "bench: the app failed ($*):" >&2; tail -n 20 "$TMP/app.log" >&2; exit 1; }
}

echo "Measuring $SCENE (about $(( (SKIP_MS + KEEP_MS) * FRAME_RUNS / 1000 + RUNS )) s)..." >&2
window "$TMP/warm.json" "$SCENE" --frames 1
: >"$TMP/load.txt"
for i in $(seq "$RUNS"); do
  window "$TMP/load$i.json" "$SCENE" --frames 1
  field "$TMP/load$i.json" scene_load_ms >>"$TMP/load.txt"
done

: >"$TMP/frames.txt"
: >"$TMP/rss.txt"
: >"$TMP/objects.txt"
for i in $(seq "$FRAME_RUNS"); do
  SDL_RENDER_VSYNC=0 window "$TMP/play$i.json" MainMenu --until "$END_S" --input "$TMP/play.txt"
  frames_after "$TMP/play$i.json" "$SKIP_MS" >>"$TMP/frames.txt"
  field "$TMP/play$i.json" peak_rss_kb >>"$TMP/rss.txt"
  field "$TMP/play$i.json" objects >>"$TMP/objects.txt"
done
grep -q '^DIFICULTAD=2' "$HARD" || { echo "bench: the settings lost DIFICULTAD=2" >&2; exit 1; }

# The same play headless with a fixed seed: how many swimmers at 60 s, how
# many caught, and that it was hard and not won.
cp "$HARD" "$TMP/hard2.ini"
"$APP" --headless --scene MainMenu --seed 5 --settings "$TMP/hard2.ini" --seconds $((SKIP_MS / 1000)) \
  --input "$TMP/play.txt" --dump "$TMP/dump.json" >>"$TMP/app.log" 2>&1 ||
  { echo "bench: the headless run failed" >&2; tail -n 20 "$TMP/app.log" >&2; exit 1; }
read -r SWIM ALL CAUGHT WON < <(python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
swim = sum(1 for o in d["objects"] if o["path"].startswith("Canvas/Objetos/") and o["path"].count("/") == 2)
caught = sum(1 for s in d["sounds"] if s["clip"] in ("sounds/fish_catch", "sounds/fish_oops", "sounds/fish_jelly"))
game = [s for s in d["scripts"] if s["type"] == "Game11_Fisherman"][0]["fields"]
print(swim, len(d["objects"]), caught, game["STOP_GAME"])' "$TMP/dump.json")

N=$(wc -l <"$TMP/frames.txt")
FM=$(median <"$TMP/frames.txt")
FP=$(pct 99 <"$TMP/frames.txt")
FX=$(sort -g "$TMP/frames.txt" | tail -n1)
L=$(median <"$TMP/load.txt")
R=$(sort -g "$TMP/rss.txt" | tail -n1)
O=$(median <"$TMP/objects.txt")
NAME="$(field "$TMP/play1.json" renderer), accelerated=$(field "$TMP/play1.json" accelerated)"

row() { printf '%-40s %12s %10s %8s  %s\n' "$@"; }
ms() { awk -v v="$1" 'BEGIN {printf (v == "nan" ? "nan" : "%.2f ms"), v}'; }
ratio() { awk -v v="$1" -v a="$2" 'BEGIN {printf "%.2f", v / a}'; }
echo
echo "$SCENE on hard, $(nproc) cores, Xvfb $DISPLAY 1920x1080x24, $NAME, vsync off"
row "measure" "value" "aim" "ratio" "how"
row "-------" "-----" "---" "-----" "---"
row "scene load, window" "$(ms "$L")" "" "" "scene_load_ms, median of $RUNS runs"
row "frame median after 60 s" "$(ms "$FM")" "$AIM_FRAME_MS ms" "$(ratio "$FM" $AIM_FRAME_MS)" "$N frames from $SKIP_MS to $((SKIP_MS + KEEP_MS)) ms of play, $FRAME_RUNS runs"
row "frame p99 after 60 s" "$(ms "$FP")" "$AIM_FRAME_MS ms" "$(ratio "$FP" $AIM_FRAME_MS)" "the same frames (slowest $(ms "$FX"))"
row "scene objects at the end" "$O" "" "" "objects in the tree after the last frame (stats \"objects\")"
row "swimmers at 60 s" "$SWIM" "" "" "headless, --seed 5: children of Canvas/Objetos ($ALL objects in all; $CAUGHT caught; won: $WON)"
row "peak RSS" "$(awk -v v="$R" 'BEGIN {printf "%.0f MiB", v / 1024}')" "$AIM_RSS_MIB MiB" "$(awk -v v="$R" -v a=$AIM_RSS_MIB 'BEGIN {printf "%.2f", v / 1024 / a}')" "peak_rss_kb (VmHWM), the larger run"
