#!/usr/bin/env bash
# Assembles the static folder of the browser build: the page, the app with
# names that change with its content, the resource packs, the manifests in
# the three languages, the icons and the offline copy's service worker.
#   assemble.sh OUT BINDIR SOURCE FONT RESOURCE_ROOT...
# The folder is made beside OUT and swapped in whole, so a server never
# hands out half of an update.
set -euo pipefail
out=$1 bin=$2 src=$3 font=$4
shift 4
tmp=$out.new
rm -rf "$tmp"
mkdir -p "$tmp"

hash() { sha256sum "$1" | cut -c1-12; }
js=pollywick.$(hash "$bin/pollywick.js").js
wasm=pollywick.$(hash "$bin/pollywick.wasm").wasm
cp "$bin/pollywick.js" "$tmp/$js"
cp "$bin/pollywick.wasm" "$tmp/$wasm"
python3 "$src/tools/web/pack.py" "$tmp" "$font" "$@"

cp "$src/web/index.html" "$src/resources/images/ui/icon.svg" "$tmp/"
for size in 192 512; do
  rsvg-convert -w $size -h $size "$src/resources/images/ui/icon.svg" -o "$tmp/icon-$size.png"
done

# One manifest a language; the page links the one of the browser's language.
manifest() {  # code, description
  cat >"$tmp/manifest.$1.webmanifest" <<EOF
{
  "name": "Pollywick",
  "short_name": "Pollywick",
  "description": "$2",
  "lang": "$1",
  "id": "./",
  "start_url": "./",
  "scope": "./",
  "display": "fullscreen",
  "display_override": ["fullscreen", "standalone"],
  "orientation": "landscape",
  "background_color": "#3DB5E6",
  "theme_color": "#3DB5E6",
  "categories": ["education", "games", "kids"],
  "icons": [
    {"src": "icon.svg", "sizes": "any", "type": "image/svg+xml"},
    {"src": "icon-192.png", "sizes": "192x192", "type": "image/png"},
    {"src": "icon-512.png", "sizes": "512x512", "type": "image/png"},
    {"src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "maskable"}
  ]
}
EOF
}
manifest en "Twelve short learning games for small children. Offline, no adverts."
manifest es "Doce juegos cortos para aprender, para niños pequeños. Sin conexión y sin anuncios."
manifest pt "Doze jogos curtos para aprender, para crianças pequenas. Sem internet e sem anúncios."

# The page learns the files' names; the version is all their contents
# (the page's script and the service worker's among them, before they are
# filled in).
cp "$src/web/sw.js" "$src/web/shell.js" "$tmp/"
build=$(python3 - "$tmp" "$js" "$wasm" <<'EOF'
import json, sys, hashlib, os
tmp, js, wasm = sys.argv[1:4]
packs = json.load(open(os.path.join(tmp, "packs.json")))
os.remove(os.path.join(tmp, "packs.json"))
h = hashlib.sha256()
for name in sorted(os.listdir(tmp)):
    with open(os.path.join(tmp, name), "rb") as f:
        h.update(name.encode() + b"\0" + f.read())
print(json.dumps({"version": h.hexdigest()[:16], "js": js, "wasm": wasm, "packs": packs}, sort_keys=True))
EOF
)
python3 - "$src/web/shell.js" "$tmp/shell.js" "$build" <<'EOF'
import sys
src, dst, build = sys.argv[1:4]
text = open(src).read()
assert "/*BUILD*/ null" in text
open(dst, "w").write(text.replace("/*BUILD*/ null", build))
EOF
version=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["version"])' "$build")
files=$(cd "$tmp" && python3 -c 'import json,os; print(json.dumps(["./"] + sorted(os.listdir("."))))')
python3 - "$src/web/sw.js" "$tmp/sw.js" "$version" "$files" <<'EOF'
import sys
src, dst, version, files = sys.argv[1:5]
text = open(src).read().replace("__VERSION__", version).replace("__FILES__", files)
open(dst, "w").write(text)
EOF

# Compressed copies for servers that hand them out as they are.
for f in "$tmp"/*.js "$tmp"/*.wasm "$tmp"/*.html "$tmp"/*.svg "$tmp"/*.webmanifest; do
  gzip -9 -n -k "$f"
done

rm -rf "$out.old"
[ -d "$out" ] && mv "$out" "$out.old"
mv "$tmp" "$out"
rm -rf "$out.old"
echo "web: $out (version $version)"
