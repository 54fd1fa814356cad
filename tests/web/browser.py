"""Headless Chromium driven over its DevTools pipe (no packages beyond the standard library).

Chromium started with --remote-debugging-pipe reads commands from its file descriptor 3 and
writes answers and events to 4, each a JSON message ended by a NUL byte. This module starts
the browser, attaches to its page and offers the few calls the web test needs.
"""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time


class BrowserError(RuntimeError):
    pass


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    def __init__(self, user_data_dir, width=390, height=844, scale=2, extra_flags=()):
        binary = find_chromium()
        if not binary:
            raise BrowserError("no Chromium on this machine (install Debian's chromium package)")
        flags = [
            "--headless",
            "--disable-gpu",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--remote-debugging-pipe",
            f"--user-data-dir={user_data_dir}",
            f"--window-size={width},{height}",
            f"--force-device-scale-factor={scale}",
            *extra_flags,
        ]
        # Chromium's sandbox refuses to run as root; only then is it turned off.
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()
        os.set_inheritable(to_browser_read, True)
        os.set_inheritable(from_browser_write, True)

        def wire_pipes():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        self._log = tempfile.TemporaryFile()
        self._process = subprocess.Popen(
            [binary, *flags, "about:blank"],
            stdin=subprocess.DEVNULL,
            stdout=self._log,
            stderr=self._log,
            preexec_fn=wire_pipes,
            close_fds=False,
        )
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._next_id = 0
        self._buffer = b""
        self._lock = threading.Lock()
        self._pending = {}  # id -> answer
        self.events = []  # (method, params) of the page session
        self.session = None
        self._attach()

    # --- transport ---
    def _send(self, method, params=None, session=True):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        return self._next_id

    def _read_message(self, deadline):
        while b"\0" not in self._buffer:
            if time.monotonic() > deadline:
                raise BrowserError("Chromium did not answer in time")
            if self._process.poll() is not None:
                raise BrowserError("Chromium exited: " + self.log_tail())
            import select

            ready, _, _ = select.select([self._from_browser], [], [], 0.2)
            if ready:
                chunk = os.read(self._from_browser, 1 << 20)
                if not chunk:
                    raise BrowserError("Chromium closed its pipe: " + self.log_tail())
                self._buffer += chunk
        raw, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(raw)

    def _pump(self, deadline):
        message = self._read_message(deadline)
        if "id" in message:
            self._pending[message["id"]] = message
        elif "method" in message:
            self.events.append((message["method"], message.get("params", {})))

    def call(self, method, params=None, timeout=30, session=True):
        wanted = self._send(method, params, session)
        deadline = time.monotonic() + timeout
        while wanted not in self._pending:
            self._pump(deadline)
        answer = self._pending.pop(wanted)
        if "error" in answer:
            raise BrowserError(f"{method}: {answer['error'].get('message')}")
        return answer.get("result", {})

    def wait_a_moment(self, seconds):
        """Lets events arrive for a while."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                self._pump(min(deadline, time.monotonic() + 0.2))
            except BrowserError as error:
                if "did not answer" not in str(error):
                    raise

    def _attach(self):
        targets = self.call("Target.getTargets", session=False)["targetInfos"]
        pages = [t for t in targets if t["type"] == "page"]
        if not pages:
            target = self.call("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        else:
            target = pages[0]["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True}, session=False)[
            "sessionId"
        ]
        self.call("Page.enable")
        self.call("Runtime.enable")

    # --- page ---
    def open(self, url):
        self.call("Page.navigate", {"url": url})

    def evaluate(self, expression, timeout=30):
        result = self.call(
            "Runtime.evaluate", {"expression": expression, "returnByValue": True, "awaitPromise": True}, timeout
        )
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise BrowserError(f"page script failed: {text}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout, what):
        """Polls a page expression until it is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise BrowserError(f"timed out after {timeout} s waiting for {what}; console:\n" + self.console_text())
            self.wait_a_moment(0.2)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def touch(self, kind, points):
        """kind: touchStart, touchMove, touchEnd; points: [(x, y, id)] in CSS pixels."""
        self.call(
            "Input.dispatchTouchEvent",
            {"type": kind, "touchPoints": [{"x": x, "y": y, "id": i} for x, y, i in points]},
        )

    def console_lines(self):
        lines = []
        for method, params in self.events:
            if method == "Runtime.consoleAPICalled":
                parts = [str(a.get("value", a.get("description", ""))) for a in params.get("args", [])]
                lines.append(f"[{params.get('type')}] " + " ".join(parts))
            elif method == "Runtime.exceptionThrown":
                details = params.get("exceptionDetails", {})
                lines.append("[exception] " + str(details.get("exception", {}).get("description", details.get("text"))))
        return lines

    def console_text(self):
        return "\n".join(self.console_lines()[-40:])

    def log_tail(self):
        self._log.seek(0)
        lines = self._log.read().decode(errors="replace").splitlines()
        return "\n".join(line for line in lines[-15:] if "dbus" not in line)

    def close(self):
        try:
            self.call("Browser.close", session=False, timeout=5)
        except BrowserError:
            pass
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        os.close(self._to_browser)
        os.close(self._from_browser)
        self._log.close()
