#!/usr/bin/env bash
# Serves the browser build (scripts/build-web.sh) on this machine only:
#   scripts/serve-web.sh [PORT]      then open http://127.0.0.1:PORT/ (default port 8080)
# To play on a phone, serve build-web/ from any static web server the phone can reach.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${POPWAVE_WEB_BUILD:-$root/build-web}
port=${1:-8080}
if [[ ! -f $dir/index.html || ! -f $dir/popwave.wasm ]]; then
  echo "serve-web: no page in $dir; build it first with scripts/build-web.sh" >&2
  exit 1
fi
echo "Popwave at http://127.0.0.1:$port/ (Ctrl-C stops)"
exec python3 "$root/web/serve.py" --directory "$dir" --port "$port"
