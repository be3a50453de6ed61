#!/usr/bin/env python3
"""Packs the app's resources for the browser build.

  pack.py OUT_DIR FONT ROOT...

Writes OUT_DIR/core.<hash>.pack (pictures, scenes, effects, fonts: gzip, as
they compress well) and OUT_DIR/voices-<L>.<hash>.pack for each language L
(Ogg clips, stored as they are), and OUT_DIR/packs.json naming them. A pack
is "PWPK", a little-endian u32 index length, a JSON index of
[path, offset, size] and the files' bytes; the page unpacks it into the
file system before the app starts. Later roots win, as in the app's search.
"""
import gzip
import hashlib
import json
import os
import struct
import sys

# The animal cards bind their names in all three languages at once: those
# come with the pictures.
VOICE_DIRS = ("numeros", "formes", "frases")


def group_of(rel):
    parts = rel.split("/")
    if parts[0] in VOICE_DIRS and len(parts) > 2 and parts[1] in ("1", "2", "3"):
        return "voices-" + parts[1]
    return "core"


def collect(roots):
    files = {}
    for root in roots:
        for dirpath, dirnames, names in os.walk(root):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for n in sorted(names):
                if n.startswith(".") or n.endswith((".stamp", ".manifest", ".md")) or ".tmp" in n:
                    continue
                full = os.path.join(dirpath, n)
                files[os.path.relpath(full, root).replace(os.sep, "/")] = full
    return files


def pack(entries):
    index, blobs, offset = [], [], 0
    for rel, full in entries:
        with open(full, "rb") as f:
            data = f.read()
        index.append([rel, offset, len(data)])
        blobs.append(data)
        offset += len(data)
    head = json.dumps(index, separators=(",", ":")).encode()
    return b"PWPK" + struct.pack("<I", len(head)) + head + b"".join(blobs)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    out, font, roots = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(out, exist_ok=True)
    files = collect(roots)
    files["fonts/" + os.path.basename(font)] = font
    groups = {}
    for rel in sorted(files):
        groups.setdefault(group_of(rel), []).append((rel, files[rel]))
    for old in os.listdir(out):
        if old.endswith(".pack") or old.endswith(".pack.gz"):
            os.remove(os.path.join(out, old))
    listing = {}
    for name, entries in sorted(groups.items()):
        data = pack(entries)
        compress = name == "core"
        if compress:
            data = gzip.compress(data, 9, mtime=0)
        digest = hashlib.sha256(data).hexdigest()[:12]
        file = f"{name}.{digest}.pack" + (".gz" if compress else "")
        with open(os.path.join(out, file), "wb") as f:
            f.write(data)
        listing[name] = {"file": file, "bytes": len(data), "files": len(entries)}
    with open(os.path.join(out, "packs.json"), "w") as f:
        json.dump(listing, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
