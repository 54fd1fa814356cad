"""The browser build in three engines: the page's own parts of the platform.

Run by tests/web/run-web-test.sh after the build, with the site served from a loopback
server. Chromium (headless, over its DevTools pipe) gets every check; Firefox ESR and
WebKitGTK (in a window on Xvfb, through Marionette and WebKitWebDriver) get the main ones.
Each check prints one line and runs on its own: a check that fails or times out fails alone
and the next one still runs. The last line is "N passed, N failed". Exits non-zero when any
check fails, and when an engine is missing (never passes silently).

  python3 tests/web/web_test.py --url http://127.0.0.1:PORT/ --site DIR --out DIR [--engines chromium,firefox,webkit]
"""

import argparse
import json
import os
import shutil
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, BrowserError, find_chromium  # noqa: E402
from png_image import content_summary, differing_share  # noqa: E402
import site_checks  # noqa: E402
import engine_checks  # noqa: E402
from webdriver import DriverError  # noqa: E402

PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}
SAVED_KEY = "webtest.reload"
STARTUP_SECONDS = 60
SCRIPT_FINGERS = 10  # start.script's finger ids start here
PHASES = ["began", "moved", "stationary", "ended", "canceled"]
SDL_SCANCODE_ESCAPE = 41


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

    def run(self, name, body):
        """Runs one check: body returns (ok, detail); an error in it fails this check alone."""
        try:
            ok, detail = body()
        except (BrowserError, DriverError, TimeoutError, ValueError, KeyError, TypeError) as error:
            ok, detail = False, f"{type(error).__name__}: {error}"
        except Exception as error:  # noqa: BLE001 - a fault in the test must not hide the rest
            ok, detail = False, "".join(traceback.format_exception_only(type(error), error)).strip()
        return self.check(name, ok, detail)

    def session(self, what, body):
        """Runs a group of checks on one browser; a browser that cannot start fails once, loudly."""
        try:
            body()
        except (BrowserError, DriverError, OSError) as error:
            self.check(f"{what}: the browser could be driven", False, str(error))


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


def trace_events(browser, start=0):
    """The game's trace lines (JSON objects) the page kept, from the start-th output line on."""
    lines = browser.evaluate(f"window.Module && Module.popwave ? Module.popwave.output({start}) : []") or []
    events = []
    for line in lines:
        if line.startswith("{"):
            try:
                events.append(json.loads(line))
            except ValueError:
                pass
    return events


def wait_for_event(browser, predicate, timeout, what, after=0):
    """Waits for a trace event (beyond the first `after`) that predicate accepts; None when none came."""
    deadline = time.monotonic() + timeout
    while True:
        for event in trace_events(browser)[after:]:
            if predicate(event):
                return event
        if time.monotonic() > deadline:
            print(f"      no {what} in {timeout} s")
            return None
        time.sleep(0.25)


def console_errors(browser):
    return [line for line in browser.console_lines() if line.startswith(("[error]", "[exception]"))]


def shows_content(path):
    summary = content_summary(path)
    return (
        summary["colours"] >= 40 and summary["differing_share"] >= 0.03,
        f"{path}: {summary['colours']} colours, {summary['differing_share']:.1%} away from the background",
    )


def saved_int(browser, key, default):
    return browser.evaluate(
        f"Module.ccall('popwave_saved_int', 'number', ['string', 'number'], [{json.dumps(key)}, {default}])"
    )


def set_saved(browser, values):
    """Writes values through the game's store and waits until the frame loop has synced them."""
    syncs = stats(browser)["syncsDone"]
    for key, value in values.items():
        browser.evaluate(
            f"Module.ccall('popwave_set_saved_int', null, ['string', 'number'], [{json.dumps(key)}, {int(value)}])"
        )
    browser.wait_for(
        f"(s => s.syncsDone > {syncs} && !s.syncing)(Module.popwave.stats())", 10, "the frame loop to sync the write"
    )


def touch_log(browser):
    log = json.loads(browser.evaluate("Module.ccall('popwave_take_touch_log_json', 'string', [], [])"))
    return [t for t in log if t["id"] < SCRIPT_FINGERS]


def canvas_follows(browser, width, height, scale):
    s = stats(browser)
    want = (round(width * scale), round(height * scale))
    got = (s["canvasWidth"], s["canvasHeight"])
    return got == want, f"canvas {got[0]}x{got[1]} px for {width}x{height} CSS px at {scale}x, want {want[0]}x{want[1]}"


def keeps_up(frame):
    """The game's work per frame against the display's frame interval measured in the same run."""
    work, interval = frame["frameMsMedian"], frame["frameIntervalMsMedian"]
    ratio = work / interval if interval > 0 else float("inf")
    return (
        interval > 0 and ratio < 0.5 and frame["frameMsP95"] < interval,
        f"median {work:.2f} ms of work per frame, 95th percentile {frame['frameMsP95']:.2f} ms, "
        f"{ratio:.2f} of the {interval:.1f} ms between animation frames (want under 0.5, and the 95th under one interval)",
    )


# --- Chromium: the first visit on a phone ---


def first_visit(url, out, checks, profile):
    script_url = url.rstrip("/") + "/web-test/start.script"
    page = f"{url}?seed=7&script={script_url}&arg=--trace&arg=/dev/stdout"
    browser = Browser(profile)
    try:
        emulate_phone(browser, PHONE["width"], PHONE["height"])
        browser.open(page)
        wait_running(browser, 90)
        s = stats(browser)
        checks.check("the page runs frames on animation frames", s["frames"] >= 90, f"{s['frames']} frames")
        checks.check("no errors in the console", not console_errors(browser), "; ".join(console_errors(browser)[:5]))
        checks.check("the touch script was fetched and handed to the game", s["script"] == "loaded", s["script"])
        checks.run("the canvas fills the phone screen at its pixel ratio",
                   lambda: canvas_follows(browser, PHONE["width"], PHONE["height"], PHONE["deviceScaleFactor"]))

        def trace_comes_through():
            names = {e.get("event") for e in trace_events(browser)}
            return "scene" in names and "spawn" in names, f"events {sorted(n for n in names if n)}"

        checks.run("the game's trace comes through the page's output", trace_comes_through)

        def screenshot_shows_game():
            shot = os.path.join(out, "web-phone.png")
            browser.screenshot(shot)
            return shows_content(shot)

        checks.run("the screenshot shows the game", screenshot_shows_game)

        def sound_waits():
            before = stats(browser)
            time.sleep(0.5)
            after = stats(browser)
            return (
                before["audio"] == "suspended" and after["audio"] == "suspended" and after["audioTime"] == before["audioTime"],
                f"audio context {after['audio']}, its clock {before['audioTime']:.3f} s then {after['audioTime']:.3f} s",
            )

        checks.run("sound waits for a gesture", sound_waits)
        checks.run("two fingers: every start, move and lift reaches the game", lambda: two_finger_gesture(browser))

        def sound_starts():
            s1 = browser.wait_for("(s => s.audio === 'running' && s)(Module.popwave.stats())", 10, "the sound to start")
            time.sleep(0.5)
            s2 = stats(browser)
            return (
                s2["audio"] == "running" and s2["audioTime"] > s1["audioTime"] + 0.2,
                f"after the touch: audio context {s2['audio']}, its clock ran {s2['audioTime'] - s1['audioTime']:.2f} s in 0.5 s",
            )

        checks.run("sound starts after the first touch and plays on", sound_starts)

        def full_screen():
            s = browser.wait_for("(s => s.fullscreen !== 'not asked' && s)(Module.popwave.stats())", 5, "the full-screen request")
            element = browser.evaluate("document.fullscreenElement ? document.fullscreenElement.tagName : ''")
            return (
                s["fullscreen"] == "on" and element == "HTML" and s["orientation"] != "not asked",
                f"full screen {s['fullscreen']} ({element or 'no element'}), portrait lock {s['orientation']}",
            )

        checks.run("the first touch asks for full screen and a portrait lock", full_screen)
        if browser.evaluate("!!document.fullscreenElement"):
            browser.evaluate("document.exitFullscreen()")

        def rotation():
            emulate_phone(browser, PHONE["height"], PHONE["width"])
            wait_running(browser, 10)
            try:
                return canvas_follows(browser, PHONE["height"], PHONE["width"], PHONE["deviceScaleFactor"])
            finally:
                emulate_phone(browser, PHONE["width"], PHONE["height"])
                wait_running(browser, 10)

        checks.run("the canvas follows a rotation", rotation)
        hidden_tab(browser, checks)
        keys_and_back(browser, checks)

        value = int(time.time()) % 100000 + 11

        def write_syncs():
            set_saved(browser, {SAVED_KEY: value})
            return stats(browser)["syncError"] == "", "synced by the frame loop; error: " + (stats(browser)["syncError"] or "none")

        checks.run("a write reaches IndexedDB within a frame or two", write_syncs)
        checks.run("frame time: the work fits the display's frame interval", lambda: keeps_up(stats(browser)))

        def reload_keeps():
            browser.call("Page.reload")
            wait_running(browser, 10)
            got = saved_int(browser, SAVED_KEY, -1)
            return got == value, f"read {got}, wrote {value}"

        checks.run("a reload keeps the saved value", reload_keeps)
        checks.run("the page is installable (Chromium's own verdict)", lambda: site_checks.installable(browser))
    finally:
        browser.close()
    return value


def two_finger_gesture(browser):
    """Staggered starts, moves and lifts of two fingers; after each step the game's touches."""
    cx, cy, scale = PHONE["width"] / 2, PHONE["height"] / 2, PHONE["deviceScaleFactor"]
    a, b = (cx - 60, cy), (cx + 60, cy + 80)
    a2, b2 = (cx - 40, cy - 30), (cx + 90, cy + 60)
    steps = [
        ("first finger down", "touchStart", [(*a, 1)], [(1, "began", a)]),
        ("second finger down", "touchStart", [(*a, 1), (*b, 2)], [(2, "began", b)]),
        ("both move", "touchMove", [(*a2, 1), (*b2, 2)], [(1, "moved", a2), (2, "moved", b2)]),
        # DevTools' touchEnd names the fingers that lift.
        ("first lifts", "touchEnd", [(*a2, 1)], [(1, "ended", a2)]),
        ("second moves", "touchMove", [(b2[0], b2[1] + 40, 2)], [(2, "moved", (b2[0], b2[1] + 40))]),
        ("second lifts", "touchEnd", [(b2[0], b2[1] + 40, 2)], [(2, "ended", (b2[0], b2[1] + 40))]),
    ]
    touch_log(browser)  # forget what came before
    ids = {}  # browser finger -> the game's finger id
    problems = []
    for what, kind, points, expected in steps:
        browser.touch(kind, points)
        wait_running(browser, 3)
        seen = touch_log(browser)
        for finger, phase, (x, y) in expected:
            want = (x * scale, (PHONE["height"] - y) * scale)
            match = [
                t for t in seen
                if PHASES[t["phase"]] == phase and abs(t["x"] - want[0]) <= scale and abs(t["y"] - want[1]) <= scale
                and ids.get(finger, t["id"]) == t["id"]
            ]
            if not match:
                problems.append(f"{what}: no {phase} of finger {finger} at {want} in {seen}")
                continue
            ids[finger] = match[0]["id"]
    if len(set(ids.values())) != 2:
        problems.append(f"the two fingers were not two ids: {ids}")
    down = [t for t in json.loads(browser.evaluate("Module.ccall('popwave_touches_json', 'string', [], [])"))
            if t["id"] < SCRIPT_FINGERS and PHASES[t["phase"]] in ("began", "moved", "stationary")]
    if down:
        problems.append(f"fingers still down at the end: {down}")
    return not problems, "; ".join(problems) or f"{len(steps)} steps as played, ids {sorted(ids.values())}, none down at the end"


def hidden_tab(browser, checks):
    other = {}

    def hidden_runs_nothing():
        other["id"] = browser.call("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        browser.call("Target.activateTarget", {"targetId": other["id"]}, session=False)
        browser.wait_for("document.hidden", 10, "the tab to be hidden")
        time.sleep(0.3)
        start = stats(browser)
        time.sleep(3.0)
        s = stats(browser)
        return (
            s["frames"] == start["frames"] and s["audio"] != "running",
            f"{s['frames'] - start['frames']} frames in 3 s while hidden, audio context {s['audio']}",
        )

    checks.run("a hidden tab runs no frame over several seconds and is silent", hidden_runs_nothing)

    def shown_again():
        if "id" in other:
            browser.call("Target.closeTarget", {"targetId": other["id"]}, session=False)
        browser.call("Page.bringToFront")
        browser.wait_for("!document.hidden", 10, "the tab to show again")
        start = stats(browser)
        time.sleep(1.0)
        s = stats(browser)
        time.sleep(0.5)
        later = stats(browser)
        return (
            s["frames"] - start["frames"] >= 20 and later["audio"] == "running" and later["audioTime"] > s["audioTime"] + 0.2,
            f"{s['frames'] - start['frames']} frames in 1 s, audio context {later['audio']}, "
            f"its clock ran {later['audioTime'] - s['audioTime']:.2f} s in 0.5 s",
        )

    checks.run("the tab shown again runs and sounds", shown_again)


def keys_and_back(browser, checks):
    # Records, after SDL's own handlers (registered earlier on the window), whether each key
    # reached SDL's keyboard state and whether the browser's action for it was kept.
    browser.evaluate(
        "(() => { window.keyLog = []; ['keydown'].forEach(type => window.addEventListener(type, e => {"
        " const state = Module.ccall('SDL_GetKeyboardState', 'number', ['number'], [0]);"
        f" window.keyLog.push({{key: e.key, prevented: e.defaultPrevented, escapeDown: Module.HEAPU8[state + {SDL_SCANCODE_ESCAPE}] === 1}});"
        " })); return true; })()"
    )

    def browser_keys():
        # A key the page keeps from the browser is one whose default action something
        # prevented (SDL does, for every key it sees): dispatchEvent then answers false.
        kept = browser.evaluate(
            "[['F5', 'F5', false, 116], ['r', 'KeyR', true, 82], ['Escape', 'Escape', false, 27]].map(([key, code, ctrlKey, keyCode]) => {"
            " const e = new KeyboardEvent('keydown', {key, code, ctrlKey, bubbles: true, cancelable: true});"
            " Object.defineProperty(e, 'keyCode', {get: () => keyCode});"
            " return [key + (ctrlKey ? ' with Ctrl' : ''), window.dispatchEvent(e)]; })"
        )
        browser.evaluate("window.keyLog.splice(0)")
        browser_keys_kept = [k for k, default in kept[:2] if default]
        return len(browser_keys_kept) == 2, f"the browser keeps its action for {browser_keys_kept} of F5 and Ctrl+R"

    checks.run("keys the game does not use stay the browser's (F5, Ctrl+R)", browser_keys)

    def back_is_escape():
        before = stats(browser)["escapesSent"]
        armed = browser.evaluate("!!(history.state && history.state.popwaveBack)")
        browser.evaluate("history.back()")
        browser.wait_for(f"Module.popwave.stats().escapesSent > {before}", 5, "the back gesture")
        log = browser.evaluate("window.keyLog.splice(0)")
        rearmed = browser.wait_for("!!(history.state && history.state.popwaveBack) || 'no'", 5, "the page's entry again")
        escapes = [e for e in log if e["key"] == "Escape"]
        return (
            armed and escapes and escapes[0]["escapeDown"] and rearmed is True,
            f"entry armed {armed}, Escape key events {escapes}, entry put back {rearmed}",
        )

    checks.run("the back gesture reaches the game as an Escape press", back_is_escape)


# --- Chromium: other sessions ---


def reopened(url, checks, profile, value):
    browser = Browser(profile)
    try:
        emulate_phone(browser, PHONE["width"], PHONE["height"])
        browser.open(url)
        wait_running(browser, 10)

        def kept():
            got = saved_int(browser, SAVED_KEY, -1)
            return got == value, f"read {got}, wrote {value}"

        checks.run("a closed and reopened browser keeps the saved value", kept)

        def slow_network_keeps():
            # The saves are read while the program downloads: on a slow network they are there
            # long before the program's memory, and must wait for it, not be lost.
            browser.call("Network.enable")
            browser.call("Network.emulateNetworkConditions",
                         {"offline": False, "latency": 150, "downloadThroughput": 250000, "uploadThroughput": 50000})
            browser.call("Network.setCacheDisabled", {"cacheDisabled": True})
            browser.call("Network.setBypassServiceWorker", {"bypass": True})
            try:
                browser.open(url)
                wait_running(browser, 5)
            finally:
                browser.call("Network.emulateNetworkConditions",
                             {"offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
                browser.call("Network.setCacheDisabled", {"cacheDisabled": False})
                browser.call("Network.setBypassServiceWorker", {"bypass": False})
            got = saved_int(browser, SAVED_KEY, -1)
            s = stats(browser)
            return (
                got == value and s["savesReadBeforeProgram"],
                f"read {got}, wrote {value}; the saves were read {'before' if s['savesReadBeforeProgram'] else 'after'} "
                f"the program was ready ({s['startMs']})",
            )

        checks.run("on a slow network the saves are read before the program arrives and still load", slow_network_keeps)

        def safe_area():
            # A phone with a notch and a home bar, as the browser's CSS env() reports it.
            browser.call("Emulation.setSafeAreaInsetsOverride", {"insets": {"top": 47, "bottom": 34, "left": 0, "right": 0}})
            scale = PHONE["deviceScaleFactor"]
            want = [0, 34 * scale, PHONE["width"] * scale, (PHONE["height"] - 47 - 34) * scale]
            deadline = time.monotonic() + 5
            while True:
                area = json.loads(browser.evaluate("Module.ccall('popwave_safe_area_json', 'string', [], [])"))
                if area == want or time.monotonic() > deadline:
                    break
                time.sleep(0.2)
            return area == want, f"game's safe area {area}, want {want}"

        checks.run("the safe area comes from the page's CSS", safe_area)
    finally:
        browser.close()


def desktop_mouse(url, checks, profile):
    browser = Browser(profile, width=800, height=900, scale=1)
    try:
        browser.open(url)
        wait_running(browser, 10)

        def mouse():
            browser.call("Input.dispatchMouseEvent", {"type": "mousePressed", "x": 200, "y": 300, "button": "left", "clickCount": 1})
            wait_running(browser, 3)
            touches = json.loads(browser.evaluate("Module.ccall('popwave_touches_json', 'string', [], [])"))
            browser.call("Input.dispatchMouseEvent", {"type": "mouseReleased", "x": 200, "y": 300, "button": "left", "clickCount": 1})
            s = stats(browser)
            want = (200 * s["canvasWidth"] / s["cssWidth"], (s["cssHeight"] - 300) * s["canvasHeight"] / s["cssHeight"])
            return (
                len(touches) == 1 and abs(touches[0]["x"] - want[0]) <= 2 and abs(touches[0]["y"] - want[1]) <= 2,
                f"game saw {touches}, want one at {want}",
            )

        checks.run("the mouse is one finger", mouse)

        def no_full_screen():
            return stats(browser)["fullscreen"] == "not asked", "a click is no touch: full screen " + stats(browser)["fullscreen"]

        checks.run("a mouse click does not take the desktop browser to full screen", no_full_screen)
    finally:
        browser.close()


def menu_and_bot(url, out, checks):
    """A new player's menu, then the bot: it presses start and plays; a pop must arrive.
    On a phone at 2x this time (its run's screenshot is the README's)."""
    profile = tempfile.mkdtemp(prefix="popwave-web-profile-")
    trace = "arg=--trace&arg=/dev/stdout"
    browser = Browser(profile)
    try:
        emulate_phone(browser, PHONE["width"], PHONE["height"], 2)
        browser.open(f"{url}?seed=3&{trace}")
        wait_running(browser, 60)
        scenes = [e.get("index") for e in trace_events(browser) if e.get("event") == "scene"]
        checks.check("a new visit opens in the menu", scenes[-1:] == [0], f"scenes entered {scenes}")
        menu = os.path.join(out, "web-menu.png")

        def menu_renders():
            browser.screenshot(menu)
            return shows_content(menu)

        checks.run("the menu renders", menu_renders)
        browser.open(f"{url}?seed=3&arg=--bot&{trace}")
        wait_running(browser, 1)
        started = wait_for_event(browser, lambda e: e.get("event") == "scene" and e.get("index") == 1, STARTUP_SECONDS, "play scene")
        clicks = [e.get("control") for e in trace_events(browser) if e.get("event") == "click"]
        checks.check("the bot pressed start in the page", started is not None and "StartButton" in clicks,
                     f"clicks {clicks}, play scene {'entered' if started else 'never entered'}")
        pop = wait_for_event(browser, lambda e: e.get("event") == "pop", STARTUP_SECONDS, "pop")
        checks.check("a hold popped an enemy in the page", pop is not None, json.dumps(pop) if pop else "no pop event")

        def sounds_after_first_frame():
            s = browser.wait_for("(s => s.sounds !== 'fetching' && s)(Module.popwave.stats())", 30, "the sounds")
            wanted = len(browser.evaluate("Object.keys(window.popwaveLaterFiles || {})"))
            fetched = browser.evaluate(
                "performance.getEntriesByType('resource').filter(e => e.name.endsWith('.wav')).map(e => Math.round(e.startTime))")
            first = s["startMs"]["firstFrame"]
            return (
                s["sounds"] == "loaded" and wanted > 0 and s["soundsLoaded"] == wanted and len(fetched) == wanted
                and min(fetched) >= first,
                f"sounds {s['sounds']}: {s['soundsLoaded']} of {wanted} clips loaded; fetched at {fetched} ms, "
                f"the first frame at {first} ms",
            )

        checks.run("the sounds come after the first frame and load into the game's clips", sounds_after_first_frame)

        # The shot in open play: two pops after the last tutorial card (the bot reads each
        # card for a moment; the run stands still behind it).
        def in_open_play(events):
            shown = [i for i, e in enumerate(events) if e.get("event") == "tutorial"]
            after = events[shown[-1] + 1 :] if shown else events
            return sum(1 for e in after if e.get("event") == "pop") >= 2

        deadline = time.monotonic() + STARTUP_SECONDS
        while not in_open_play(trace_events(browser)) and time.monotonic() < deadline:
            time.sleep(0.25)
        played = os.path.join(out, "web-run.png")

        def run_renders():
            browser.screenshot(played)
            return shows_content(played)

        checks.run("a run renders", run_renders)

        def not_the_menu():
            share = differing_share(menu, played)
            return share >= 0.15, f"{share:.1%} of the pixels differ clearly from the menu's (want 15% or more)"

        checks.run("the run's screenshot is not the menu's", not_the_menu)

        def moves_on():
            time.sleep(1.0)
            moved = os.path.join(out, "web-run-later.png")
            browser.screenshot(moved)
            share = differing_share(played, moved)
            return share >= 0.002, f"{share:.2%} of the pixels changed in a second of play"

        checks.run("the game moves on", moves_on)
        checks.run("frame time during the bot's run: the work fits the frame interval", lambda: keeps_up(stats(browser)))
        checks.check("no errors in the console while the bot plays", not console_errors(browser),
                     "; ".join(console_errors(browser)[:5]))
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)


def page_targets(browser):
    return [t for t in browser.call("Target.getTargets", session=False)["targetInfos"] if t["type"] == "page"]


def links(url, checks):
    """A returning player's menu link opens a new tab, and only after a gesture."""
    profile = tempfile.mkdtemp(prefix="popwave-web-profile-")
    link = json.load(open(os.path.join(os.path.dirname(__file__), "..", "..", "content", "links.json")))["links"][0]["url"]
    browser = Browser(profile)
    try:
        emulate_phone(browser, PHONE["width"], PHONE["height"], 2)
        browser.open(url)
        wait_running(browser, 10)
        set_saved(browser, {"tutwatch": 1, "menutut": 1})  # a player who has watched both tutorials sees the links
        script_url = url.rstrip("/") + "/web-test/link.script"
        browser.open(f"{url}?script={script_url}&arg=--trace&arg=/dev/stdout")
        wait_running(browser, 1)
        is_link = lambda e: e.get("event") == "click" and e.get("control") == "LinkButton0"  # noqa: E731

        def refused():
            first = wait_for_event(browser, is_link, STARTUP_SECONDS, "press of the first link")
            time.sleep(0.5)
            tabs = page_targets(browser)
            said = [line for line in browser.console_lines() if "not opening" in line and link in line]
            return first is not None and len(tabs) == 1 and bool(said), f"{len(tabs)} tabs; console: {said[:1]}"

        checks.run("a link pressed before any gesture opens no tab, and says why", refused)

        def opened():
            seen = len(trace_events(browser))
            # A key press is a gesture: the browser lets the page open a tab for a few seconds.
            for kind in ("keyDown", "keyUp"):
                browser.call("Input.dispatchKeyEvent", {"type": kind, "key": "a", "code": "KeyA", "text": "a"})
            second = wait_for_event(browser, is_link, 15, "second press of the first link", after=seen)
            deadline = time.monotonic() + 5
            tabs = page_targets(browser)
            while len(tabs) < 2 and time.monotonic() < deadline:
                time.sleep(0.2)
                tabs = page_targets(browser)
            urls = [t["url"] for t in tabs]
            return second is not None and len(tabs) == 2 and any(u.startswith(link) for u in urls), f"tabs {urls}, want one at {link}"

        checks.run("a link pressed after a gesture opens in a new tab", opened)
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)


def run_chromium(url, site, out, checks):
    profile = tempfile.mkdtemp(prefix="popwave-web-profile-")
    try:
        value = {}
        checks.session("Chromium, first visit", lambda: value.setdefault("v", first_visit(url, out, checks, profile)))
        checks.session("Chromium, reopened", lambda: reopened(url, checks, profile, value.get("v", -2)))
        checks.session("Chromium, desktop", lambda: desktop_mouse(url, checks, profile))
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    checks.session("Chromium, the bot", lambda: menu_and_bot(url, out, checks))
    checks.session("Chromium, links", lambda: links(url, checks))
    checks.session("Chromium, wake lock", lambda: site_checks.wake_lock(url, checks))
    checks.session("Chromium, download and start", lambda: site_checks.download_and_start(url, site, checks))
    checks.session("Chromium, offline and a new build", lambda: site_checks.offline_and_update(site, out, checks))
    checks.session("Chromium, leaving and coming back", lambda: site_checks.leave_and_return(url, checks))
    checks.session("Chromium, the back gesture", lambda: site_checks.back_gesture(url, checks))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--url", required=True)
    parser.add_argument("--site", required=True, help="the site folder the server serves (build-web/site)")
    parser.add_argument("--out", required=True, help="folder for screenshots")
    parser.add_argument("--engines", default="chromium,firefox,webkit")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    checks = Checks()
    engines = [e.strip() for e in args.engines.split(",") if e.strip()]
    started = time.monotonic()
    if "chromium" in engines:
        if not find_chromium():
            checks.check("Chromium is installed", False, "no chromium on this machine: the web build cannot be tested")
        else:
            run_chromium(args.url, args.site, args.out, checks)
    for engine in ("firefox", "webkit"):
        if engine in engines:
            engine_checks.run(engine, args.url, args.out, checks)
    print(f"      the browser checks took {time.monotonic() - started:.0f} s")
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 and checks.passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
