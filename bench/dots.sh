#!/usr/bin/env bash
# Connect the dots in a real window under Xvfb: the scene load, frame times
# while the line follows a mouse held down and circling over the paper
# (xdotool), and peak memory.
#   bench/dots.sh BUILD_DIR        e.g. bench/dots.sh build/release
# Knobs (environment): RUNS (window runs, default 3), DRAG_S (seconds of
# dragging a run, default 6).
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bench_args "$@"
RUNS=${RUNS:-3}
DRAG_S=${DRAG_S:-6}
need Xvfb xdotool

bench_begin

export SDL_RENDER_VSYNC=0

start_xvfb

# Point 1 of level 1 and the circle, in window pixels (origin top-left).
read -r PX PY < <(awk 'BEGIN {printf "%d %d\n", 420 + 0.315001 * 1080, 1080 - 0.402991 * 1080}')
: >"$TMP/frames.txt"
: >"$TMP/load.txt"
: >"$TMP/rss.txt"
UNTIL=$(awk -v d="$DRAG_S" 'BEGIN {print d + 3}')
for i in $(seq "$RUNS"); do
  printf 'GAME8_UNIR=1\n' >"$TMP/settings.ini"
  "$APP" --windowed --size 1920x1080 --scene Game8_Unir --settings "$TMP/settings.ini" \
    --stats "$TMP/run$i.json" --until "$UNTIL" >>"$TMP/app.log" 2>&1 &
  APID=$!
  BENCH_PIDS=$APID
  WID=$(xdotool search --sync --onlyvisible --pid "$APID" | head -n1)
  read -r WX WY < <(xdotool getwindowgeometry "$WID" | awk '/Position/ {split($2, p, ","); print p[1], p[2]}')
  sleep 1
  xdotool mousemove $((WX + PX)) $((WY + PY)) mousedown 1
  # Circle for DRAG_S seconds, a move every 8 ms (faster than the frames).
  steps=$((DRAG_S * 125))
  for s in $(seq "$steps"); do
    read -r X Y < <(awk -v s="$s" -v cx=$((WX + 960)) -v cy=$((WY + 540)) 'BEGIN {a = s * 0.04; printf "%d %d\n", cx + 300 * cos(a), cy + 300 * sin(a)}')
    xdotool mousemove "$X" "$Y"
    sleep 0.008
  done
  xdotool mouseup 1
  wait "$APID" || { echo "bench: the app failed:" >&2; tail -n 20 "$TMP/app.log" >&2; exit 1; }
  APID= BENCH_PIDS=
  # The drag starts about a second in; keep the frames from 1.5 s to its end.
  frames_within "$TMP/run$i.json" 1.5 "$(awk -v d="$DRAG_S" 'BEGIN {print d + 0.8}')" >>"$TMP/frames.txt"
  field "$TMP/run$i.json" scene_load_ms >>"$TMP/load.txt"
  field "$TMP/run$i.json" peak_rss_kb >>"$TMP/rss.txt"
done

N=$(wc -l <"$TMP/frames.txt")
RENDERER="$(field "$TMP/run1.json" renderer), accelerated=$(field "$TMP/run1.json" accelerated)"
row() { printf '%-44s %12s  %s\n' "$@"; }
echo
echo "Connect the dots, Xvfb $DISPLAY 1920x1080x24, $RUNS window runs, vsync off, $RENDERER"
row "measure" "value" "how"
row "Game8_Unir load, window" "$(median <"$TMP/load.txt" | awk '{printf "%.1f ms", $1}')" "scene_load_ms, --scene Game8_Unir"
row "frame median, line following the mouse" "$(median <"$TMP/frames.txt" | awk '{printf "%.2f ms", $1}')" "$N frames, left button held, circling (xdotool)"
row "frame p99, line following the mouse" "$(pct 99 <"$TMP/frames.txt" | awk '{printf "%.2f ms", $1}')" "$N frames, left button held, circling (xdotool)"
row "peak RSS" "$(median <"$TMP/rss.txt" | awk '{printf "%.0f MiB", $1 / 1024}')" "peak_rss_kb (VmHWM), median of the runs"
