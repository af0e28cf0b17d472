#!/usr/bin/env bash
# Builds the C libraries of the web build (SDL2, SDL2_image, SDL2_mixer, FreeType, SDL2_ttf,
# SQLite) for WebAssembly from Debian's source packages, static, with Debian's emscripten.
#
# The result is cached outside the clone, keyed by the source versions, the compiler and this
# script: a second run prints the prefix at once. Prints the install prefix as its last line.
#   tools/web/build-libs.sh            build (or reuse) the libraries
#   PB_WEB_LIBS_CACHE=DIR              cache root (default ~/.cache/puzzlebox/web-libs)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
cache_root="${PB_WEB_LIBS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/puzzlebox/web-libs}"
jobs="${JOBS:-$(nproc)}"
export NODE_PATH=/usr/share/nodejs

sources=(libsdl2 libsdl2-image libsdl2-mixer freetype libsdl2-ttf sqlite3)

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

# Source versions as the archive knows them; deb-src lines are added once if missing.
versions() {
  local p
  for p in "${sources[@]}"; do
    apt-cache showsrc "$p" 2>/dev/null | awk '/^Version:/ {print $2; exit}'
  done
}
src_list=/etc/apt/sources.list.d/puzzlebox-src.sources
if [[ -z "$(apt-cache showsrc libsdl2 2>/dev/null | head -1)" ]]; then
  echo "Adding Debian source lines ($src_list)" >&2
  "${sudo_cmd[@]}" tee "$src_list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  "${sudo_cmd[@]}" apt-get update -qq
fi

key_text="$(versions | tr '\n' ' ') $(emcc --version 2>/dev/null | head -1) $(cat "$0" "$here/sdl2-emscripten-checks.cmake" | sha256sum | cut -c1-16)"
key="$(printf '%s' "$key_text" | sha256sum | cut -c1-16)"
prefix="$cache_root/$key"
if [[ -f "$prefix/.complete" ]]; then
  echo "$prefix"
  exit 0
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/pb-web-libs.XXXXXX")"
# A library built beside the others (below) ends with the script.
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix"
echo "Building the web libraries into $prefix ($key_text)" >&2

cd "$work"
apt-get source --download-only -qq "${sources[@]}" >&2
for dsc in *.dsc; do dpkg-source -q --no-check -x "$dsc" >/dev/null; done
dir_of() { ls -d "$1"-[0-9]*/ | head -1; }

common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
        -DCMAKE_C_FLAGS="-O2 -fwasm-exceptions")
build() {  # build NAME SOURCE-DIR CMAKE-ARGS...
  local name=$1 src=$2
  shift 2
  echo "  $name" >&2
  emcmake cmake -S "$src" -B "build-$name" "${common[@]}" "$@" >"log-$name" 2>&1 ||
    { tail -30 "log-$name" >&2; exit 1; }
  cmake --build "build-$name" -j "$jobs" >>"log-$name" 2>&1 && cmake --install "build-$name" >>"log-$name" 2>&1 ||
    { tail -30 "log-$name" >&2; exit 1; }
}

# SQLite: the amalgamation is made by the host's tools (tcl), then compiled for wasm without
# threads or extension loading. Exclusive locking: the browser's file system has no shared memory.
# It needs none of the other libraries and is one long serial compile: it runs beside them.
sqlite() {
  local src
  src="$(dir_of sqlite3)"
  (cd "$src" && ./configure -q && make -s sqlite3.c) &&
    emcc -O2 -c "$src/sqlite3.c" -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
      -DSQLITE_DEFAULT_LOCKING_MODE=1 -DSQLITE_OMIT_DEPRECATED &&
    mkdir -p "$prefix/lib" "$prefix/include" && emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o &&
    cp "$src/sqlite3.h" "$src/sqlite3ext.h" "$prefix/include/"
}
echo "  sqlite" >&2
sqlite >"$work/log-sqlite" 2>&1 &
sqlite_pid=$!

# SDL's configure runs some 300 checks, each a compiler start: known answers skip them.
sdl_checks=()
if [[ -d libsdl2-2.26.5+dfsg && "$(emcc --version 2>/dev/null | head -1)" == *" 3.1.6 "* ]]; then
  sdl_checks=(-C "$here/sdl2-emscripten-checks.cmake")
fi
build sdl2 "$(dir_of libsdl2)" "${sdl_checks[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build sdl2-image "$(dir_of libsdl2-image)" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_PNG_SAVE=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF
# The installed config asks for libjpeg/libpng, which the stb back end does not use.
for f in "$prefix"/lib/cmake/SDL2_image/*.cmake; do
  sed -i -e 's/set(SDL2IMAGE_JPG *ON)/set(SDL2IMAGE_JPG OFF)/; s/set(SDL2IMAGE_PNG *ON)/set(SDL2IMAGE_PNG OFF)/' "$f"
done
build sdl2-mixer "$(dir_of libsdl2-mixer)" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON
build freetype "$(dir_of freetype)" -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
  -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE
build sdl2-ttf "$(dir_of libsdl2-ttf)" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF

wait "$sqlite_pid" || { tail -30 "$work/log-sqlite" >&2; exit 1; }

printf '%s\n' "$key_text" >"$prefix/.complete"
echo "$prefix"
