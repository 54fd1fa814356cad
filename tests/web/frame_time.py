"""The page's own work per frame with the play field at the spawner's cap, in headless Chromium.

Plays chill mode with no touches (chill.script), waits until the spawner has stopped adding
enemies for ten seconds (the field is at its cap), then reads the page's frame measure over
the next 600 frames: the time from the start of a frame's step to its end, which is the
game's update, physics and the drawing calls it hands to WebGL (not the GPU's own time).

  POPWAVE_WEB_FRAME_TIME=1 tests/web/run-web-test.sh    prints it before the checks
"""

import argparse
import sys
import shutil
import tempfile
import time

from web_test import PHONE, emulate_phone, stats, trace_events, wait_running
from browser import Browser

SETTLED_SECONDS = 10
MEASURED_FRAMES = 600


def measure(url, scale=2, timeout=180):
    profile = tempfile.mkdtemp(prefix="popwave-web-profile-")
    browser = Browser(profile)
    try:
        emulate_phone(browser, PHONE["width"], PHONE["height"], scale)
        browser.open(url)
        wait_running(browser, 10)
        syncs = stats(browser)["syncsDone"]
        for key in ("tutwatch", "menutut"):  # a returning player: the chill-mode control shows
            browser.evaluate(f"Module.ccall('popwave_set_saved_int', null, ['string', 'number'], ['{key}', 1])")
        browser.wait_for(f"(s => s.syncsDone > {syncs} && !s.syncing)(Module.popwave.stats())", 10, "the save")
        browser.open(f"{url}?seed=5&script={url.rstrip('/')}/web-test/chill.script&arg=--trace&arg=/dev/stdout")
        deadline = time.monotonic() + timeout
        spawned, since = -1, time.monotonic()
        while time.monotonic() - since < SETTLED_SECONDS:
            if time.monotonic() > deadline:
                raise RuntimeError("the spawner never stopped adding enemies")
            browser.wait_a_moment(1.0)
            events = trace_events(browser)
            now = sum(1 for e in events if e.get("event") in ("spawn", "merge"))
            if now != spawned:
                spawned, since = now, time.monotonic()
        wait_running(browser, MEASURED_FRAMES)
        return stats(browser)
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--url", required=True)
    args = parser.parse_args()
    s = measure(args.url)
    print(
        f"frame time at the spawner's cap, canvas {s['canvasWidth']}x{s['canvasHeight']}: "
        f"median {s['frameMsMedian']:.2f} ms, 95th percentile {s['frameMsP95']:.2f} ms of work per frame; "
        f"animation frames {s['frameIntervalMsMedian']:.1f} ms apart"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
