#!/usr/bin/env bash
# Builds the game for the browser: installs the toolchain (Debian's emscripten) when it is
# missing, builds the libraries the game needs with it once into a cache folder (again only
# when a library's Debian version changes), then the game into build-web/, whose site/
# folder is the site to serve (scripts/package-web.py): the page, the program and its data
# under content-hashed names, the manifest, the icons, the service worker, and a brotli and
# a gzip copy of every file that compresses. Also the bare page that the browser test
# compares the game's start with (build-web/bare/: SDL drawing one texture).
#
#   scripts/build-web.sh            build (deps cached in .web-deps/, page in build-web/)
#   POPWAVE_WEB_DEPS=DIR            keep the library cache elsewhere (shared between checkouts)
#   POPWAVE_WEB_BUILD=DIR           build the page elsewhere
#   POPWAVE_WEB_JOBS=N              parallel compile jobs (default 6)
#   POPWAVE_WEB_WERROR=ON           warnings as errors (off by default: emscripten's clang 14
#                                   warns about things the native GCC build does not, and
#                                   the native build is the one that holds the warning bar)
#   POPWAVE_WEB_OPT=FLAG            the game's optimisation level (default -O2: see below)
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
  local packages=(emscripten dpkg-dev tcl cmake make nlohmann-json3-dev fonts-quicksand ca-certificates
    python3 python3-fonttools brotli librsvg2-bin)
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

# SQLite for the page, compiled for size from the cache's amalgamation into the game's build
# folder (the cache's own library stays as it is): the page's store runs a handful of short
# statements, so its speed does not matter, and this takes about 75 KB off the compressed
# download. Options from SQLite's list of recommended ones, none that changes what our
# statements do.
sqlite_for_page() {
  local amalgamation=$deps/build/sqlite/sqlite3.c lib=$out/sqlite/libsqlite3.a
  [[ -f $amalgamation ]] || { echo "build-web: no $amalgamation in the library cache" >&2; exit 1; }
  [[ -f $lib && $lib -nt $amalgamation && $lib -nt $0 ]] && return
  say "building sqlite for size"
  mkdir -p "$out/sqlite"
  emcc -Oz -c "$amalgamation" -o "$out/sqlite/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DQS=0 -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_PROGRESS_CALLBACK \
    -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_OMIT_DECLTYPE -DSQLITE_LIKE_DOESNT_MATCH_BLOBS -DSQLITE_OMIT_JSON \
    -DSQLITE_USE_ALLOCA
  rm -f "$lib"
  emar rcs "$lib" "$out/sqlite/sqlite3.o"
}

# The game's own code at -O2. Measured: -Oz with link-time optimisation makes the program
# 4.5% smaller with brotli (841 KB against 881 KB) but its frames take a quarter longer at
# the spawner's cap (tests/web/frame_time.py: median 0.50 ms against 0.40 ms of work).
build_game() {
  say "building the game into $out"
  sqlite_for_page
  local opt=${POPWAVE_WEB_OPT:--O2}
  emcmake cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DPOPWAVE_WERROR="${POPWAVE_WEB_WERROR:-OFF}" \
    "-DCMAKE_CXX_FLAGS_RELEASE=$opt -DNDEBUG" "-DCMAKE_EXE_LINKER_FLAGS_RELEASE=$opt" \
    -DSQLite3_LIBRARY="$out/sqlite/libsqlite3.a" -DSQLite3_INCLUDE_DIR="$prefix/include" \
    -DPOPWAVE_WEB_DEPS="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
  cmake --build "$out" -j"$jobs"
  ls -l "$out"/site
}

# The bare page: SDL alone loading one texture from a data package and drawing it, built
# like the game (same libraries, same optimisation) and precompressed the same way.
build_bare_page() {
  say "building the bare page into $out/bare"
  rm -rf "$out/bare" && mkdir -p "$out/bare"
  rsvg-convert --width 256 --height 256 --output "$out/bare/texture.png" "$root/web/icon.svg"
  em++ -O2 -std=c++20 "$root/tests/web/bare_page.cpp" -o "$out/bare/bare.js" -I"$prefix/include/SDL2" \
    -L"$prefix/lib" -lSDL2_image -lSDL2 -sMIN_WEBGL_VERSION=1 -sALLOW_MEMORY_GROWTH=1 \
    --preload-file "$out/bare/texture.png@/texture.png"
  cp "$root/tests/web/bare_page.html" "$out/bare/index.html"
  python3 "$root/scripts/package-web.py" --compress "$out/bare"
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
build_bare_page
say "done in $((SECONDS - start)) s; serve it with scripts/serve-web.sh"
