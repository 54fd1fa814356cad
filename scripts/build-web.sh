#!/usr/bin/env bash
# Builds the game for the browser: installs the toolchain (Debian's emscripten) when it is
# missing, builds the libraries the game needs with it once into a cache folder (again only
# when a library's Debian version changes), then the game into build-web/ as a static page:
# index.html, popwave.js, popwave.wasm and popwave.data (the content and the UI font).
#
#   scripts/build-web.sh            build (deps cached in .web-deps/, page in build-web/)
#   POPWAVE_WEB_DEPS=DIR            keep the library cache elsewhere (shared between checkouts)
#   POPWAVE_WEB_BUILD=DIR           build the page elsewhere
#   POPWAVE_WEB_JOBS=N              parallel compile jobs (default 6)
#   POPWAVE_WEB_WERROR=ON           warnings as errors (off by default: emscripten's clang 14
#                                   warns about things the native GCC build does not, and
#                                   the native build is the one that holds the warning bar)
#
# The libraries come from Debian's own source packages (apt-get source), fetched through a
# private apt configuration inside the cache folder: the system's apt sources stay as they are.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps=${POPWAVE_WEB_DEPS:-$root/.web-deps}
out=${POPWAVE_WEB_BUILD:-$root/build-web}
jobs=${POPWAVE_WEB_JOBS:-6}
# Debian's emscripten finds its JavaScript modules (acorn and friends) only through this.
export NODE_PATH=/usr/share/nodejs

say() { echo "== $*"; }

install_toolchain() {
  local packages=(emscripten dpkg-dev tcl cmake make nlohmann-json3-dev fonts-quicksand ca-certificates)
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]} == 0)) && return 0
  say "installing ${missing[*]}"
  local sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# A private apt: its own sources list (deb-src only), state and cache, all under $deps/apt.
apt_dir=$deps/apt
setup_private_apt() {
  mkdir -p "$apt_dir"/{state/lists/partial,cache/archives/partial,parts,preferences.d}
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  cat >"$apt_dir/sources.list" <<EOF
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $codename main
EOF
  cat >"$apt_dir/apt.conf" <<EOF
Dir::State "$apt_dir/state";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$apt_dir/cache";
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/parts";
Dir::Etc::Preferences "$apt_dir/preferences";
Dir::Etc::PreferencesParts "$apt_dir/preferences.d";
APT::Sandbox::User "root";
EOF
  export APT_CONFIG=$apt_dir/apt.conf
}

# Source package name -> the version Debian offers now.
source_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2; exit }'
}

source_packages=(libsdl2 libsdl2-image libsdl2-ttf freetype box2d sqlite3)

fetch_sources() {
  local lists_age=$deps/apt/state/lists.stamp
  if [[ ! -f $lists_age || -n $(find "$lists_age" -mmin +1440 2>/dev/null) ]]; then
    apt-get update -qq -o Debug::NoLocking=1 && touch "$lists_age"
  fi
  mkdir -p "$deps/src"
  versions=()
  for p in "${source_packages[@]}"; do
    local v
    v=$(source_version "$p")
    [[ -n $v ]] || { echo "build-web: Debian offers no source package '$p'" >&2; exit 1; }
    versions+=("$p=$v")
  done
}

# Unpacks a source package once; prints its folder.
unpack() {
  local package=$1 version=$2
  local upstream=${version#*:}
  upstream=${upstream%-*}
  local dir=$deps/src/$package-$upstream
  if [[ ! -d $dir ]]; then
    (cd "$deps/src" && apt-get source -qq -o Debug::NoLocking=1 "$package=$version" >/dev/null)
  fi
  [[ -d $dir ]] || { echo "build-web: apt-get source $package left no $dir" >&2; exit 1; }
  echo "$dir"
}

prefix=$deps/prefix
cmake_lib() {
  local name=$1 src=$2
  shift 2
  say "building $name"
  rm -rf "$deps/build/$name" && mkdir -p "$deps/build"
  emcmake cmake -S "$src" -B "$deps/build/$name" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$deps/build/$name.log" 2>&1 ||
    { tail -30 "$deps/build/$name.log"; exit 1; }
  cmake --build "$deps/build/$name" -j"$jobs" >>"$deps/build/$name.log" 2>&1 || { tail -30 "$deps/build/$name.log"; exit 1; }
  cmake --install "$deps/build/$name" >>"$deps/build/$name.log" 2>&1 || { tail -30 "$deps/build/$name.log"; exit 1; }
}

build_sqlite() {
  local src=$1
  say "building sqlite (amalgamation)"
  local work=$deps/build/sqlite
  rm -rf "$work" && mkdir -p "$work"
  # The amalgamation is made from the source tree by its own configure (with tclsh), then
  # compiled alone. No threads in the page, no loadable extensions.
  (cd "$work" && "$src/configure" >configure.log 2>&1 && make sqlite3.c >make.log 2>&1) ||
    { tail -30 "$work"/*.log; exit 1; }
  emcc -O2 -c "$work/sqlite3.c" -o "$work/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DQS=0 -DSQLITE_DEFAULT_MEMSTATUS=0
  mkdir -p "$prefix/lib" "$prefix/include" "$prefix/lib/pkgconfig"
  rm -f "$prefix/lib/libsqlite3.a"
  emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
  cp "$work/sqlite3.h" "$work/sqlite3ext.h" "$prefix/include/"
}

# A pkg-config file for an SDL satellite library: name, its source folder, its link flags.
write_pc() {
  local name=$1 src=$2 libs=$3 version
  version=$(basename "$src" | sed -E 's/^[a-z0-9-]+-([0-9][0-9.]*).*/\1/')
  cat >"$prefix/lib/pkgconfig/$name.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $name
Description: $name built for the browser
Version: $version
Requires: sdl2
Libs: -L\${libdir} $libs
Cflags: -I\${includedir}/SDL2
EOF
}

build_deps() {
  setup_private_apt
  fetch_sources
  local stamp=$deps/versions.txt
  local wanted
  wanted=$(printf '%s\n' "emscripten=$(emcc --version | head -1)" "${versions[@]}" \
    "nlohmann-json3-dev=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)")
  if [[ -f $stamp && $(cat "$stamp") == "$wanted" && -f $prefix/lib/libSDL2.a ]]; then
    say "libraries up to date in $deps"
    return
  fi
  rm -rf "$prefix" "$stamp"
  declare -A dir
  for entry in "${versions[@]}"; do
    dir[${entry%%=*}]=$(unpack "${entry%%=*}" "${entry#*=}")
  done
  # No threads: the page runs on the browser's main thread (threads would need
  # cross-origin isolation headers from every server that hosts it).
  cmake_lib SDL2 "${dir[libsdl2]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
  cmake_lib freetype "${dir[freetype]}" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  cmake_lib SDL2_image "${dir[libsdl2-image]}" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_PNG=ON \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JPG=OFF
  cmake_lib SDL2_ttf "${dir[libsdl2-ttf]}" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
  cmake_lib box2d "${dir[box2d]}" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
  build_sqlite "${dir[sqlite3]}"
  # SDL_image's and SDL_ttf's CMake builds install no pkg-config files for emscripten.
  write_pc SDL2_image "${dir[libsdl2-image]}" "-lSDL2_image"
  write_pc SDL2_ttf "${dir[libsdl2-ttf]}" "-lSDL2_ttf -lfreetype"
  # nlohmann-json is headers only: the system's package, copied beside the libraries so the
  # build sees no other system header.
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  echo "$wanted" >"$stamp"
}

build_game() {
  say "building the game into $out"
  emcmake cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DPOPWAVE_WERROR="${POPWAVE_WEB_WERROR:-OFF}" \
    -DPOPWAVE_WEB_DEPS="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
  cmake --build "$out" -j"$jobs"
  ls -l "$out"/index.html "$out"/popwave.js "$out"/popwave.wasm "$out"/popwave.data
}

install_toolchain
mkdir -p "$deps"
# Emscripten builds its own system libraries into its cache on first use; a user who may
# not write the package's cache gets one in the library cache folder.
if [[ -z ${EM_CACHE:-} && ! -w $(em-config CACHE 2>/dev/null || echo /usr/share/emscripten/cache) ]]; then
  export EM_CACHE=$deps/emscripten-cache
fi
start=$SECONDS
build_deps
build_game
say "done in $((SECONDS - start)) s; serve it with scripts/serve-web.sh"
