#!/usr/bin/env bash
# Builds the browser version (scripts/build-web.sh: the libraries only the first time) and
# checks it in headless Chromium from a loopback server: tests/web/web_test.py. Fails, and
# says why, when Chromium is missing. Screenshots go to build-web/web-test-out/.
#
#   tests/web/run-web-test.sh            build and test
#   POPWAVE_WEB_SKIP_BUILD=1 ...         test the page already in build-web/
#   POPWAVE_WEB_FRAME_TIME=1 ...         first measure the frame time at the spawner's cap
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${POPWAVE_WEB_BUILD:-$root/build-web}
export POPWAVE_WEB_BUILD=$out

# Every way out ends with the same closing line as the checks' own.
fail() {
  echo "run-web-test: FAILED: $*"
  echo "0 passed, 1 failed"
  exit 1
}

if [[ ${POPWAVE_WEB_SKIP_BUILD:-0} != 1 ]]; then
  "$root/scripts/build-web.sh" || fail "the browser build did not build (output above)"
fi
[[ -f $out/index.html && -f $out/popwave.wasm ]] || fail "no page in $out (build it with scripts/build-web.sh)"
command -v python3 >/dev/null 2>&1 || fail "python3 is needed to serve and drive the page"
if ! command -v chromium >/dev/null 2>&1; then
  echo "run-web-test: chromium is not installed; installing Debian's package"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends chromium || true
fi
command -v chromium >/dev/null 2>&1 || fail "no chromium on this machine, so the web build cannot be tested"

mkdir -p "$out/web-test"
rm -rf "$out/web-test-out"
cp "$root/tests/web/start.script" "$root/tests/web/link.script" "$root/tests/web/chill.script" "$out/web-test/"
port_file=$(mktemp)
python3 "$root/web/serve.py" --directory "$out" --port 0 --port-file "$port_file" --quiet &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$port_file"' EXIT
for _ in $(seq 50); do
  [[ -s $port_file ]] && break
  sleep 0.1
done
[[ -s $port_file ]] || fail "the page server did not start"
url="http://127.0.0.1:$(cat "$port_file")/"
if [[ ${POPWAVE_WEB_FRAME_TIME:-0} == 1 ]]; then
  python3 "$root/tests/web/frame_time.py" --url "$url" || fail "the frame time could not be measured"
fi
python3 "$root/tests/web/web_test.py" --url "$url" --out "$out/web-test-out"
