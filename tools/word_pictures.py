#!/usr/bin/env python3
"""Draws the word pictures the emoji set lacks, in its flat style on its
36x36 grid: our own drawings, and a few people and body parts built from
the set's own pieces (head, ball, camera, letter, cap), which stay CC-BY 4.0.

Usage: word_pictures.py PACKAGE_DIR [DEST_DIR]
PACKAGE_DIR is the unpacked @twemoji/svg 15.0.0 package (see
import_twemoji.sh); DEST_DIR defaults to resources/images/words. Each file
is named by its word number, like the imported ones.
"""
import os
import re
import sys

if len(sys.argv) > 1 and sys.argv[1] in ('-h', '--help'):
    print(__doc__.strip())
    sys.exit(0)

HERE = os.path.dirname(os.path.abspath(__file__))
if len(sys.argv) < 2:
    sys.exit('usage: word_pictures.py PACKAGE_DIR [DEST_DIR]')
PKG = sys.argv[1]
OUT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, '..', 'resources', 'images', 'words')
def inner(code):
    s = open(f'{PKG}/{code}.svg').read()
    return re.sub(r'^<svg[^>]*>|</svg>\s*$', '', s.strip())
def svg(body):
    return '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36">' + body + '</svg>\n'
def paths_of(code):
    return re.findall(r'<(?:path|circle|ellipse)[^>]*/>', inner(code))

SKIN, SKIN_D = '#FFDC5D', '#EF9645'
RING = '<circle cx="{x}" cy="{y}" r="{r}" fill="none" stroke="#DD2E44" stroke-width="1.6"/>'
def limb(d, w=7):
    return f'<path d="{d}" fill="none" stroke="{SKIN}" stroke-width="{w}" stroke-linecap="round" stroke-linejoin="round"/>'

pics = {}

pics['021'] = (  # blackboard on an easel
    '<path fill="#8A4B38" d="M6.2 26 4 35h2.4l2.4-9zm23.6 0 2.2 9h-2.4l-2.4-9z"/>'
    '<rect x="1" y="3" width="34" height="24" rx="2" fill="#C1694F"/>'
    '<rect x="3" y="5" width="30" height="19" rx="1" fill="#5C913B"/>'
    '<rect x="4" y="24" width="28" height="2" rx="1" fill="#8A4B38"/>'
    '<rect x="23" y="22.6" width="5" height="1.6" rx=".8" fill="#F5F8FA"/>'
    '<path fill="none" stroke="#F5F8FA" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round" '
    'd="M6 19 8.5 9 11 19M7 15.5h3M14 9v10h2.6c1.6 0 2.6-1 2.6-2.6s-1-2.5-2.6-2.5H14m0 0h2.2c1.4 0 2.2-.9 2.2-2.4S17.6 9 16.2 9H14M29.5 10.5c-.6-1-1.5-1.5-2.6-1.5-2 0-3.2 2.2-3.2 5s1.2 5 3.2 5c1.1 0 2-.5 2.6-1.5"/>')

pics['025'] = (  # pencil case with pencils poking out
    '<g transform="rotate(-12 11 10)"><rect x="9.5" y="2" width="3.2" height="12" fill="#FFCC4D"/><path fill="#FFD983" d="M9.5 2h3.2l-1.6-3z"/><path fill="#292F33" d="m10.4-.3 1.4 0-.7-1.3z"/></g>'
    '<g transform="rotate(6 18 10)"><rect x="16.4" y="1.5" width="3.2" height="12" fill="#DD2E44"/><path fill="#FFD983" d="M16.4 1.5h3.2L18-1.5z"/><path fill="#A0041E" d="m17.3-.8 1.4 0-.7-1.3z"/></g>'
    '<g transform="rotate(18 25 10)"><rect x="23.4" y="3" width="3.2" height="11" fill="#77B255"/><path fill="#FFD983" d="M23.4 3h3.2L25 0z"/><path fill="#3E721D" d="m24.3.7 1.4 0-.7-1.3z"/></g>'
    '<path fill="#3B88C3" d="M2 15c0-2.8 2.2-4 5-4h22c2.8 0 5 1.2 5 4v12c0 3.3-2.2 5-5 5H7c-2.8 0-5-1.7-5-5z"/>'
    '<path fill="#55ACEE" d="M2 17h32v10c0 3.3-2.2 5-5 5H7c-2.8 0-5-1.7-5-5z"/>'
    '<rect x="3" y="14.2" width="30" height="2" rx="1" fill="#226699"/>'
    '<path fill="#CCD6DD" d="M26 14h3v6.5a1.5 1.5 0 0 1-3 0z"/><circle cx="27.5" cy="20" r=".8" fill="#226699"/>'
    '<path fill="#FFCC4D" d="M6 24h8v3H6z"/>')

pics['026'] = (  # eraser, half pink half blue
    '<g transform="rotate(-28 18 19)">'
    '<path fill="#EA596E" d="M6 12h13v14H6a3 3 0 0 1-3-3v-8a3 3 0 0 1 3-3z"/>'
    '<path fill="#3B88C3" d="M19 12h11a3 3 0 0 1 3 3v8a3 3 0 0 1-3 3H19z"/>'
    '<path fill="#F4ABBA" d="M6 12h13v4H3v-1a3 3 0 0 1 3-3z"/>'
    '<path fill="#55ACEE" d="M19 12h11a3 3 0 0 1 3 3v1H19z"/>'
    '</g>')

pics['028'] = (  # pencil sharpener, a pencil in its hole and a wood shaving
    '<path fill="#D99E82" d="M24 10.5c-2.5-2-2-6 1-6.8 2.6-.7 5 1.3 4.4 3.7-.4 1.8-2.6 2.4-3.5 1.1-.7-1 .2-2.3 1.2-1.8"/>'
    '<path fill="#C1694F" d="M25.5 9.6c-1.2-1.3-.8-3.6 1-4 1.4-.3 2.6.8 2.2 2"/>'
    '<rect x="15" y="11" width="19" height="17" rx="3" fill="#DD2E44"/>'
    '<rect x="15" y="11" width="19" height="4" rx="2" fill="#EA596E"/>'
    '<rect x="19" y="12" width="13" height="2.4" rx="1" fill="#CCD6DD"/><circle cx="30" cy="13.2" r=".9" fill="#66757F"/>'
    '<ellipse cx="16" cy="21" rx="2.2" ry="3.6" fill="#A0041E"/>'
    '<rect x="1" y="19" width="15" height="4" fill="#FFCC4D"/><rect x="1" y="19" width="15" height="1.3" fill="#FFE8B6"/>'
    '<rect x="1" y="19" width="2.5" height="4" fill="#F4ABBA"/><rect x="3.5" y="19" width="1.2" height="4" fill="#CCD6DD"/>')

pics['030'] = (  # table
    '<rect x="8" y="14" width="3" height="15" rx="1" fill="#662113"/><rect x="25" y="14" width="3" height="15" rx="1" fill="#662113"/>'
    '<path fill="#D99E82" d="M7 8h22l5 5H2z"/>'
    '<rect x="2" y="12.5" width="32" height="4" rx="1.2" fill="#C1694F"/>'
    '<rect x="4" y="16" width="3.5" height="18" rx="1.2" fill="#8A4B38"/><rect x="28.5" y="16" width="3.5" height="18" rx="1.2" fill="#8A4B38"/>'
    '<rect x="7" y="16" width="22" height="2.5" fill="#8A4B38"/>')

pics['032'] = (  # yellow submarine
    '<path fill="none" stroke="#F4900C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" d="M20 11V5h4"/>'
    '<rect x="12" y="9" width="10" height="9" rx="2.5" fill="#FFAC33"/>'
    '<path fill="#F4900C" d="m30 22 4.5-5.5c.5-.6 1.5-.3 1.5.5v10c0 .8-1 1.1-1.5.5z"/>'
    '<rect x="1" y="15" width="31" height="14" rx="7" fill="#FFCC4D"/>'
    '<path fill="#FFAC33" d="M3 25h27c-1.2 2.4-3.8 4-6.5 4H8c-2.2 0-4.2-1.6-5-4z"/>'
    '<circle cx="9" cy="21" r="2.8" fill="#CCD6DD"/><circle cx="9" cy="21" r="1.8" fill="#55ACEE"/>'
    '<circle cx="16.5" cy="21" r="2.8" fill="#CCD6DD"/><circle cx="16.5" cy="21" r="1.8" fill="#55ACEE"/>'
    '<circle cx="24" cy="21" r="2.8" fill="#CCD6DD"/><circle cx="24" cy="21" r="1.8" fill="#55ACEE"/>')

pics['050'] = (  # swimming pool with a ladder
    '<rect x="1" y="8" width="34" height="24" rx="4" fill="#99AAB5"/>'
    '<rect x="2.5" y="9.5" width="31" height="21" rx="3" fill="#CCD6DD"/>'
    '<rect x="5" y="12" width="26" height="16" rx="1.5" fill="#3B88C3"/>'
    '<rect x="5" y="12" width="26" height="3" fill="#226699"/>'
    '<path fill="none" stroke="#88C9F9" stroke-width="1.2" stroke-linecap="round" d="M8 19.5c1.5-1.2 3-1.2 4.5 0s3 1.2 4.5 0 3-1.2 4.5 0M12 24.5c1.5-1.2 3-1.2 4.5 0s3 1.2 4.5 0 3-1.2 4.5 0"/>'
    '<path fill="none" stroke="#66757F" stroke-width="1.4" stroke-linecap="round" d="M23 17V6.5a2 2 0 0 1 4 0M28 17V6.5a2 2 0 0 1 4 0M23 10h5M23 14h5"/>')

pics['053'] = (  # striped towel on a rail
    '<rect x="7" y="5" width="22" height="28" rx="1.5" fill="#DD2E44"/>'
    '<rect x="7" y="5" width="22" height="4" rx="1.5" fill="#A0041E"/>'
    '<rect x="7" y="24" width="22" height="1.8" fill="#F5F8FA"/><rect x="7" y="27.5" width="22" height="1.8" fill="#F5F8FA"/>'
    '<path fill="#F5F8FA" d="M8 33h1v2H8zm3 0h1v2h-1zm3 0h1v2h-1zm3 0h1v2h-1zm3 0h1v2h-1zm3 0h1v2h-1zm3 0h1v2h-1z"/>'
    '<rect x="2" y="4.5" width="32" height="2.6" rx="1.3" fill="#99AAB5"/>'
    '<rect x="2" y="3" width="2.5" height="5.6" rx="1" fill="#66757F"/><rect x="31.5" y="3" width="2.5" height="5.6" rx="1" fill="#66757F"/>')

pics['056'] = (  # toy spade
    '<g transform="rotate(25 18 18)">'
    '<rect x="16.5" y="4" width="3" height="18" fill="#FFCC4D"/>'
    '<rect x="12" y="1.5" width="12" height="4" rx="2" fill="#FFAC33"/>'
    '<path fill="#DD2E44" d="M10 20h16v5.5c0 5-4 8.5-8 10-4-1.5-8-5-8-10z"/>'
    '<path fill="#EA596E" d="M10 20h16v2.5H10z"/><path fill="#A0041E" d="M17.2 23h1.6v10.5l-.8.4-.8-.4z"/>'
    '</g>')

def fin(dx, rot, blade, pocket):
    return (f'<g transform="translate({dx} 0) rotate({rot} 9 18)">'
            f'<path fill="{blade}" d="M4.5 14 1 31.5C.7 33 1.8 34.5 3.3 34.5h11.4c1.5 0 2.6-1.5 2.3-3L13.5 14z"/>'
            f'<path fill="{pocket}" d="M4 5.5C4 3 6.2 1.5 9 1.5S14 3 14 5.5V16c0 1.5-1.2 2.5-2.5 2.5h-5C5.2 18.5 4 17.5 4 16z"/>'
            f'<ellipse cx="9" cy="5.8" rx="3.2" ry="2.2" fill="#292F33"/>'
            f'<path fill="{pocket}" d="M5.5 19h1.4l-2 13H3.5zm5.6 0h1.4l2 13h-1.4zM8.3 19h1.4v13H8.3z"/></g>')
pics['057'] = fin(0, -8, '#55ACEE', '#3B88C3') + fin(17, 8, '#55ACEE', '#3B88C3')  # pair of swim fins

# People: the office worker's bust (head and neck) in new clothes, with a prop.
office = paths_of('1f9d1-200d-1f4bc')
def bust(shirt, collar, extra_under='', extra_over='', hair=True):
    body = f'<path fill="{shirt}" d="M36 36v-2c0-3.314-2.685-6-6-6H14a6 6 0 0 0-6 6v2h28z"/>'
    neck = ''.join(office[8:10])
    head = ''.join(office[10:16]) if hair else ''.join(office[11:16])
    col = f'<path fill="{collar}" d="m18 28 4 4.5 4-4.5h-2l-2 2.2-2-2.2z"/>'
    return body + extra_under + neck + col + head + extra_over

ball = f'<g transform="translate(0 21.5) scale(.4)">{inner("26bd")}</g>'
pics['071'] = bust('#DD2E44', '#F5F8FA',
                   '<path fill="#F5F8FA" d="M29 31h4v5h-4z"/><path fill="#A0041E" d="M8 36v-2c0-1 .2-2 .6-2.8L11 36z"/>') + ball  # footballer

camera = f'<g transform="translate(1 21) scale(.42)">{inner("1f4f7")}</g>'
pics['073'] = bust('#77B255', '#5C913B',
                   '<path fill="none" stroke="#292F33" stroke-width="1" d="M17.5 28 8 30"/>') + camera  # photographer

# Postman: the mechanic's cap recoloured red, a bag strap, a letter.
mech = paths_of('1f9d1-200d-1f527')
cap = ''.join(mech[10:13]).replace('#3B88C3', '#DD2E44').replace('#269', '#A0041E').replace('#55ACEE', '#EA596E')
cap = cap + mech[13].replace('#269', '#A0041E')
letter = f'<g transform="translate(0 22) scale(.4)">{inner("2709")}</g>'
postman = ('<path fill="#55ACEE" d="M36 36v-2a6 6 0 0 0-6-6H14a6 6 0 0 0-6 6v2h28z"/>'
           + ''.join(mech[1:3]) + '<path fill="#3B88C3" d="m18 28 4 4.5 4-4.5h-2l-2 2.2-2-2.2z"/>'
           + ''.join(mech[3:7]) + cap
           + '<path fill="#8A4B38" d="m13 28.5 2-.8 12 8.3h-3.5z"/>' + letter)
pics['076'] = postman

# Stand-ins made plainer: the pumpkin without its lantern face, the fork
# without the knife beside it.
pump = paths_of('1f383')
pics['015'] = (pump[0] + pump[1] +
    '<path fill="none" stroke="#C4610C" stroke-width="1.3" stroke-linecap="round" '
    'd="M11 7.5c-3.5 5.5-3.5 21 0 27.5M25 7.5c3.5 5.5 3.5 21 0 27.5M18 7v28"/>')
fork = re.search(r'd="(M19 1\.5.*?z)', inner('1f374')).group(1)
pics['045'] = f'<path fill="#99AAB5" transform="translate(5.5 0)" d="{fork}"/>'

# Body parts: a limb in the set's skin colour with the joint ringed.
pics['084'] = (  # shoulder: bust in a vest top, one shoulder ringed
    '<path fill="#FFDC5D" d="M3 36v-5c0-4 3-7 8-7h14c5 0 8 3 8 7v5z"/>'
    '<path fill="#55ACEE" d="M10.5 36V27c0-1.4.8-2.6 2-3h1c.8 2.6 2.4 4 4.5 4s3.7-1.4 4.5-4h1c1.2.4 2 1.6 2 3v9z"/>'
    '<rect x="15" y="17" width="6" height="8" fill="#F9CA55"/>'
    f'<g transform="translate(7.6 .5) scale(.58)">{inner("1f9d1")}</g>'
    + RING.format(x=6.8, y=27.5, r=4.2))
pics['090'] = (  # elbow
    '<rect x="4" y="1" width="9" height="8" rx="2" fill="#55ACEE"/>'
    + limb('M8.5 7.5V24h17') +
    '<rect x="23.5" y="18.5" width="10" height="11" rx="4" fill="#FFDC5D"/>'
    '<path fill="none" stroke="#EF9645" stroke-width=".9" stroke-linecap="round" d="M30 22h3M30 24.8h3M30 27.5h2.6"/>'
    '<rect x="23" y="16.8" width="7.5" height="3.8" rx="1.9" fill="#FFDC5D"/><path fill="none" stroke="#EF9645" stroke-width=".8" stroke-linecap="round" d="M24.5 20.6h5"/>'
    + RING.format(x=8.5, y=24, r=5.6))
pics['091'] = (  # ankle: lower leg and foot from the side
    '<rect x="8" y="1" width="12" height="7" rx="1.5" fill="#3B88C3"/>'
    + limb('M14 6v16', 8) +
    '<path fill="#FFDC5D" d="M10 19h8c.4 3.4 2.6 5.4 6.5 6.4l5.5 1.4c2.8.7 4.5 2.4 4.5 4.7 0 1.4-1 2.5-2.5 2.5H9.5C7.6 34 6 32.4 6 30.5V25c0-3.3 1.6-6 4-6z"/>'
    '<path fill="none" stroke="#EF9645" stroke-width=".9" stroke-linecap="round" d="M30 30.5c.8.4 1.6.4 2.4 0M26.5 30.8c.7.3 1.4.3 2 0"/>'
    + RING.format(x=14, y=23.5, r=5.2))
pics['092'] = (  # wrist
    '<rect x="0" y="15" width="7" height="10" rx="1.5" fill="#77B255"/>'
    + limb('M5 20h13', 7.5) +
    '<rect x="17.5" y="14.5" width="9.5" height="11" rx="3.5" fill="#FFDC5D"/>'
    + limb('M25 16.5l7-1.2M26 19.5l7.5-.3M26 22.5l7 .8M24.5 25l5 1.5', 2.6) + limb('M20 15.5l2.5-5', 2.8)
    + RING.format(x=17.5, y=20, r=5.2))
pics['093'] = (  # knee
    '<path fill="#DD2E44" d="M1 7.5C1 6 2.2 5 3.5 5H10v10H3.5C2.2 15 1 14 1 12.5z"/>'
    + limb('M9 10h12.5L24 28.5', 8) +
    '<path fill="#FFDC5D" d="M20 26.5h7.8c1 1.5 2.6 2.3 4.7 2.8 1.6.4 2.5 1.5 2.5 3 0 1-.8 1.7-1.8 1.7H21.5c-1.4 0-2.5-1.1-2.5-2.5v-2.5c0-1.2.3-2 1-2.5z"/>'
    + RING.format(x=21.5, y=10, r=5.4))
pics['100'] = (  # liver with its gall bladder
    '<path fill="#77B255" d="M20 21c1.5-.5 3 .3 3.2 2 .3 2-.8 4.5-2.4 4.6-1.6.1-2.4-1.8-2.4-3.6 0-1.4.5-2.6 1.6-3z"/>'
    '<path fill="#BE1931" d="M2.5 15.5C2.5 10.5 7 7 13.5 7c5 0 8.5 1.3 13.5 1.3 4.5 0 7.5 1.7 6.5 5.2-1 3.3-5.5 6.8-11 10.2-4.2 2.6-8.6 5-12 5-4.5 0-8-4.3-8-13.2z"/>'
    '<path fill="#DD2E44" d="M6 13.5c1-3 4-4 8-4 3 0 5 .6 7.5.8-2 1.5-6 2.2-9.5 2.5-2.6.2-4.7.6-6 .7z"/>'
    '<path fill="none" stroke="#A0041E" stroke-width="1.2" stroke-linecap="round" d="M21 10.2c-1.4 4.5-3.6 9-6.8 13"/>')

# Clothes the set lacks, or has only as another word's picture.
pics['113'] = (  # shirt with collar and buttons
    '<path fill="#A6D388" d="M12 3 5.5 6C3.8 6.8 3 8.2 3 10v19.5A1.5 1.5 0 0 0 4.5 31h3A1.5 1.5 0 0 0 9 29.5V15v18.5a1.5 1.5 0 0 0 1.5 1.5h15a1.5 1.5 0 0 0 1.5-1.5V15v14.5a1.5 1.5 0 0 0 1.5 1.5h3a1.5 1.5 0 0 0 1.5-1.5V10c0-1.8-.8-3.2-2.5-4L24 3z"/>'
    '<path fill="#77B255" d="M3 27.5h6v2a1.5 1.5 0 0 1-1.5 1.5h-3A1.5 1.5 0 0 1 3 29.5zm24 0h6v2a1.5 1.5 0 0 1-1.5 1.5h-3a1.5 1.5 0 0 1-1.5-1.5zM17.4 8h1.2v27h-1.2z"/>'
    '<path fill="#5C913B" d="m12 3 6 5-3.5 4.5L10.5 5zm12 0-6 5 3.5 4.5L25.5 5z"/>'
    '<circle cx="18" cy="14" r=".9" fill="#F5F8FA"/><circle cx="18" cy="19.5" r=".9" fill="#F5F8FA"/><circle cx="18" cy="25" r=".9" fill="#F5F8FA"/><circle cx="18" cy="30.5" r=".9" fill="#F5F8FA"/>'
    '<path fill="#77B255" d="M21 16h4v3.5h-4z"/>')
pics['117'] = (  # trousers with a belt
    '<path fill="#C1694F" d="M8.5 3h19l1.5 30.5a1.5 1.5 0 0 1-1.5 1.5H21.3a1.5 1.5 0 0 1-1.5-1.3L18 14.5l-1.8 19.2a1.5 1.5 0 0 1-1.5 1.3H8.5A1.5 1.5 0 0 1 7 33.5z"/>'
    '<rect x="8.5" y="3" width="19" height="3.2" fill="#662113"/><rect x="16" y="2.6" width="4" height="4" rx=".6" fill="#FFCC4D"/><rect x="17.1" y="3.7" width="1.8" height="1.8" fill="#662113"/>'
    '<path fill="#8A4B38" d="M12.2 8h.9v26h-.9zm10.7 0h.9v26h-.9zM18 6.2l.5 8.3-.5.6z"/>')
pics['119'] = (  # tracksuit: zip jacket and trousers
    '<path fill="#3B88C3" d="M10 19h16l1.3 14.5a1.3 1.3 0 0 1-1.3 1.5h-5a1.3 1.3 0 0 1-1.3-1.2L18 24l-1.7 9.8A1.3 1.3 0 0 1 15 35h-5a1.3 1.3 0 0 1-1.3-1.5z"/>'
    '<path fill="#F5F8FA" d="M10 19h1.4l-1.2 16H8.8zm14.6 0H26l1.2 16h-1.4z"/>'
    '<path fill="#DD2E44" d="M13 1 7 3.5C5 4.3 4 6 4 8v11.5a1.5 1.5 0 0 0 1.5 1.5h2a1.5 1.5 0 0 0 1.5-1.5V11v9.5A1.5 1.5 0 0 0 10.5 22h15a1.5 1.5 0 0 0 1.5-1.5V11v8.5a1.5 1.5 0 0 0 1.5 1.5h2a1.5 1.5 0 0 0 1.5-1.5V8c0-2-1-3.7-3-4.5L23 1c-1 2-3 3-5 3s-4-1-5-3z"/>'
    '<path fill="#F5F8FA" d="M4.8 6.2 6.2 5.3V21H4.8zm25 0 1.4.9V21h-1.4zM17.4 4h1.2v18h-1.2z"/>'
    '<rect x="17" y="6" width="2" height="3" rx=".6" fill="#CCD6DD"/>'
    '<path fill="#A0041E" d="M4 18h5v1.5A1.5 1.5 0 0 1 7.5 21h-2A1.5 1.5 0 0 1 4 19.5zm23 0h5v1.5a1.5 1.5 0 0 1-1.5 1.5h-2a1.5 1.5 0 0 1-1.5-1.5zM9 20h18v.5A1.5 1.5 0 0 1 25.5 22h-15A1.5 1.5 0 0 1 9 20.5z"/>')
pics['120'] = (  # pleated skirt
    '<path fill="#EA596E" d="M10.5 6h15L33 29.5c.4 1.4-.6 2.5-2 2.5H5c-1.4 0-2.4-1.1-2-2.5z"/>'
    '<path fill="#C42C4A" d="M14 6h1.2l-2.6 26h-1.4zm6.8 0H22l2.8 26h-1.4zM17.4 6h1.2v26h-1.2z"/>'
    '<rect x="10" y="3" width="16" height="4" rx="1.2" fill="#C42C4A"/>')
pics['121'] = (  # necktie alone; the set's necktie comes in a shirt collar
    '<path fill="#BE1931" d="M13 2.5h10l-2.4 6.5h-5.2z"/>'
    '<path fill="#DD2E44" d="M15.4 9h5.2l4.4 20L18 35.5 11 29z"/>'
    '<path fill="#A0041E" d="M15.4 9h5.2l.3 1.4h-5.8z"/>'
    '<circle cx="18" cy="14" r="1.3" fill="#FFCC4D"/><circle cx="15.6" cy="20" r="1.3" fill="#FFCC4D"/><circle cx="20.4" cy="20" r="1.3" fill="#FFCC4D"/>'
    '<circle cx="18" cy="26" r="1.3" fill="#FFCC4D"/><circle cx="14" cy="28" r="1.1" fill="#FFCC4D"/><circle cx="22" cy="28" r="1.1" fill="#FFCC4D"/><circle cx="18" cy="31.5" r="1.1" fill="#FFCC4D"/>')
pics['130'] = (  # triangle, as large as the set's circle and square
    '<path fill="#DD2E44" d="M18 3c1.1 0 2.1.6 2.7 1.5l14 24.5c1.2 2-.3 4.5-2.7 4.5H4c-2.4 0-3.9-2.5-2.7-4.5l14-24.5C15.9 3.6 16.9 3 18 3z"/>')

# Pictures the set has only as something else: its tooth is one tooth, its
# bottle a baby's bottle, its "running shirt" a sports top.
pics['049'] = (  # water bottle
    '<path fill="#3B88C3" d="M14.5 1h7c.6 0 1 .4 1 1v3.5h-9V2c0-.6.4-1 1-1z"/>'
    '<path fill="#1F5F94" d="M15.5 1.8h1v3h-1zm2 0h1v3h-1zm2 0h1v3h-1z"/>'
    '<path fill="#BBDDF5" d="M15 5.5h6V8c0 1.6 6 2.6 6 6v18c0 1.7-1.3 3-3 3H12c-1.7 0-3-1.3-3-3V14c0-3.4 6-4.4 6-6z"/>'
    '<path fill="#88C9F9" d="M9 17h18v15c0 1.7-1.3 3-3 3H12c-1.7 0-3-1.3-3-3z"/>'
    '<rect x="9" y="20.5" width="18" height="7" fill="#F5F8FA"/>'
    '<path fill="#3B88C3" d="M18 21.5c1.2 1.6 2.2 2.8 2.2 3.9a2.2 2.2 0 0 1-4.4 0c0-1.1 1-2.3 2.2-3.9z"/>'
    '<rect x="11" y="13" width="1.6" height="6" rx=".8" fill="#F5F8FA"/>'
    '<rect x="11" y="29" width="1.6" height="3.5" rx=".8" fill="#F5F8FA"/>')
pics['087'] = (  # upper and lower teeth in their gums
    '<path fill="#F4ABBA" d="M1.5 12C1.5 6.5 8 3.5 18 3.5s16.5 3 16.5 8.5v2H1.5z"/>'
    '<path fill="#F4ABBA" d="M1.5 24v-2h33v2c0 5.5-6.5 8.5-16.5 8.5S1.5 29.5 1.5 24z"/>'
    '<path fill="#EA596E" d="M1.5 12.6h33V14h-33zm0 9.4h33v1.4h-33z"/>'
    '<rect x="2.6" y="10" width="4.5" height="7.8" rx="2" fill="#CCD6DD"/>'
    '<rect x="2.95" y="10" width="3.8" height="7.2" rx="1.8" fill="#FFFFFF"/>'
    '<rect x="2.6" y="18.4" width="4.5" height="7.6" rx="2" fill="#CCD6DD"/>'
    '<rect x="2.95" y="18.9" width="3.8" height="7.1" rx="1.8" fill="#FFFFFF"/>'
    '<rect x="8.1" y="10" width="4.9" height="7.8" rx="2" fill="#CCD6DD"/>'
    '<rect x="8.45" y="10" width="4.2" height="7.2" rx="1.8" fill="#FFFFFF"/>'
    '<rect x="8.1" y="18.4" width="4.9" height="7.6" rx="2" fill="#CCD6DD"/>'
    '<rect x="8.45" y="18.9" width="4.2" height="7.1" rx="1.8" fill="#FFFFFF"/>'
    '<rect x="13.3" y="10" width="5.0" height="8.6" rx="2" fill="#CCD6DD"/>'
    '<rect x="13.65" y="10" width="4.3" height="8.0" rx="1.8" fill="#FFFFFF"/>'
    '<rect x="13.3" y="18.4" width="5.0" height="7.6" rx="2" fill="#CCD6DD"/>'
    '<rect x="13.65" y="18.9" width="4.3" height="7.1" rx="1.8" fill="#FFFFFF"/>'
    '<rect x="18.5" y="10" width="5.0" height="8.6" rx="2" fill="#CCD6DD"/>'
    '<rect x="18.85" y="10" width="4.3" height="8.0" rx="1.8" fill="#FFFFFF"/>'
    '<rect x="18.5" y="18.4" width="5.0" height="7.6" rx="2" fill="#CCD6DD"/>'
    '<rect x="18.85" y="18.9" width="4.3" height="7.1" rx="1.8" fill="#FFFFFF"/>'
    '<rect x="23.7" y="10" width="4.9" height="7.8" rx="2" fill="#CCD6DD"/>'
    '<rect x="24.05" y="10" width="4.2" height="7.2" rx="1.8" fill="#FFFFFF"/>'
    '<rect x="23.7" y="18.4" width="4.9" height="7.6" rx="2" fill="#CCD6DD"/>'
    '<rect x="24.05" y="18.9" width="4.2" height="7.1" rx="1.8" fill="#FFFFFF"/>'
    '<rect x="28.9" y="10" width="4.5" height="7.8" rx="2" fill="#CCD6DD"/>'
    '<rect x="29.25" y="10" width="3.8" height="7.2" rx="1.8" fill="#FFFFFF"/>'
    '<rect x="28.9" y="18.4" width="4.5" height="7.6" rx="2" fill="#CCD6DD"/>'
    '<rect x="29.25" y="18.9" width="3.8" height="7.1" rx="1.8" fill="#FFFFFF"/>')
pics['122'] = (  # knitted jumper, ribbed at collar, cuffs and hem
    '<path fill="#DD2E44" d="M12 3 6 5C4 5.7 3 7.4 2.7 9.5L1 27.5A1.5 1.5 0 0 0 2.5 29h4a1.5 1.5 0 0 0 1.5-1.4L9 16v16.5a1.5 1.5 0 0 0 1.5 1.5h15a1.5 1.5 0 0 0 1.5-1.5V16l1 11.6a1.5 1.5 0 0 0 1.5 1.4h4a1.5 1.5 0 0 0 1.5-1.5L33.3 9.5C33 7.4 32 5.7 30 5l-6-2c-1 2-3.3 3.3-6 3.3S13 5 12 3z"/>'
    '<path fill="#A0041E" d="M12 3c1 2.3 3.3 3.8 6 3.8s5-1.5 6-3.8l1.6.6C24.3 6.8 21.4 8.6 18 8.6s-6.3-1.8-7.6-5z"/>'
    '<path fill="#A0041E" d="M1.2 25.5h7.1L8 27.6A1.5 1.5 0 0 1 6.5 29h-4A1.5 1.5 0 0 1 1 27.5zm26.5 0h7.1l.2 2A1.5 1.5 0 0 1 33.5 29h-4a1.5 1.5 0 0 1-1.5-1.4zM9 31h18v1.5a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 9 32.5z"/>'
    '<path fill="#BE1931" d="M2.8 25.7h.7v3.1h-.7zm2 0h.7v3.1h-.7zm25.7 0h.7v3.1h-.7zm2 0h.7v3.1h-.7zM11 31.2h.7V34H11zm2.5 0h.7V34h-.7zm2.5 0h.7V34H16zm2.5 0h.7V34h-.7zm2.5 0h.7V34H21zm2.5 0h.7V34h-.7z"/>'
    '<path fill="#F5F8FA" d="M9 14h18v4H9z"/>'
    '<path fill="#DD2E44" d="M10.5 16l1.5-1.5 1.5 1.5-1.5 1.5zm4.5 0 1.5-1.5L18 16l-1.5 1.5zm4.5 0 1.5-1.5 1.5 1.5-1.5 1.5zm4.5 0 1.5-1.5 1.5 1.5-1.5 1.5z"/>')

os.makedirs(OUT, exist_ok=True)
for k, body in pics.items():
    open(f'{OUT}/{k}.svg', 'w').write(svg(body))
print(f'word_pictures.py: wrote {len(pics)} pictures to {OUT}')
