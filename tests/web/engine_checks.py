"""The main checks in Firefox ESR and WebKitGTK (the engine of every iPhone browser), each
driven through its own automation (tests/web/webdriver.py) in a window on the X server that
run-web-test.sh starts: the menu renders, a run plays, a hold pops, the save survives a
reload, the browser keeps its own keys, the page can be left and opened again, and the back
gesture slides a shop home, pauses a run and closes the pause panel.
Used by web_test.py.
"""

import json
import os
import time

import site_checks
import web_test as wt
from webdriver import DriverError, Marionette, WebKitDriver, find_firefox, find_webkit

ENGINES = {
    "firefox": ("Firefox", Marionette, find_firefox, "firefox-esr"),
    "webkit": ("WebKit", WebKitDriver, find_webkit, "webkit2gtk-driver"),
}


def fit_viewport(driver, width, height):
    """Sizes the window so that the page's viewport is width x height CSS pixels, or as near
    as the window manager allows; returns the viewport it got."""
    inner = driver.evaluate("[window.innerWidth, window.innerHeight]")
    outer = driver.evaluate("[window.outerWidth, window.outerHeight]")
    driver.command("setWindowRect", {"width": width + outer[0] - inner[0], "height": height + outer[1] - inner[1]})
    return driver.evaluate("[window.innerWidth, window.innerHeight]")


def run(engine, url, out, checks):
    label, driver_class, find, package = ENGINES[engine]
    if not find():
        checks.check(f"{label} is installed", False, f"no {label} automation on this machine (Debian's {package})")
        return
    if not os.environ.get("DISPLAY"):
        checks.check(f"{label} has a display", False, "no DISPLAY: run-web-test.sh starts Xvfb for Firefox and WebKit")
        return
    driver = None
    try:
        driver = driver_class()
        driver.short_name = label
        driver.open("about:blank")
        viewport = fit_viewport(driver, wt.PHONE["width"], wt.PHONE["height"])
        print(f"      {driver.engine}, viewport {viewport[0]}x{viewport[1]} CSS px")
        main_checks(label, driver, url, out, checks)
        site_checks.leave_and_return(url, checks, driver)
        site_checks.back_gesture(url, checks, driver)
    except DriverError as error:
        checks.check(f"{label}: the browser could be driven", False, str(error))
    finally:
        if driver:
            driver.close()


def main_checks(label, driver, url, out, checks):
    trace = "arg=--trace&arg=/dev/stdout"
    driver.open(f"{url}?seed=3&{trace}")

    def menu_renders():
        driver.wait_for("window.Module && Module.popwave && Module.popwave.stats().frames > 60", 60, "the menu")
        s = wt.stats(driver)
        scenes = [e.get("index") for e in wt.trace_events(driver) if e.get("event") == "scene"]
        shot = os.path.join(out, f"{label.lower()}-menu.png")
        driver.screenshot(shot)
        shows, detail = wt.shows_content(shot)
        return shows and scenes[-1:] == [0] and s["savesLoaded"], f"scenes {scenes}, saves loaded {s['savesLoaded']}; {detail}"

    checks.run(f"{label}: the menu renders", menu_renders)
    value = int(time.time()) % 1000 + 3

    def save_survives_reload():
        wt.set_saved(driver, {wt.SAVED_KEY: value})
        driver.open(f"{url}?seed=3")
        driver.wait_for("window.Module && Module.popwave && Module.popwave.stats().frames > 10", 60, "the reloaded page")
        got = wt.saved_int(driver, wt.SAVED_KEY, -1)
        return got == value, f"read {got} after a reload, wrote {value}"

    checks.run(f"{label}: the save survives a reload", save_survives_reload)

    def browser_keys():
        # WebDriver's keys reach the page, never the browser's own shortcuts, so this asks the
        # page: a key whose default action something prevented (SDL does, for every key it
        # sees) makes dispatchEvent answer false.
        kept = driver.evaluate(
            "[['F5', 'F5', false, 116], ['r', 'KeyR', true, 82]].map(([key, code, ctrlKey, keyCode]) => {"
            " const e = new KeyboardEvent('keydown', {key, code, ctrlKey, bubbles: true, cancelable: true});"
            " Object.defineProperty(e, 'keyCode', {get: () => keyCode});"
            " return window.dispatchEvent(e) ? key + (ctrlKey ? ' with Ctrl' : '') : null; }).filter(k => k)"
        )
        return len(kept) == 2, f"the browser keeps its action for {kept} of F5 and Ctrl+R"

    checks.run(f"{label}: keys the game does not use stay the browser's (F5, Ctrl+R)", browser_keys)
    driver.open(f"{url}?seed=3&arg=--bot&{trace}")

    def run_plays():
        driver.wait_for("window.Module && Module.popwave && Module.popwave.stats().frames > 1", 60, "the page")
        started = wt.wait_for_event(driver, lambda e: e.get("event") == "scene" and e.get("index") == 1, 60, "the run")
        clicks = [e.get("control") for e in wt.trace_events(driver) if e.get("event") == "click"]
        return started is not None and "StartButton" in clicks, f"clicks {clicks}, run {'started' if started else 'never started'}"

    checks.run(f"{label}: the bot starts a run from the menu", run_plays)

    def hold_pops():
        pop = wt.wait_for_event(driver, lambda e: e.get("event") == "pop", 60, "a pop")
        shot = os.path.join(out, f"{label.lower()}-run.png")
        driver.screenshot(shot)
        shows, detail = wt.shows_content(shot)
        return pop is not None and shows, f"{json.dumps(pop) if pop else 'no pop'}; {detail}"

    checks.run(f"{label}: a held enemy grows and pops", hold_pops)

    def mouse_is_a_finger():
        s = wt.stats(driver)
        x, y = s["cssWidth"] * 0.5, s["cssHeight"] * 0.25
        driver.mouse_press(x, y)
        driver.wait_for(f"Module.popwave.stats().frames > {s['frames'] + 3}", 10, "frames")
        touches = json.loads(driver.evaluate("Module.ccall('popwave_touches_json', 'string', [], [])"))
        driver.mouse_release(x, y)
        mine = [t for t in touches if t["id"] < wt.SCRIPT_FINGERS]
        want = (x * s["canvasWidth"] / s["cssWidth"], (s["cssHeight"] - y) * s["canvasHeight"] / s["cssHeight"])
        near = [t for t in mine if abs(t["x"] - want[0]) <= 3 and abs(t["y"] - want[1]) <= 3]
        return len(near) == 1, f"game saw {mine}, want one finger at {want}"

    checks.run(f"{label}: the mouse is one finger", mouse_is_a_finger)
