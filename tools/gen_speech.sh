#!/usr/bin/env bash
# Generates the clips the games speak, offline, from the word data.
#
# Usage: gen_speech.sh [--words F] [--animals F] [--pronunciation F] [--phrases F] OUTDIR
#        gen_speech.sh [--words F] [--animals F] [--pronunciation F] [--phrases F] --list
#
#   OUTDIR/formes/L/N.ogg                  word of column N-1 of words.json
#   OUTDIR/animales/L/N.ogg                name of animal N of animals.json
#   OUTDIR/numeros/L/translate_tts.N.ogg   numbers 1..100
#   OUTDIR/idiomas/L.ogg                   each language's name, in itself
#   OUTDIR/frases/L/NAME.ogg               the games' instructions and praise,
#                                          phrase NAME of phrases.json
#
# L is 1 English, 2 Spanish, 3 Portuguese.  --list prints what would be said
# ("path<TAB>language<TAB>text", one clip a line) and makes nothing.  The
# data files default to resources/words/{words,animals}.json and
# resources/speech/pronunciation.json, which maps a written word to what the
# voice should read aloud ("t-shirt" -> "tee shirt"), and
# resources/speech/phrases.json, one table of sentences per language under
# the same names.
#
# Voices, chosen by ear and spectrogram among what Debian main ships:
# - English: Festival with the HTS voice cmu_us_slt_arctic_hts, a recorded
#   woman's voice modelled statistically: smooth and natural, far less buzzy
#   than a formant synthesiser (flite's slt is the same speaker with a
#   noisier vocoder).  Its licence puts no condition on the audio made.
# - Spanish (Spain, like the word list) and Brazilian Portuguese: espeak-ng,
#   the only free voices Debian has for them (Festival's Spanish voice is
#   non-commercial and not in Debian; MBROLA voices are not in main and
#   restrict use).  Variant f5: breathy, no roughness, strong consonants, the
#   least robotic of the female variants.  Its brightest band is softened.
# All are slowed a little for small children and loudness-matched, so the
# three languages sound alike in level.
#
# A clip is remade only when its text or this script changed (a manifest in
# OUTDIR records what each file says); clips no longer listed are removed.
set -euo pipefail
case "${1:-}" in -h | --help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;; esac

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
self="$here/$(basename "${BASH_SOURCE[0]}")"
prog="gen_speech.sh"

words="$here/../resources/words/words.json"
animals="$here/../resources/words/animals.json"
pronunciation="$here/../resources/speech/pronunciation.json"
phrases="$here/../resources/speech/phrases.json"
outdir="" list=0
usage() {
    echo "usage: $prog [--words F] [--animals F] [--pronunciation F] [--phrases F] (OUTDIR | --list)" >&2
    exit 2
}
while [[ $# -gt 0 ]]; do
    case "$1" in
        --words) [[ $# -ge 2 ]] || usage; words="$2"; shift 2 ;;
        --animals) [[ $# -ge 2 ]] || usage; animals="$2"; shift 2 ;;
        --pronunciation) [[ $# -ge 2 ]] || usage; pronunciation="$2"; shift 2 ;;
        --phrases) [[ $# -ge 2 ]] || usage; phrases="$2"; shift 2 ;;
        --list) list=1; shift ;;
        -*) usage ;;
        *) [[ -z "$outdir" ]] || usage; outdir="$1"; shift ;;
    esac
done
[[ $list -eq 1 && -z "$outdir" || $list -eq 0 && -n "$outdir" ]] || usage

need() {
    command -v "$1" >/dev/null 2>&1 && return 0
    echo "$prog: '$1' is missing; run ./dev setup (Debian: apt-get install $2)" >&2
    exit 1
}
need jq jq

for f in "$words" "$animals" "$pronunciation" "$phrases"; do
    if [[ ! -r "$f" ]]; then
        echo "$prog: $f: cannot read the file" >&2
        exit 1
    fi
    if ! err="$(jq empty "$f" 2>&1)"; then
        echo "$prog: $f: not valid JSON: ${err#jq: error*: }" >&2
        exit 1
    fi
done

# The clip list, one "path<TAB>language<TAB>text" line each.  Every entry must
# carry a non-empty name in all three languages, and every pronunciation must
# match a listed word, so a typo shows up here rather than as a silent clip.
# check FILE JQ-PROGRAM: runs a validating jq program and names FILE on error.
check() {
    local file="$1" filter="$2" err
    shift 2
    if ! err="$(jq -r "$@" "$filter" "$file" 2>&1 >/dev/null)"; then
        echo "$prog: $file: ${err#jq: error*: }" >&2
        exit 1
    fi
}
# shellcheck disable=SC2016  # jq programs, not shell expansions
entries='
  def entries($key; $want):
    if type != "object" or (.[$key] | type) != "array" or (.[$key] | length) == 0
    then error("expected {\"\($key)\": [...]} with at least one entry") else . end
    | .[$key] | to_entries[]
    | .key as $i
    | if (.value | type) != "object" then error("\($key)[\($i)] is not an object") else . end
    | . as $e
    | $want[] as $lang
    | ($e.value[$lang]) as $t
    | if ($t | type) != "string" or ($t | test("^\\s*$"))
      then error("\($key)[\($i)] has no \"\($lang)\" name")
      elif ($t | test("[[:cntrl:]]"))
      then error("\($key)[\($i)] \"\($lang)\" holds a control character") else . end
    | {i: $i, lang: $lang, text: $t};
'
check "$words" "$entries [entries(\"words\"; [\"en\",\"es\",\"pt\"])] | length"
check "$animals" "$entries [entries(\"animals\"; [\"en\",\"es\",\"pt\"])] | length"
# shellcheck disable=SC2016
check "$pronunciation" '
  if type != "object" then error("expected {\"en\": {...}, \"es\": {...}, \"pt\": {...}}") else . end
  | to_entries[]
  | if (.key | IN("en", "es", "pt")) | not then error("unknown language \"\(.key)\"") else . end
  | .key as $lang
  | .value | if type != "object" then error("\"\($lang)\" is not an object") else . end
  | to_entries[]
  | if (.value | type) != "string" or (.value | test("^\\s*$"))
    then error("\"\($lang)\": \"\(.key)\" has no spoken text")
    elif (.value | test("[[:cntrl:]]"))
    then error("\"\($lang)\": \"\(.key)\" holds a control character") else . end'
# Every language says every phrase, under a name that is a file name.
# shellcheck disable=SC2016
check "$phrases" '
  if type != "object" or (keys != ["en", "es", "pt"])
  then error("expected {\"en\": {...}, \"es\": {...}, \"pt\": {...}}") else . end
  | (.en | keys) as $names
  | to_entries[]
  | .key as $lang
  | .value | if type != "object" then error("\"\($lang)\" is not an object") else . end
  | if (keys != $names)
    then error("\"\($lang)\" names other phrases than \"en\": \(keys - $names + ($names - keys) | join(", "))")
    else . end
  | to_entries[]
  | if (.key | test("^[a-z0-9_]+$") | not) then error("\"\($lang)\": \"\(.key)\" is not a name of a-z, 0-9 and _")
    elif (.value | type) != "string" or (.value | test("^\\s*$"))
    then error("\"\($lang)\": \"\(.key)\" has no spoken text")
    elif (.value | test("[[:cntrl:]]"))
    then error("\"\($lang)\": \"\(.key)\" holds a control character") else . end'

clips="$(jq -n -r \
    --slurpfile w "$words" --slurpfile a "$animals" --slurpfile p "$pronunciation" --slurpfile f "$phrases" "$entries"'
  def index: {"en": 1, "es": 2, "pt": 3}[.];
  def say($lang): . as $t | ($p[0][$lang][$t] // $t);
  ([$w[0] | entries("words"; ["en","es","pt"])]) as $wl
  | ([$a[0] | entries("animals"; ["en","es","pt"])]) as $al
  | ([$wl[], $al[]] | map({(.lang + "\t" + .text): true}) | add) as $known
  | ([$p[0] | to_entries[] | .key as $lang | .value | keys[]
       | select($known[$lang + "\t" + .] | not) | "\"\($lang)\": \"\(.)\""]) as $stale
  | if ($stale | length) > 0
    then error("pronunciation of a word in no list: " + ($stale | join(", "))) else . end
  | ($wl[] | "formes/\(.lang | index)/\(.i + 1)\t\(.lang | index)\t\(.lang as $l | .text | say($l))"),
    ($al[] | "animales/\(.lang | index)/\(.i)\t\(.lang | index)\t\(.lang as $l | .text | say($l))"),
    ($f[0] | to_entries[] | .key as $l | .value | to_entries[]
       | "frases/\($l | index)/\(.key)\t\($l | index)\t\(.value)")' 2>&1)" || {
    echo "$prog: $pronunciation: ${clips#jq: error*: }" >&2
    exit 1
}
clips+=$'\n'"$(for lang in 1 2 3; do
    for n in $(seq 1 100); do printf 'numeros/%s/translate_tts.%s\t%s\t%s\n' "$lang" "$n" "$lang" "$n"; done
done)"
clips+=$'\n'$'idiomas/1\t1\tEnglish\nidiomas/2\t2\tEspañol\nidiomas/3\t3\tPortuguês'

if [[ $list -eq 1 ]]; then
    printf '%s\n' "$clips"
    exit 0
fi

need sox "sox libsox-fmt-all"
need espeak-ng espeak-ng
need festival "festival festvox-us-slt-hts"
if ! sox -h 2>/dev/null | grep -qw vorbis; then
    echo "$prog: sox cannot write Ogg Vorbis; install libsox-fmt-all" >&2
    exit 1
fi

mkdir -p "$outdir"
manifest="$outdir/speech.manifest"
version="$(sha1sum "$self" | cut -c1-12)"
jobs_max="$(nproc 2>/dev/null || echo 2)"
(( jobs_max > 6 )) && jobs_max=6
work="$(mktemp -d "$outdir/.speech-work.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# What is already made: path -> "version<TAB>language<TAB>text".
declare -A have=()
if [[ -f "$manifest" ]]; then
    while IFS=$'\t' read -r path v lang text; do
        [[ -n "$path" ]] && have["$path"]="$v"$'\t'"$lang"$'\t'"$text"
    done <"$manifest"
fi

declare -A listed=()
: >"$work/en.todo"
: >"$work/espeak.todo"
total=0 todo=0
while IFS=$'\t' read -r path lang text; do
    [[ -n "$path" ]] || continue
    total=$((total + 1))
    listed["$path.ogg"]=1
    if [[ -f "$outdir/$path.ogg" && "${have[$path]:-}" == "$version"$'\t'"$lang"$'\t'"$text" ]]; then
        continue
    fi
    todo=$((todo + 1))
    id="c$todo"
    printf '%s\t%s\t%s\t%s\n' "$id" "$path" "$lang" "$text" >>"$work/all.todo"
    if [[ "$lang" == 1 ]]; then
        printf '%s\t%s\n' "$id" "$text" >>"$work/en.todo"
    else
        printf '%s\t%s\t%s\n' "$id" "$lang" "$text" >>"$work/espeak.todo"
    fi
done <<<"$clips"

# Clips nobody lists any more (a shorter list, a renamed group) go.
for group in formes animales numeros idiomas frases; do
    [[ -d "$outdir/$group" ]] || continue
    while IFS= read -r -d '' f; do
        rel="${f#"$outdir"/}"
        [[ -n "${listed[$rel]:-}" ]] || rm -f "$f"
    done < <(find "$outdir/$group" -name '*.ogg' -print0)
done

# --- Synthesis: raw WAVs into $work/ID.wav -----------------------------------

# English: a few Festival processes, each saying its share of the list (the
# voice loads once per process).  HTS "-r" below 1 slows it with no warble.
scheme_string() { local s="${1//\\/\\\\}"; printf '"%s"' "${s//\"/\\\"}"; }
if [[ -s "$work/en.todo" ]]; then
    split -n "l/$jobs_max" -d "$work/en.todo" "$work/en.part."
    for part in "$work"/en.part.*; do
        [[ -s "$part" ]] || continue
        {
            echo '(voice_cmu_us_slt_arctic_hts)'
            echo "(set! hts_engine_params (append hts_engine_params '((\"-r\" 0.75))))"
            echo '(define (say text out) (utt.save.wave (utt.synth (eval (list (quote Utterance) (quote Text) text))) out (quote riff)))'
            while IFS=$'\t' read -r id text; do
                echo "(say $(scheme_string "$text") $(scheme_string "$work/$id.wav"))"
            done <"$part"
        } >"$part.scm"
        festival -b "$part.scm" >"$part.log" 2>&1 &
    done
    wait || true
fi

# Spanish and Portuguese: one espeak-ng call per clip, in parallel.
speak_espeak() {
    local id="$1" lang="$2" text="$3" voice
    case "$lang" in
        2) voice=es ;;      # Castilian, like the word list (coche, gafas)
        3) voice=pt-br ;;   # the list spells the Brazilian way (ônibus, bebê)
    esac
    espeak-ng -v "$voice+f5" -s 132 -p 58 -w "$SPEECH_WORK/$id.wav" -- "$text"
}
export -f speak_espeak
export SPEECH_WORK="$work"
if [[ -s "$work/espeak.todo" ]]; then
    # shellcheck disable=SC2016  # expanded by the inner bash
    tr '\t\n' '\0\0' <"$work/espeak.todo" \
        | xargs -0 -n 3 -P "$jobs_max" bash -c 'speak_espeak "$1" "$2" "$3"' _ || true
fi

# --- Finishing: one loudness and shape for every voice -----------------------

# Trim the silence at both ends, measure, then set the level so that speech
# RMS is the same in every language (with peaks kept clear of clipping, as
# Vorbis overshoots a little), fade the edges against clicks and leave 20 ms
# of air so no player eats the first sound.  espeak's 3-5 kHz formant band is
# what makes it sound harsh: take a few dB off it.
finish() {
    local id="$1" path="$2" lang="$3" raw="$SPEECH_WORK/$1.wav" trimmed="$SPEECH_WORK/$1.trim.wav"
    local out="$SPEECH_OUT/$path.ogg" tmp colour=()
    [[ "$lang" == 1 ]] || colour=(equalizer 4200 1.2q -4 lowpass 7500)
    if [[ ! -s "$raw" ]]; then
        return 0
    fi
    local stats rms pk gain
    stats="$(sox "$raw" -r 22050 -c 1 -b 16 "$trimmed" gain -3 highpass 70 "${colour[@]}" norm -1 \
        compand 0.002,0.08 -60,-60,-12,-12,0,-6 \
        silence 1 0.005 -48d reverse silence 1 0.005 -48d reverse stats 2>&1)" || return 0
    rms="$(awk '/^RMS lev dB/ {print $4}' <<<"$stats")"
    pk="$(awk '/^Pk lev dB/ {print $4}' <<<"$stats")"
    gain="$(awk -v r="$rms" -v p="$pk" -v t="$SPEECH_RMS" -v c="$SPEECH_PEAK" \
        'BEGIN { g = t - r; if (p + g > c) g = c - p; printf "%.2f", g }')"
    mkdir -p "$(dirname "$out")"
    tmp="$(dirname "$out")/.$(basename "$out").$$.tmp.ogg"
    if sox "$trimmed" -C 4 "$tmp" gain "$gain" fade h 0.008 -0 0.04 pad 0.02 0.02; then
        mv -f "$tmp" "$out"
        printf '%s\n' "$id"
    else
        rm -f "$tmp"
    fi
}
export -f finish
export SPEECH_OUT="$outdir" SPEECH_PROG="$prog" SPEECH_RMS=-18 SPEECH_PEAK=-1.5

: >"$work/done"
if [[ -s "$work/all.todo" ]]; then
    # shellcheck disable=SC2016  # expanded by the inner bash
    tr '\t\n' '\0\0' <"$work/all.todo" \
        | xargs -0 -n 4 -P "$jobs_max" bash -c 'finish "$1" "$2" "$3"' _ >"$work/done" || true
fi

# The manifest lists every clip that is now good: the new ones that came out
# and the old ones that were kept.  Written whole, then moved into place.
declare -A made=()
while IFS= read -r id; do made["$id"]=1; done <"$work/done"
failed=0
{
    if [[ -s "$work/all.todo" ]]; then
        while IFS=$'\t' read -r id path lang text; do
            if [[ -n "${made[$id]:-}" ]]; then
                printf '%s\t%s\t%s\t%s\n' "$path" "$version" "$lang" "$text"
            else
                failed=$((failed + 1))
                [[ $failed -le 10 ]] && echo "$prog: failed to make $path.ogg (language $lang: $text)" >&2
            fi
            unset 'have[$path]'
        done <"$work/all.todo"
    fi
    for path in "${!have[@]}"; do
        [[ -n "${listed[$path.ogg]:-}" && -f "$outdir/$path.ogg" ]] && printf '%s\t%s\n' "$path" "${have[$path]}"
    done
} >"$manifest.tmp"
mv -f "$manifest.tmp" "$manifest"

if [[ $failed -gt 0 ]]; then
    for log in "$work"/en.part.*.log; do
        [[ -s "$log" ]] && sed "s|^|$prog: festival: |" "$log" >&2
    done
    echo "$prog: $failed of $todo clips could not be made (see above)" >&2
    exit 1
fi
echo "$prog: $total clips in $outdir ($todo made, $((total - todo)) up to date)"
