"""The browser build in headless Chromium: the page's own parts of the platform.

Run by tests/web/run-web-test.sh after the build, with the page served from a loopback
server. Each check prints one line; the last line is "N passed, N failed". Exits non-zero
when any check fails, and when no Chromium can run the page (never passes silently).

  python3 tests/web/web_test.py --url http://127.0.0.1:PORT/ --out DIR
"""

import argparse
import json
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, BrowserError, find_chromium  # noqa: E402
from png_image import content_summary  # noqa: E402

PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}
SAVED_KEY = "webtest.reload"
STARTUP_SECONDS = 60
SCRIPT_FINGERS = 10  # start.script's finger ids start here


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
            print(f"ok    {name}" + (f" ({detail})" if detail else ""))
        else:
            self.failed += 1
            print(f"FAIL  {name}" + (f": {detail}" if detail else ""))
        sys.stdout.flush()
        return ok


def stats(browser):
    return browser.evaluate("Module.popwave.stats()")


def emulate_phone(browser, width, height, scale=PHONE["deviceScaleFactor"]):
    browser.call(
        "Emulation.setDeviceMetricsOverride", {**PHONE, "width": width, "height": height, "deviceScaleFactor": scale}
    )
    browser.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})


def wait_running(browser, frames_beyond=0, timeout=STARTUP_SECONDS):
    start = browser.evaluate("window.Module && Module.popwave ? Module.popwave.stats().frames : 0") or 0
    target = start + max(1, frames_beyond)
    return browser.wait_for(
        f"window.Module && Module.popwave && Module.popwave.stats().frames >= {target}",
        timeout,
        f"the game to run {target} frames",
    )


def trace_events(browser):
    events = []
    for line in browser.console_lines():
        if line.startswith("[log] {"):
            try:
                events.append(json.loads(line[len("[log] ") :]))
            except ValueError:
                pass
    return events


def wait_for_event(browser, predicate, after, timeout, what):
    """Waits for a trace event (beyond the first `after` ones) that predicate accepts; None when none came."""
    deadline = time.monotonic() + timeout
    while True:
        for event in trace_events(browser)[after:]:
            if predicate(event):
                return event
        if time.monotonic() > deadline:
            print(f"      no {what} in {timeout} s; console:\n" + browser.console_text())
            return None
        browser.wait_a_moment(0.25)


def shows_content(checks, name, path):
    summary = content_summary(path)
    return checks.check(
        name,
        summary["colours"] >= 40 and summary["differing_share"] >= 0.03,
        f"{path}: {summary['colours']} colours, {summary['differing_share']:.1%} away from the background",
    )


def saved_int(browser, key, default):
    return browser.evaluate(
        f"Module.ccall('popwave_saved_int', 'number', ['string', 'number'], [{json.dumps(key)}, {default}])"
    )


def canvas_follows(browser, width, height, scale):
    s = stats(browser)
    want = (round(width * scale), round(height * scale))
    got = (s["canvasWidth"], s["canvasHeight"])
    return got == want, f"canvas {got[0]}x{got[1]} px for {width}x{height} CSS px at {scale}x, want {want[0]}x{want[1]}"


def run(url, out, checks):
    profile = tempfile.mkdtemp(prefix="popwave-web-profile-")
    try:
        script_url = url.rstrip("/") + "/web-test/start.script"
        # The trace goes to the page's console, one event a line.
        page = f"{url}?seed=7&script={script_url}&arg=--trace&arg=/dev/stdout"

        # --- First visit: a scripted start on a phone-sized screen ---
        browser = Browser(profile)
        try:
            emulate_phone(browser, PHONE["width"], PHONE["height"])
            browser.open(page)
            wait_running(browser, 90)
            s = stats(browser)
            checks.check("the page runs frames on animation frames", s["frames"] >= 90, f"{s['frames']} frames")
            errors = [line for line in browser.console_lines() if line.startswith(("[error]", "[exception]"))]
            checks.check("no errors in the console", not errors, "; ".join(errors[:5]))
            checks.check("the touch script was fetched and handed to the game", s["script"] == "loaded", s["script"])
            ok, detail = canvas_follows(browser, PHONE["width"], PHONE["height"], PHONE["deviceScaleFactor"])
            checks.check("the canvas fills the phone screen at its pixel ratio", ok, detail)
            events = trace_events(browser)
            names = [e.get("event") for e in events]
            checks.check(
                "the game's trace comes through the console",
                "scene" in names and "spawn" in names,
                f"{len(events)} trace lines, events {sorted(set(names))}",
            )

            shot = os.path.join(out, "web-phone.png")
            browser.screenshot(shot)
            summary = content_summary(shot)
            checks.check(
                "the screenshot shows the game",
                summary["colours"] >= 40 and summary["differing_share"] >= 0.03,
                f"{shot}: {summary['colours']} colours, {summary['differing_share']:.1%} away from the background",
            )

            checks.check("sound waits for a gesture", s["audio"] == "suspended", f"audio context {s['audio']}")
            cx, cy = PHONE["width"] / 2, PHONE["height"] / 2
            browser.touch("touchStart", [(cx - 60, cy, 1), (cx + 60, cy + 80, 2)])
            wait_running(browser, 3)
            touches = json.loads(browser.evaluate("Module.ccall('popwave_touches_json', 'string', [], [])"))
            touches = [t for t in touches if t["id"] < SCRIPT_FINGERS]
            scale = PHONE["deviceScaleFactor"]
            want = sorted([((cx - 60) * scale, (PHONE["height"] - cy) * scale), ((cx + 60) * scale, (PHONE["height"] - cy - 80) * scale)])
            got = sorted((t["x"], t["y"]) for t in touches)
            ids = {t["id"] for t in touches}
            checks.check(
                "two fingers are two touches at their output pixels",
                len(touches) == 2 and len(ids) == 2 and all(abs(a - b) <= scale for g, w in zip(got, want) for a, b in zip(g, w)),
                f"game saw {touches}, want two ids at {want}",
            )
            browser.touch("touchEnd", [])
            audio = browser.wait_for(
                "Module.popwave.stats().audio === 'running' && 'running'", 10, "the sound to start after a touch"
            )
            checks.check("sound starts after the first touch", audio == "running")

            emulate_phone(browser, PHONE["height"], PHONE["width"])
            wait_running(browser, 10)
            ok, detail = canvas_follows(browser, PHONE["height"], PHONE["width"], PHONE["deviceScaleFactor"])
            checks.check("the canvas follows a rotation", ok, detail)
            emulate_phone(browser, PHONE["width"], PHONE["height"])
            wait_running(browser, 10)

            # Hidden tab: another tab in front; no frames run and the sound stops.
            other = browser.call("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
            browser.call("Target.activateTarget", {"targetId": other}, session=False)
            browser.wait_for("document.hidden", 10, "the tab to be hidden")
            hidden_from = stats(browser)["frames"]
            browser.wait_a_moment(1.0)
            s = stats(browser)
            checks.check(
                "a hidden tab runs no frames and is silent",
                s["frames"] - hidden_from <= 1 and s["audio"] != "running",
                f"{s['frames'] - hidden_from} frames while hidden, audio context {s['audio']}",
            )
            browser.call("Target.closeTarget", {"targetId": other}, session=False)
            browser.call("Page.bringToFront")
            browser.wait_for("!document.hidden", 10, "the tab to show again")
            wait_running(browser, 10)
            audio = browser.wait_for(
                "Module.popwave.stats().audio === 'running' && 'running'", 10, "the sound to come back"
            )
            checks.check("the tab shown again runs and sounds", audio == "running")

            # Saved progress: a write through the game's store, then a reload.
            value = int(time.time()) % 100000 + 11
            syncs = stats(browser)["syncsDone"]
            browser.evaluate(
                f"Module.ccall('popwave_set_saved_int', null, ['string', 'number'], [{json.dumps(SAVED_KEY)}, {value}])"
            )
            browser.wait_for(
                f"(s => s.syncsDone > {syncs} && !s.syncing)(Module.popwave.stats())",
                10,
                "the write to reach IndexedDB",
            )
            checks.check("a write reaches IndexedDB within a frame or two", stats(browser)["syncError"] == "")

            frame = stats(browser)
            checks.check(
                "frame time",
                frame["frameMsMedian"] > 0,
                f"median {frame['frameMsMedian']:.2f} ms, 95th percentile {frame['frameMsP95']:.2f} ms of work per frame; "
                f"animation frames {frame['frameIntervalMsMedian']:.1f} ms apart",
            )

            browser.call("Page.reload")
            wait_running(browser, 10)
            got = saved_int(browser, SAVED_KEY, -1)
            checks.check("a reload keeps the saved value", got == value, f"read {got}, wrote {value}")
        finally:
            browser.close()

        # --- The browser closed and opened again on the same profile, on a phone with a
        # notch (insets given by the page address: headless Chromium has no notch) ---
        browser = Browser(profile)
        try:
            emulate_phone(browser, PHONE["width"], PHONE["height"])
            browser.open(url + "?safe-area=47,0,34,0")
            wait_running(browser, 10)
            got = saved_int(browser, SAVED_KEY, -1)
            checks.check("a closed and reopened browser keeps the saved value", got == value, f"read {got}, wrote {value}")
            area = json.loads(browser.evaluate("Module.ccall('popwave_safe_area_json', 'string', [], [])"))
            scale = PHONE["deviceScaleFactor"]
            want = [0, 34 * scale, PHONE["width"] * scale, (PHONE["height"] - 47 - 34) * scale]
            checks.check("the safe area comes from the page", area == want, f"game's safe area {area}, want {want}")
        finally:
            browser.close()

        # --- A desktop browser: the mouse is one finger ---
        browser = Browser(profile, width=800, height=900, scale=1)
        try:
            browser.open(url)
            wait_running(browser, 10)
            browser.call("Input.dispatchMouseEvent", {"type": "mousePressed", "x": 200, "y": 300, "button": "left", "clickCount": 1})
            wait_running(browser, 3)
            touches = json.loads(browser.evaluate("Module.ccall('popwave_touches_json', 'string', [], [])"))
            s = stats(browser)
            want = (200 * s["canvasWidth"] / s["cssWidth"], (s["cssHeight"] - 300) * s["canvasHeight"] / s["cssHeight"])
            checks.check(
                "the mouse is one finger",
                len(touches) == 1 and abs(touches[0]["x"] - want[0]) <= 2 and abs(touches[0]["y"] - want[1]) <= 2,
                f"game saw {touches}, want one at {want}",
            )
            browser.call("Input.dispatchMouseEvent", {"type": "mouseReleased", "x": 200, "y": 300, "button": "left", "clickCount": 1})
        finally:
            browser.close()
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def run_menu_and_bot(url, out, checks):
    """A new player's menu, then the bot: it presses start and plays; a pop must arrive.
    On a phone at 2x this time (its run's screenshot is the README's)."""
    profile = tempfile.mkdtemp(prefix="popwave-web-profile-")
    trace = "arg=--trace&arg=/dev/stdout"
    try:
        browser = Browser(profile)
        try:
            emulate_phone(browser, PHONE["width"], PHONE["height"], 2)
            browser.open(f"{url}?seed=3&{trace}")
            wait_running(browser, 60)
            scenes = [e.get("index") for e in trace_events(browser) if e.get("event") == "scene"]
            checks.check("a new visit opens in the menu", scenes[-1:] == [0], f"scenes entered {scenes}")
            menu = os.path.join(out, "web-menu.png")
            browser.screenshot(menu)
            shows_content(checks, "the menu renders", menu)

            seen = len(trace_events(browser))
            browser.open(f"{url}?seed=3&arg=--bot&{trace}")
            started = wait_for_event(browser, lambda e: e.get("event") == "scene" and e.get("index") == 1, seen,
                                     STARTUP_SECONDS, "play scene")
            clicks = [e.get("control") for e in trace_events(browser)[seen:] if e.get("event") == "click"]
            checks.check("the bot pressed start in the page", started is not None and "StartButton" in clicks,
                         f"clicks {clicks}, play scene {'entered' if started else 'never entered'}")
            pop = wait_for_event(browser, lambda e: e.get("event") == "pop", seen, STARTUP_SECONDS, "pop")
            checks.check("a pop happened in the page", pop is not None, json.dumps(pop) if pop else "no pop event")
            # The shot in open play: two pops after the last tutorial card (the bot reads each
            # card for a moment; the run stands still behind it).
            def in_open_play(events):
                shown = [i for i, e in enumerate(events) if e.get("event") == "tutorial"]
                after = events[shown[-1] + 1 :] if shown else events
                return sum(1 for e in after if e.get("event") == "pop") >= 2

            deadline = time.monotonic() + STARTUP_SECONDS
            while not in_open_play(trace_events(browser)[seen:]) and time.monotonic() < deadline:
                browser.wait_a_moment(0.25)
            played = os.path.join(out, "web-run.png")
            browser.screenshot(played)
            shows_content(checks, "a run renders", played)
            with open(menu, "rb") as a, open(played, "rb") as b:
                checks.check("the run's screenshot is not the menu's", a.read() != b.read())
            # (The scripted start above may stand still on a tutorial card; the bot's run moves.)
            browser.wait_a_moment(1.0)
            moved = os.path.join(out, "web-run-later.png")
            browser.screenshot(moved)
            with open(played, "rb") as a, open(moved, "rb") as b:
                checks.check("the game moves on", a.read() != b.read(), "two screenshots of the run a second apart differ")
            frame = stats(browser)
            checks.check(
                "frame time during the bot's run",
                frame["frameMsMedian"] > 0,
                f"median {frame['frameMsMedian']:.2f} ms, 95th percentile {frame['frameMsP95']:.2f} ms of work per frame "
                f"over the last {min(frame['frames'], 600)} frames",
            )
            errors = [line for line in browser.console_lines() if line.startswith(("[error]", "[exception]"))]
            checks.check("no errors in the console while the bot plays", not errors, "; ".join(errors[:5]))
        finally:
            browser.close()
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def page_targets(browser):
    return [t for t in browser.call("Target.getTargets", session=False)["targetInfos"] if t["type"] == "page"]


def run_links(url, out, checks):
    """A returning player's menu link opens a new tab, and only after a gesture."""
    profile = tempfile.mkdtemp(prefix="popwave-web-profile-")
    link = json.load(open(os.path.join(os.path.dirname(__file__), "..", "..", "content", "links.json")))["links"][0]["url"]
    try:
        browser = Browser(profile)
        try:
            emulate_phone(browser, PHONE["width"], PHONE["height"], 2)
            browser.open(url)
            wait_running(browser, 10)
            # A player who has watched both tutorials sees the links.
            syncs = stats(browser)["syncsDone"]
            for key in ("tutwatch", "menutut"):
                browser.evaluate(f"Module.ccall('popwave_set_saved_int', null, ['string', 'number'], ['{key}', 1])")
            browser.wait_for(f"(s => s.syncsDone > {syncs} && !s.syncing)(Module.popwave.stats())", 10, "the save")
            script_url = url.rstrip("/") + "/web-test/link.script"
            seen = len(trace_events(browser))
            browser.open(f"{url}?script={script_url}&arg=--trace&arg=/dev/stdout")
            is_link = lambda e: e.get("event") == "click" and e.get("control") == "LinkButton0"  # noqa: E731
            first = wait_for_event(browser, is_link, seen, STARTUP_SECONDS, "press of the first link")
            browser.wait_a_moment(0.5)
            tabs = page_targets(browser)
            refused = [line for line in browser.console_lines() if "not opening" in line and link in line]
            checks.check(
                "a link pressed before any gesture opens no tab, and says why",
                first is not None and len(tabs) == 1 and refused,
                f"{len(tabs)} tabs; console: {refused[:1]}",
            )
            # A key press is a gesture: the browser lets the page open a tab for a few seconds.
            for kind in ("keyDown", "keyUp"):
                browser.call("Input.dispatchKeyEvent", {"type": kind, "key": "a", "code": "KeyA", "text": "a"})
            seen = len(trace_events(browser))
            second = wait_for_event(browser, is_link, seen, 15, "second press of the first link")
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline:
                tabs = page_targets(browser)
                if len(tabs) > 1:
                    break
                browser.wait_a_moment(0.2)
            new_urls = sorted({t["url"] for t in tabs} - {t["url"] for t in tabs if t["url"].startswith(url)})
            checks.check(
                "a link pressed after a gesture opens in a new tab",
                second is not None and len(tabs) == 2 and any(u.startswith(link) for u in new_urls),
                f"tabs {[t['url'] for t in tabs]}, want one at {link}",
            )
        finally:
            browser.close()
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--url", required=True)
    parser.add_argument("--out", required=True, help="folder for screenshots")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    checks = Checks()
    if not find_chromium():
        checks.check("Chromium is installed", False, "no chromium on this machine: the web build cannot be tested")
    else:
        try:
            run(args.url, args.out, checks)
        except BrowserError as error:
            checks.check("the page could be driven to the end", False, str(error))
        try:
            run_menu_and_bot(args.url, args.out, checks)
        except BrowserError as error:
            checks.check("the page could be driven to the end", False, str(error))
        try:
            run_links(args.url, args.out, checks)
        except BrowserError as error:
            checks.check("the page could be driven to the end", False, str(error))
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 and checks.passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
