#!/usr/bin/env python3
"""Writes the shape puzzle's pictures: ten bright shapes with a friendly face.

Usage: shape_pictures.py OUTDIR

Each shape is drawn three times over: a darker copy a little lower (depth), the
shape itself with a darker rim, and a soft highlight. The puzzle's empty slots
are the same pictures tinted, so the rim still reads as an outline there.
Plain paths only: the SVG loader draws no filters, masks or text.
"""
import math
import os
import sys

if len(sys.argv) > 1 and sys.argv[1] in ('-h', '--help'):
    print(__doc__.strip())
    sys.exit(0)

# name: (fill, rim/depth, highlight)
COLOURS = {
    "circle": ("#FF5C6C", "#D93A4C", "#FFB3BB"),
    "square": ("#4CB8FF", "#2A8BD6", "#B5E2FF"),
    "triangle": ("#6FD65A", "#45A836", "#C4F0B8"),
    "star": ("#FFC93C", "#E09A12", "#FFEBA8"),
    "heart": ("#FF7FB6", "#E0508F", "#FFC7E0"),
    "oval": ("#B08CFF", "#8460DB", "#DCCBFF"),
    "diamond": ("#FF9A3D", "#DB7212", "#FFD3A8"),
    "moon": ("#FFE14D", "#D9B41A", "#FFF4B8"),
    "hexagon": ("#3CCFC0", "#1FA295", "#B3F0EA"),
    "rectangle": ("#5C7CFF", "#3A55D6", "#C2CFFF"),
}


def polygon(points):
    return "M" + " L".join(f"{x:.1f} {y:.1f}" for x, y in points) + " Z"


def regular(n, r, cx=100, cy=100, start=-90):
    return [(cx + r * math.cos(math.radians(start + 360 * k / n)),
             cy + r * math.sin(math.radians(start + 360 * k / n))) for k in range(n)]


def star_points(cx=100, cy=106, outer=90, inner=42):
    pts = []
    for k in range(10):
        r = outer if k % 2 == 0 else inner
        a = math.radians(-90 + 36 * k)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# name: (outline path, highlight ellipse (cx, cy, rx, ry, rotation), face centre, face scale)
SHAPES = {
    "circle": ("M100 14 A86 86 0 1 1 99.9 14 Z", (68, 58, 20, 12, -35), (100, 104), 1.0),
    "square": ("M34 18 H166 A16 16 0 0 1 182 34 V166 A16 16 0 0 1 166 182 H34 A16 16 0 0 1 18 166 V34 "
               "A16 16 0 0 1 34 18 Z", (50, 44, 18, 9, -20), (100, 104), 1.0),
    "triangle": (polygon([(100, 16), (188, 176), (12, 176)]), (82, 70, 8, 16, 30), (100, 132), 0.85),
    "star": (polygon(star_points()), (84, 58, 7, 12, 20), (100, 112), 0.72),
    "heart": ("M100 184 C 60 152, 12 118, 14 70 C 16 38, 40 20, 64 20 C 82 20, 94 30, 100 46 "
              "C 106 30, 118 20, 136 20 C 160 20, 184 38, 186 70 C 188 118, 140 152, 100 184 Z",
              (46, 56, 14, 9, -40), (100, 96), 0.95),
    "oval": ("M100 10 A62 90 0 1 1 99.9 10 Z", (78, 46, 12, 20, -25), (100, 104), 0.9),
    "diamond": (polygon([(100, 8), (182, 100), (100, 192), (18, 100)]), (78, 58, 8, 16, 42), (100, 106), 0.85),
    "moon": ("M106.6 14.7 A86 86 0 1 0 176.3 130.8 A68 68 0 1 1 106.6 14.7 Z", (44, 56, 11, 7, -45), (46, 112), 0.7),
    "hexagon": (polygon(regular(6, 92, start=-90)), (62, 52, 16, 9, -30), (100, 104), 1.0),
    "rectangle": ("M26 46 H174 A16 16 0 0 1 190 62 V138 A16 16 0 0 1 174 154 H26 A16 16 0 0 1 10 138 V62 "
                  "A16 16 0 0 1 26 46 Z", (44, 66, 18, 7, -10), (100, 104), 0.9),
}


def face(cx, cy, s):
    e = 22 * s  # half the distance between the eyes
    r = 10 * s
    out = []
    for x in (cx - e, cx + e):
        out.append(f'<circle cx="{x:.1f}" cy="{cy - 8 * s:.1f}" r="{r:.1f}" fill="#3A2E39"/>')
        out.append(f'<circle cx="{x + 3.5 * s:.1f}" cy="{cy - 11.5 * s:.1f}" r="{3.6 * s:.1f}" fill="#FFFFFF"/>')
    for x in (cx - e - 12 * s, cx + e + 12 * s):
        out.append(f'<ellipse cx="{x:.1f}" cy="{cy + 12 * s:.1f}" rx="{8 * s:.1f}" ry="{5 * s:.1f}" '
                   f'fill="#FF6F91" fill-opacity="0.45"/>')
    w = 15 * s
    out.append(f'<path d="M{cx - w:.1f} {cy + 10 * s:.1f} Q{cx:.1f} {cy + 26 * s:.1f} {cx + w:.1f} {cy + 10 * s:.1f}" '
               f'fill="none" stroke="#3A2E39" stroke-width="{6 * s:.1f}" stroke-linecap="round"/>')
    return out


def svg(name):
    fill, rim, light = COLOURS[name]
    d, (hx, hy, hrx, hry, hrot), (fx, fy), fs = SHAPES[name]
    parts = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="-8 -8 216 216">',
        f'  <path d="{d}" transform="translate(0 7)" fill="{rim}" stroke="{rim}" stroke-width="9" '
        'stroke-linejoin="round"/>',
        f'  <path d="{d}" fill="{fill}" stroke="{rim}" stroke-width="9" stroke-linejoin="round"/>',
        f'  <ellipse cx="{hx}" cy="{hy}" rx="{hrx}" ry="{hry}" transform="rotate({hrot} {hx} {hy})" fill="{light}"/>',
    ]
    parts += ["  " + p for p in face(fx, fy, fs)]
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def main():
    if len(sys.argv) != 2:
        print("usage: shape_pictures.py OUTDIR", file=sys.stderr)
        return 2
    os.makedirs(sys.argv[1], exist_ok=True)
    for name in SHAPES:
        with open(os.path.join(sys.argv[1], name + ".svg"), "w") as f:
            f.write(svg(name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
