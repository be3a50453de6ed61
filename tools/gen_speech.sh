#!/usr/bin/env bash
# Generates the spoken words the games play, offline, with espeak-ng + sox.
#
# Usage: gen_speech.sh OUTDIR [WORDLIST_DIR]
#
#   OUTDIR/numeros/L/translate_tts.N.ogg   numbers 1..100 in language L
#   OUTDIR/idiomas/L.ogg                   each language's name, in itself
#   OUTDIR/GROUP/L/N.ogg                   one per line of WORDLIST_DIR/GROUP/L.txt
#
# L is 1 English (en-us), 2 Spanish (es), 3 Portuguese (pt-br).
# WORDLIST_DIR defaults to resources/speech; its lists hold lines "N text"
# ('#' starts a comment).  Files that exist and are newer than this script
# (and their list) are kept, so re-running is cheap.  SPEECH_VARIANT,
# SPEECH_WPM and SPEECH_PITCH override the voice; clear OUTDIR after that.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
self="$here/$(basename "${BASH_SOURCE[0]}")"

if [[ $# -lt 1 || $# -gt 2 ]]; then
    echo "usage: gen_speech.sh OUTDIR [WORDLIST_DIR]" >&2
    exit 2
fi
outdir="$1"
listdir="${2:-$here/../resources/speech}"

for tool in espeak-ng sox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "gen_speech.sh: '$tool' is missing; install it (Debian: apt-get install espeak-ng sox libsox-fmt-all)" >&2
        exit 1
    fi
done
if ! sox -h 2>/dev/null | grep -qw vorbis; then
    echo "gen_speech.sh: sox cannot write Ogg Vorbis; install libsox-fmt-all" >&2
    exit 1
fi

# A warm female variant, a little slower and higher than espeak's default,
# so small children can follow.  Override from the environment to try others.
export SPEECH_VARIANT="${SPEECH_VARIANT:-f3}"
export SPEECH_WPM="${SPEECH_WPM:-140}"
export SPEECH_PITCH="${SPEECH_PITCH:-62}"

# Index used in the output paths -> espeak-ng voice.
voice_for() {
    case "$1" in
        1) echo en-us ;;
        2) echo es ;;
        3) echo pt-br ;;
        *) echo "gen_speech.sh: unknown language index '$1'" >&2; return 1 ;;
    esac
}

# speak LANG TEXT OUTFILE [NEWER_THAN...]
# Skips OUTFILE if it is newer than every NEWER_THAN file.
speak() {
    local lang="$1" text="$2" out="$3"
    shift 3
    if [[ -f "$out" ]]; then
        local fresh=1 dep
        for dep in "$@"; do
            [[ "$out" -nt "$dep" ]] || fresh=0
        done
        [[ $fresh -eq 1 ]] && return 0
    fi
    local voice
    voice="$(voice_for "$lang")" || return 1
    mkdir -p "$(dirname "$out")"
    local tmpwav tmpogg
    tmpwav="$(mktemp --suffix=.wav)"
    tmpogg="$(dirname "$out")/.$(basename "$out").$$.tmp.ogg"
    # Trim silence at both ends (low threshold keeps soft onsets like "s"/"f"),
    # then pad 40 ms so no player clips the first sound, fade the tail (a
    # fade-in while reversed, as the length is unknown by then) and normalise
    # to about -3 dBFS.
    if espeak-ng -v "$voice+$SPEECH_VARIANT" -s "$SPEECH_WPM" -p "$SPEECH_PITCH" -w "$tmpwav" -- "$text" \
        && sox "$tmpwav" -r 22050 -c 1 -C 4 "$tmpogg" \
               silence 1 0.005 -55d reverse silence 1 0.005 -55d \
               fade t 0.02 reverse pad 0.04 0 norm -3; then
        rm -f "$tmpwav"
        mv -f "$tmpogg" "$out"
        echo "+"
    else
        rm -f "$tmpwav" "$tmpogg"
        echo "gen_speech.sh: failed to make $out ($lang: $text)" >&2
        return 1
    fi
}
export -f speak voice_for

# Each job is five NUL-terminated fields: lang, text, outfile and the two
# files it must be newer than (the script, and its word list if any).
jobs="$(mktemp)"
trap 'rm -f "$jobs"' EXIT
job() { printf '%s\0' "$1" "$2" "$3" "$self" "${4:-$self}" >>"$jobs"; }

for lang in 1 2 3; do
    for n in $(seq 1 100); do
        job "$lang" "$n" "$outdir/numeros/$lang/translate_tts.$n.ogg"
    done
done
job 1 "English" "$outdir/idiomas/1.ogg"
job 2 "Español" "$outdir/idiomas/2.ogg"
job 3 "Português" "$outdir/idiomas/3.ogg"

# Word lists: GROUP/L.txt with lines "N text" -> OUTDIR/GROUP/L/N.ogg.
if [[ -d "$listdir" ]]; then
    for list in "$listdir"/*/[0-9]*.txt; do
        [[ -f "$list" ]] || continue
        group="$(basename "$(dirname "$list")")"
        lang="$(basename "$list" .txt)"
        voice_for "$lang" >/dev/null
        # shellcheck disable=SC2094  # job appends to the job file, not the list
        while IFS= read -r line || [[ -n "$line" ]]; do
            line="${line%%#*}"
            n="" text=""
            read -r n text <<<"$line" || true
            [[ -z "$n" || -z "$text" ]] && continue
            job "$lang" "$text" "$outdir/$group/$lang/$n.ogg" "$list"
        done <"$list"
    done
fi

total=$(( $(tr -cd '\0' <"$jobs" | wc -c) / 5 ))
# shellcheck disable=SC2016  # expanded by the inner bash
made="$(xargs -0 -n 5 -P "$(nproc)" bash -c 'speak "$1" "$2" "$3" "$4" "$5"' _ <"$jobs" | wc -l)" || {
    echo "gen_speech.sh: some files could not be made (see above)" >&2
    exit 1
}
echo "gen_speech.sh: $total files in $outdir ($made made, $((total - made)) up to date)"
