#!/usr/bin/env bash
# Builds the browser version (scripts/build-web.sh: the libraries only the first time) and
# checks it in headless Chromium from a loopback server: tests/web/web_test.py. Fails, and
# says why, when Chromium is missing. Screenshots go to build-web/web-test-out/.
#
#   tests/web/run-web-test.sh            build and test
#   POPWAVE_WEB_SKIP_BUILD=1 ...         test the page already in build-web/
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${POPWAVE_WEB_BUILD:-$root/build-web}
export POPWAVE_WEB_BUILD=$out

if [[ ${POPWAVE_WEB_SKIP_BUILD:-0} != 1 ]]; then
  "$root/scripts/build-web.sh"
fi
if ! command -v chromium >/dev/null 2>&1; then
  echo "run-web-test: chromium is not installed; installing Debian's package"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends chromium || true
fi
if ! command -v chromium >/dev/null 2>&1; then
  echo "run-web-test: FAILED: no chromium on this machine, so the web build cannot be tested"
  echo "0 passed, 1 failed"
  exit 1
fi

mkdir -p "$out/web-test"
cp "$root/tests/web/start.script" "$out/web-test/start.script"
port_file=$(mktemp)
python3 "$root/web/serve.py" --directory "$out" --port 0 --port-file "$port_file" --quiet &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$port_file"' EXIT
for _ in $(seq 50); do
  [[ -s $port_file ]] && break
  sleep 0.1
done
[[ -s $port_file ]] || { echo "run-web-test: the page server did not start"; exit 1; }
python3 "$root/tests/web/web_test.py" --url "http://127.0.0.1:$(cat "$port_file")/" --out "$out/web-test-out"
