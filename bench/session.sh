#!/usr/bin/env bash
# A long mixed session in a real window under Xvfb, as a child plays it: the
# app as shipped at 1920x1080, xdotool tapping, dragging and pressing keys at
# seeded random places and times (which opens games, plays them and leaves
# them), and every SCENE_S seconds of play a jump to another scene, so every
# scene is visited again and again. The process's memory (VmRSS), threads and
# open descriptors are read every SAMPLE_S seconds and printed as a curve,
# then the peak of the first SETTLE_MIN minutes against the range after them
# and the drift between the second quarter and the last.
#   bench/session.sh BUILD_DIR        e.g. bench/session.sh build/release
# Knobs (environment): MINUTES (default 10), SEED (default 1), SAMPLE_S
# (default 10), SCENE_S (default 30), SETTLE_MIN (default 2), FLAGS (more app
# flags, e.g. --accelerated).
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bench_args "$@"
ROOT=$(cd "$(dirname "$0")/.." && pwd)
MINUTES=${MINUTES:-10}
SEED=${SEED:-1}
SAMPLE_S=${SAMPLE_S:-10}
SCENE_S=${SCENE_S:-30}
SETTLE_MIN=${SETTLE_MIN:-2}
read -r -a EXTRA <<<"${FLAGS:-}"
need Xvfb xdotool
bench_begin
start_xvfb

SECONDS_ALL=$((MINUTES * 60))
# The parents' page is left out: a child reaches it only past the grown-ups'
# gate, and its Quit would end the session.
SCENES=$(for f in "$ROOT"/resources/scenes/*.json; do basename "$f" .json; done | grep -vx ParentalScreen | paste -sd' ')
# The jumps, at game time: every scene in a seeded order, over and over.
awk -v seed="$SEED" -v every="$SCENE_S" -v total="$SECONDS_ALL" -v list="$SCENES" 'BEGIN {
  srand(seed); n = split(list, s, " ")
  for (t = every; t < total; ) {
    for (i = n; i > 1; i--) { j = int(rand() * i) + 1; x = s[i]; s[i] = s[j]; s[j] = x }
    for (i = 1; i <= n && t < total; i++) { printf "%d scene %s\n", t, s[i]; t += every }
  }
}' >"$TMP/jumps.txt"
# The hands, in wall time: one xdotool a minute, each a chain of taps, drags
# and keys with short pauses.
hands() {
  local m
  for m in $(seq "$MINUTES"); do
    # shellcheck disable=SC2046 # the words of one command chain
    xdotool $(awk -v seed="$((SEED * 1000 + m))" 'BEGIN {
      srand(seed); split("Escape Left Right Up Down Tab space Return", keys, " ")
      for (t = 0; t < 58; ) {
        x = int(rand() * 1920); y = int(rand() * 1080); r = rand()
        if (r < 0.55) { printf "mousemove %d %d click 1 ", x, y }
        else if (r < 0.9) {
          printf "mousemove %d %d mousedown 1 ", x, y
          for (k = 0; k < 12; k++) {
            x += int(rand() * 120) - 60; y += int(rand() * 120) - 60
            if (x < 0) x = 0; if (x > 1919) x = 1919; if (y < 0) y = 0; if (y > 1079) y = 1079
            printf "mousemove %d %d sleep 0.03 ", x, y; t += 0.03
          }
          printf "mouseup 1 "
        } else printf "key %s ", keys[int(rand() * 8) + 1]
        p = 0.1 + rand() * 0.6; printf "sleep %.2f ", p; t += p
      }
    }') >/dev/null 2>&1 || true
  done
}

# --verbose: the log names each scene as it loads, so each sample can name its own.
"$APP" --windowed --size 1920x1080 --until "$SECONDS_ALL" --input "$TMP/jumps.txt" --stats "$TMP/stats.json" \
  --verbose "${EXTRA[@]}" >"$TMP/app.log" 2>&1 &
APID=$!
hands &
HANDS=$!
BENCH_PIDS="$APID $HANDS"
: >"$TMP/curve.txt"
start=$(date +%s)
while kill -0 "$APID" 2>/dev/null; do
  st=/proc/$APID/status
  rss=$(awk '/^VmRSS:/ {print $2}' "$st" 2>/dev/null) || break
  thr=$(awk '/^Threads:/ {print $2}' "$st" 2>/dev/null) || break
  fds=$(find "/proc/$APID/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)
  scene=$(grep -o '^scene [^ ]* loaded' "$TMP/app.log" | tail -n1 | cut -d' ' -f2) || true
  [ -n "$rss" ] && echo "$(($(date +%s) - start)) $rss $thr $fds ${scene:--}" >>"$TMP/curve.txt"
  sleep "$SAMPLE_S"
done
code=0
wait "$APID" || code=$?
kill "$HANDS" 2>/dev/null || true
wait "$HANDS" 2>/dev/null || true
BENCH_PIDS=
if [ "$code" -ne 0 ] || [ ! -s "$TMP/stats.json" ]; then
  echo "bench: the session ended with exit $code after $(($(date +%s) - start)) s; its log ends:" >&2
  tail -n 20 "$TMP/app.log" >&2
fi

echo "A mixed session in a window: $MINUTES min, seed $SEED, Xvfb $DISPLAY 1920x1080x24, $(field "$TMP/stats.json" renderer)${EXTRA[*]:+ ${EXTRA[*]}}, a jump to another scene every $SCENE_S s"
echo "     s   RSS MiB  threads  fds  scene"
awk '{printf "%6d %9.1f %8d %4d  %s\n", $1, $2 / 1024, $3, $4, $5}' "$TMP/curve.txt"
# The settling minutes against the rest; the rest in quarters, to see a climb.
SETTLE=$((SETTLE_MIN * 60))
awk -v s="$SETTLE" '$1 >= s {printf "%.1f\n", $2 / 1024}' "$TMP/curve.txt" >"$TMP/after.txt"
N=$(wc -l <"$TMP/after.txt")
if [ "$N" -lt 4 ]; then
  echo "too short to say: fewer than 4 samples after the first $SETTLE s"
else
  Q=$((N / 4))
  FIRST=$(awk -v s="$SETTLE" '$1 < s && $2 > m {m = $2} END {printf "%.0f", m / 1024}' "$TMP/curve.txt")
  Q2=$(sed -n "$((Q + 1)),$((2 * Q))p" "$TMP/after.txt" | median)
  Q4=$(tail -n "$Q" "$TMP/after.txt" | median)
  echo "first $SETTLE s: peak $FIRST MiB; after: $(sort -g "$TMP/after.txt" | head -n1) to $(sort -g "$TMP/after.txt" | tail -n1) MiB," \
    "median $(median <"$TMP/after.txt"); second quarter median $Q2, last quarter $Q4:" \
    "drift $(awk -v a="$Q2" -v b="$Q4" 'BEGIN {printf "%+.1f", b - a}') MiB"
fi
echo "$(grep -c '^scene [^ ]* loaded' "$TMP/app.log" || true) scenes loaded, by the jumps and by the taps"
jq -r '"peak RSS \(.peak_rss_kb / 1024 | round) MiB; texture cache: budget \(.texture_cache.budget_mib // "?") MiB, at most \(.texture_cache.peak_mib // "?" | if type == "number" then round else . end) MiB held; objects at the end \(.objects)"' \
  "$TMP/stats.json" 2>/dev/null || true
