#!/usr/bin/env bash
# Copies the emoji pictures the games use out of an unpacked @twemoji/svg
# package and renames them to what they show, so code can say "frog.svg".
#
# Reproduce the vendored set:
#   mkdir tmp && cd tmp && npm pack @twemoji/svg@15.0.0 && tar xzf twemoji-svg-15.0.0.tgz
#   tools/import_twemoji.sh tmp/package
#
# Usage: import_twemoji.sh PACKAGE_DIR [DEST_DIR [WORDS_DIR [ANIMALS_DIR]]]
# DEST_DIR defaults to resources/images/emoji next to this script's repo;
# WORDS_DIR, the word games' pictures by word number, to resources/images/words;
# ANIMALS_DIR, the animal cards' pictures by animal index (NN.svg, the row of
# resources/words/animals.json), to resources/images/animals.
# Word numbers missing from words_table are our own drawings (tools/word_pictures.py).
# Graphics are CC-BY 4.0: keep resources/CREDITS.md in step with the tables.
set -euo pipefail
case "${1:-}" in -h | --help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;; esac

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
src="${1:?usage: import_twemoji.sh PACKAGE_DIR [DEST_DIR [WORDS_DIR [ANIMALS_DIR]]]}"
dest="${2:-$here/../resources/images/emoji}"
words_dest="${3:-$here/../resources/images/words}"
animals_dest="${4:-$here/../resources/images/animals}"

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
paintbrush      1f58c
crayon          1f58d
camera          1f4f7
wastebasket     1f5d1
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
light_bulb      1f4a1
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
paw_prints      1f43e
blowfish        1f421
shrimp          1f990
jellyfish       1fabc
hiking_boot     1f97e
canned_food     1f96b
coral           1fab8
point_down      1f447
speaking_head   1f5e3
'

# word number (column of the word list)  code points  what it shows
words_table='
000  1f697                   car
001  1f3e0                   house
002  2600                    sun
003  2708                    airplane
004  1f319                   crescent moon
005  1f354                   hamburger
006  1f355                   pizza
007  1f955                   carrot
008  1f352                   cherries
009  1f34b                   lemon
010  1f95a                   egg
011  1f350                   pear
012  1f34d                   pineapple
013  1f34c                   banana
014  1f34e                   red apple
016  1f347                   grapes
017  1f337                   tulip
018  2601                    cloud
019  1f511                   key
020  1f392                   backpack
022  1f4da                   books
023  270f                    pencil
024  1f4d3                   notebook
027  1f4cf                   straight ruler
029  1fa91                   chair
031  1f682                   locomotive
033  1f68c                   bus
034  1f388                   balloon
035  1f681                   helicopter
036  1f3cd                   motorcycle
037  1f69c                   tractor
038  26f5                    sailboat
039  1f6b2                   bicycle
040  1f6fc                   roller skate
041  1f691                   ambulance
042  1f69a                   delivery truck
043  1f695                   taxi
044  1f944                   spoon
046  1f52a                   kitchen knife
047  1f37d                   fork and knife with plate
048  1f95b                   glass of milk
051  1fa71                   one-piece swimsuit
052  1fa74                   thong sandal
054  26f1                    umbrella on ground
055  1faa3                   bucket
058  1f366                   soft ice cream
059  1f965                   coconut
060  1f334                   palm tree
061  1f9e2                   billed cap
062  1f6df                   ring buoy
063  26bd                    soccer ball
064  1f46e                   police officer
065  1f9d1-200d-1f692        firefighter
066  1f9d1-200d-1f3eb        teacher
067  1f9d1-200d-2695-fe0f    health worker
068  1f921                   clown face
069  1f9d1-200d-1f373        cook
070  1f9d9                   mage
072  1f9d1-200d-1f3a4        singer
074  1f9d1-200d-2696-fe0f    judge
075  1f9d1-200d-1f33e        farmer
077  1f9d1-200d-1f527        mechanic
078  1f9b6                   foot
079  1f590                   hand with fingers splayed
080  261d                    index pointing up
081  1f441                   eye
082  1f487                   person getting haircut
083  1f9b5                   leg
085  1f444                   mouth
086  1f48b                   kiss mark
088  1f442                   ear
089  1f4aa                   flexed biceps
094  1f9d1                   person
095  1f443                   nose
096  1f445                   tongue
097  1f485                   nail polish
098  1fac0                   anatomical heart
099  1fac1                   lungs
101  1f9e0                   brain
102  1f415                   dog
103  1f408                   cat
104  1f986                   duck
105  1f418                   elephant
106  1f992                   giraffe
107  1f40a                   crocodile
108  1f428                   koala
109  1f42c                   dolphin
110  2602                    umbrella
111  1f9e3                   scarf
112  1f452                   woman’s hat
114  1f9e6                   socks
115  1f45e                   man’s shoe
116  1f457                   dress
118  1f45a                   woman’s clothes
123  1f456                   jeans
124  1f9e5                   coat
125  1f45f                   running shoe
126  1f455                   t-shirt
127  1f9ba                   safety vest
128  1f9e4                   gloves
129  1f453                   glasses
131  1f7e2                   green circle
132  1f7e6                   blue square
133  2b50                    star
134  1f476                   baby
135  1f474                   old man
136  1f475                   old woman
'

# animal index  code point  (stand-ins: bull ox, squirrel chipmunk, prawn
# shrimp). The animals the set lacks, or whose stand-in would repeat another
# animal or mislead, are drawn by us (some adapted from the set's drawings,
# see CREDITS.md) and left alone here: 05 lemur, 13 seagull, 21 vulture,
# 22 canary (the set's bird, yellow: its chick is a baby), 29 coyote,
# 31 rooster (the set's rooster reads as a hen), 38 puma, 40 toad, 56 pigeon,
# 61 hyena, 63 panther, 66 sea star, 67 seahorse.
animals='
00  1f993     # zebra
01  1f422     # turtle
02  1f98d     # gorilla
03  1f994     # hedgehog
04  1f412     # monkey
06  1f418     # elephant
07  1f986     # duck
08  1f43c     # panda bear
09  1f40e     # horse
10  1f408     # cat
11  1f981     # lion
12  1f41f     # fish
14  1f405     # tiger
15  1f407     # rabbit
16  1f98b     # butterfly
17  1f416     # pig
18  1f99a     # peacock
19  1f41d     # bee
20  1f989     # owl
23  1f99f     # mosquito
24  1f98f     # rhino
25  1f40d     # snake
26  1f40b     # whale
27  1facf     # donkey
28  1f410     # goat
30  1f9ad     # seal
32  1f406     # leopard
33  1f43a     # wolf
34  1f987     # bat
35  1f43b     # bear
36  1f411     # sheep
37  1f415     # dog
39  1f438     # frog
41  1f404     # cow
42  1f402     # bull
43  1f43f     # squirrel
44  1f992     # giraffe
45  1f42c     # dolphin
46  1f42b     # camel
47  1f40a     # crocodile
48  1f427     # penguin
49  1f980     # crab
50  1f419     # octopus
51  1f400     # rat
52  1f998     # kangaroo
53  1f41c     # ant
54  1f40c     # snail
55  1f577     # spider
57  1f988     # shark
58  1fab1     # worm
59  1f41e     # ladybug
60  1f99b     # hippo
62  1f98e     # lizard
64  1f990     # prawn
65  1fab0     # fly
68  1fabc     # jellyfish
69  1f982     # scorpion
70  1f98c     # deer
71  1f428     # koala
'

missing=0
copy_table() {  # TABLE DEST
    local count=0 name code rest
    mkdir -p "$2"
    while read -r name code rest; do
        [[ -z "$name" ]] && continue
        if [[ -f "$src/$code.svg" ]]; then
            cp "$src/$code.svg" "$2/$name.svg"
            count=$((count + 1))
        else
            echo "import_twemoji.sh: missing $code.svg (for $name)" >&2
            missing=$((missing + 1))
        fi
    done <<< "$1"
    echo "import_twemoji.sh: copied $count pictures to $2"
}
copy_table "$table" "$dest"
copy_table "$words_table" "$words_dest"
copy_table "$animals" "$animals_dest"
[[ $missing -eq 0 ]]
