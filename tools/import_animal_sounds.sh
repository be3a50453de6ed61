#!/usr/bin/env bash
# Makes the animal cards' own sounds, resources/sounds/animals/NN.ogg (NN =
# animal index in resources/words/animals.json), from real recordings in
# Debian packages, and writes SOURCES.md beside them: package, version, path
# inside the package, licence and what was done to each file.
#
# Run by hand, never at build time (it downloads about 700 MB of packages).
# Usage: tools/import_animal_sounds.sh [WORK_DIR]
# WORK_DIR (default: a new temporary folder) receives the .deb files and
# their unpacked trees; .deb files already there are reused.
#
# Every file is mixed to mono, 22,050 Hz, cleared of rumble, trimmed of
# leading and trailing silence, capped at 3 s with a fade-out, written as Ogg
# Vorbis and brought to the voices' loudness (tools/level_sounds.sh).
# Animals with no recording in any package get a relative's recording,
# reshaped (the "effects" column), and say so.
set -euo pipefail
case "${1:-}" in -h | --help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;; esac

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dest="$here/../resources/sounds/animals"
work="${1:-$(mktemp -d)}"
mkdir -p "$work" "$dest"
work="$(cd "$work" && pwd)"

for tool in sox soxi dpkg-deb apt-get; do
    command -v "$tool" >/dev/null || { echo "import_animal_sounds.sh: $tool is missing" >&2; exit 1; }
done
sox -h 2>/dev/null | grep -qw vorbis || { echo "import_animal_sounds.sh: sox lacks Ogg Vorbis (install libsox-fmt-all)" >&2; exit 1; }

# key  package  version wanted  licence  text its copyright file must hold
packages='
tp  tuxpaint-stamps-default  2022.06.04-1  GPL-2+  (at your option) any later version
wn  wesnoth-1.16-data        1:1.16.9-1    GPL-2+  or at your option any later version
wl  widelands-data           2:1.1-3       GPL-2+  License: GPL-2+
'

declare -A pkg_name pkg_version pkg_licence pkg_root
while read -r key name want licence text; do
    [[ -z "$key" ]] && continue
    deb=$(ls "$work"/"${name}"_*.deb 2>/dev/null | head -1 || true)
    if [[ -z "$deb" ]]; then
        echo "import_animal_sounds.sh: downloading $name" >&2
        (cd "$work" && { apt-get download "$name=$want" || apt-get download "$name"; }) >&2
        deb=$(ls "$work"/"${name}"_*.deb | head -1)
    fi
    version=$(dpkg-deb -f "$deb" Version)
    [[ "$version" == "$want" ]] || echo "import_animal_sounds.sh: $name is $version, not $want: check its licence again" >&2
    root="$work/root/$name"
    [[ -d "$root/usr" ]] || { mkdir -p "$root" && dpkg-deb -x "$deb" "$root"; }
    copyright="$root/usr/share/doc/$name/copyright"
    if ! grep -qF "$text" "$copyright"; then
        echo "import_animal_sounds.sh: $copyright no longer says \"$text\"" >&2
        exit 1
    fi
    pkg_name[$key]=$name pkg_version[$key]=$version pkg_licence[$key]=$licence pkg_root[$key]=$root
done <<< "$packages"

tp=usr/share/tuxpaint/stamps
wn=usr/share/games/wesnoth/1.16/data/core/sounds
wl=usr/share/games/widelands/data/sound/animals

# index | animal | package | path inside it | sox effects | where it comes from
table="
00|zebra|tp|$tp/animals/mammals/equines/zebra.ogg||
01|turtle|wn|$wn/hiss.wav|pitch -400 tempo 0.8|no turtle recording: a reptile's hiss, lower and slower
02|gorilla|tp|$tp/animals/mammals/apes/gorilla.ogg||
04|monkey|tp|$tp/animals/mammals/apes/chimp.ogg||a chimpanzee
06|elephant|tp|$tp/animals/mammals/elephant.ogg||
07|duck|tp|$tp/animals/birds/duck.ogg||
08|panda bear|tp|$tp/animals/mammals/bears/bear.ogg|pitch 500 tempo 1.1|no panda recording: the bear's call (the panda is a bear), higher
09|horse|tp|$tp/animals/mammals/equines/horse.ogg||
10|cat|tp|$tp/seasonal/halloween/blackcat.ogg||
11|lion|tp|$tp/animals/mammals/cats/lion.ogg||
13|seagull|tp|$tp/animals/birds/seagull.ogg||
14|tiger|tp|$tp/animals/mammals/cats/tiger.ogg|trim 0.9|from its first roar
15|rabbit|tp|$tp/animals/mammals/rodents/rabbit.ogg||
17|pig|tp|$tp/animals/mammals/pig.ogg||
18|peacock|tp|$tp/animals/birds/turkey.ogg|pitch 600|no free peacock recording: the turkey's call (same bird family), higher
19|bee|tp|$tp/animals/insects/bee.ogg||
20|owl|tp|$tp/animals/birds/owl.ogg||
21|vulture|tp|$tp/animals/birds/vulture.ogg||
22|canary|tp|$tp/animals/birds/lark.ogg|pitch 300|no canary recording: the lark's song (a songbird too), higher
23|mosquito|tp|$tp/animals/insects/mosquito.ogg||
24|rhino|wn|$wn/horse-hit-2.ogg|pitch -600|no rhino recording: a horse's snort (the rhino's nearest living relatives), lower
25|snake|wn|$wn/hiss.wav||
26|whale|tp|$tp/animals/mammals/aquatic/whale.ogg||
27|donkey|tp|$tp/animals/mammals/equines/donkey.ogg||
28|goat|tp|$tp/animals/mammals/bovines/goat.ogg||
29|coyote|wl|$wl/coyote_00.ogg||
30|seal|tp|$tp/animals/mammals/aquatic/sea_lion.ogg||a sea lion
31|rooster|tp|$tp/animals/birds/rooster.ogg||
32|leopard|tp|$tp/animals/mammals/cats/tiger.ogg|trim 0.9 pitch 300|no leopard recording: the tiger's growl, higher
33|wolf|wl|$wl/coyote_01.ogg|pitch -300 tempo 0.9|no wolf recording of known origin: the coyote's howl (its nearest relative), lower
34|bat|tp|$tp/seasonal/halloween/bat_left.ogg||
35|bear|tp|$tp/animals/mammals/bears/bear.ogg||
36|sheep|tp|$tp/animals/mammals/bovines/sheep.ogg||
37|dog|tp|$tp/animals/mammals/dogs/dog.ogg||
38|puma|tp|$tp/seasonal/halloween/blackcat.ogg|pitch -700|no puma recording: the cat's call (the puma is a small cat that cannot roar), lower
39|frog|tp|$tp/animals/amphibians/frog.ogg||
40|toad|tp|$tp/animals/amphibians/frog.ogg|pitch -500 tempo 0.85|no toad recording: the frog's croak, lower and slower
41|cow|tp|$tp/animals/mammals/bovines/cow.ogg||
42|bull|tp|$tp/animals/mammals/bovines/bull.ogg||
43|squirrel|tp|$tp/animals/mammals/rodents/squirrel.ogg||
45|dolphin|tp|$tp/animals/mammals/aquatic/dolphin.ogg||
46|camel|tp|$tp/animals/mammals/camel/camel.ogg||
47|crocodile|wn|$wn/hiss-big.wav|pitch -700 tempo 0.8|no crocodile recording: a big reptile hiss, lower and slower
48|penguin|tp|$tp/animals/birds/penguin.ogg||
60|hippo|tp|$tp/animals/mammals/hippopotamus.ogg||
61|hyena|tp|$tp/animals/mammals/dogs/fox.ogg|pitch 300 tremolo 9 60|no hyena recording: the fox's yelp, higher, with a giggle
63|panther|tp|$tp/animals/mammals/cats/lion.ogg|pitch -300|no panther recording: the lion's roar (a big cat of the same kind), lower
65|fly|tp|$tp/animals/insects/mosquito.ogg|pitch -1000|no fly recording: the mosquito's buzz (a mosquito is a fly too), lower
71|koala|tp|$tp/animals/marsupials/koala.ogg||
"

cap=3
tmp="$work/tmp"
mkdir -p "$tmp"
sources="$dest/SOURCES.md"
{
    echo "# Where the animal sounds come from"
    echo
    echo "Made by \`tools/import_animal_sounds.sh\`; do not edit by hand. Each file is"
    echo "a trimmed copy (mono, silence trimmed, at most ${cap} s with a fade-out,"
    echo "as loud as the spoken words: -18 dB RMS) of a recording in a Debian"
    echo "package; \"effects\" are the sox effects that reshape a relative's"
    echo "recording for an animal no package has."
    echo
    echo "| file | animal | package | version | path in the package | licence | effects | note |"
    echo "| --- | --- | --- | --- | --- | --- | --- | --- |"
} > "$sources.new"

count=0
while IFS='|' read -r index animal key path effects note; do
    [[ -z "$index" ]] && continue
    src="${pkg_root[$key]}/$path"
    [[ -f "$src" ]] || { echo "import_animal_sounds.sh: $src is missing" >&2; exit 1; }
    peak=$(sox "$src" -n stat 2>&1 | awk '/^Maximum amplitude/ {print $3}')
    if awk -v p="$peak" 'BEGIN { exit !(p < 0.01) }'; then
        echo "import_animal_sounds.sh: $path is silent (peak $peak)" >&2
        exit 1
    fi
    # shellcheck disable=SC2086 # effects are sox words
    sox "$src" -b 16 -c 1 "$tmp/a.wav" gain -6 highpass 60 $effects rate 22050 norm -1 \
        silence 1 0.02 2% reverse silence 1 0.02 2% reverse
    length=$(soxi -D "$tmp/a.wav")
    if awk -v l="$length" -v c="$cap" 'BEGIN { exit !(l > c) }'; then
        sox "$tmp/a.wav" "$tmp/b.wav" trim 0 "$cap" fade t 0.005 -0 0.5
    else
        sox "$tmp/a.wav" "$tmp/b.wav" fade t 0.005 -0 0.05
    fi
    sox "$tmp/b.wav" -C 4 "$dest/$index.ogg" norm -3
    "$here/level_sounds.sh" "$dest/$index.ogg" >/dev/null
    echo "| \`$index.ogg\` | $animal | ${pkg_name[$key]} | ${pkg_version[$key]} | \`$path\` | ${pkg_licence[$key]} | ${effects:-none} | ${note:-} |" >> "$sources.new"
    count=$((count + 1))
done <<< "$table"
mv "$sources.new" "$sources"
echo "import_animal_sounds.sh: wrote $count sounds to $dest"
