#!/usr/bin/env bash
# Copies the emoji pictures the games use out of an unpacked @twemoji/svg
# package and renames them to what they show, so code can say "frog.svg".
#
# Reproduce the vendored set:
#   mkdir tmp && cd tmp && npm pack @twemoji/svg@15.0.0 && tar xzf twemoji-svg-15.0.0.tgz
#   tools/import_twemoji.sh tmp/package
#
# Usage: import_twemoji.sh PACKAGE_DIR [DEST_DIR]
# DEST_DIR defaults to resources/images/emoji next to this script's repo.
# Graphics are CC-BY 4.0: keep resources/CREDITS.md in step with the table.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
src="${1:?usage: import_twemoji.sh PACKAGE_DIR [DEST_DIR]}"
dest="${2:-$here/../resources/images/emoji}"

if [[ ! -f "$src/1f438.svg" ]]; then
    echo "import_twemoji.sh: $src does not look like the unpacked @twemoji/svg package" >&2
    exit 1
fi

# name  code points (file name in the package, lowercase hex joined by '-')
table='
frog            1f438
lion            1f981
flower_cards    1f3b4
palette         1f3a8
egg             1f95a
balloon         1f388
abc             1f524
pencil          270f
car             1f697
framed_picture  1f5bc
fishing_pole    1f3a3
fish            1f41f
tropical_fish   1f420
puzzle          1f9e9
lock            1f512
star            2b50
glowing_star    1f31f
sparkles        2728
party_popper    1f389
confetti_ball   1f38a
trophy          1f3c6
thumbs_up       1f44d
home            1f3e0
repeat          1f501
play            25b6
speaker         1f50a
check           2705
cross           274c
flag_us         1f1fa-1f1f8
flag_gb         1f1ec-1f1e7
flag_es         1f1ea-1f1f8
flag_br         1f1e7-1f1f7
flag_pt         1f1f5-1f1f9
lotus           1fab7
rock            1faa8
snake           1f40d
crab            1f980
fuel_pump       26fd
cyclone         1f300
chequered_flag  1f3c1
evergreen_tree  1f332
deciduous_tree  1f333
tulip           1f337
blossom         1f33c
house_garden    1f3e1
sun             2600
cloud           2601
rainbow         1f308
baby_chick      1f424
hatching_chick  1f423
gear            2699
family          1f46a
heart           2764
red_car         1f697
taxi            1f695
bus             1f68c
police_car      1f693
racing_car      1f3ce
blue_car        1f699
dog             1f415
cat             1f408
cow             1f404
pig             1f416
horse           1f40e
sheep           1f411
goat            1f410
rabbit          1f407
monkey          1f412
elephant        1f418
giraffe         1f992
zebra           1f993
tiger           1f405
bear            1f43b
panda           1f43c
koala           1f428
penguin         1f427
owl             1f989
duck            1f986
rooster         1f413
chick           1f425
turtle          1f422
crocodile       1f40a
whale           1f40b
dolphin         1f42c
octopus         1f419
butterfly       1f98b
bee             1f41d
ladybug         1f41e
snail           1f40c
hedgehog        1f994
fox             1f98a
mouse           1f401
camel           1f42b
hippo           1f99b
rhino           1f98f
gorilla         1f98d
parrot          1f99c
flamingo        1f9a9
peacock         1f99a
bat             1f987
deer            1f98c
kangaroo        1f998
sloth           1f9a5
otter           1f9a6
seal            1f9ad
shark           1f988
unicorn         1f984
dragon          1f409
dinosaur        1f995
t_rex           1f996
'

mkdir -p "$dest"
missing=0
count=0
while read -r name code; do
    [[ -z "$name" ]] && continue
    if [[ -f "$src/$code.svg" ]]; then
        cp "$src/$code.svg" "$dest/$name.svg"
        count=$((count + 1))
    else
        echo "import_twemoji.sh: missing $code.svg (for $name)" >&2
        missing=$((missing + 1))
    fi
done <<< "$table"

echo "import_twemoji.sh: copied $count pictures to $dest, $missing missing"
[[ $missing -eq 0 ]]
