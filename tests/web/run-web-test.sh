#!/usr/bin/env bash
# Builds the browser version (scripts/build-web.sh: the libraries only the first time) and
# checks it from a loopback server in headless Chromium, and in Firefox ESR and WebKitGTK on
# a private Xvfb display: tests/web/web_test.py. Fails, and says why, when an engine is
# missing. Screenshots go to build-web/web-test-out/.
#
#   tests/web/run-web-test.sh            build and test
#   POPWAVE_WEB_SKIP_BUILD=1 ...         test the page already in build-web/
#   POPWAVE_WEB_FRAME_TIME=1 ...         first measure the frame time at the spawner's cap
#   POPWAVE_WEB_ENGINES=chromium ...     only these engines (by hand; the full test runs all three)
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
site=$out/site
[[ -f $site/index.html && -f $site/build.json ]] || fail "no site in $site (build it with scripts/build-web.sh)"
command -v python3 >/dev/null 2>&1 || fail "python3 is needed to serve and drive the page"
# The three engines phones use (Chromium; Firefox; WebKit, the engine of every iPhone
# browser) and the X server the last two draw on. A missing one is installed from Debian;
# one that still cannot be had fails the test with its own line (web_test.py).
install_missing() {
  local missing=()
  command -v chromium >/dev/null 2>&1 || missing+=(chromium)
  command -v firefox-esr >/dev/null 2>&1 || missing+=(firefox-esr)
  command -v WebKitWebDriver >/dev/null 2>&1 || missing+=(webkit2gtk-driver)
  command -v Xvfb >/dev/null 2>&1 || missing+=(xvfb)
  ((${#missing[@]} == 0)) && return 0
  echo "run-web-test: installing Debian's ${missing[*]}"
  local sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" || true
}
install_missing
command -v chromium >/dev/null 2>&1 || fail "no chromium on this machine, so the web build cannot be tested"

rm -rf "$out/web-test-out"
# The test serves a copy of the site with its own files beside it (no build of the game
# names them, so no worker keeps them); the site itself stays as it goes to a host.
served=$out/web-test-site
rm -rf "$served" && cp -r "$site" "$served"
mkdir -p "$served/web-test"
cp "$root"/tests/web/*.script "$served/web-test/"
cp -r "$out/bare" "$served/web-test/bare"
port_file=$(mktemp -u)
python3 "$root/web/serve.py" --directory "$served" --port 0 --port-file "$port_file" --quiet &
server=$!
xvfb=
cleanup() {
  kill "$server" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -f "$port_file"
}
trap cleanup EXIT
# Firefox and WebKit run in real windows on a private X server.
if command -v Xvfb >/dev/null 2>&1; then
  for display in $(seq 90 130); do
    [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]] && continue
    Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    sleep 0.5
    if kill -0 "$xvfb" 2>/dev/null; then
      export DISPLAY=":$display"
      break
    fi
    xvfb=
  done
fi
for _ in $(seq 50); do
  [[ -s $port_file ]] && break
  sleep 0.1
done
[[ -s $port_file ]] || fail "the page server did not start"
url="http://127.0.0.1:$(cat "$port_file")/"
if [[ ${POPWAVE_WEB_FRAME_TIME:-0} == 1 ]]; then
  python3 "$root/tests/web/frame_time.py" --url "$url" || fail "the frame time could not be measured"
fi
python3 "$root/tests/web/web_test.py" --url "$url" --site "$served" --out "$out/web-test-out" ${POPWAVE_WEB_ENGINES:+--engines "$POPWAVE_WEB_ENGINES"}
