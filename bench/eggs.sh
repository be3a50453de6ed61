#!/usr/bin/env bash
# The egg-catching game at its busiest: hard, after 60 s of play with nobody
# steering (nothing is won, so the drops never stop), in a real window under
# Xvfb at 1920x1080 with the accelerated renderer and vsync off.
#   bench/eggs.sh BUILD_DIR        e.g. bench/eggs.sh build/release
# Knobs (environment): RUNS (scene loads, default 7), FRAME_RUNS (window runs
# of play, default 2), SKIP_MS (frames before this much game time are dropped,
# default 60000), KEEP_MS (then this much is kept, default 4000).
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bench_args "$@"
RUNS=${RUNS:-7}
FRAME_RUNS=${FRAME_RUNS:-2}
SKIP_MS=${SKIP_MS:-60000}
KEEP_MS=${KEEP_MS:-4000}
AIM_FRAME_MS=8
AIM_RSS_MIB=160
SCENE=Game5_Eggs

need Xvfb

bench_begin
HARD=$TMP/hard.ini
printf 'DIFICULTAD=2\n' >"$HARD"

start_xvfb

window() {  # window OUT.json [FLAGS...]
  local out=$1
  shift
  "$APP" --windowed --size 1920x1080 --settings "$HARD" --stats "$out" --scene "$SCENE" "$@" >>"$TMP/app.log" 2>&1 ||
    { echo "bench: the app failed ($*):" >&2; tail -n 20 "$TMP/app.log" >&2; exit 1; }
}

echo "Measuring $SCENE (about $(( (SKIP_MS + KEEP_MS) * FRAME_RUNS / 1000 + RUNS )) s)..." >&2
window "$TMP/warm.json" --frames 1
: >"$TMP/load.txt"
for i in $(seq "$RUNS"); do
  window "$TMP/load$i.json" --frames 1
  field "$TMP/load$i.json" scene_load_ms >>"$TMP/load.txt"
done

: >"$TMP/frames.txt"
: >"$TMP/rss.txt"
: >"$TMP/objects.txt"
for i in $(seq "$FRAME_RUNS"); do
  SDL_RENDER_VSYNC=0 window "$TMP/play$i.json" --until "$(awk -v ms=$((SKIP_MS + KEEP_MS)) 'BEGIN {print ms / 1000}')"
  frames_after "$TMP/play$i.json" "$SKIP_MS" >>"$TMP/frames.txt"
  field "$TMP/play$i.json" peak_rss_kb >>"$TMP/rss.txt"
  field "$TMP/play$i.json" objects >>"$TMP/objects.txt"
  field "$TMP/play$i.json" scene_load_ms >>"$TMP/load.txt"
done
grep -q '^DIFICULTAD=2' "$HARD" || { echo "bench: the settings lost DIFICULTAD=2" >&2; exit 1; }

# The same moment headless with a fixed seed: how many drops are in the air.
"$APP" --headless --scene "$SCENE" --seed 5 --settings "$HARD" --seconds $((SKIP_MS / 1000)) --dump "$TMP/dump.json" \
  >>"$TMP/app.log" 2>&1 || { echo "bench: the headless run failed" >&2; tail -n 20 "$TMP/app.log" >&2; exit 1; }
AIR=$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(sum(1 for o in d["objects"] if o["path"].count("/") == 2 and o["path"].startswith("Canvas/Objetos/")))' "$TMP/dump.json")
ALL=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["objects"]))' "$TMP/dump.json")

N=$(wc -l <"$TMP/frames.txt")
FM=$(median <"$TMP/frames.txt")
FP=$(pct 99 <"$TMP/frames.txt")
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
row "scene load, window" "$(ms "$L")" "" "" "scene_load_ms, median of $((RUNS + FRAME_RUNS)) runs"
row "frame median after 60 s" "$(ms "$FM")" "$AIM_FRAME_MS ms" "$(ratio "$FM" $AIM_FRAME_MS)" "$N frames from $SKIP_MS to $((SKIP_MS + KEEP_MS)) ms of play, $FRAME_RUNS runs"
row "frame p99 after 60 s" "$(ms "$FP")" "$AIM_FRAME_MS ms" "$(ratio "$FP" $AIM_FRAME_MS)" "the same frames"
row "scene objects at the end" "$O" "" "" "objects in the tree after the last frame (stats \"objects\")"
row "drops in the air at 60 s" "$AIR" "" "" "headless, --seed 5: children of Canvas/Objetos ($ALL objects in all)"
row "peak RSS" "$(awk -v v="$R" 'BEGIN {printf "%.0f MiB", v / 1024}')" "$AIM_RSS_MIB MiB" "$(awk -v v="$R" -v a=$AIM_RSS_MIB 'BEGIN {printf "%.2f", v / 1024 / a}')" "peak_rss_kb (VmHWM), the larger run"
