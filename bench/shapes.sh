#!/usr/bin/env bash
# The shape puzzle's figures, from whole runs of the app in a real window under
# Xvfb: its scene load, the frame times while xdotool drags a shape around (on
# the easy level, and on the hard one, where the pieces lie turned), and the
# peak memory of those runs.
#   bench/shapes.sh BUILD_DIR        e.g. bench/shapes.sh build/release
# Knobs (environment): RUNS (load runs, default 7), FRAME_RUNS (drag runs a
# level, default 2).
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bench_args "$@"
MICRO=$BUILD/bench/pollywick_shapes_bench
RUNS=${RUNS:-7}
FRAME_RUNS=${FRAME_RUNS:-2}
AIM_FRAME_MS=8
AIM_RSS_MB=160

for f in "$APP" "$MICRO"; do
  [ -x "$f" ] || { echo "bench: $f is missing; build first: cmake --build $1" >&2; exit 1; }
done
need Xvfb xdotool jq

bench_begin

start_xvfb

app() {  # app OUT.json SETTINGS [FLAGS...]: one windowed run at 1920x1080, in the background
  local out=$1 settings=$2
  shift 2
  "$APP" --windowed --size 1920x1080 --settings "$settings" --stats "$out" "$@" >>"$TMP/app.log" 2>&1 &
  APPPID=$!
}
finish() {
  wait "$APPPID" || { echo "bench: the app failed:" >&2; tail -n 20 "$TMP/app.log" >&2; exit 1; }
}

echo "Measuring the shape puzzle (about a minute)..." >&2

# ---- scene load ------------------------------------------------------------------
printf 'DIFICULTAD=1\n' >"$TMP/easy.ini"
app "$TMP/warm.json" "$TMP/easy.ini" --frames 1 --scene Game12_Formes
finish
: >"$TMP/load.txt"
for i in $(seq "$RUNS"); do
  app "$TMP/load$i.json" "$TMP/easy.ini" --frames 1 --scene Game12_Formes
  finish
  field "$TMP/load$i.json" scene_load_ms >>"$TMP/load.txt"
  grep -o '"frame_ms":\[[^],]*' "$TMP/load$i.json" | sed 's/.*\[//' >>"$TMP/first.txt"
done

# ---- frames while a shape is dragged -----------------------------------------------
# Piece 0 lies at (360, 880) of a 1920x1080 screen. xdotool picks it up and
# carries it round an oval over the floor, clear of every outline, so it stays
# held; one xdotool command for the whole drag, so the drag costs the machine
# little. Vsync off: a frame's time is its work, not the wait for the refresh.
drag() {
  # shellcheck disable=SC2046
  xdotool mousemove 360 880 mousedown 1 $(awk 'BEGIN {
    for (s = 0; s <= 330; s++) printf "mousemove %d %d sleep 0.016 ", 960 - 600 * cos(s / 20), 800 + 70 * sin(s / 20)
  }') mouseup 1
}
# Easy: the scene straight away. Hard: only the menu reads the stored level,
# so the run starts there and game 12's button opens the puzzle.
printf 'DIFICULTAD=2\n' >"$TMP/hard.ini"
for level in easy hard; do
  : >"$TMP/$level.txt"
  : >"$TMP/$level.rss"
  for i in $(seq "$FRAME_RUNS"); do
    if [ "$level" = easy ]; then
      SDL_RENDER_VSYNC=0 app "$TMP/$level$i.json" "$TMP/easy.ini" --until 8 --scene Game12_Formes
      xdotool search --sync --onlyvisible --pid "$APPPID" >/dev/null 2>&1 || true
      sleep 1.5
      from=2.5 to=6.5
    else
      SDL_RENDER_VSYNC=0 app "$TMP/$level$i.json" "$TMP/hard.ini" --until 10
      xdotool search --sync --onlyvisible --pid "$APPPID" >/dev/null 2>&1 || true
      sleep 1.5
      xdotool mousemove 1695 782 click 1
      sleep 1.5
      from=4 to=8
    fi
    drag
    finish
    frames_within "$TMP/$level$i.json" "$from" "$to" >>"$TMP/$level.txt"
    field "$TMP/$level$i.json" peak_rss_kb >>"$TMP/$level.rss"
  done
  if [ "$(wc -l <"$TMP/$level.txt")" -lt 100 ]; then
    echo "bench: too few frames while dragging on $level" >&2
    exit 1
  fi
done
# ---- headless: the same drag, drawn by the software renderer -----------------------
SDL_VIDEODRIVER=offscreen "$MICRO" --benchmark_format=json >"$TMP/micro.json" 2>"$TMP/micro.log" ||
  { echo "bench: pollywick_shapes_bench failed:" >&2; cat "$TMP/micro.log" >&2; exit 1; }
# One figure of one benchmark run, by the run's name and the figure's key.
micro() { jq -r --arg n "$1" --arg k "$2" '[.benchmarks[] | select(.name == $n)][0][$k] // "nan" | if type == "number" then (. * 100 | round / 100) else . end' "$TMP/micro.json"; }

RENDERER="$(field "$TMP/easy1.json" renderer), accelerated=$(field "$TMP/easy1.json" accelerated)"

row() { printf '%-42s %10s %9s %6s  %s\n' "$@"; }
ms() { awk -v v="$1" 'BEGIN {printf (v == "nan" ? "nan" : "%.1f ms"), v}'; }
ratio() { awk -v v="$1" -v a="$2" 'BEGIN {printf "%.2f", v / a}'; }
mib() { awk -v v="$1" 'BEGIN {printf "%.0f MiB", v / 1024}'; }

L=$(median <"$TMP/load.txt")
FD=$(median <"$TMP/first.txt")
echo
echo "Shape puzzle, $(nproc) cores, Xvfb $DISPLAY 1920x1080x24, $RENDERER, vsync off while dragging"
row "measure" "value" "aim" "ratio" "how"
row "-------" "-----" "---" "-----" "---"
row "Game12_Formes load, window" "$(ms "$L")" "" "" "scene_load_ms, median of $RUNS runs of --scene Game12_Formes"
row "  its first frame's draw" "$(ms "$FD")" "" "" "frame_ms[0]: every picture rasterised into an empty cache"
for level in easy hard; do
  M=$(median <"$TMP/$level.txt")
  P=$(pct 99 <"$TMP/$level.txt")
  R=$(median <"$TMP/$level.rss")
  N=$(wc -l <"$TMP/$level.txt")
  row "frame median, shape dragged, $level" "$(ms "$M")" "$AIM_FRAME_MS ms" "$(ratio "$M" $AIM_FRAME_MS)" "$FRAME_RUNS runs, $N frames, xdotool drag"
  row "frame p99, shape dragged, $level" "$(ms "$P")" "$AIM_FRAME_MS ms" "$(ratio "$P" $AIM_FRAME_MS)" "$FRAME_RUNS runs, $N frames, xdotool drag"
  row "peak RSS, $level" "$(mib "$R")" "$AIM_RSS_MB MiB" "$(awk -v v="$R" -v a=$AIM_RSS_MB 'BEGIN {printf "%.2f", v / 1024 / a}')" "peak_rss_kb (VmHWM), median of the drag runs"
done
row "headless: Game12_Formes load" "$(micro ShapesLoad/min_time:0.500/repeats:5_median real_time) ms" "" "" "pollywick_shapes_bench: loadScene and the first step"
row "headless: menu frame median, for scale" "$(micro MenuFrame/iterations:600 median_ms) ms" "" "" "step + a whole 1920x1080 software draw of MainMenu, 600 frames"
row "headless: menu frame p99, for scale" "$(micro MenuFrame/iterations:600 p99_ms) ms" "" "" "step + a whole 1920x1080 software draw of MainMenu, 600 frames"
for arg in 1 2; do
  level=$([ $arg = 1 ] && echo easy || echo hard)
  row "headless: drag frame median, $level" "$(micro "ShapesDragFrame/$arg/iterations:600" median_ms) ms" "" "" "move + step + 1920x1080 software render, 600 frames"
  row "headless: drag frame p99, $level" "$(micro "ShapesDragFrame/$arg/iterations:600" p99_ms) ms" "" "" "move + step + 1920x1080 software render, 600 frames"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
