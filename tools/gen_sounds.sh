#!/usr/bin/env bash
# Synthesises the games' sound effects with sox, so no recordings are shipped.
#
# Usage: gen_sounds.sh OUTDIR      -> OUTDIR/sounds/NAME.ogg
#
# Everything is soft sines and filtered noise with gentle envelopes: small
# children hear these hundreds of times.  Files newer than this script are
# kept, so re-running is cheap.
set -euo pipefail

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

make_success() { # two bright chime notes going up a fourth
    note "$work/a.wav" 0.45 784
    note "$work/b0.wav" 0.6 1046.5
    at "$work/b.wav" 0.13 "$work/b0.wav"
    mix "$1" "$work/a.wav" "$work/b.wav"
}

make_fail() { # soft low "boop" sliding down
    gen "$1" synth 0.34 sine 330/200 gain -3 fade h 0.03 0.34 0.18 lowpass 900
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
    local parts=() i=0 t hz t_hz
    for t_hz in 0:523.25 0.12:659.25 0.24:783.99 0.36:1046.5 0.48:1318.5; do
        t="${t_hz%%:*}" hz="${t_hz##*:}"
        note "$work/w$i.wav" "$([[ $i -eq 4 ]] && echo 1.0 || echo 0.5)" "$hz"
        at "$work/ww$i.wav" "$t" "$work/w$i.wav"
        parts+=("$work/ww$i.wav")
        i=$((i + 1))
    done
    for t_hz in 0.62:3136 0.74:3951 0.86:3520 0.98:4699 1.1:4186; do
        t="${t_hz%%:*}" hz="${t_hz##*:}"
        gen "$work/s$i.wav" synth 0.25 sine "$hz" fade h 0.004 fade l 0 0.25 0.24 vol 0.18
        at "$work/ss$i.wav" "$t" "$work/s$i.wav"
        parts+=("$work/ss$i.wav")
        i=$((i + 1))
    done
    mix "$1" "${parts[@]}"
}

make_lose() { # gentle "aww": three soft notes going down, the last sagging
    gen "$work/l0.wav" synth 0.3 sine 392 fade h 0.03 0.3 0.12
    gen "$work/l1.wav" synth 0.3 sine 329.6 fade h 0.03 0.3 0.12
    gen "$work/l2.wav" synth 0.45 sine 261.6/235 fade h 0.03 0.45 0.3
    sox "$work/l0.wav" "$work/l1.wav" "$work/l2.wav" "$1" gain -3 lowpass 1200
}

make_flip() { # card flip: a tiny airy flick
    gen "$work/f.wav" synth 0.06 pinknoise gain -6 sinc 1500-6000 fade h 0.008 0.06 0.045
    gen "$work/c.wav" synth 0.06 sine 1400/700 fade l 0 0.06 0.055 vol 0.4
    mix "$1" "$work/f.wav" "$work/c.wav"
}

make_jump() { # "boing": rising glide with a wobble
    gen "$1" synth 0.3 sine 180/720 gain -3 tremolo 22 35 fade h 0.01 0.3 0.12 lowpass 2500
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

# name:peak dBFS (the very frequent touch and flip sit lower)
sounds="touch:-12 success:-6 fail:-6 pop:-6 splash:-6 honk:-6 win:-6 lose:-6 flip:-12 jump:-6 egg:-6 stone:-9 snake:-8 complete:-8 shutter:-8 wipe:-10 undo:-12"

mkdir -p "$dest"
made=0 total=0
for entry in $sounds; do
    name="${entry%%:*}" peak="${entry##*:}"
    out="$dest/$name.ogg"
    total=$((total + 1))
    [[ -f "$out" && "$out" -nt "$self" ]] && continue
    rm -f "$work"/*.wav
    "make_$name" "$work/raw.wav"
    tmp="$dest/.$name.$$.tmp.ogg"
    # A 5 ms fade-in on top keeps any sound from starting with a click.
    sox "$work/raw.wav" -C 5 "$tmp" fade 0.005 norm "$peak" || { rm -f "$tmp"; exit 1; }
    mv -f "$tmp" "$out"
    made=$((made + 1))
done
echo "gen_sounds.sh: $total sounds in $dest ($made made, $((total - made)) up to date)"
