"""A small WebDriver client for Firefox over its own Marionette protocol
(Debian packages no geckodriver): Firefox ESR started headless with a
profile of its own, and the few commands the page's tests use, under the
names Selenium gives them, so that the tests drive Firefox as they drive
the other browsers.

Marionette speaks JSON over TCP, each message as LENGTH:JSON; a command is
[0, ID, NAME, PARAMETERS] and its answer [1, ID, ERROR, RESULT]."""

import json
import pathlib
import shutil
import socket
import subprocess
import tempfile
import time

FIREFOX = "/usr/bin/firefox-esr"
ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"
START_SECONDS = 60

# Nothing but the page: no update, telemetry, safe browsing, captive portal
# or remote settings traffic, no first-run pages.
PREFERENCES = {
    "marionette.port": 0,
    "remote.prefs.recommended": True,
    "app.update.auto": False,
    "app.update.enabled": False,
    "app.normandy.enabled": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "browser.aboutwelcome.enabled": False,
    "browser.newtabpage.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.downloads.remote.enabled": False,
    "browser.safebrowsing.provider.mozilla.updateURL": "",
    "browser.region.network.url": "",
    "browser.search.geoip.url": "",
    "captivedetect.canonicalURL": "",
    "datareporting.healthreport.uploadEnabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "extensions.update.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "extensions.blocklist.enabled": False,
    "geo.provider.network.url": "",
    "media.gmp-manager.url": "",
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.dns.disablePrefetch": True,
    "network.prefetch-next": False,
    "services.settings.server": "http://127.0.0.1:9/",
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.server": "",
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "dom.webnotifications.enabled": False,
    # Several downloads from one page, without asking.
    "browser.download.folderList": 2,
    "browser.download.useDownloadDir": True,
    "browser.download.always_ask_before_handling_new_types": False,
}


class WebDriverError(Exception):
    pass


class Element:
    def __init__(self, driver, reference):
        self.driver = driver
        self.reference = reference

    def _call(self, command, **parameters):
        return self.driver.command(command, id=self.reference, **parameters)

    def send_keys(self, *keys):
        self._call("WebDriver:ElementSendKeys", text="".join(keys))

    def click(self):
        self._call("WebDriver:ElementClick")

    @property
    def text(self):
        return self._call("WebDriver:GetElementText")

    def get_attribute(self, name):
        """The attribute, or where there is none of that name the property (textContent), as Selenium gives it."""
        value = self._call("WebDriver:GetElementAttribute", name=name)
        return value if value is not None else self._call("WebDriver:GetElementProperty", name=name)

    def is_enabled(self):
        return self._call("WebDriver:IsElementEnabled")

    def is_displayed(self):
        return self._call("WebDriver:IsElementDisplayed")

    def is_selected(self):
        return self._call("WebDriver:IsElementSelected")

    def find_elements(self, by, value):
        found = self._call("WebDriver:FindElements", using=by, value=value)
        return [Element(self.driver, item[ELEMENT_KEY]) for item in found]


class SwitchTo:
    def __init__(self, driver):
        self.driver = driver

    @property
    def active_element(self):
        return Element(self.driver, self.driver.command("WebDriver:GetActiveElement")[ELEMENT_KEY])


class Firefox:
    """Firefox ESR under Marionette, headless, with a new profile that downloads into downloads."""

    name = "firefox"

    def __init__(self, downloads, width=1280, height=900):
        self.profile = pathlib.Path(tempfile.mkdtemp(prefix="qzgfx-firefox-"))
        preferences = {**PREFERENCES, "browser.download.dir": str(downloads)}
        (self.profile / "user.js").write_text(
            "".join(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n" for name, value in preferences.items()))
        self.process = subprocess.Popen(
            [FIREFOX, "--marionette", "--headless", "--no-remote", "--profile", str(self.profile),
             f"--width={width}", f"--height={height}", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.socket = self._connect()
        self.next_id = 0
        self.buffer = b""
        self._read()  # The greeting.
        self.capabilities = self.command("WebDriver:NewSession", capabilities={"alwaysMatch": {
            "acceptInsecureCerts": False, "timeouts": {"script": 30000}}})["capabilities"]
        self.switch_to = SwitchTo(self)

    def _connect(self):
        port_file = self.profile / "MarionetteActivePort"
        deadline = time.monotonic() + START_SECONDS
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise WebDriverError(f"Firefox ended with status {self.process.returncode}")
            if port_file.exists() and port_file.read_text().strip():
                try:
                    return socket.create_connection(("127.0.0.1", int(port_file.read_text())), timeout=START_SECONDS)
                except OSError:
                    pass
            time.sleep(0.1)
        raise WebDriverError("Firefox did not open Marionette")

    def _read(self):
        while b":" not in self.buffer:
            self._receive()
        length, _, rest = self.buffer.partition(b":")
        while len(rest) < int(length):
            self._receive()
            length, _, rest = self.buffer.partition(b":")
        self.buffer = rest[int(length):]
        return json.loads(rest[:int(length)])

    def _receive(self):
        data = self.socket.recv(1 << 16)
        if not data:
            raise WebDriverError("Marionette closed the connection")
        self.buffer += data

    def command(self, command, **parameters):
        self.next_id += 1
        message = json.dumps([0, self.next_id, command, parameters]).encode()
        self.socket.sendall(str(len(message)).encode() + b":" + message)
        while True:
            answer = self._read()
            if answer[0] == 1 and answer[1] == self.next_id:
                break
        if answer[2]:
            raise WebDriverError(f"{command}: {answer[2].get('error')}: {answer[2].get('message')}")
        result = answer[3]
        return result.get("value", result) if isinstance(result, dict) else result

    # ---- What the tests use, as Selenium names it.

    def get(self, url):
        self.command("WebDriver:Navigate", url=url)

    def refresh(self):
        self.command("WebDriver:Refresh")

    def _arguments(self, arguments):
        return [{ELEMENT_KEY: argument.reference} if isinstance(argument, Element) else argument
                for argument in arguments]

    def _result(self, value):
        if isinstance(value, dict) and ELEMENT_KEY in value:
            return Element(self, value[ELEMENT_KEY])
        if isinstance(value, list):
            return [self._result(item) for item in value]
        return value

    def execute_script(self, script, *arguments):
        return self._result(self.command("WebDriver:ExecuteScript", script=script,
                                         args=self._arguments(arguments)))

    def execute_async_script(self, script, *arguments):
        return self._result(self.command("WebDriver:ExecuteAsyncScript", script=script,
                                         args=self._arguments(arguments)))

    def set_script_timeout(self, seconds):
        self.command("WebDriver:SetTimeouts", script=int(seconds * 1000))

    def wheel(self, element, delta_y):
        """One turn of the mouse wheel over the middle of the element."""
        self.command("WebDriver:PerformActions", actions=[{"type": "wheel", "id": "wheel", "actions": [
            {"type": "scroll", "x": 0, "y": 0, "deltaX": 0, "deltaY": delta_y,
             "origin": {ELEMENT_KEY: element.reference}}]}])
        self.command("WebDriver:ReleaseActions")

    def find_element(self, by, value):
        return Element(self, self.command("WebDriver:FindElement", using=by, value=value)[ELEMENT_KEY])

    def quit(self):
        try:
            self.command("Marionette:Quit")
        except (WebDriverError, OSError):
            pass
        self.socket.close()
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
