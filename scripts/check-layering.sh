#!/usr/bin/env bash
# Fails when game code includes a device library directly or a backend header of the
# platform: the game reaches SDL, Box2D and SQLite only through platform/'s public headers;
# and when game code names a header by a path that climbs out of its folder ("../"), which
# would pass by the build's guards of the one-way layers (docs/layers.md).
# (The build enforces the first part too: scripts/check-device-headers.cmake proves that a
# game source including a device header does not compile. This check also covers
# platform/sdl, storage and physics, which only app/ may wire together.)
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"
dirs=()
for d in app scenes gameplay themes play_ui menu util; do [[ -d $d ]] && dirs+=("$d"); done
pattern='#\s*include\s*[<"](SDL|SDL2/|box2d/|sqlite3)'
if hits=$(grep -rnE "$pattern" "${dirs[@]}" 2>/dev/null); then
  echo "device headers included outside platform/:"
  echo "$hits"
  exit 1
fi
pattern='#\s*include\s*[<"]platform/(sdl|storage|physics)/'
if hits=$(grep -rnE "$pattern" gameplay themes play_ui menu util 2>/dev/null); then
  echo "backend headers included from game code:"
  echo "$hits"
  exit 1
fi
pattern='#\s*include\s*[<"][^>"]*\.\./'
if hits=$(grep -rnE "$pattern" "${dirs[@]}" 2>/dev/null); then
  echo "includes that climb out of their folder (name headers from the project root):"
  echo "$hits"
  exit 1
fi
echo "layering ok"
