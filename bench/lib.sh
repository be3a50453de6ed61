# What the window benchmarks share; sourced by bench/*.sh, never run.
# bench_begin makes TMP (gone at exit, with the X server and any PID in
# BENCH_PIDS) and points HOME, every XDG folder, the pictures folder and
# sound away from the user's.
. "$(dirname "${BASH_SOURCE[0]}")/../tools/own_folders.sh"

# bench_args "$@": the one argument, a build folder; sets BUILD and APP and
# stops with a usage line otherwise, or when the app is not built.
bench_args() {
  if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
    echo "usage: $0 BUILD_DIR"
    sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"
    exit 0
  fi
  if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
  fi
  BUILD=$(cd "$1" && pwd)
  APP=$BUILD/pollywick
  [ -x "$APP" ] || { echo "bench: $APP is missing; build first: cmake --build $1" >&2; exit 1; }
}

# need TOOL...: stops, saying how to get them, when a tool is missing.
need() {
  local t
  for t in "$@"; do
    command -v "$t" >/dev/null || { echo "bench: $t is missing; run ./dev setup" >&2; exit 1; }
  done
}

bench_begin() {
  TMP=$(mktemp -d)
  XPID=
  BENCH_PIDS=
  trap bench_cleanup EXIT
  own_folders "$TMP"
  export SDL_AUDIODRIVER=dummy
  unset WAYLAND_DISPLAY
}

bench_cleanup() {
  local p
  for p in $BENCH_PIDS; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null && wait "$XPID" 2>/dev/null
  rm -rf "$TMP"
}

# An Xvfb of 1920x1080 on a free display (-displayfd), so a desktop or
# another run is left alone.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$TMP/display" >"$TMP/xvfb.log" 2>&1 &
  XPID=$!
  for _ in $(seq 100); do
    [ -s "$TMP/display" ] && break
    kill -0 "$XPID" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$TMP/display" ] || { echo "bench: Xvfb did not start:" >&2; cat "$TMP/xvfb.log" >&2; exit 1; }
  export DISPLAY=:$(head -n1 "$TMP/display")
  export SDL_VIDEODRIVER=x11
}

# The last N processors this process may run on, as taskset takes them: a
# benchmark confined to a few cores keeps its one- and two-core runs inside them.
last_cpus() {
  awk '/^Cpus_allowed_list/ {print $2}' /proc/self/status | tr ',' '\n' |
    awk -F- '{if (NF == 1) print $1; else for (i = $1; i <= $2; i++) print i}' | tail -n "$1" | paste -sd, -
}

# Median / nearest-rank percentile of the numbers on stdin.
median() { sort -g | awk '{v[NR]=$1} END {if (!NR) {print "nan"; exit} print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
pct() { sort -g | awk -v p="$1" '{v[NR]=$1} END {if (!NR) {print "nan"; exit} i=int(NR*p/100); if (i<NR*p/100) i++; if (i<1) i=1; print v[i]}'; }
# One scalar of a one-line stats document.
field() { grep -o "\"$2\":[^,}]*" "$1" | head -n1 | cut -d: -f2- | tr -d '"'; }
# The frame times of a stats document whose frames start at FROM_MS of game
# time or later.
frames_after() {
  paste -d' ' \
    <(grep -o '"frame_at_s":\[[^]]*\]' "$1" | sed 's/.*\[//; s/\]//' | tr ',' '\n') \
    <(grep -o '"frame_ms":\[[^]]*\]' "$1" | sed 's/.*\[//; s/\]//' | tr ',' '\n') |
    awk -v from="$2" '$1 * 1000 >= from {print $2}'
}

# The frame times of a stats document from FROM_S to TO_S seconds of game time.
frames_within() {
  paste -d' ' \
    <(grep -o '"frame_at_s":\[[^]]*\]' "$1" | sed 's/.*\[//; s/\]//' | tr ',' '\n') \
    <(grep -o '"frame_ms":\[[^]]*\]' "$1" | sed 's/.*\[//; s/\]//' | tr ',' '\n') |
    awk -v from="$2" -v to="$3" '$1 >= from && $1 < to {print $2}'
}
