"""Firefox and WebKit driven through their own automation, with the standard library only.

- Firefox ESR: Marionette, Firefox's own protocol (what geckodriver speaks underneath): a TCP
  socket carrying "LENGTH:JSON" messages, [0, id, command, params] out and
  [1, id, error, result] back, with the WebDriver commands by name.
- WebKitGTK: WebKitWebDriver (Debian's webkit2gtk-driver), the W3C WebDriver protocol over
  HTTP, driving WebKit's MiniBrowser.

Both run in a real window on an X server (tests/web/run-web-test.sh starts Xvfb) and offer the
same calls: open, evaluate, screenshot, mouse_press, mouse_release, close.
"""

import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

MINIBROWSER_PATHS = (
    "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
    "/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
    "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser",
)


class DriverError(RuntimeError):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def find_firefox():
    return shutil.which("firefox-esr") or shutil.which("firefox")


def find_webkit():
    driver = shutil.which("WebKitWebDriver")
    browser = next((p for p in MINIBROWSER_PATHS if os.path.exists(p)), None)
    return (driver, browser) if driver and browser else None


class _Session:
    """The calls the web test makes, on top of a transport's command(name, params)."""

    def command(self, name, params=None):
        raise NotImplementedError

    def open(self, url):
        self.command("navigate", {"url": url})

    def evaluate(self, expression):
        """The value of a page expression; a promise is awaited."""
        script = (
            "var done = arguments[arguments.length - 1];"
            f"Promise.resolve().then(function () {{ return ({expression}); }})"
            ".then(function (v) { done({ok: v === undefined ? null : v}); },"
            " function (e) { done({error: String(e && e.stack || e)}); });"
        )
        answer = self.command("executeAsync", {"script": script, "args": []})
        if answer is None or "error" in answer:
            raise DriverError("page script failed: " + str(answer and answer.get("error")))
        return answer["ok"]

    def wait_for(self, expression, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except DriverError:
                value = None  # the page may be between two documents
            if value:
                return value
            if time.monotonic() > deadline:
                raise DriverError(f"timed out after {timeout} s waiting for {what}")
            time.sleep(0.2)

    def screenshot(self, path):
        data = self.command("screenshot")
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def _pointer(self, kind, x, y):
        actions = [{"type": "pointerMove", "x": int(x), "y": int(y), "origin": "viewport"}]
        actions.append({"type": kind, "button": 0})
        self.command(
            "actions",
            {"actions": [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": actions}]},
        )

    def mouse_press(self, x, y):
        self._pointer("pointerDown", x, y)

    def mouse_release(self, x, y):
        self._pointer("pointerUp", x, y)
        self.command("releaseActions")

    def back(self):
        self.command("back")


class Marionette(_Session):
    NAMES = {
        "navigate": "WebDriver:Navigate",
        "executeAsync": "WebDriver:ExecuteAsyncScript",
        "screenshot": "WebDriver:TakeScreenshot",
        "actions": "WebDriver:PerformActions",
        "releaseActions": "WebDriver:ReleaseActions",
        "back": "WebDriver:Back",
        "setWindowRect": "WebDriver:SetWindowRect",
    }

    def __init__(self, width=390, height=844):
        binary = find_firefox()
        if not binary:
            raise DriverError("no Firefox on this machine (Debian's firefox-esr)")
        self.engine = "Firefox " + subprocess.run([binary, "--version"], capture_output=True, text=True).stdout.strip()
        self._profile = tempfile.mkdtemp(prefix="popwave-firefox-")
        port = free_port()
        prefs = {
            "marionette.port": port,
            "browser.shell.checkDefaultBrowser": False,
            "browser.startup.homepage_override.mstone": "ignore",
            "browser.aboutwelcome.enabled": False,
            "datareporting.policy.dataSubmissionEnabled": False,
            "toolkit.telemetry.reportingpolicy.firstRun": False,
            "app.update.disabledForTesting": True,
            "browser.sessionstore.resume_from_crash": False,
            "media.autoplay.default": 0,
        }
        with open(os.path.join(self._profile, "user.js"), "w") as f:
            for key, value in prefs.items():
                f.write(f"user_pref({json.dumps(key)}, {json.dumps(value)});\n")
        self._log = tempfile.TemporaryFile()
        self._process = subprocess.Popen(
            [binary, "--marionette", "--no-remote", "--profile", self._profile, f"--width={width}", f"--height={height}"],
            stdout=self._log,
            stderr=self._log,
            stdin=subprocess.DEVNULL,
        )
        self._socket = None
        deadline = time.monotonic() + 60
        while self._socket is None:
            try:
                self._socket = socket.create_connection(("127.0.0.1", port), timeout=60)
            except OSError:
                if time.monotonic() > deadline or self._process.poll() is not None:
                    raise DriverError("Firefox's Marionette did not start: " + self._log_tail())
                time.sleep(0.3)
        self._buffer = b""
        self._next_id = 0
        self._read()  # the greeting
        self._call("WebDriver:NewSession", {"capabilities": {"alwaysMatch": {"timeouts": {"script": 60000}}}})
        self._call("WebDriver:SetWindowRect", {"width": width, "height": height})

    def _log_tail(self):
        self._log.seek(0)
        return "\n".join(self._log.read().decode(errors="replace").splitlines()[-10:])

    def _read(self):
        while b":" not in self._buffer:
            self._recv()
        length, _, rest = self._buffer.partition(b":")
        size = int(length)
        while len(rest) < size:
            self._buffer = length + b":" + rest
            self._recv()
            length, _, rest = self._buffer.partition(b":")
        self._buffer = rest[size:]
        return json.loads(rest[:size])

    def _recv(self):
        chunk = self._socket.recv(1 << 20)
        if not chunk:
            raise DriverError("Firefox closed Marionette's connection: " + self._log_tail())
        self._buffer += chunk

    def _call(self, name, params):
        self._next_id += 1
        body = json.dumps([0, self._next_id, name, params or {}]).encode()
        self._socket.sendall(str(len(body)).encode() + b":" + body)
        while True:
            message = self._read()
            if message[0] == 1 and message[1] == self._next_id:
                if message[2]:
                    raise DriverError(f"{name}: {message[2].get('error')}: {message[2].get('message')}")
                return message[3]

    def command(self, name, params=None):
        result = self._call(self.NAMES[name], params)
        return result.get("value") if isinstance(result, dict) and "value" in result else result

    def close(self):
        try:
            self._call("Marionette:Quit", {"flags": ["eForceQuit"]})
        except (DriverError, OSError):
            pass
        try:
            self._process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        if self._socket:
            self._socket.close()
        self._log.close()
        shutil.rmtree(self._profile, ignore_errors=True)


class WebKitDriver(_Session):
    PATHS = {
        "navigate": ("POST", "url"),
        "executeAsync": ("POST", "execute/async"),
        "screenshot": ("GET", "screenshot"),
        "actions": ("POST", "actions"),
        "releaseActions": ("DELETE", "actions"),
        "back": ("POST", "back"),
        "setWindowRect": ("POST", "window/rect"),
    }

    def __init__(self, width=390, height=844):
        found = find_webkit()
        if not found:
            raise DriverError("no WebKitGTK automation on this machine (Debian's webkit2gtk-driver)")
        driver, browser = found
        self.engine = "WebKitGTK (MiniBrowser)"
        port = free_port()
        self._log = tempfile.TemporaryFile()
        self._process = subprocess.Popen(
            [driver, f"--port={port}"], stdout=self._log, stderr=self._log, stdin=subprocess.DEVNULL
        )
        self._base = f"http://127.0.0.1:{port}"
        deadline = time.monotonic() + 30
        while True:
            try:
                self._request("GET", "/status")
                break
            except (OSError, DriverError):
                if time.monotonic() > deadline or self._process.poll() is not None:
                    raise DriverError("WebKitWebDriver did not start: " + self._log_tail())
                time.sleep(0.2)
        capabilities = {
            "browserName": "MiniBrowser",
            "webkitgtk:browserOptions": {"binary": browser, "args": ["--automation"]},
            "timeouts": {"script": 60000},
        }
        answer = self._request("POST", "/session", {"capabilities": {"alwaysMatch": capabilities}})
        self._session = answer["value"]["sessionId"]
        self.command("setWindowRect", {"width": width, "height": height})

    def _log_tail(self):
        self._log.seek(0)
        return "\n".join(self._log.read().decode(errors="replace").splitlines()[-10:])

    def _request(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else (b"{}" if method == "POST" else None)
        request = urllib.request.Request(self._base + path, data=data, method=method)
        request.add_header("Content-Type", "application/json")
        try:
            with urllib.request.urlopen(request, timeout=120) as response:
                return json.loads(response.read() or b"{}")
        except urllib.error.HTTPError as error:
            try:
                value = json.loads(error.read()).get("value", {})
            except ValueError:
                value = {}
            raise DriverError(f"{method} {path}: {value.get('error')}: {value.get('message')}") from None

    def command(self, name, params=None):
        method, path = self.PATHS[name]
        body = params if method == "POST" else None
        return self._request(method, f"/session/{self._session}/{path}", body).get("value")

    def close(self):
        try:
            self._request("DELETE", f"/session/{self._session}")
        except (DriverError, OSError, AttributeError):
            pass
        self._process.terminate()
        try:
            self._process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        self._log.close()
