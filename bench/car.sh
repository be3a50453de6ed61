#!/usr/bin/env bash
# The driving game at its busiest, in a real window under Xvfb: hard, played
# for SKIP_MS of game time (scripted input tops the reserve up with fuel and
# weaves across the lanes, so the game is still on), then KEEP_MS of frames
# kept; the scene load; the objects in the scene when the run stops; peak RSS.
#   bench/car.sh BUILD_DIR        e.g. bench/car.sh build/release
# Knobs (environment): RUNS (scene loads, default 7), FRAME_RUNS (played runs,
# default 2), SKIP_MS (default 60000), KEEP_MS (default 4000).
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bench_args "$@"
RUNS=${RUNS:-7}
FRAME_RUNS=${FRAME_RUNS:-2}
SKIP_MS=${SKIP_MS:-60000}
KEEP_MS=${KEEP_MS:-4000}
AIM_FRAME_MS=8
AIM_RSS_MIB=160
SCENE=Game9_Car

need Xvfb

bench_begin

HARD=$TMP/hard.ini
printf 'DIFICULTAD=2\n' >"$HARD"

start_xvfb

window() {  # window OUT.json [FLAGS...]: the game's scene unless FLAGS name another
  local out=$1
  shift
  "$APP" --windowed --size 1920x1080 --settings "$HARD" --stats "$out" --scene "$SCENE" "$@" >>"$TMP/app.log" 2>&1 ||
    { echo "bench: the app failed ($*):" >&2; tail -n 20 "$TMP/app.log" >&2; exit 1; }
}

# Only the menu copies the stored difficulty into the game's settings, so a
# played run starts there and goes to the game at once; then a child who
# keeps finding fuel and weaves from side to side.
NEED_MS=$((SKIP_MS + KEEP_MS))
awk -v end="$NEED_MS" 'BEGIN {
  print 0.1, "scene", "'"$SCENE"'"
  for (t = 3; t * 1000 < end; t += 4) print t, "call Game tocadoObjeto 6"
  for (t = 1; t * 1000 < end; t += 1.5) print t, "tilt", (int(t / 1.5) % 2 ? 0.4 : -0.4)
}' | sort -g >"$TMP/play.txt"

echo "Measuring the driving game (about $((FRAME_RUNS * NEED_MS / 1000 + RUNS)) seconds)..." >&2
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
  SDL_RENDER_VSYNC=0 window "$TMP/play$i.json" --scene MainMenu --input "$TMP/play.txt" \
    --until "$(awk -v ms="$NEED_MS" 'BEGIN {print ms / 1000}')"
  frames_after "$TMP/play$i.json" "$SKIP_MS" >>"$TMP/frames.txt"
  field "$TMP/play$i.json" peak_rss_kb >>"$TMP/rss.txt"
  field "$TMP/play$i.json" objects >>"$TMP/objects.txt"
done
grep -q '^DIFICULTAD=2' "$HARD" || { echo "bench: the settings lost DIFICULTAD=2" >&2; exit 1; }
if grep -q 'error' "$TMP/app.log"; then
  echo "bench: the scripted play reported errors:" >&2
  grep error "$TMP/app.log" >&2
  exit 1
fi

row() { printf '%-44s %12s %10s %8s  %s\n' "$@"; }
ms() { awk -v v="$1" 'BEGIN {printf (v == "nan" ? "nan" : "%.2f ms"), v}'; }
ratio() { awk -v v="$1" -v a="$2" 'BEGIN {printf "%.2f", v / a}'; }
M=$(median <"$TMP/frames.txt")
P=$(pct 99 <"$TMP/frames.txt")
L=$(median <"$TMP/load.txt")
R=$(sort -g "$TMP/rss.txt" | tail -n1)
RM=$(awk -v v="$R" 'BEGIN {printf "%.0f", v / 1024}')
O=$(median <"$TMP/objects.txt")
N=$(wc -l <"$TMP/frames.txt")
NAME="$(field "$TMP/play1.json" renderer), accelerated=$(field "$TMP/play1.json" accelerated)"

echo
echo "Driving game benchmarks, $(nproc) cores, Xvfb $DISPLAY 1920x1080x24"
row "measure" "value" "aim" "ratio" "how"
row "-------" "-----" "---" "-----" "---"
row "$SCENE load, window" "$(ms "$L")" "" "" "scene_load_ms, median of $RUNS runs"
row "car frame median, hard, after ${SKIP_MS} ms" "$(ms "$M")" "$AIM_FRAME_MS ms" "$(ratio "$M" $AIM_FRAME_MS)" "$NAME, vsync off, $N frames from $SKIP_MS to $NEED_MS ms"
row "car frame p99, hard, after ${SKIP_MS} ms" "$(ms "$P")" "$AIM_FRAME_MS ms" "$(ratio "$P" $AIM_FRAME_MS)" "$NAME, vsync off, $N frames from $SKIP_MS to $NEED_MS ms"
row "objects in the scene at ${NEED_MS} ms" "$O" "" "" "the scene tree when the run stopped (median of $FRAME_RUNS)"
row "peak RSS, whole run" "$RM MiB" "$AIM_RSS_MIB MiB" "$(ratio "$RM" $AIM_RSS_MIB)" "peak_rss_kb (VmHWM), highest of $FRAME_RUNS runs"
