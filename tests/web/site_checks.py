"""The checks of the site as an app, in headless Chromium: installable, the wake lock, the
download and the time to the first menu frame against a bare SDL page, offline play and a
new build replacing the old one, and leaving the page and coming back. Used by web_test.py.
"""

import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

from browser import Browser, BrowserError

import web_test as wt

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
MIB = 1 << 20
DOWNLOAD_LIMIT_BYTES = MIB
START_RATIO_GOAL = 1.5
START_RUNS = 5
# The page's own measure of what it fetched before its first frame: every response's bytes
# on the wire (headers and compressed body), the page's own included.
FETCHED_BEFORE_FIRST_FRAME = """(first => performance.getEntriesByType('navigation')
  .concat(performance.getEntriesByType('resource'))
  .filter(e => e.responseEnd <= first)
  .map(e => ({name: e.name.split('/').pop().split('?')[0] || 'index', bytes: e.transferSize})))"""


def installable(browser):
    """Chromium's verdict on the page as an app: no installability errors, and the manifest's fields."""
    try:
        errors = browser.call("Page.getInstallabilityErrors").get("installabilityErrors", [])
    except BrowserError as error:
        if "wasn't found" not in str(error) and "not found" not in str(error):
            raise
        errors = browser.call("Page.getAppManifest").get("errors", [])
    manifest = browser.evaluate(
        "fetch(document.querySelector('link[rel=manifest]').href).then(r => r.json())"
    )
    sizes = {(icon.get("sizes"), icon.get("purpose")) for icon in manifest.get("icons", [])}
    wanted = {("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")}
    fields = all(manifest.get(k) for k in ("name", "short_name", "start_url", "scope", "theme_color", "background_color"))
    ok = (
        not errors
        and wanted <= sizes
        and fields
        and manifest.get("display") in ("fullscreen", "standalone")
        and manifest.get("orientation") == "portrait"
    )
    return ok, f"installability errors {errors}; icons {sorted(sizes)}; display {manifest.get('display')}, orientation {manifest.get('orientation')}"


# --- the wake lock ---


def wake_lock(url, checks):
    profile = tempfile.mkdtemp(prefix="popwave-web-profile-")
    browser = Browser(profile)
    try:
        wt.emulate_phone(browser, wt.PHONE["width"], wt.PHONE["height"], 2)
        origin = url.rstrip("/")
        browser.call("Browser.grantPermissions", {"origin": origin, "permissions": ["wakeLockScreen"]}, session=False)
        browser.open(url)
        wt.wait_running(browser, 10)
        wt.set_saved(browser, {"tutwatch": 1, "menutut": 1})  # a returning player: chill mode is offered
        browser.open(f"{url}?seed=5&script={origin}/web-test/wake.script&arg=--trace&arg=/dev/stdout")
        wt.wait_running(browser, 1)

        def state():
            return wt.stats(browser)["wakeLock"]

        def wait_state(want, seconds):
            deadline = time.monotonic() + seconds
            while state() != want and time.monotonic() < deadline:
                time.sleep(0.1)
            return state()

        def menu_lets_dim():
            time.sleep(0.5)
            s = wt.stats(browser)
            return s["wakeLock"] == "released" and s["scene"] == 0, f"in the menu: wake lock {s['wakeLock']}"

        checks.run("the menu lets the screen dim", menu_lets_dim)

        def held_in_run():
            wt.wait_for_event(browser, lambda e: e.get("event") == "scene" and e.get("index") == 1, 30, "the run")
            got = wait_state("held", 10)
            return got == "held", f"while a run plays: wake lock {got}"

        checks.run("a playing run holds the screen awake", held_in_run)

        def hidden_releases():
            other = browser.call("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
            browser.call("Target.activateTarget", {"targetId": other}, session=False)
            browser.wait_for("document.hidden", 10, "the tab to be hidden")
            hidden = wait_state("released", 3)
            browser.call("Target.closeTarget", {"targetId": other}, session=False)
            browser.call("Page.bringToFront")
            browser.wait_for("!document.hidden", 10, "the tab to show again")
            again = wait_state("held", 5)
            return hidden == "released" and again == "held", f"hidden: {hidden}, shown again: {again}"

        checks.run("a hidden tab lets go of the wake lock and takes it again when shown", hidden_releases)

        def pause_releases():
            paused = wt.wait_for_event(browser, lambda e: e.get("event") == "time_scale" and e.get("value") == 0, 30, "the pause")
            got = wait_state("released", 3)
            resumed = wt.wait_for_event(browser, lambda e: e.get("event") == "time_scale" and e.get("value") == 1, 30, "the resume")
            back = wait_state("held", 3)
            return paused and got == "released" and resumed and back == "held", f"paused: {got}, resumed: {back}"

        checks.run("pausing lets the screen dim, resuming holds it again", pause_releases)

        def game_over_releases():
            lost = wt.wait_for_event(browser, lambda e: e.get("event") == "lose", 30, "the end of the run")
            got = wait_state("released", 3)
            time.sleep(1.0)
            s = wt.stats(browser)
            return (
                lost is not None and got == "released" and s["wakeLock"] == "released" and not s["awakeWanted"],
                f"after the run ended: wake lock {s['wakeLock']}; changes {s['wakeLockLog']}",
            )

        checks.run("game over lets the screen dim", game_over_releases)
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)


# --- download and start ---


def download_and_start(url, site, checks):
    with open(os.path.join(site, "build.json"), encoding="utf-8") as f:
        build = json.load(f)
    profile = tempfile.mkdtemp(prefix="popwave-web-profile-")
    browser = Browser(profile)
    try:
        wt.emulate_phone(browser, wt.PHONE["width"], wt.PHONE["height"], 2)
        browser.call("Network.enable")
        # Every load a first visit: nothing from the HTTP cache, no service worker.
        browser.call("Network.setCacheDisabled", {"cacheDisabled": True})
        browser.call("Network.setBypassServiceWorker", {"bypass": True})
        bare_url = url.rstrip("/") + "/web-test/bare/"
        bare, game, fetched = [], [], []
        # One load of each first, uncounted: the browser starts its page processes then.
        for run in range(START_RUNS + 1):
            browser.open(bare_url)
            bare_first = browser.wait_for("window.Module && Module.firstFrameMs", 60, "the bare page's first frame")
            browser.open(url)
            first = browser.wait_for(
                "window.Module && Module.popwave && Module.popwave.stats().firstFrameMs", 60, "the game's first frame"
            )
            if run > 0:
                bare.append(bare_first)
                game.append(first)
            timings = browser.evaluate("Module.popwave.stats().startMs")
            fetched = browser.evaluate(f"{FETCHED_BEFORE_FIRST_FRAME}({first})")
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)

    # The manifest and the icon come in beside the page, for the browser's own use.
    needed = [item for item in fetched if not item["name"].startswith(("manifest", "icon-", "apple-touch"))]
    total = sum(item["bytes"] for item in needed)
    listing = ", ".join(f"{item['name']} {item['bytes']}" for item in fetched)
    checks.check(
        "the first menu downloads at most 1.0 MiB",
        0 < total <= DOWNLOAD_LIMIT_BYTES and len(needed) >= 4,
        f"{total} bytes = {total / MIB:.3f} MiB on the wire before the first frame ({listing}); "
        f"the build's own count: {build['firstMenuBrotliBytes']} bytes with brotli, {build['firstMenuGzipBytes']} with gzip",
    )
    # A figure, not a check: the machine's load moves both sides (the goal is a ratio
    # within START_RATIO_GOAL on an idle machine).
    bare_ms, game_ms = statistics.median(bare), statistics.median(game)
    ratio = game_ms / bare_ms if bare_ms > 0 else float("inf")
    print(
        f"      start: the first menu frame {game_ms:.0f} ms from navigation, a bare SDL page's first frame "
        f"{bare_ms:.0f} ms: ratio {ratio:.2f} (goal {START_RATIO_GOAL}; median of {START_RUNS} cold loads each, "
        f"game {[round(v) for v in game]}, bare {[round(v) for v in bare]}); the game's last start: {timings}"
    )


# --- offline, and a new build over the old one ---


class SiteServer:
    """serve.py on a port of its own, serving whatever the link `served` points at."""

    def __init__(self, folder):
        self.folder = folder
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            self.port = s.getsockname()[1]
        self.url = f"http://127.0.0.1:{self.port}/"
        self.process = None

    def start(self):
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "web", "serve.py"), "--directory", self.folder, "--port", str(self.port)] + ([] if os.environ.get("POPWAVE_WEB_SERVER_LOG") else ["--quiet"])
        )
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return
            except OSError:
                time.sleep(0.1)
        raise BrowserError("the test's own server did not start")

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait(timeout=10)
            self.process = None


def another_build(site, work, name):
    """Another build of the site: the same program with a changed script, packaged the same way."""
    with open(os.path.join(site, "build.json"), encoding="utf-8") as f:
        files = json.load(f)["files"]
    built = os.path.join(work, "built-" + name)
    os.makedirs(built)
    for program_file, hashed in files.items():
        shutil.copyfile(os.path.join(site, hashed), os.path.join(built, program_file))
    with open(os.path.join(built, "popwave.js"), "a", encoding="utf-8") as f:
        f.write(f"\n// the test's build {name}\n")
    out = os.path.join(work, "site-" + name)
    subprocess.run(
        [sys.executable, os.path.join(ROOT, "scripts", "package-web.py"), "--built", built, "--web", os.path.join(ROOT, "web"),
         "--out", out, "--later", os.path.join(ROOT, "content", "sounds"), "--later-at", "/content/sounds"],
        check=True,
        stdout=subprocess.DEVNULL,
    )
    return out


def worker_cache(browser):
    return browser.evaluate(
        "caches.keys().then(names => Promise.all(names.map(name => caches.open(name).then(c => c.keys())"
        ".then(keys => [name, keys.map(r => r.url.replace(location.origin + '/', '') || './').sort()]))))"
    )


def expected_cache(site):
    with open(os.path.join(site, "build.json"), encoding="utf-8") as f:
        build = json.load(f)
    with open(os.path.join(site, "sw.js"), encoding="utf-8") as f:
        text = f.read()
    files = json.loads(text.split("const FILES = ", 1)[1].split(";\n", 1)[0])
    return "popwave-" + build["build"], sorted(files), build["build"]


def offline_and_update(site, out, checks):
    work = tempfile.mkdtemp(prefix="popwave-web-sites-")
    profile = tempfile.mkdtemp(prefix="popwave-web-profile-")
    served = os.path.join(work, "served")
    site_a = os.path.join(work, "site-a")
    shutil.copytree(site, site_a, ignore=shutil.ignore_patterns("web-test"))
    os.symlink(site_a, served)
    server = SiteServer(served)
    server.start()
    browser = None
    try:
        site_b = another_build(site_a, work, "b")
        site_c = another_build(site_a, work, "c")
        site_mixed = os.path.join(work, "site-mixed")
        shutil.copytree(site_b, site_mixed)
        for suffix in ("", ".br", ".gz"):
            shutil.copyfile(os.path.join(site_a, "index.html" + suffix), os.path.join(site_mixed, "index.html" + suffix))
        name_a, files_a, build_a = expected_cache(site_a)
        name_b, files_b, build_b = expected_cache(site_b)
        name_c, files_c, build_c = expected_cache(site_c)
        browser = Browser(profile)
        wt.emulate_phone(browser, wt.PHONE["width"], wt.PHONE["height"], 2)
        url = server.url
        browser.open(url)
        wt.wait_running(browser, 10)

        def keeps_one_build():
            browser.wait_for("navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)", 30,
                             "the service worker to control the page")
            deadline = time.monotonic() + 20
            cache = worker_cache(browser)
            while cache != [[name_a, files_a]] and time.monotonic() < deadline:
                time.sleep(0.3)
                cache = worker_cache(browser)
            return cache == [[name_a, files_a]], f"caches {[(n, len(f)) for n, f in cache]}, want {name_a} with its {len(files_a)} files"

        checks.run("the service worker keeps this build's files, and only them", keeps_one_build)
        value = int(time.time()) % 1000 + 5
        wt.set_saved(browser, {wt.SAVED_KEY: value})

        def plays_offline():
            server.stop()  # offline for the page and its worker alike: nothing answers any more
            browser.open(f"{url}?seed=3&arg=--bot&arg=--trace&arg=/dev/stdout")
            wt.wait_running(browser, 10)
            got = wt.saved_int(browser, wt.SAVED_KEY, -1)
            started = wt.wait_for_event(browser, lambda e: e.get("event") == "scene" and e.get("index") == 1, 60, "the run")
            pop = wt.wait_for_event(browser, lambda e: e.get("event") == "pop", 60, "a pop")
            shot = os.path.join(out, "web-offline.png")
            browser.screenshot(shot)
            shows, _ = wt.shows_content(shot)
            sounds = wt.stats(browser)["sounds"]
            return (
                got == value and started is not None and pop is not None and shows and sounds == "loaded",
                f"offline, no server: save read {got} (wrote {value}), run {'started' if started else 'never started'}, "
                f"pop {'seen' if pop else 'never seen'}, screenshot {'shows the game' if shows else 'empty'}, sounds {sounds}",
            )

        checks.run("offline, the page reloads and plays a run from the menu with its save", plays_offline)

        def serve(folder):
            server.stop()
            os.unlink(served)
            os.symlink(folder, served)
            server.start()

        def leave_until(done, seconds):
            """The player switches to another app (the tab is hidden) and comes back once
            done() holds, or after seconds; returns done()'s last value."""
            other = browser.call("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
            browser.call("Target.activateTarget", {"targetId": other}, session=False)
            browser.wait_for("document.hidden", 10, "the tab to be hidden")
            deadline = time.monotonic() + seconds
            result = done()
            while not result[0] and time.monotonic() < deadline:
                browser.wait_a_moment(0.3)
                result = done()
            browser.call("Target.closeTarget", {"targetId": other}, session=False)
            browser.call("Page.bringToFront")
            browser.wait_for("!document.hidden", 10, "the tab to show again")
            return result

        def a_mixed_site_is_refused():
            # The site changes while the new worker installs: its sw.js is the new build's,
            # its page still the old one's. A worker that kept that page would start it
            # without its files, so it must not take over.
            serve(site_mixed)
            browser.call("ServiceWorker.enable")
            seen = len(browser.events)
            browser.open(url)
            wt.wait_running(browser, 5)

            def new_worker_gone():
                # A new worker turned redundant, none ever took over, and every install tried
                # has ended (one that fails deletes its cache). The browser may start another
                # try at any check; a try still running is waited for, and only its own
                # half-filled cache may sit beside the old build's.
                versions = [p for m, p in browser.events[seen:] if m == "ServiceWorker.workerVersionUpdated"]
                states = {v["versionId"]: v["status"] for ps in versions for v in ps["versions"]}
                idle = browser.evaluate("navigator.serviceWorker.getRegistration().then(r => !r.installing && !r.waiting)")
                gone = [i for i, s in states.items() if s == "redundant"]
                return bool(gone) and idle and worker_cache(browser) == [[name_a, files_a]], states

            _, states = leave_until(new_worker_gone, 60)
            cache = worker_cache(browser)
            worker_build = browser.evaluate("Module.popwave.workerBuild()")
            first = min(states, key=int) if states else None
            gone = any(s == "redundant" for s in states.values())
            took_over = [i for i, s in states.items() if i != first and s in ("activating", "activated")]
            installing = any(s == "installing" for s in states.values())
            old_whole = [name_a, files_a] in cache and all(n == name_a or (installing and not f) for n, f in cache)
            return (
                gone and not took_over and old_whole and worker_build == build_a,
                f"worker states {states}; caches {[(n, len(f)) for n, f in cache]}, the worker holds {worker_build} "
                f"(want a new worker redundant, none taking over, and {name_a} kept whole"
                f"{'; a later try was still installing' if installing else ''})",
            )

        checks.run("a worker whose site changed while it installed is dropped, the old build stays whole", a_mixed_site_is_refused)

        def new_build_replaces():
            serve(site_b)
            browser.open(url)  # this visit still runs the old build
            wt.wait_running(browser, 5)
            def new_cache():
                cache = worker_cache(browser)
                return cache == [[name_b, files_b]], cache

            # The player leaves for another app; meanwhile the new build installs (after any
            # try the browser still runs from an earlier check: it runs one at a time).
            leave_until(new_cache, 60)
            browser.open(url)  # the next visit
            wt.wait_running(browser, 5)
            cache = worker_cache(browser)
            page_build = wt.stats(browser)["build"]
            worker_build = browser.evaluate("Module.popwave.workerBuild()")
            loaded = browser.evaluate(
                "performance.getEntriesByType('resource').map(e => e.name.split('/').pop()).filter(n => /\\.[0-9a-f]{10}\\./.test(n))")
            foreign = sorted(set(name for name in loaded if name not in files_b))
            return (
                cache == [[name_b, files_b]] and page_build == build_b and worker_build == build_b and build_a != build_b
                and loaded and not foreign,
                f"build {build_a} then {build_b}: caches {[(n, len(f)) for n, f in cache]}, the page runs {page_build}, "
                f"the worker holds {worker_build}; files of another build loaded: {foreign or 'none'}",
            )

        checks.run("a new build replaces the old one in the cache on the next visit", new_build_replaces)

        def open_page_finds_new_build():
            # A page left open while a new build comes out: no visit asks for it, so the page
            # must ask when it is hidden. A small viewport lets headless Chromium keep up with
            # the drawing, so the page's own check after its first frame comes back first.
            wt.emulate_phone(browser, 120, 200, 1)
            browser.open(url)
            wt.wait_running(browser, 5)
            browser.wait_for("(s => s.workerChecks >= 1 && s.workerChecksDone === s.workerChecks)(Module.popwave.stats())",
                             30, "the page's own check for a new build to come back")
            serve(site_c)
            before = wt.stats(browser)["workerChecks"]

            def newest_cache():
                cache = worker_cache(browser)
                return cache == [[name_c, files_c]], cache

            _, cache = leave_until(newest_cache, 30)
            asked = wt.stats(browser)["workerChecks"] - before
            wt.emulate_phone(browser, wt.PHONE["width"], wt.PHONE["height"], 2)
            return (
                cache == [[name_c, files_c]] and asked >= 1,
                f"build {build_c} came out while the page was open: the page asked {asked} times while hidden; "
                f"caches {[(n, len(f)) for n, f in cache]}",
            )

        checks.run("a page left open asks for a new build when it is hidden", open_page_finds_new_build)
    finally:
        if browser:
            browser.close()
        server.stop()
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)


# --- the back gesture ---


def back_gesture(url, checks, driver=None):
    """The back gesture does what Escape does on a desktop: it slides an open side panel
    home in the menu, pauses a run and closes the pause panel. `driver` is a WebDriver
    session (Firefox, WebKit); without one, headless Chromium."""
    browser, profile = phone_browser(driver)
    name = engine_name(driver)
    try:
        origin = url.rstrip("/")
        browser.open(url)
        browser.wait_for("window.Module && Module.popwave && Module.popwave.stats().frames > 10", 60, "the game")
        wt.set_saved(browser, {"tutwatch": 1, "menutut": 1})  # a returning player: the shops are open to them

        def open_scripted():
            browser.open(f"{url}?seed=5&script={origin}/web-test/back.script&arg=--trace&arg=/dev/stdout")
            browser.wait_for("window.Module && Module.popwave && Module.popwave.stats().frames > 1", 60, "the game")

        open_scripted()

        def event_after(seen, predicate, seconds, what):
            return wt.wait_for_event(browser, predicate, seconds, what, after=seen)

        def back_then(predicate, what, settle):
            """Waits settle seconds, presses back once; the trace must show the back press and
            then an event that predicate accepts."""
            time.sleep(settle)
            seen = len(wt.trace_events(browser))
            browser.evaluate("(history.back(), true)")
            pressed = event_after(seen, lambda e: e.get("event") == "back", 10, "the back press")
            done = event_after(seen, predicate, 10, what) if pressed else None
            return pressed is not None and done is not None, f"after the back gesture: back press {'seen' if pressed else 'never seen'}, {what} {'seen' if done else 'never seen'}"

        def shop_opened():
            return wt.wait_for_event(browser, lambda e: e.get("event") == "click" and e.get("control") == "UpgradesButton", 30, "the shop")

        def closes_the_panel():
            opened = shop_opened()
            if opened is None:
                # Setting the stage, not the gesture under test: a page that started without its
                # saves (a browser whose IndexedDB did not answer while the last page was left)
                # shows a new player's menu, where the script's first control is not shown.
                # Say what the page had, and open it once more.
                s = wt.stats(browser)
                print(f"      the script's page: saves loaded {s.get('savesLoaded')}, frames {s.get('frames')}, "
                      f"scenes {[e.get('index') for e in wt.trace_events(browser) if e.get('event') == 'scene']}; opening it again")
                open_scripted()
                opened = shop_opened()
            if opened is None:
                return False, "the script never opened the upgrade shop"
            return back_then(lambda e: e.get("event") == "click" and e.get("control") == "HomeButton", "the slide home", 1.0)

        checks.run(f"{name}: in the menu the back gesture slides the open shop home", closes_the_panel)

        def pauses_the_run():
            started = wt.wait_for_event(browser, lambda e: e.get("event") == "scene" and e.get("index") == 1, 30, "the run")
            if started is None:
                return False, "the script never started the run"
            return back_then(lambda e: e.get("event") == "time_scale" and e.get("value") == 0, "the pause", 2.0)

        checks.run(f"{name}: in a run the back gesture pauses it", pauses_the_run)
        checks.run(
            f"{name}: on the pause panel the back gesture closes it",
            lambda: back_then(lambda e: e.get("event") == "time_scale" and e.get("value") == 1, "the resume", 1.0),
        )
    finally:
        close_phone_browser(browser, profile)


# --- leaving the page and coming back ---


def leave_and_return(url, checks, driver=None):
    """Another page in the same tab, then the game opened again; then back twice from its
    menu, which leaves it, and back once more to the first visit. `driver` is a WebDriver
    session (Firefox, WebKit); without one, headless Chromium."""
    browser, profile = phone_browser(driver)
    try:
        bare = url.rstrip("/") + "/web-test/bare/"
        browser.open(url)
        browser.wait_for("window.Module && Module.popwave && Module.popwave.stats().frames > 10", 60, "the game")
        value = int(time.time()) % 1000 + 7
        wt.set_saved(browser, {"webtest.leave": value})

        def opened_again():
            browser.open(bare)
            browser.wait_for("window.Module && Module.firstFrameMs", 30, "the other page")
            browser.open(url)
            browser.wait_for("window.Module && Module.popwave && Module.popwave.stats().frames > 10", 30,
                             "the game opened again to run")
            got = wt.saved_int(browser, "webtest.leave", -1)
            return got == value, f"opened again: it runs, and the save reads {got} (wrote {value})"

        checks.run(f"{engine_name(driver)}: a page left for another and opened again starts, with its save", opened_again)

        def back_leaves_and_returns():
            browser.evaluate("(history.back(), setTimeout(() => history.back(), 400), true)")
            browser.wait_for("location.pathname.endsWith('/bare/') && !!(window.Module && Module.firstFrameMs)", 20,
                             "two backs from the menu to leave the game")
            browser.evaluate("(history.back(), true)")
            browser.wait_for("window.Module && Module.popwave && Module.popwave.stats().frames > 10", 30,
                             "the first visit back")
            start = browser.evaluate("Module.popwave.stats().frames")
            time.sleep(1.0)
            frames = browser.evaluate("Module.popwave.stats().frames") - start
            got = wt.saved_int(browser, "webtest.leave", -1)
            return frames >= 10 and got == value, f"back on the first visit: {frames} frames in 1 s, save {got}"

        checks.run(f"{engine_name(driver)}: two backs in the menu leave the game, one more comes back to it", back_leaves_and_returns)
    finally:
        close_phone_browser(browser, profile)


def phone_browser(driver):
    """The browser a check drives: driver (a WebDriver session of Firefox or WebKit, which its
    caller closes), or without one a new headless Chromium showing the test phone, with its own
    profile folder. Returns (browser, that folder or None); close_phone_browser ends it."""
    if driver is not None:
        return driver, None
    profile = tempfile.mkdtemp(prefix="popwave-web-profile-")
    browser = Browser(profile)
    wt.emulate_phone(browser, wt.PHONE["width"], wt.PHONE["height"], 2)
    return browser, profile


def close_phone_browser(browser, profile):
    if profile is None:
        return  # the caller's WebDriver session
    browser.close()
    shutil.rmtree(profile, ignore_errors=True)


def engine_name(driver):
    return getattr(driver, "short_name", "Chromium")
