#!/usr/bin/env bash
# Brings Ogg Vorbis files, in place, to the loudness of the spoken clips
# (tools/gen_speech.sh): -18 dB RMS, peaks at most -1.5 dBFS. Where the gain
# a quiet recording needs would clip, a soft limiter rounds the peaks off.
#
# Usage: level_sounds.sh FILE.ogg...
# A file already within 0.3 dB of the target is left untouched, so running
# it twice re-encodes nothing.
set -euo pipefail
target=-18
ceiling=-1.5
case "${1:-}" in -h | --help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;; esac
[[ $# -gt 0 ]] || { echo "usage: level_sounds.sh FILE.ogg..." >&2; exit 2; }
command -v sox >/dev/null || { echo "level_sounds.sh: sox is missing" >&2; exit 1; }

rms_of() { sox "$1" -n stats 2>&1 | awk '/^RMS lev dB/ {print $4}'; }
peak_of() { sox "$1" -n stats 2>&1 | awk '/^Pk lev dB/ {print $4}'; }
off() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d > 0.3) }'; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for f in "$@"; do
    rms=$(rms_of "$f")
    peak=$(peak_of "$f")
    if ! off "$rms" "$target" && awk -v p="$peak" -v c="$ceiling" 'BEGIN { exit !(p <= c + 0.05) }'; then
        continue
    fi
    sox "$f" -b 16 "$work/in.wav"
    gain=$(awk -v t="$target" -v r="$rms" 'BEGIN { printf "%.2f", t - r }')
    # The limiter works below full scale; the ceiling is applied after it.
    # Limiting lowers the RMS a little, so the gain is found in a few steps.
    for _ in 1 2 3 4 5; do
        sox "$work/in.wav" "$work/out.wav" gain -l "$(awk -v g="$gain" -v c="$ceiling" 'BEGIN { printf "%.2f", g - c }')" \
            gain "$ceiling"
        now=$(rms_of "$work/out.wav")
        off "$now" "$target" || break
        gain=$(awk -v g="$gain" -v t="$target" -v n="$now" 'BEGIN { printf "%.2f", g + t - n }')
    done
    sox "$work/out.wav" -C 4 "$work/out.ogg"
    mv -f "$work/out.ogg" "$f"
    printf '%s: %s dB RMS -> %s dB RMS (peak %s dBFS)\n' "$f" "$rms" "$(rms_of "$f")" "$(peak_of "$f")"
done
