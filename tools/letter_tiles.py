#!/usr/bin/python3
"""Draws the spelling game's 42 letter tiles, one per position of the letter
table in resources/words/words.json, with the letter's outline taken from
the Andika font (Debian fonts-sil-andika) as a path: the picture loader draws
no text, and paths stay crisp at any size.

Usage: letter_tiles.py [FONT [DEST_DIR]]   (needs python3-fonttools)
"""
import json
import os
import sys

if len(sys.argv) > 1 and sys.argv[1] in ('-h', '--help'):
    print(__doc__.strip())
    sys.exit(0)

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = sys.argv[1] if len(sys.argv) > 1 else '/usr/share/fonts/truetype/andika/Andika-Bold.ttf'
DEST = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, '..', 'resources', 'images', 'letters')
WORDS = os.path.join(HERE, '..', 'resources', 'words', 'words.json')

# What each letter key shows; the plain capitals show themselves.
SHOWN = {'1': 'Ñ', '2': 'Á', '3': 'É', '4': 'Í', '5': 'Ó', '6': 'Ú', '7': '7', '8': 'Ã', '9': '9',
         'a': 'Â', 'c': 'Ç', 'e': 'Ê', 'o': 'Õ', '0': 'Ô'}
# Tile colours (face, edge) from the pictures' palette, cycling through the
# alphabet; an accented letter takes its base letter's colour.
COLOURS = [('#DD2E44', '#A0041E'), ('#F4900C', '#C4610C'), ('#77B255', '#4E8A30'),
           ('#3B88C3', '#1F5F94'), ('#744EAA', '#533582'), ('#E0457B', '#B02A5A')]
UNUSED = ('#99AAB5', '#66757F')  # keys no word uses
# A hyphen joins two words on a pale tile of its own, never hidden; a space
# is the gap between two words, and shows nothing.
HYPHEN = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">'
          '<rect x="4" y="4" width="92" height="92" rx="18" fill="#CCD6DD"/>'
          '<rect x="4" y="4" width="92" height="86" rx="18" fill="#F5F8FA"/>'
          '<rect x="28" y="40" width="44" height="14" rx="7" fill="#66757F"/></svg>\n')
SPACE = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">'
         '<rect width="100" height="100" fill="#FFFFFF" fill-opacity="0"/></svg>\n')
FIXED = {'-': HYPHEN, ' ': SPACE}
BASE = {'Ñ': 'N', 'Á': 'A', 'É': 'E', 'Í': 'I', 'Ó': 'O', 'Ú': 'U', 'Ã': 'A', 'Â': 'A', 'Ç': 'C',
        'Ê': 'E', 'Õ': 'O', 'Ô': 'O'}

SIZE = 100
FACE_TOP, FACE_BOTTOM = 4, 90  # the face; a darker edge shows below it
CAP_HEIGHT = 50                # height of a plain capital on the tile


def main():
    font = TTFont(FONT)
    glyphs = font.getGlyphSet()
    cmap = font.getBestCmap()
    cap = font['OS/2'].sCapHeight
    scale = CAP_HEIGHT / cap
    letters = json.load(open(WORDS, encoding='utf-8'))['letters']
    os.makedirs(DEST, exist_ok=True)
    for pos, code in enumerate(letters):
        key = chr(code)
        if key in FIXED:
            with open(os.path.join(DEST, '%02d.svg' % pos), 'w', encoding='utf-8') as f:
                f.write(FIXED[key])
            continue
        shown = SHOWN.get(key, key)
        name = cmap[ord(shown)]
        bounds = BoundsPen(glyphs)
        glyphs[name].draw(bounds)
        x0, y0, x1, y1 = bounds.bounds
        # Centre the outline on the face; font units have y upward.
        cx = SIZE / 2 - (x0 + x1) / 2 * scale
        cy = (FACE_TOP + FACE_BOTTOM) / 2 + (y0 + y1) / 2 * scale
        pen = SVGPathPen(glyphs, ntos=lambda v: ('%.2f' % v).rstrip('0').rstrip('.'))
        glyphs[name].draw(TransformPen(pen, (scale, 0, 0, -scale, cx, cy)))
        if shown.isdigit():
            face, edge = UNUSED
        else:
            face, edge = COLOURS[(ord(BASE.get(shown, shown)) - ord('A')) % len(COLOURS)]
        svg = (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {SIZE} {SIZE}">'
               f'<rect x="4" y="{FACE_TOP}" width="92" height="92" rx="18" fill="{edge}"/>'
               f'<rect x="4" y="{FACE_TOP}" width="92" height="{FACE_BOTTOM - FACE_TOP}" rx="18" fill="{face}"/>'
               f'<path fill="#FFFFFF" d="{pen.getCommands()}"/></svg>\n')
        with open(os.path.join(DEST, '%02d.svg' % pos), 'w', encoding='utf-8') as f:
            f.write(svg)
    print(f'letter_tiles.py: wrote {len(letters)} tiles to {DEST}')


main()
