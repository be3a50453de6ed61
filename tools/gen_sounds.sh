#!/usr/bin/env bash
# Synthesises the games' sound effects with sox, so no recordings are shipped.
#
# Usage: gen_sounds.sh OUTDIR      -> OUTDIR/sounds/NAME.ogg
#
# Everything is soft sines and filtered noise with gentle envelopes: small
# children hear these hundreds of times.  Files newer than this script are
# kept, so re-running is cheap.
set -euo pipefail
case "${1:-}" in -h | --help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;; esac

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
self="$here/$(basename "${BASH_SOURCE[0]}")"

if [[ $# -ne 1 ]]; then
    echo "usage: gen_sounds.sh OUTDIR" >&2
    exit 2
fi
dest="$1/sounds"

if ! command -v sox >/dev/null 2>&1; then
    echo "gen_sounds.sh: 'sox' is missing; install it (Debian: apt-get install sox libsox-fmt-all)" >&2
    exit 1
fi
if ! sox -h 2>/dev/null | grep -qw vorbis; then
    echo "gen_sounds.sh: sox cannot write Ogg Vorbis; install libsox-fmt-all" >&2
    exit 1
fi

RATE=44100
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# gen OUT.wav SYNTH-AND-EFFECT-ARGS...  (from silence, mono)
gen() {
    local out="$1"; shift
    sox -n -r "$RATE" -c 1 -b 16 "$out" "$@"
}

# note OUT.wav SECONDS HZ: a bell-ish tone (sine plus a quiet octave) that
# rings down, for chimes and tunes.
note() {
    local out="$1" dur="$2" hz="$3"
    sox -r "$RATE" -c 2 -n -c 1 -b 16 "$out" \
        synth "$dur" sine "$hz" sine "$(awk -v f="$hz" 'BEGIN{print f*2}')" \
        remix 1v0.8,2v0.2 fade h 0.006 fade l 0 "$dur" "$(awk -v d="$dur" 'BEGIN{print d-0.01}')"
}

# at OUT.wav SECONDS IN.wav: IN delayed by SECONDS.
at() { sox "$3" "$1" pad "$2" 0; }

# mix OUT.wav IN.wav...: sum the inputs (lengths may differ).
mix() {
    local out="$1"; shift
    if [[ $# -eq 1 ]]; then cp "$1" "$out"; else sox -m "$@" "$out"; fi
}

make_touch() { # soft "bloop": short upward sine glide
    gen "$1" synth 0.08 sine 420/760 gain -3 fade h 0.006 0.08 0.05 lowpass 2000
}

make_success() { # two bright chime notes going up a fourth; over in 0.4 s, so
    # the last pair's chime has rung out before the win fanfare comes in
    note "$work/a.wav" 0.28 784
    note "$work/b0.wav" 0.3 1046.5
    at "$work/b.wav" 0.1 "$work/b0.wav"
    mix "$1" "$work/a.wav" "$work/b.wav"
}

make_fail() { # soft low "boop" sliding down, short
    gen "$1" synth 0.22 sine 330/220 gain -3 fade h 0.03 0.22 0.12 lowpass 900
}

make_pop() { # balloon pop: tiny noise burst plus a low thump, fast decay
    gen "$work/n.wav" synth 0.07 pinknoise gain -6 fade l 0 0.07 0.068 sinc 300-5000
    gen "$work/t.wav" synth 0.07 sine 180/90 fade l 0 0.07 0.066
    mix "$1" "$work/n.wav" "$work/t.wav"
}

make_splash() { # water: a swoosh of filtered noise with a few droplets
    gen "$work/n.wav" synth 0.42 pinknoise gain -6 sinc 400-3500 fade h 0.025 0.42 0.34
    local i=0 t f t_f
    local parts=("$work/n.wav")
    for t_f in 0.06:900 0.15:1300 0.24:1100 0.31:1600; do
        t="${t_f%%:*}" f="${t_f##*:}"
        gen "$work/d$i.wav" synth 0.05 sine "$f/$(awk -v f="$f" 'BEGIN{print f*1.8}')" fade h 0.003 0.05 0.04 vol 0.35
        at "$work/dd$i.wav" "$t" "$work/d$i.wav"
        parts+=("$work/dd$i.wav")
        i=$((i + 1))
    done
    mix "$1" "${parts[@]}"
}

make_honk() { # friendly toy horn: two soft "honk"s on a third
    sox -r "$RATE" -c 2 -n -c 1 -b 16 "$work/h.wav" synth 0.2 square 370 square 466 remix 1,2 gain -9 \
        lowpass 1100 lowpass 1100 fade h 0.02 0.2 0.06
    sox "$work/h.wav" "$work/hp.wav" pad 0 0.07
    sox "$work/hp.wav" "$work/h.wav" "$1"
}

make_win() { # happy arpeggio C E G C E, then a little sparkle
    # The first note waits a moment: the layer opens as the last chime ends.
    local lead=0.22
    local parts=() i=0 t hz t_hz
    for t_hz in 0:523.25 0.12:659.25 0.24:783.99 0.36:1046.5 0.48:1318.5; do
        t="${t_hz%%:*}" hz="${t_hz##*:}"
        note "$work/w$i.wav" "$([[ $i -eq 4 ]] && echo 1.0 || echo 0.5)" "$hz"
        at "$work/ww$i.wav" "$(awk -v t="$t" -v l="$lead" 'BEGIN{print t+l}')" "$work/w$i.wav"
        parts+=("$work/ww$i.wav")
        i=$((i + 1))
    done
    for t_hz in 0.62:3136 0.74:3951 0.86:3520 0.98:4699 1.1:4186; do
        t="${t_hz%%:*}" hz="${t_hz##*:}"
        gen "$work/s$i.wav" synth 0.25 sine "$hz" fade h 0.004 fade l 0 0.25 0.24 vol 0.18
        at "$work/ss$i.wav" "$(awk -v t="$t" -v l="$lead" 'BEGIN{print t+l}')" "$work/s$i.wav"
        parts+=("$work/ss$i.wav")
        i=$((i + 1))
    done
    mix "$work/arp.wav" "${parts[@]}"
    # The ringing notes pile up into peaks; a soft limiter lets the tune be
    # heard fuller without clipping.
    sox "$work/arp.wav" "$1" norm -3 compand 0.001,0.1 -70,-70,-30,-30,0,-20 0 -90 0.001
}

make_lose() { # gentle "aww": three soft notes going down, the last sagging; short
    gen "$work/l0.wav" synth 0.2 sine 392 fade h 0.03 0.2 0.08
    gen "$work/l1.wav" synth 0.2 sine 329.6 fade h 0.03 0.2 0.08
    gen "$work/l2.wav" synth 0.34 sine 261.6/235 fade h 0.03 0.34 0.24
    sox "$work/l0.wav" "$work/l1.wav" "$work/l2.wav" "$1" gain -3 lowpass 1200
}

make_car_start() { # a toy engine waking up: a soft putt-putt that revs up a little
    gen "$1" synth 0.9 sawtooth 55/92 gain -8 tremolo 15 70 lowpass 520 lowpass 520 fade h 0.06 0.9 0.35
}

make_car_bump() { # a car bumps another: a soft rubbery "bonk", low and short
    gen "$work/b.wav" synth 0.24 sine 210/95 fade h 0.004 0.24 0.2 lowpass 1000
    gen "$work/n.wav" synth 0.06 brownnoise gain -10 fade h 0.002 0.06 0.05 lowpass 700
    mix "$1" "$work/b.wav" "$work/n.wav"
}

make_car_spin() { # a slippery swirl: a dizzy "wheee" that winds down
    gen "$work/s.wav" synth 0.95 sine 880/300 tremolo 9 45 fade h 0.02 0.95 0.35 lowpass 2400
    gen "$work/o.wav" synth 0.95 sine 1320/450 tremolo 9 45 fade h 0.02 0.95 0.35 lowpass 2400 vol 0.25
    mix "$1" "$work/s.wav" "$work/o.wav"
}

make_car_finish() { # over the finish line: the horn twice, then two bright chime notes
    make_honk "$work/hk.wav"
    note "$work/c0.wav" 0.5 1046.5
    note "$work/c1.wav" 0.8 1568
    at "$work/c0d.wav" 0.5 "$work/c0.wav"
    at "$work/c1d.wav" 0.64 "$work/c1.wav"
    mix "$1" "$work/hk.wav" "$work/c0d.wav" "$work/c1d.wav"
}

make_flip() { # card flip: a tiny airy flick
    gen "$work/f.wav" synth 0.06 pinknoise gain -6 sinc 1500-6000 fade h 0.008 0.06 0.045
    gen "$work/c.wav" synth 0.06 sine 1400/700 fade l 0 0.06 0.055 vol 0.4
    mix "$1" "$work/f.wav" "$work/c.wav"
}

make_jump() { # "boing": rising glide with a wobble
    gen "$1" synth 0.3 sine 180/720 gain -3 tremolo 22 35 fade h 0.01 0.3 0.12 lowpass 2500
}

make_outline() { # the outline closes: a quick rising run of bells and a soft shimmer
    local parts=() i=0 t hz t_hz
    for t_hz in 0:659.25 0.07:783.99 0.14:987.77 0.21:1174.66 0.28:1567.98; do
        t="${t_hz%%:*}" hz="${t_hz##*:}"
        note "$work/c$i.wav" "$([[ $i -eq 4 ]] && echo 1.1 || echo 0.4)" "$hz"
        at "$work/cc$i.wav" "$t" "$work/c$i.wav"
        parts+=("$work/cc$i.wav")
        i=$((i + 1))
    done
    gen "$work/sh.wav" synth 0.9 sine 2637 sine 3136 remix 1,2 tremolo 14 60 fade h 0.2 0.9 0.6 vol 0.12
    at "$work/shd.wav" 0.3 "$work/sh.wav"
    parts+=("$work/shd.wav")
    mix "$1" "${parts[@]}"
}

make_egg() { # an egg lands in the basket: a soft pop and a bright little "ding-ding"
    gen "$work/p.wav" synth 0.05 sine 300/600 fade h 0.004 0.05 0.04 vol 0.5
    note "$work/e0.wav" 0.3 1174.7
    note "$work/e1.wav" 0.42 1568
    at "$work/e0d.wav" 0.03 "$work/e0.wav"
    at "$work/e1d.wav" 0.11 "$work/e1.wav"
    mix "$1" "$work/p.wav" "$work/e0d.wav" "$work/e1d.wav"
}

make_stone() { # a stone in the basket: a soft wooden "tock", low and short
    gen "$work/t.wav" synth 0.16 sine 260/140 fade h 0.003 0.16 0.14 lowpass 1200
    gen "$work/n.wav" synth 0.05 brownnoise gain -10 fade h 0.002 0.05 0.045 lowpass 800
    mix "$1" "$work/t.wav" "$work/n.wav"
}

make_snake() { # a snake: a quiet hiss, then a dizzy little wobble going down
    gen "$work/h.wav" synth 0.3 pinknoise gain -14 sinc 2500-7000 fade h 0.05 0.3 0.15
    gen "$work/w0.wav" synth 0.6 sine 520/260 tremolo 7 60 fade h 0.02 0.6 0.3 lowpass 1500 vol 0.7
    at "$work/w.wav" 0.2 "$work/w0.wav"
    mix "$1" "$work/h.wav" "$work/w.wav"
}

make_complete() { # a board done: three quick notes up, G C E, ringing out
    local parts=() i=0 t hz t_hz
    for t_hz in 0:783.99 0.1:1046.5 0.2:1318.5; do
        t="${t_hz%%:*}" hz="${t_hz##*:}"
        note "$work/c$i.wav" "$([[ $i -eq 2 ]] && echo 0.7 || echo 0.35)" "$hz"
        at "$work/cc$i.wav" "$t" "$work/c$i.wav"
        parts+=("$work/cc$i.wav")
        i=$((i + 1))
    done
    mix "$1" "${parts[@]}"
}

make_snap() { # a piece clicks into its place: a soft wooden "tock", then a little bell
    gen "$work/k.wav" synth 0.05 pinknoise gain -8 sinc 600-3000 fade h 0.002 0.05 0.045
    gen "$work/t.wav" synth 0.07 sine 520/300 fade l 0 0.07 0.065 vol 0.8
    note "$work/d0.wav" 0.5 1318.5
    at "$work/d.wav" 0.05 "$work/d0.wav"
    mix "$1" "$work/k.wav" "$work/t.wav" "$work/d.wav"
}

make_tada() { # a board done: "ta-da!" up to a ringing chord, with a sprinkle on top
    local parts=() i=0 t hz t_hz
    note "$work/n0.wav" 0.25 783.99
    note "$work/n1.wav" 0.25 1046.5
    at "$work/nn1.wav" 0.11 "$work/n1.wav"
    parts+=("$work/n0.wav" "$work/nn1.wav")
    for hz in 1318.5 1568 2093; do
        note "$work/c$i.wav" 0.9 "$hz"
        at "$work/cc$i.wav" 0.24 "$work/c$i.wav"
        parts+=("$work/cc$i.wav")
        i=$((i + 1))
    done
    for t_hz in 0.4:3136 0.5:3951 0.6:4699; do
        t="${t_hz%%:*}" hz="${t_hz##*:}"
        gen "$work/s$i.wav" synth 0.2 sine "$hz" fade h 0.004 fade l 0 0.2 0.19 vol 0.15
        at "$work/ss$i.wav" "$t" "$work/s$i.wav"
        parts+=("$work/ss$i.wav")
        i=$((i + 1))
    done
    mix "$1" "${parts[@]}"
}

make_fish_catch() { # a fish on the hook: a little splash, then a bright "ding-ding" going up
    make_splash "$work/sp.wav"
    sox "$work/sp.wav" "$work/spq.wav" vol 0.6
    note "$work/c0.wav" 0.3 880
    note "$work/c1.wav" 0.5 1318.5
    at "$work/c0d.wav" 0.08 "$work/c0.wav"
    at "$work/c1d.wav" 0.18 "$work/c1.wav"
    mix "$1" "$work/spq.wav" "$work/c0d.wav" "$work/c1d.wav"
}

make_fish_oops() { # something that is not a fish: two soft bubbles and a low "bloop" going down
    gen "$work/b0.wav" synth 0.07 sine 500/900 fade h 0.005 0.07 0.05 vol 0.4
    gen "$work/b1.wav" synth 0.07 sine 620/1100 fade h 0.005 0.07 0.05 vol 0.35
    gen "$work/lo.wav" synth 0.36 sine 300/180 fade h 0.03 0.36 0.2 lowpass 900
    at "$work/b1d.wav" 0.09 "$work/b1.wav"
    at "$work/lod.wav" 0.14 "$work/lo.wav"
    mix "$1" "$work/b0.wav" "$work/b1d.wav" "$work/lod.wav"
}

make_fish_jelly() { # a jellyfish: a small surprised "oo-eep!", wobbling up, soft and round
    gen "$work/j0.wav" synth 0.16 sine 420/560 tremolo 18 30 fade h 0.02 0.16 0.06 lowpass 1800
    gen "$work/j1.wav" synth 0.3 sine 620/940 tremolo 14 40 fade h 0.02 0.3 0.16 lowpass 2200
    at "$work/j1d.wav" 0.15 "$work/j1.wav"
    mix "$1" "$work/j0.wav" "$work/j1d.wav"
}

make_shutter() { # a toy camera: a soft double click and a bright little ding
    gen "$work/k1.wav" synth 0.03 pinknoise fade h 0.001 0.03 0.025 lowpass 3000
    at "$work/k2.wav" 0.07 "$work/k1.wav"
    note "$work/d0.wav" 0.5 1568
    at "$work/d.wav" 0.12 "$work/d0.wav"
    mix "$1" "$work/k1.wav" "$work/k2.wav" "$work/d.wav"
}

make_wipe() { # the page wiped clean: a soft swoosh of filtered noise
    gen "$1" synth 0.5 pinknoise fade q 0.15 0.5 0.3 bandpass 1200 900 gain -4
}

make_undo() { # one step back: a short downward glide
    gen "$1" synth 0.12 sine 700/420 gain -3 fade h 0.006 0.12 0.07 lowpass 2000
}

# loudness FILE.wav: an approximate momentary loudness in dB: the loudest
# 400 ms window of the signal weighted roughly as the ear hears it (a
# high-pass and a treble shelf standing in for K-weighting). A clip shorter
# than the window counts with the silence after it, as a listener hears it.
loudness() {
    sox -V1 "$1" -t wav - pad 0 0.4 | sox -t wav - -n highpass 60 treble 4 1500 stats -w 0.4 2>&1 |
        awk '/RMS Pk dB/ {print $4}'
}
peak() { sox "$1" -n stats 2>&1 | awk '/Pk lev dB/ {print $4}'; }

# name:target loudness. Neutral sounds sit at -21; success and win a little
# above; fail, lose and the bad catches soft; the very frequent touch and
# flip lower. No sound peaks above -1 dBFS: a short click that cannot reach
# its target that way stays a little under it.
sounds="touch:-25 success:-19 fail:-27 pop:-21 splash:-21 honk:-21 win:-19 lose:-27 flip:-25 jump:-21 egg:-21 stone:-25 snake:-23 complete:-21 outline:-21"
# The shape puzzle plays two snaps at once, so each sits lower; its ta-da is a win.
sounds="$sounds snap:-27 tada:-19"

# The driving game's engine, bump, swirl and finish line.
sounds="$sounds car_start:-23 car_bump:-23 car_spin:-21 car_finish:-19"
# The fishing game: a fish caught (a success), anything else, a jellyfish (both soft).
sounds="$sounds fish_catch:-19 fish_oops:-27 fish_jelly:-25"
# Painting: the save, the page wiped clean, a step back (frequent, so soft).
sounds="$sounds shutter:-21 wipe:-25 undo:-25"

mkdir -p "$dest"
made=0 total=0
for entry in $sounds; do
    name="${entry%%:*}" target="${entry##*:}"
    out="$dest/$name.ogg"
    total=$((total + 1))
    [[ -f "$out" && "$out" -nt "$self" ]] && continue
    rm -f "$work"/*.wav
    "make_$name" "$work/raw.wav"
    # A 5 ms fade-in on top keeps any sound from starting with a click.
    sox "$work/raw.wav" "$work/faded.wav" fade 0.005
    gain="$(awk -v t="$target" -v l="$(loudness "$work/faded.wav")" -v p="$(peak "$work/faded.wav")" \
        'BEGIN { g = t - l; if (p + g > -1) g = -1 - p; printf "%.2f", g }')"
    tmp="$dest/.$name.$$.tmp.ogg"
    sox "$work/faded.wav" -C 5 "$tmp" gain "$gain" || { rm -f "$tmp"; exit 1; }
    mv -f "$tmp" "$out"
    made=$((made + 1))
done
echo "gen_sounds.sh: $total sounds in $dest ($made made, $((total - made)) up to date)"
