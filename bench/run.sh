#!/usr/bin/env bash
# Pollywick's benchmark table: start-up (against a bare SDL program), scene
# loads, frame times in the menu and in busy games, the result layer's
# confetti, every shipped scene on both render paths on all cores, on two and
# (software) on one, the CPU each scene costs left alone, idle CPU, memory
# (also of a first start) and the loading of spoken clips, from whole runs of
# the app (headless and in a real window under Xvfb) and from the Google
# Benchmark binary.
#   bench/run.sh BUILD_DIR        e.g. bench/run.sh build/release
# The spelling game is measured in a window while xdotool drags a letter.
# Knobs (environment): RUNS (start-up runs, default 7), FRAME_RUNS (window runs
# a renderer, default 2), FRAMES and SOFT_FRAMES (frames a run with the
# accelerated and the software renderer, default 300 and 150: the software one
# is several times slower and the whole table must stay within a few minutes);
# BALLOON_SKIP_MS and BALLOON_KEEP_MS (balloons on hard: the frames of the first
# 30000 ms are dropped, so the screen is as full as it gets, then 4000 ms are
# kept); SCENE_FRAMES (frames a run of each scene on each path and core set,
# default 120, of which the first SCENE_SKIP, default 10, are dropped: they
# rasterise the scene's pictures); IDLE_S (seconds the idle menu is watched,
# default 10); SCENE_CPU_S (seconds each scene is watched left alone, default
# 8); SCENES (default: every scene under resources/scenes).
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bench_args "$@"
ROOT=$(cd "$(dirname "$0")/.." && pwd)
MICRO=$BUILD/bench/pollywick_bench
BARE=$BUILD/bench/pollywick_bare_sdl
RUNS=${RUNS:-7}
FRAMES=${FRAMES:-300}
SOFT_FRAMES=${SOFT_FRAMES:-150}
FRAME_RUNS=${FRAME_RUNS:-2}
BALLOON_SKIP_MS=${BALLOON_SKIP_MS:-30000}
BALLOON_KEEP_MS=${BALLOON_KEEP_MS:-4000}
SCENE_FRAMES=${SCENE_FRAMES:-120}
SCENE_SKIP=${SCENE_SKIP:-10}
IDLE_S=${IDLE_S:-10}
SCENES=${SCENES:-$(for f in "$ROOT"/resources/scenes/*.json; do basename "$f" .json; done)}
AIM_FIRST_MS=250  # first menu frame on screen
AIM_FRAME_MS=8    # p99 of a menu frame

for f in "$APP" "$MICRO" "$BARE"; do
  [ -x "$f" ] || { echo "bench: $f is missing; build first: cmake --build $1" >&2; exit 1; }
done
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null || ! command -v taskset >/dev/null; then
  echo "bench: Xvfb, xdotool or taskset is missing; run ./dev setup (it installs xvfb, xauth and xdotool; taskset is util-linux)" >&2
  exit 1
fi

bench_begin

SETTINGS=$TMP/settings.ini
HARD=$TMP/hard.ini  # the balloons spawn twice as often on hard
printf 'DIFICULTAD=2\n' >"$HARD"

# ---- small helpers ------------------------------------------------------------
now_us() { local t=${EPOCHREALTIME/[.,]/}; echo "$t"; }
# The frame times of a stats document, one a line, without the first frame
# (that one is the start-up's and is reported as such).
frames_of() { grep -o '"frame_ms":\[[^]]*\]' "$1" | sed 's/.*\[//; s/\]//' | tr ',' '\n' | tail -n +2; }

# ---- the X server ------------------------------------------------------------
start_xvfb

window() {  # window OUT.json [FLAGS...]: one windowed run at 1920x1080
  local out=$1
  shift
  "$APP" --windowed --size 1920x1080 --settings "${SETTINGS_FILE:-$SETTINGS}" --stats "$out" "$@" >>"$TMP/app.log" 2>&1 ||
    { echo "bench: the app failed ($*):" >&2; tail -n 20 "$TMP/app.log" >&2; exit 1; }
}

# Where the app picks its render path by itself, --accelerated forces the GL one.
# Where frames that show nothing new are skipped, --every-frame draws each one
# afresh, so the scene table gives what a frame costs to draw.
ACCEL=() EVERY=()
"$APP" --help 2>&1 | grep -q -- --accelerated && ACCEL=(--accelerated)
"$APP" --help 2>&1 | grep -q -- --every-frame && EVERY=(--every-frame)

echo "Measuring (about fifteen minutes)..." >&2

# ---- start-up -------------------------------------------------------------------
# Whole process, headless: start, load the menu, draw it, save it, exit.
# One run first, not counted, so every counted run finds the files in the cache.
headless() {
  "$APP" --headless --scene MainMenu --seconds 0 --shot "$TMP/shot.png" --settings "$SETTINGS" >>"$TMP/app.log" 2>&1 ||
    { echo "bench: the headless run failed:" >&2; tail -n 20 "$TMP/app.log" >&2; exit 1; }
}
headless
: >"$TMP/headless.txt"
for _ in $(seq "$RUNS"); do
  t0=$(now_us)
  headless
  t1=$(now_us)
  echo "$(( (t1 - t0) )) 1000" | awk '{printf "%.1f\n", $1/$2}' >>"$TMP/headless.txt"
done

# In a real window: process start to the first frame presented (the app's own
# clock), windowed and full screen, each run beside one of the bare SDL
# program, which opens an OpenGL window and presents one cleared frame.
bare() { "$BARE" "$@" 2>>"$TMP/app.log" || { echo "bench: pollywick_bare_sdl failed ($*):" >&2; tail -n 5 "$TMP/app.log" >&2; exit 1; }; }
window "$TMP/warm.json" --frames 1
bare >/dev/null
: >"$TMP/first.txt"
: >"$TMP/firstdraw.txt"
: >"$TMP/load.txt"
: >"$TMP/firstfull.txt"
: >"$TMP/bare.txt"
: >"$TMP/barefull.txt"
for i in $(seq "$RUNS"); do
  window "$TMP/first$i.json" --frames 1
  field "$TMP/first$i.json" first_frame_ms >>"$TMP/first.txt"
  field "$TMP/first$i.json" scene_load_ms >>"$TMP/load.txt"
  grep -o '"frame_ms":\[[^],]*' "$TMP/first$i.json" | sed 's/.*\[//' >>"$TMP/firstdraw.txt"
  bare >>"$TMP/bare.txt"
  "$APP" --fullscreen --settings "$SETTINGS" --stats "$TMP/full$i.json" --frames 1 >>"$TMP/app.log" 2>&1 ||
    { echo "bench: the app failed (--fullscreen):" >&2; tail -n 20 "$TMP/app.log" >&2; exit 1; }
  field "$TMP/full$i.json" first_frame_ms >>"$TMP/firstfull.txt"
  bare --fullscreen >>"$TMP/barefull.txt"
done

# ---- frame times in the menu -------------------------------------------------------
# With vsync off, so a frame's time is its work and not the wait for the
# refresh; one run with vsync on shows the pacing. Every frame is presented
# (--every-frame): left alone, a still menu is neither drawn nor presented.
framesets() {  # framesets NAME FRAMES [FLAGS...]
  local name=$1 n=$2 loads=$TMP/load.txt
  shift 2
  case " $* " in *" --scene "*) loads=$TMP/load_$(scene_of "$@").txt ;; esac
  : >"$TMP/$name.txt"
  : >"$TMP/$name.rss"
  for i in $(seq "$FRAME_RUNS"); do
    SDL_RENDER_VSYNC=0 window "$TMP/$name$i.json" --frames "$n" "${EVERY[@]}" "$@"
    frames_of "$TMP/$name$i.json" >>"$TMP/$name.txt"
    field "$TMP/$name$i.json" peak_rss_kb >>"$TMP/$name.rss"
    field "$TMP/$name$i.json" scene_load_ms >>"$loads"
  done
}
scene_of() { while [ $# -gt 1 ] && [ "$1" != --scene ]; do shift; done; echo "${2:-}"; }
framesets accel "$FRAMES" "${ACCEL[@]}"
framesets soft "$SOFT_FRAMES" --software
window "$TMP/vsync.json" --frames "$FRAMES" "${EVERY[@]}" "${ACCEL[@]}"
frames_of "$TMP/vsync.json" >"$TMP/vsync.txt"

# ---- the games ------------------------------------------------------------------------
# Scene loads, from a start straight into each game; one run of each first,
# not counted, as for the menu.
GAMES="Game3_Memory Game6_Globos Game1_Frog Game2_Animals Game10_Relacionar Game8_Unir Game7_Words"
for g in $GAMES; do
  window "$TMP/warm_$g.json" --frames 1 --scene "$g"
  : >"$TMP/load_$g.txt"
  : >"$TMP/loadfirst_$g.txt"
  for i in $(seq "$RUNS"); do
    window "$TMP/load_$g$i.json" --frames 1 --scene "$g"
    field "$TMP/load_$g$i.json" scene_load_ms >>"$TMP/load_$g.txt"
    # The scene file plus the first frame, which runs the scripts' start
    # (the spelling game's 137 spoken words) and rasterises the pictures.
    paste -d' ' <(field "$TMP/load_$g$i.json" scene_load_ms) \
      <(grep -o '"frame_ms":\[[^],]*' "$TMP/load_$g$i.json" | sed 's/.*\[//') |
      awk '{print $1 + $2}' >>"$TMP/loadfirst_$g.txt"
  done
done

# Spelling while a letter is dragged: xdotool holds tray letter 0 down and
# circles it over the word for five seconds; the frames from 2 to 5 s of game
# time are kept (the letter is held from about 1 s to 6.5 s).
: >"$TMP/spelling.txt"
: >"$TMP/spelling.rss"
for i in $(seq "$FRAME_RUNS"); do
  SDL_RENDER_VSYNC=0 "$APP" --windowed --size 1920x1080 --settings "$SETTINGS" --stats "$TMP/spelling$i.json" \
    --scene Game7_Words --until 7.5 "${ACCEL[@]}" "${EVERY[@]}" >>"$TMP/app.log" 2>&1 &
  APPPID=$!
  xdotool search --sync --onlyvisible --pid "$APPPID" >/dev/null 2>&1 || true
  sleep 1
  # Tray letter 0 sits at (620, 822) on a 1920x1080 screen. One xdotool for
  # the whole circle, so the drag itself costs the machine little.
  # shellcheck disable=SC2046
  xdotool mousemove 620 822 mousedown 1 $(awk 'BEGIN {
    for (s = 0; s <= 300; s++) printf "mousemove %d %d sleep 0.016 ", 960 + 560 * cos(s / 20), 560 + 150 * sin(s / 20)
  }') mouseup 1
  wait "$APPPID" || { echo "bench: the spelling run failed:" >&2; tail -n 20 "$TMP/app.log" >&2; exit 1; }
  paste -d' ' \
    <(grep -o '"frame_at_s":\[[^]]*\]' "$TMP/spelling$i.json" | sed 's/.*\[//; s/\]//' | tr ',' '\n') \
    <(grep -o '"frame_ms":\[[^]]*\]' "$TMP/spelling$i.json" | sed 's/.*\[//; s/\]//' | tr ',' '\n') |
    awk '$1 >= 2 && $1 < 5 {print $2}' >>"$TMP/spelling.txt"
  field "$TMP/spelling$i.json" peak_rss_kb >>"$TMP/spelling.rss"
done
SPELL_COUNT=$(wc -l <"$TMP/spelling.txt")

# The frog while aiming: with no touch it swings and the water scrolls for good.
framesets frog "$FRAMES" --scene Game1_Frog "${ACCEL[@]}"

# Balloons on hard once the first seconds have filled the screen (the last
# bursts of the first balloons linger for seconds more): each run plays until
# BALLOON_SKIP_MS + BALLOON_KEEP_MS of game time and keeps the frames that
# start after BALLOON_SKIP_MS.
: >"$TMP/balloons.txt"
NEED_MS=$((BALLOON_SKIP_MS + BALLOON_KEEP_MS))
for i in $(seq "$FRAME_RUNS"); do
  SETTINGS_FILE=$HARD SDL_RENDER_VSYNC=0 window "$TMP/balloons$i.json" --scene Game6_Globos "${ACCEL[@]}" "${EVERY[@]}" \
    --until "$(awk -v ms="$NEED_MS" 'BEGIN {print ms / 1000}')"
  frames_after "$TMP/balloons$i.json" "$BALLOON_SKIP_MS" >>"$TMP/balloons.txt"
  if ! grep -q '^DIFICULTAD=2' "$HARD"; then
    echo "bench: the balloon settings lost DIFICULTAD=2" >&2
    exit 1
  fi
  field "$TMP/balloons$i.json" scene_load_ms >>"$TMP/load_Game6_Globos.txt"
done
BALLOON_COUNT=$(wc -l <"$TMP/balloons.txt")

# Word-picture matching while a line is drawn: the mouse goes down on the
# first word and circles over the sky, so the line's free end follows it every
# frame; the frames from 3.5 to 6.5 s of game time are kept.
drag_line() {  # one xdotool process for the whole drag, so it costs the app little
  sleep 2.5
  # shellcheck disable=SC2046 # the words of one command chain
  xdotool mousemove 380 840 mousedown 1 $(awk 'BEGIN {
    for (k = 1; k <= 250; ++k) printf "mousemove %d %d sleep 0.02 ", 700 + 250 * cos(k * 0.09), 630 - 100 * sin(k * 0.09)
  }') mouseup 1
}
: >"$TMP/relacionar.txt"
: >"$TMP/relacionar.rss"
for i in $(seq "$FRAME_RUNS"); do
  drag_line &
  DRAG=$!
  SDL_RENDER_VSYNC=0 window "$TMP/relacionar$i.json" --scene Game10_Relacionar --until 7 "${ACCEL[@]}" "${EVERY[@]}"
  wait "$DRAG"
  frames_after "$TMP/relacionar$i.json" 3500 | awk -v n="$(frames_after "$TMP/relacionar$i.json" 6500 | wc -l)" \
    '{v[NR] = $1} END {for (j = 1; j <= NR - n; ++j) print v[j]}' >>"$TMP/relacionar.txt"
  field "$TMP/relacionar$i.json" peak_rss_kb >>"$TMP/relacionar.rss"
  field "$TMP/relacionar$i.json" scene_load_ms >>"$TMP/load_Game10_Relacionar.txt"
done
RELACIONAR_COUNT=$(wc -l <"$TMP/relacionar.txt")

# Painting: the mouse paints 20 strokes over the page, each a continuous loop,
# so 20 undo steps are held; the frames from 3 to 9 s of game time are kept
# and the peak memory is read at the end.
painting_frames() {  # painting_frames STATS.json: its frames from 3 to 9 s
  frames_after "$1" 3000 | awk -v n="$(frames_after "$1" 9000 | wc -l)" '{v[NR] = $1} END {for (j = 1; j <= NR - n; ++j) print v[j]}'
}
paint_strokes() {
  sleep 2.5
  # shellcheck disable=SC2046 # the words of one command chain
  xdotool $(awk 'BEGIN {
    for (s = 0; s < 20; ++s) {
      printf "mousemove %d %d mousedown 1 ", 960 + 500 * sin(s), 620 + 250 * sin(s * 1.7)
      for (k = 1; k <= 15; ++k) printf "mousemove %d %d sleep 0.02 ", 960 + 520 * sin(s + k * 0.12), 620 + 280 * sin((s + k * 0.12) * 1.7)
      printf "mouseup 1 "
    }
  }')
}
: >"$TMP/paint.txt"
: >"$TMP/paint.rss"
for i in $(seq "$FRAME_RUNS"); do
  rm -f "$TMP/data/pollywick/painting-draft.json"  # each run paints its 20 strokes on a blank page
  paint_strokes &
  DRAG=$!
  SDL_RENDER_VSYNC=0 window "$TMP/paint$i.json" --scene Game4_Paint --until 10 "${ACCEL[@]}" "${EVERY[@]}"
  wait "$DRAG"
  painting_frames "$TMP/paint$i.json" >>"$TMP/paint.txt"
  field "$TMP/paint$i.json" peak_rss_kb >>"$TMP/paint.rss"
done
PAINT_COUNT=$(wc -l <"$TMP/paint.txt")
# The same painting with the save button touched every 0.1 s of game time from
# 3 to 9 s: a save is under way on its thread (a touch during one is ignored)
# through nearly every kept frame.
awk 'BEGIN {for (t = 3; t < 9; t += 0.1) printf "%.1f call Game onClickSave\n", t}' >"$TMP/saves.txt"
: >"$TMP/paintsave.txt"
for i in $(seq "$FRAME_RUNS"); do
  rm -f "$TMP/data/pollywick/painting-draft.json"
  paint_strokes &
  DRAG=$!
  XDG_PICTURES_DIR=$TMP/Pictures SDL_RENDER_VSYNC=0 \
    window "$TMP/paintsave$i.json" --scene Game4_Paint --until 10 --input "$TMP/saves.txt" "${ACCEL[@]}" "${EVERY[@]}"
  wait "$DRAG"
  painting_frames "$TMP/paintsave$i.json" >>"$TMP/paintsave.txt"
done
PAINTSAVE_COUNT=$(wc -l <"$TMP/paintsave.txt")
PAINTSAVE_FILES=$(find "$TMP/Pictures" -name 'picture_*.png' 2>/dev/null | wc -l)

# ---- every scene on both paths, on all cores, on two and on one -------------------
# Each run starts straight into the scene and plays it untouched with vsync
# off; its first SCENE_SKIP frames rasterise the pictures and are dropped.
# Peak memory comes from the all-core runs. The two- and one-core runs take
# the last cores this benchmark may use (taskset), so a bench pinned away
# from other work stays there.
PIN2=$(last_cpus 2)
PIN1=$(last_cpus 1)
scene_run() {  # scene_run SCENE accel|soft all|2|1
  local s=$1 path=$2 cores=$3 out=$TMP/m_$1_$2_$3
  local flags=("${ACCEL[@]}") pin=()
  [ "$path" = soft ] && flags=(--software)
  [ "$cores" = 2 ] && pin=(taskset -c "$PIN2")
  [ "$cores" = 1 ] && pin=(taskset -c "$PIN1")
  SDL_RENDER_VSYNC=0 "${pin[@]}" "$APP" --windowed --size 1920x1080 --settings "$SETTINGS" --stats "$out.json" \
    --scene "$s" --frames "$SCENE_FRAMES" "${EVERY[@]}" "${flags[@]}" >>"$TMP/app.log" 2>&1 ||
    { echo "bench: the app failed ($s, $path, $cores cores):" >&2; tail -n 20 "$TMP/app.log" >&2; exit 1; }
  frames_of "$out.json" | tail -n +"$SCENE_SKIP" >"$out.txt"
}
for s in $SCENES; do
  for path in accel soft; do
    for cores in all 2; do scene_run "$s" "$path" "$cores"; done
  done
  scene_run "$s" soft 1
done
# Pixels drawn a frame as a multiple of the screen's, where the renderer's
# stats count them.
pixels_of() {  # the mean over the run's frames, from the stats' pixels_per_frame
  jq -r '.pixels_per_frame | if type == "object" then .mean elif type == "number" then . else empty end // empty' "$1" 2>/dev/null |
    awk 'NF {printf "%.2f", $1; found = 1} END {if (!found) printf "n/a"}'
}

# ---- the result layer over a game ---------------------------------------------------
# The frog's win layer opened at 0.1 s: its confetti falls from 1.9 s; the
# frames from 2 to 5 s of game time are kept, on the software path (as chosen
# where GL rasterises on the CPU), on all cores and on one. The hand that shows
# the gesture is sent away first, as a child's first touch does: no game is
# won without one.
printf '0.1 call Canvas/Hand hide\n0.1 call Game win\n' >"$TMP/win.txt"
confetti() {  # confetti NAME [PIN...]
  local name=$1
  shift
  : >"$TMP/$name.txt"
  for i in $(seq "$FRAME_RUNS"); do
    SDL_RENDER_VSYNC=0 "$@" "$APP" --windowed --size 1920x1080 --settings "$SETTINGS" --stats "$TMP/$name$i.json" \
      --scene Game1_Frog --until 5 --input "$TMP/win.txt" --software "${EVERY[@]}" >>"$TMP/app.log" 2>&1 ||
      { echo "bench: the confetti run failed:" >&2; tail -n 20 "$TMP/app.log" >&2; exit 1; }
    frames_within "$TMP/$name$i.json" 2 5 >>"$TMP/$name.txt"
  done
}
confetti confetti
confetti confetti1 taskset -c "$PIN1"

# ---- the first start on a new machine ------------------------------------------------
# The menu's peak memory on a first start, in new folders (no settings, no
# cache: nothing known about GL), against the start after it in those folders.
menu_start() {  # menu_start OUT.json: a window started as a family starts it
  "$APP" --windowed --size 1920x1080 --stats "$1" --frames 60 >>"$TMP/app.log" 2>&1 ||
    { echo "bench: the app failed (a start in new folders):" >&2; tail -n 20 "$TMP/app.log" >&2; exit 1; }
}
: >"$TMP/firststart.rss"
: >"$TMP/laterstart.rss"
for i in $(seq 3); do
  (
    own_folders "$TMP/new$i"
    menu_start "$TMP/firststart$i.json"
    menu_start "$TMP/laterstart$i.json"
  )
  field "$TMP/firststart$i.json" peak_rss_kb >>"$TMP/firststart.rss"
  field "$TMP/laterstart$i.json" peak_rss_kb >>"$TMP/laterstart.rss"
done

# ---- the idle menu, and each scene left alone -----------------------------------------
# CPU time of the whole process (all its threads) over IDLE_S seconds of the
# menu as shipped (vsync on), from 3 s after its start, when it has settled.
# It ends by itself a little after it is measured (--until), so a bench
# stopped half way leaves no window behind, and is stopped as soon as it is
# measured; one that ends before stops the bench with its exit code and log.
ticks() {  # ticks PID: CPU ticks so far; fails once the app has ended
  awk '$3 != "Z" {print $14 + $15; found = 1} END {exit !found}' "/proc/$1/stat" 2>/dev/null
}
ended_early() {  # ended_early PID FLAGS...: stops the bench, saying how the app ended
  local pid=$1 code=0
  shift
  wait "$pid" || code=$?
  echo "bench: the app ended (exit $code) before its CPU was measured (${*:-the menu as shipped}); its log ends:" >&2
  tail -n 20 "$TMP/app.log" >&2
  exit 1
}
idle_cpu() {  # idle_cpu [FLAGS...]: percent of one core
  "$APP" --windowed --size 1920x1080 --settings "$SETTINGS" --until "$((IDLE_S + 30))" "$@" >>"$TMP/app.log" 2>&1 &
  local pid=$! a b
  BENCH_PIDS=$pid
  sleep 3
  a=$(ticks "$pid") || ended_early "$pid" "$@"
  sleep "$IDLE_S"
  b=$(ticks "$pid") || ended_early "$pid" "$@"
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  BENCH_PIDS=
  awk -v a="$a" -v b="$b" -v hz="$(getconf CLK_TCK)" -v s="$IDLE_S" 'BEGIN {printf "%.1f", (b - a) / hz / s * 100}'
}
# Every scene as shipped while nobody touches it: what a game costs while it
# plays by itself (the frog aims, balloons rise, fish swim).
for s in $SCENES; do IDLE_S=${SCENE_CPU_S:-8} idle_cpu --scene "$s" >"$TMP/cpu_$s.txt"; done
IDLE_DEFAULT=$(idle_cpu)
IDLE_ACCEL=$(idle_cpu "${ACCEL[@]}")
IDLE_SOFT=$(idle_cpu --software)

ACCEL_NAME="$(field "$TMP/accel1.json" renderer), accelerated=$(field "$TMP/accel1.json" accelerated)"
SOFT_NAME="$(field "$TMP/soft1.json" renderer), accelerated=$(field "$TMP/soft1.json" accelerated)"

# ---- headless micro-benchmarks -------------------------------------------------------
# One file per set of user counters: the CSV writer wants the same ones on
# every row. The spoken clips each in a process of their own, as their memory
# is taken from a process's first load.
for set in "micro:^(MainMenu|Menu|Relacionar|PaintFrameStroke|PaintSave1080)" "paintlat:^PaintMoveToFrame" \
  "paintsave0:^PaintFramesDuringSave/0" "paintsave1:^PaintFramesDuringSave/1" \
  "paintsave2:^PaintFramesDuringSave/2" "dotsload:^DotsLoad" "dots:^DotsLineFollowsFinger" "cold:^SpellingColdStart" \
  "drag:^SpellingDragFrame" "together:^SpeechClipsLoadAll" "onebyone:^SpeechClipsOneByOne" \
  "particles:^Particles8000"; do
  "$MICRO" --benchmark_format=csv --benchmark_filter="${set#*:}" >"$TMP/${set%%:*}.csv" 2>"$TMP/micro.log" ||
    { echo "bench: pollywick_bench failed:" >&2; cat "$TMP/micro.log" >&2; exit 1; }
done
# A painting of N strokes: an undo, and opening the game on its draft; each in
# a process of its own, so peak memory is that painting's; headless (software)
# and in the window with the accelerated renderer.
for n in 10 100 1000 5000; do
  for b in PaintUndo PaintOpen; do
    "$MICRO" --benchmark_format=csv --benchmark_filter="^$b/$n/" >"$TMP/${b}_soft_$n.csv" 2>>"$TMP/micro.log"
    SDL_RENDER_VSYNC=0 POLLYWICK_BENCH_WINDOW=accelerated \
      "$MICRO" --benchmark_format=csv --benchmark_filter="^$b/$n/" >"$TMP/${b}_accel_$n.csv" 2>>"$TMP/micro.log"
  done
done
paintfig() {  # paintfig FILE COUNTER: that counter of the one benchmark in the file
  awk -F, -v c="$2" '/^name,/ {for (i = 1; i <= NF; i++) if ($i == "\"" c "\"") col = i} /^"Paint/ && col {printf "%.0f", $col}' "$1"
}
micro() {  # micro NAME [FILE]: "median unit" of that benchmark's real time
  awk -F, -v n="$1" 'index($1, "\"" n "/") == 1 && $1 ~ /_median"$/ {printf "%.3f %s\n", $3, $5}' "$TMP/${2:-micro}.csv"
}
counter() {  # counter FILE NAME COUNTER [UNIT]: the median of a user counter of that benchmark, or n/a
  awk -F, -v n="$2" -v c="$3" -v u="${4- ms}" 'NR == 1 {for (i = 1; i <= NF; i++) if ($i == "\"" c "\"") col = i}
    index($1, "\"" n "/") == 1 && $1 ~ /_median"$/ && col {printf "%.1f%s", $col, u; found = 1}
    END {if (!found) printf "n/a"}' "$TMP/$1.csv"
}

# ---- the table -----------------------------------------------------------------
row() { printf '%-44s %12s %10s %8s  %s\n' "$@"; }
ms() { awk -v v="$1" 'BEGIN {printf (v == "nan" ? "nan" : "%.1f ms"), v}'; }
ratio() { awk -v v="$1" -v a="$2" 'BEGIN {printf "%.2f", v / a}'; }
kb_mb() { awk -v v="$1" 'BEGIN {printf "%.0f MiB", v / 1024}'; }
mu() { set -- $(micro "$1" "${2:-micro}") n/a ""; printf '%s %s' "$1" "$2"; }  # n/a: a build without that benchmark
mu99() {  # the p99 aggregate of a benchmark that reports one
  awk -F, -v n="$1" 'index($1, "\"" n "/") == 1 && $1 ~ /_p99"$/ {printf "%.3f %s\n", $3, $5}' "$TMP/micro.csv"
}

H=$(median <"$TMP/headless.txt")
F=$(median <"$TMP/first.txt")
FD=$(median <"$TMP/firstdraw.txt")
L=$(median <"$TMP/load.txt")
AM=$(median <"$TMP/accel.txt")
AP=$(pct 99 <"$TMP/accel.txt")
SM=$(median <"$TMP/soft.txt")
SP=$(pct 99 <"$TMP/soft.txt")
VM=$(median <"$TMP/vsync.txt")
VP=$(pct 99 <"$TMP/vsync.txt")
FM=$(median <"$TMP/frog.txt")
FP=$(pct 99 <"$TMP/frog.txt")
BM=$(median <"$TMP/balloons.txt")
BP=$(pct 99 <"$TMP/balloons.txt")
RM=$(median <"$TMP/relacionar.txt")
RP=$(pct 99 <"$TMP/relacionar.txt")
RR=$(median <"$TMP/relacionar.rss")
WM=$(median <"$TMP/spelling.txt")
WP=$(pct 99 <"$TMP/spelling.txt")
WR=$(median <"$TMP/spelling.rss")
AIM_LOAD_MS=100
AIM_RSS_MB=160
PM=$(median <"$TMP/paint.txt")
PP=$(pct 99 <"$TMP/paint.txt")
PR=$(median <"$TMP/paint.rss")
PSM=$(median <"$TMP/paintsave.txt")
PSP=$(pct 99 <"$TMP/paintsave.txt")
AR=$(median <"$TMP/accel.rss")
SR=$(median <"$TMP/soft.rss")

echo
echo "Pollywick benchmarks, $(nproc) cores, Xvfb $DISPLAY 1920x1080x24; medians of $RUNS start-ups; frames: $FRAME_RUNS runs x $FRAMES (accelerated), x $SOFT_FRAMES (software)"
row "measure" "value" "aim" "ratio" "how"
row "-------" "-----" "---" "-----" "---"
row "cold start, headless (whole process)" "$(ms "$H")" "$AIM_FIRST_MS ms" "$(ratio "$H" $AIM_FIRST_MS)" "--headless --scene MainMenu --seconds 0 --shot"
row "cold start to first menu frame, window" "$(ms "$F")" "$AIM_FIRST_MS ms" "$(ratio "$F" $AIM_FIRST_MS)" "first_frame_ms, windowed 1920x1080, vsync as shipped"
row "  of which the first frame's draw" "$(ms "$FD")" "" "" "frame_ms[0]: pictures rasterised into an empty cache"
row "MainMenu load, window" "$(ms "$L")" "" "" "scene_load_ms, all window runs"
for g in $GAMES; do
  row "$g load, window" "$(ms "$(median <"$TMP/load_$g.txt")")" "" "" "scene_load_ms, --scene $g, all its window runs"
done
WL=$(median <"$TMP/loadfirst_Game7_Words.txt")
row "Game7_Words load and first frame, window" "$(ms "$WL")" "$AIM_LOAD_MS ms" "$(ratio "$WL" $AIM_LOAD_MS)" "scene_load_ms + frame_ms[0]: 137 spoken words, the deal, pictures rasterised"
row "menu frame median, accelerated" "$(ms "$AM")" "$AIM_FRAME_MS ms" "$(ratio "$AM" $AIM_FRAME_MS)" "$ACCEL_NAME, vsync off"
row "menu frame p99, accelerated" "$(ms "$AP")" "$AIM_FRAME_MS ms" "$(ratio "$AP" $AIM_FRAME_MS)" "$ACCEL_NAME, vsync off"
row "menu frame median, software" "$(ms "$SM")" "$AIM_FRAME_MS ms" "$(ratio "$SM" $AIM_FRAME_MS)" "$SOFT_NAME (--software), vsync off"
row "menu frame p99, software" "$(ms "$SP")" "$AIM_FRAME_MS ms" "$(ratio "$SP" $AIM_FRAME_MS)" "$SOFT_NAME (--software), vsync off"
row "menu frame median, vsync on" "$(ms "$VM")" "" "" "accelerated as shipped: paced by the refresh"
row "menu frame p99, vsync on" "$(ms "$VP")" "" "" "accelerated as shipped: paced by the refresh"
row "frog frame median, aiming" "$(ms "$FM")" "" "" "$ACCEL_NAME, vsync off, $FRAME_RUNS x $FRAMES frames, no touch"
row "frog frame p99, aiming" "$(ms "$FP")" "" "" "$ACCEL_NAME, vsync off, $FRAME_RUNS x $FRAMES frames, no touch"
row "balloons frame median, hard, full screen" "$(ms "$BM")" "" "" "$ACCEL_NAME, vsync off, DIFICULTAD=2, $BALLOON_COUNT frames from ${BALLOON_SKIP_MS} to ${NEED_MS} ms of play"
row "balloons frame p99, hard, full screen" "$(ms "$BP")" "" "" "$ACCEL_NAME, vsync off, DIFICULTAD=2, $BALLOON_COUNT frames from ${BALLOON_SKIP_MS} to ${NEED_MS} ms of play"
row "matching frame median, drawing a line" "$(ms "$RM")" "" "" "$ACCEL_NAME, vsync off, $RELACIONAR_COUNT frames of a mouse drag"
row "matching frame p99, drawing a line" "$(ms "$RP")" "" "" "$ACCEL_NAME, vsync off, $RELACIONAR_COUNT frames of a mouse drag"
row "peak RSS, matching game" "$(kb_mb "$RR")" "160 MiB" "$(ratio "$(awk -v v="$RR" 'BEGIN {print v / 1024}')" 160)" "peak_rss_kb (VmHWM), Game10_Relacionar with a line drawn"
row "spelling frame median, letter dragged" "$(ms "$WM")" "$AIM_FRAME_MS ms" "$(ratio "$WM" $AIM_FRAME_MS)" "$ACCEL_NAME, vsync off, $SPELL_COUNT frames from 2 to 5 s, xdotool drag"
row "spelling frame p99, letter dragged" "$(ms "$WP")" "$AIM_FRAME_MS ms" "$(ratio "$WP" $AIM_FRAME_MS)" "$ACCEL_NAME, vsync off, $SPELL_COUNT frames from 2 to 5 s, xdotool drag"
row "peak RSS, spelling" "$(kb_mb "$WR")" "$AIM_RSS_MB MiB" "$(awk -v v="$WR" -v a=$AIM_RSS_MB 'BEGIN {printf "%.2f", v / 1024 / a}')" "peak_rss_kb (VmHWM) of the drag runs"
row "painting frame median, painting" "$(ms "$PM")" "" "" "$ACCEL_NAME, vsync off, $PAINT_COUNT frames of 20 mouse strokes"
row "painting frame p99, painting" "$(ms "$PP")" "" "" "$ACCEL_NAME, vsync off, $PAINT_COUNT frames of 20 mouse strokes"
row "painting frame median, saving meanwhile" "$(ms "$PSM")" "" "$(ratio "$PSM" "$PM")" "as above, a save running (touched every 0.1 s): $PAINTSAVE_FILES pictures, $PAINTSAVE_COUNT frames; ratio to no save"
row "painting frame p99, saving meanwhile" "$(ms "$PSP")" "" "$(ratio "$PSP" "$PP")" "as above, a save running; ratio to no save"
row "peak RSS, painting, 20 undo steps" "$(kb_mb "$PR")" "200 MiB" "$(ratio "$(awk -v v="$PR" 'BEGIN {print v / 1024}')" 200)" "peak_rss_kb (VmHWM), Game4_Paint after 20 strokes"
row "peak RSS, accelerated" "$(kb_mb "$AR")" "" "" "peak_rss_kb (VmHWM)"
row "peak RSS, software" "$(kb_mb "$SR")" "" "" "peak_rss_kb (VmHWM)"
row "headless: MainMenu load" "$(mu MainMenuLoad)" "" "" "pollywick_bench, Engine::loadScene"
row "headless: one engine step in the menu" "$(mu MenuStep)" "" "" "pollywick_bench, Engine::step(1/64 s)"
row "headless: one 1920x1080 frame" "$(mu MenuRender1080)" "$AIM_FRAME_MS ms" "$(set -- $(micro MenuRender1080); ratio "$1" $AIM_FRAME_MS)" "pollywick_bench, Engine::render drawn afresh, pictures cached"
row "headless: 1920x1080 frame, unchanged" "$(mu MenuRender1080Unchanged)" "" "" "pollywick_bench, Engine::render, the kept frame shown again"
row "headless: 1920x1080 frame, empty cache" "$(mu MenuRender1080EmptyCache)" "" "" "pollywick_bench, every picture rasterised again"
row "headless: Game10_Relacionar load" "$(mu RelacionarLoad)" "" "" "pollywick_bench, Engine::loadScene"
row "headless: matching frame median, drawing a line" "$(mu RelacionarFrameDrawing)" "" "" "pollywick_bench, step and 1920x1080 draw, the line's end following a finger"
row "headless: matching frame p99, drawing a line" "$(mu99 RelacionarFrameDrawing)" "" "" "pollywick_bench, 300 frames"
row "headless: Game8_Unir load" "$(mu DotsLoad dotsload)" "" "" "pollywick_bench, Engine::loadScene"
row "headless: dots frame, line following" "$(mu DotsLineFollowsFinger dots)" "$AIM_FRAME_MS ms" "$(set -- $(micro DotsLineFollowsFinger dots); ratio "$1" $AIM_FRAME_MS)" "pollywick_bench, a touch move, a step and a 1920x1080 frame"
C="counter cold SpellingColdStart"
row "headless: Game7_Words cold start" "$($C load_ms | awk '{print $1}') + $($C start_ms)" "$AIM_LOAD_MS ms" "" "pollywick_bench: scene file + start (137 clips, deal); then first frame $($C frame_ms)"
row "headless: spelling frame, letter dragged" "$(counter drag SpellingDragFrame median_ms)" "" "" "pollywick_bench, step + 1920x1080 render; p99 $(counter drag SpellingDragFrame p99_ms)"
row "headless: painting frame median, one stroke" "$(mu PaintFrameStroke)" "" "" "pollywick_bench, step and 1920x1080 software draw, a finger painting loops"
row "headless: painting frame p99, one stroke" "$(mu99 PaintFrameStroke)" "" "" "pollywick_bench, 300 frames"
for n in 10 100 1000 5000; do
  for path in soft accel; do
    name=$([ $path = soft ] && echo "software, headless" || echo "accelerated, window")
    row "painting of $n strokes: undo, $path" "$(paintfig "$TMP/PaintUndo_${path}_$n.csv" median_ms) ms" "50 ms" "" "pollywick_bench PaintUndo, $name: the touch to the frame that shows it; peak $(paintfig "$TMP/PaintUndo_${path}_$n.csv" peak_rss_mb) MiB"
    row "painting of $n strokes: opening, $path" "$(paintfig "$TMP/PaintOpen_${path}_$n.csv" median_ms) ms" "" "" "pollywick_bench PaintOpen, $name: load, draft read, first frame; draft $(paintfig "$TMP/PaintOpen_${path}_$n.csv" draft_kb) KiB"
  done
done
row "headless: 1920x1080 picture save" "$(mu PaintSave1080)" "" "" "pollywick_bench, 20 strokes drawn, PNG encoded, written and linked into place"
row "headless: 8,000 particles" "$(mu Particles8000 particles)" "8 ms" "$(set -- $(micro Particles8000 particles); ratio "$1" 8)" "pollywick_bench, software, over the menu, 1920x1080: half star pictures, half strips ($(counter particles Particles8000 screens_drawn ' screens') drawn)"
C="counter paintlat PaintMoveToFrame"
row "headless: touch move to the frame showing it" "$($C median_ms)" "" "" "pollywick_bench: move, step, 1920x1080 draw until the new end shows; p99 $($C p99_ms), frames $($C frames_median "") (max $($C frames_max ""))"
C="counter paintsave0 PaintFramesDuringSave/0"
S="counter paintsave1 PaintFramesDuringSave/1"
row "headless: painting frame, no save" "$($C median_ms)" "" "" "pollywick_bench, a page of 20 strokes and a finger painting; p99 $($C p99_ms)"
row "headless: painting frame, saving meanwhile" "$($S median_ms)" "" "" "the same, the save button touched as each 1920x1080 save ends ($($S saves "") saves, flash and toast drawn); p99 $($S p99_ms)"
S="counter paintsave2 PaintFramesDuringSave/2"
row "headless: painting frame, save thread alone" "$($S median_ms)" "" "" "the same, the save's thread restarted as it ends, no flash or toast ($($S saves "") saves); p99 $($S p99_ms)"

BW=$(median <"$TMP/bare.txt")
BF=$(median <"$TMP/barefull.txt")
FF=$(median <"$TMP/firstfull.txt")
row "start-up to first frame / bare SDL, window" "$(ratio "$F" "$BW")" "1.25" "" "app $(ms "$F") against bare $(ms "$BW"), medians of $RUNS interleaved runs"
row "start-up to first frame / bare SDL, full" "$(ratio "$FF" "$BF")" "1.25" "" "app $(ms "$FF") against bare $(ms "$BF"), --fullscreen, medians of $RUNS"
CM=$(median <"$TMP/confetti.txt")
CP=$(pct 99 <"$TMP/confetti.txt")
CP1=$(pct 99 <"$TMP/confetti1.txt")
row "result layer confetti frame median" "$(ms "$CM")" "" "" "$SOFT_NAME, vsync off, Game1_Frog won at 0.1 s, frames from 2 to 5 s, $(nproc) cores"
row "result layer confetti frame p99" "$(ms "$CP")" "8 ms" "$(ratio "$CP" 8)" "the same, $(nproc) cores"
row "result layer confetti frame p99, 1 core" "$(ms "$CP1")" "16.7 ms" "$(ratio "$CP1" 16.7)" "the same, taskset -c $PIN1"
FS=$(median <"$TMP/firststart.rss")
LS=$(median <"$TMP/laterstart.rss")
row "peak RSS, menu, first start" "$(kb_mb "$FS")" "" "$(ratio "$FS" "$LS")" "as shipped, new HOME and XDG folders: no settings, no cache; ratio to a later start"
row "peak RSS, menu, later start" "$(kb_mb "$LS")" "" "" "as shipped, the next start in those folders"
row "idle menu CPU, as shipped" "$IDLE_DEFAULT %" "2 %" "$(ratio "$IDLE_DEFAULT" 2)" "of one core, whole process, ${IDLE_S} s from 3 s after start, vsync on"
row "idle menu CPU, accelerated" "$IDLE_ACCEL %" "2 %" "$(ratio "$IDLE_ACCEL" 2)" "the same with ${ACCEL[*]:-the default (accelerated) path}"
row "idle menu CPU, software" "$IDLE_SOFT %" "2 %" "$(ratio "$IDLE_SOFT" 2)" "the same with --software"
C="counter together SpeechClipsLoadAll"
row "137 clips loaded together" "$($C ready_ms)" "100 ms" "" "pollywick_bench: loadClips, then every clip ready to play; the call returns in $($C call_ms)"
row "  memory they hold" "$($C held_mib " MiB")" "10 MiB" "" "RSS growth once ready (peak during the load $($C peak_mib " MiB"))"
C="counter onebyone SpeechClipsOneByOne"
row "137 clips loaded one by one" "$($C ready_ms)" "" "" "pollywick_bench: loadClip and its length, each in turn on one thread; held $($C held_mib " MiB")"

echo
echo "Every scene at 1920x1080, vsync off, untouched: frame ms median / p99 of $((SCENE_FRAMES - SCENE_SKIP)) frames a run (the first $SCENE_SKIP dropped); 2 cores: taskset -c $PIN2, 1 core: taskset -c $PIN1"
srow() { printf '%-20s %14s %14s %14s %14s %14s %8s %8s %6s %7s %6s\n' "$@"; }
# Frames of a run that missed the renderer's cache, and the most it held (MiB), where the stats say.
misses() { jq -r '.texture_cache | if . then "\(.missed_frames)/\(.peak_mib | round)" else "n/a" end' "$1" 2>/dev/null || echo n/a; }
mp() { printf '%s / %s' "$(median <"$1" | awk '{printf "%.1f", $1}')" "$(pct 99 <"$1" | awk '{printf "%.1f", $1}')"; }
mib() { awk -v v="$(field "$1" peak_rss_kb)" 'BEGIN {printf "%.0f", v / 1024}'; }
srow "scene" "accel, $(nproc) cores" "accel, 2 cores" "soft, $(nproc) cores" "soft, 2 cores" "soft, 1 core" "MiB acc" "MiB soft" "CPU %" "px/scr" "miss"
for s in $SCENES; do
  m=$TMP/m_$s
  srow "$s" "$(mp "${m}_accel_all.txt")" "$(mp "${m}_accel_2.txt")" "$(mp "${m}_soft_all.txt")" "$(mp "${m}_soft_2.txt")" \
    "$(mp "${m}_soft_1.txt")" "$(mib "${m}_accel_all.json")" "$(mib "${m}_soft_all.json")" "$(cat "$TMP/cpu_$s.txt")" \
    "$(pixels_of "${m}_soft_all.json")" "$(misses "${m}_soft_all.json")"
done
echo "accel: $(field "$TMP/m_MainMenu_accel_all.json" renderer) ${ACCEL[*]} ${EVERY[*]}; soft: $(field "$TMP/m_MainMenu_soft_all.json" renderer) --software; MiB: peak RSS (VmHWM) of the all-core run; CPU %: of one core, as shipped (vsync on), untouched, ${SCENE_CPU_S:-8} s from 3 s after start; px/scr: pixels drawn a frame / the screen's on the software path, n/a where the renderer does not count them; miss: frames of the software run that missed the texture cache / the most it held, MiB"
