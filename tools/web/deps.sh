#!/usr/bin/env bash
# Builds the libraries of the browser build as static WebAssembly libraries,
# from Debian's source packages at pinned versions, into OUT (a prefix with
# include/ and lib/). Each source package is checked against the checksum of
# its .dsc below; dpkg-source checks the tarballs against the .dsc.
#   tools/web/deps.sh OUT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
jobs=${POLLYWICK_JOBS:-$(nproc 2>/dev/null || echo 2)}

# package version sha256-of-.dsc
PINS=(
  "libsdl2 2.26.5+dfsg-1 95b9a18130d98164e7856eca8ac1a2eb65d822ac4872ef8862ceed2cb1662136"
  "libsdl2-image 2.6.3+dfsg-1 185eaaba97a90b71f2c951a60c61b7ea400129b0fefe5b9272cabd709ec0c7ed"
  "libsdl2-ttf 2.20.1+dfsg-2 46a54b380c3a81ddda5a62d31204621411276cafdebd97011b4ad2c0f085e64b"
  "libsdl2-mixer 2.6.2+dfsg-2 ef16e515917151751644bc9413383864527bbb58707803deb683e0c91b0aacc0"
  "box2d 2.4.1-3 d9937a4737cc75489094d5dece12f44de3f880191ab56381899a47a1de9fad6d"
  "libogg 1.3.5-3 dd0bac7c6961f95290250f82940aba93582edc3924372afc8fd310af5db995a0"
  "libvorbis 1.3.7-1 b25d27beb9162607c95cf58aa2b764d110bd1a1568d3926a96c523320b49171f"
  "utf8proc 2.8.0-1 6ce2b0ab12fe7d0c3fd0a40d4eb886ae82bf6ea356e4db1a0a9f76582947625c"
  "freetype 2.12.1+dfsg-5+deb12u4 eead829b4bc79107e8e79c4da006110dffe264f9d48b3ba02f76cf7e84b64389"
)

# The same pins and flags give the same libraries: skip what is built.
stamp=$out/.deps-stamp
want=$(sha256sum <"$0" | cut -d' ' -f1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then exit 0; fi

work=$out/src
mkdir -p "$work/dl" "$out/include" "$out/lib"

# Source packages come through apt with a private copy of the machine's own
# sources, turned into deb-src entries: the system's apt state is untouched.
apt_dir=$work/apt
mkdir -p "$apt_dir/etc" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/etc/src.sources"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >>"$apt_dir/etc/src.sources" && echo >>"$apt_dir/etc/src.sources"
done
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$apt_dir/etc/list.list"
fi
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/etc"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")

fetch() {
  local pkg=$1 ver=$2 sum=$3
  local dsc=$work/dl/${pkg}_${ver#*:}.dsc
  if [ ! -f "$dsc" ] || [ "$(sha256sum "$dsc" | cut -d' ' -f1)" != "$sum" ]; then
    if [ ! -f "$apt_dir/updated" ]; then
      apt-get "${apt_opts[@]}" update -qq
      touch "$apt_dir/updated"
    fi
    (cd "$work/dl" && apt-get "${apt_opts[@]}" source -qq --download-only "$pkg=$ver") || {
      echo "deps: cannot fetch the source of $pkg $ver; if Debian has moved on, pin the new version here" >&2
      exit 1
    }
  fi
  if [ "$(sha256sum "$dsc" | cut -d' ' -f1)" != "$sum" ]; then
    echo "deps: $dsc does not match its pinned checksum" >&2
    exit 1
  fi
  rm -rf "$work/$pkg"
  # The checksum above is what vouches for the .dsc; its signature's keys
  # are not on every machine.
  dpkg-source --require-strong-checksums -x "$dsc" "$work/$pkg" >"$work/$pkg.log" 2>&1 || {
    cat "$work/$pkg.log" >&2
    exit 1
  }
}

flags="-O2 ${POLLYWICK_WEB_DEPS_FLAGS:-}"
cm() {  # a cmake-built package: its name, then its options
  local pkg=$1 pin
  shift
  for pin in "${PINS[@]}"; do [ "${pin%% *}" = "$pkg" ] && break; done
  local mark=$out/.built-$pkg key
  key=$(echo "$pin $flags $*" | sha256sum | cut -d' ' -f1)
  if [ -f "$mark" ] && [ "$(cat "$mark")" = "$key" ]; then return 0; fi
  # shellcheck disable=SC2086
  fetch $pin
  local src=$work/$pkg
  emcmake cmake -S "$src" -B "$src/build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_INSTALL_PREFIX="$out" \
    -DCMAKE_PREFIX_PATH="$out" -DCMAKE_FIND_ROOT_PATH="$out" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$src/build" -j "$jobs" >/dev/null
  cmake --install "$src/build" >/dev/null
  rm -rf "$src"
  echo "$key" >"$mark"
  echo "deps: $pkg built"
}

cm libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
# Its type-size probes cannot read a WebAssembly object: the sizes are known.
ogg_sizes=()
for v in INT16_SIZE=2 UINT16_SIZE=2 U_INT16_SIZE=2 INT32_SIZE=4 UINT32_SIZE=4 U_INT32_SIZE=4 INT64_SIZE=8 \
  SHORT_SIZE=2 INT_SIZE=4 LONG_SIZE=4 LONG_LONG_SIZE=8; do
  ogg_sizes+=("-DHAVE_${v%=*}=TRUE" "-D$v")
done
cm libogg -DINSTALL_DOCS=OFF "${ogg_sizes[@]}"
cm libvorbis -DOGG_INCLUDE_DIR="$out/include" -DOGG_LIBRARY="$out/lib/libogg.a"
cm freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON
# Pictures: SVG with the bundled rasteriser, PNG read by stb and written by
# miniz; nothing else is read.
cm libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_LBM=OFF \
  -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
  -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF \
  -DSDL2IMAGE_JXL=OFF
cm libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
# The app decodes its clips itself and hands the mixer raw samples.
cm libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
cm box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
cm utf8proc -DUTF8PROC_ENABLE_TESTING=OFF

# The JSON library is header-only: Debian's own header serves.
mkdir -p "$out/include"
ln -sfn /usr/include/nlohmann "$out/include/nlohmann"

echo "$want" >"$stamp"
echo "deps: built into $out"
