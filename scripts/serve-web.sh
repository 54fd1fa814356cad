#!/usr/bin/env bash
# Serves the browser build's site (scripts/build-web.sh makes it in build-web/site/) on this
# machine only, the way a real host should (web/serve.py: precompressed files, cache
# lifetimes, the wasm type):
#   scripts/serve-web.sh [PORT]      then open http://127.0.0.1:PORT/ (default port 8080)
# To play on a phone, put build-web/site/ on any static web server the phone can reach
# (over https: browsers keep offline play and installing for secure sites).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site=${POPWAVE_WEB_BUILD:-$root/build-web}/site
port=${1:-8080}
if [[ ! -f $site/index.html || ! -f $site/build.json ]]; then
  echo "serve-web: no site in $site; build it first with scripts/build-web.sh" >&2
  exit 1
fi
echo "Popwave at http://127.0.0.1:$port/ (Ctrl-C stops)"
exec python3 "$root/web/serve.py" --directory "$site" --port "$port"
