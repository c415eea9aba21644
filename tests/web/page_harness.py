"""The built page served on this machine and opened in headless Chromium,
beside the desktop build's qzgfx-replay, qzgfx-sprites and qzgfx-mkdemo,
which say what the page must show and write for the same keys and files.

QZGFX_SITE names the built site folder and QZGFX_NATIVE_BUILD the desktop
build (build/release by default)."""

import base64
import os
import pathlib
import shutil
import subprocess
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.keys import Keys

ROOT = pathlib.Path(__file__).resolve().parents[2]
SITE = pathlib.Path(os.environ.get("QZGFX_SITE", ROOT / "build/web/site"))
NATIVE = pathlib.Path(os.environ.get("QZGFX_NATIVE_BUILD", ROOT / "build/release"))
REPLAY = NATIVE / "tools/replay/qzgfx-replay"
SPRITES = NATIVE / "tools/sprites/qzgfx-sprites"
MKDEMO = NATIVE / "tools/mkdemo/qzgfx-mkdemo"
FIXTURE = NATIVE / "tests/web/qzgfx-web-fixture"
WEBKIT_BROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
SITE_SERVER = ROOT / "scripts/site-server"

SCREEN_WIDTH = 320
SCREEN_HEIGHT = 200
WAIT_SECONDS = 10

# The replay's key tokens, as a keyboard types them.
NAMED_KEYS = {
    "esc": Keys.ESCAPE, "enter": Keys.ENTER, "backspace": Keys.BACKSPACE, "tab": Keys.TAB,
    "left": Keys.ARROW_LEFT, "right": Keys.ARROW_RIGHT, "up": Keys.ARROW_UP, "down": Keys.ARROW_DOWN,
    "home": Keys.HOME, "end": Keys.END, "delete": Keys.DELETE,
    **{f"f{number}": getattr(Keys, f"F{number}") for number in range(1, 11)},
}

# The replay's wheel tokens, as the wheel's notches over the screen (CSS pixels, down is positive).
WHEEL_NOTCHES = {"wheelup": -100, "wheeldown": 100}

# Resolves once the page's service worker is active, its files kept.
KEPT_OFFLINE = """
const done = arguments[arguments.length - 1];
navigator.serviceWorker.ready.then((registration) => {
  const worker = registration.active;
  if (worker.state === 'activated') return done(worker.state);
  worker.addEventListener('statechange', () => { if (worker.state === 'activated') done(worker.state); });
});
"""

# The engines' program, which the page loads only once a game is shown or a
# button needs it.
ENGINES = ("qzgfx-engines.js", "qzgfx-engines.wasm")

# Resolves once the page's service worker holds the engines' files too.
ENGINES_KEPT = """
const done = arguments[arguments.length - 1];
const look = () => caches.keys().then(async (names) => {
  for (const name of names) {
    const cache = await caches.open(name);
    if ((await Promise.all(arguments[0].map((file) => cache.match(file)))).every(Boolean)) return done(true);
  }
  setTimeout(look, 50);
});
look();
"""

# Records each tone that the page starts, for a test to compare with the
# replay's log of tones; the page itself is left as it is.
TONE_RECORDER = """
window.recordedTones = [];
const start = OscillatorNode.prototype.start;
const stop = OscillatorNode.prototype.stop;
OscillatorNode.prototype.start = function (when) {
  this.recordedStart = when;
  return start.apply(this, arguments);
};
OscillatorNode.prototype.stop = function (when) {
  window.recordedTones.push([this.type, this.frequency.value, when - this.recordedStart]);
  return stop.apply(this, arguments);
};
"""


def typed(tokens):
    """The keys of replay tokens, as Selenium sends them."""
    keys = []
    for token in tokens:
        if token.lower() in NAMED_KEYS:
            keys.append(NAMED_KEYS[token.lower()])
        elif token.startswith("type:"):
            keys.extend(token[len("type:"):])
        elif len(token) == 1:
            keys.append(token)
        else:
            raise ValueError(f"no key for the token {token}")
    return keys


def widen(component):
    return ((component & 0x3F) * 255 + 31) // 63


def rgba_of(raw, palette):
    """The screen's palette indices in the palette's 8-bit colours, as RGBA."""
    colours = [bytes((widen(palette[3 * entry]), widen(palette[3 * entry + 1]), widen(palette[3 * entry + 2]), 255))
               for entry in range(256)]
    return b"".join(colours[index] for index in raw)


def site_paths():
    """The paths a browser may ask the server for: the site's files, and "/" for index.html."""
    return {"/"} | {f"/{path.relative_to(SITE).as_posix()}" for path in SITE.rglob("*") if path.is_file()}


def write_demo(folder):
    subprocess.run([str(MKDEMO), str(folder)], check=True, stdout=subprocess.DEVNULL)


def write_fixture(folder):
    subprocess.run([str(FIXTURE), str(folder)], check=True)


class Replay:
    """What qzgfx-replay shows and writes for keys in a copy of a game folder."""

    def __init__(self, game, tokens):
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="qzgfx-replay-"))
        shutil.copytree(game, self.work, dirs_exist_ok=True)
        self.result = subprocess.run(
            [str(REPLAY), "--screen", "screen.raw", "--screen-palette", "palette.bin", "--text", "text.txt", "--tones",
             "tones.txt", *tokens], cwd=self.work, capture_output=True, check=False)
        self.status = self.result.returncode

    def rgba(self):
        return rgba_of((self.work / "screen.raw").read_bytes(), (self.work / "palette.bin").read_bytes())

    def text_lines(self):
        lines = [line.rstrip(" ") for line in (self.work / "text.txt").read_text(encoding="utf-8").split("\n")]
        while lines and not lines[-1]:
            lines.pop()
        return lines

    def tones(self):
        return (self.work / "tones.txt").read_text().splitlines()

    def file(self, name):
        return (self.work / name).read_bytes()

    def close(self):
        shutil.rmtree(self.work, ignore_errors=True)


class SiteServer:
    """scripts/site-server on a free port of 127.0.0.1, serving the built site
    or another folder, with its log of requests."""

    def __init__(self, folder=SITE):
        self.log = pathlib.Path(tempfile.mkstemp(prefix="qzgfx-site-", suffix=".log")[1])
        self.process = subprocess.Popen(["/usr/bin/python3", str(SITE_SERVER), str(folder), "--port", "0", "--log",
                                         str(self.log)], stdout=subprocess.PIPE, text=True)
        self.url = self.process.stdout.readline().strip()

    def requests(self):
        return [line.split(" ") for line in self.log.read_text().splitlines()]

    def stop(self):
        if self.process.poll() is not None:
            return
        self.process.terminate()
        self.process.wait(timeout=10)
        self.process.stdout.close()
        self.log.unlink(missing_ok=True)


def chromium(downloads):
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--window-size=1280,900",
                     "--autoplay-policy=no-user-gesture-required"):
        options.add_argument(argument)
    options.add_experimental_option("prefs", {
        "download.default_directory": str(downloads),
        "download.prompt_for_download": False,
        "profile.default_content_setting_values.automatic_downloads": 1,
    })
    browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": TONE_RECORDER})
    browser.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(downloads)})
    return browser


class VirtualScreen:
    """An X server of its own (Xvfb) for a browser that needs one, on the first free display."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x900x24", "-nolisten",
                                         "tcp"], pass_fds=[write], stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as display:
            self.display = f":{display.readline().strip()}"

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def webkit(downloads):
    """WebKitGTK's MiniBrowser, driven by Debian's WebKitWebDriver, on a screen of its own."""
    from selenium.webdriver.webkitgtk.options import Options
    screen = VirtualScreen()
    os.environ["DISPLAY"] = screen.display
    options = Options()
    options.binary_location = WEBKIT_BROWSER
    options.add_argument("--automation")
    browser = webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver", options=options)
    browser.set_window_size(1280, 900)
    browser.virtual_screen = screen
    return browser


def firefox(downloads):
    from marionette import Firefox
    return Firefox(downloads)


BROWSERS = {"chromium": chromium, "webkit": webkit, "firefox": firefox}
# The browser the tests run in; the page's tests run in Chromium, a subset
# of them also in WebKit and Firefox (browsers_test.py).
BROWSER = os.environ.get("QZGFX_BROWSER", "chromium")

# Keeps each download the page starts (the link it clicks, with the file's
# name and a blob of its bytes) for a test to read, where the browser's own
# downloads cannot be set to go into a folder without asking.
DOWNLOAD_CATCHER = """
window.caughtDownloads = window.caughtDownloads || {};
if (!HTMLAnchorElement.prototype.pageClick) {
  HTMLAnchorElement.prototype.pageClick = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (!this.download) return this.pageClick();
    const name = this.download;
    fetch(this.href).then((answer) => answer.arrayBuffer()).then((buffer) => {
      let text = '';
      const bytes = new Uint8Array(buffer);
      for (let at = 0; at < bytes.length; at += 0x8000)
        text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
      window.caughtDownloads[name] = btoa(text);
    });
  };
}
"""

class PageTestCase(unittest.TestCase):
    """Each test class gets a server and a browser; each test a fresh page."""

    @classmethod
    def setUpClass(cls):
        for program in (REPLAY, SPRITES, MKDEMO, FIXTURE, SITE / "index.html"):
            if not program.exists():
                raise FileNotFoundError(f"{program} is missing: build the release and web presets first")
        cls.server = SiteServer()
        cls.downloads = pathlib.Path(tempfile.mkdtemp(prefix="qzgfx-downloads-"))
        cls.browser_name = BROWSER
        cls.browser = BROWSERS[BROWSER](cls.downloads)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        if hasattr(cls.browser, "virtual_screen"):
            cls.browser.virtual_screen.stop()
        cls.server.stop()
        shutil.rmtree(cls.downloads, ignore_errors=True)

    def setUp(self):
        for download in self.downloads.iterdir():
            download.unlink()
        self.folders = []
        self.forget_the_site()
        self.load_page()

    def load_page(self, url=None):
        self.browser.get(url or self.server.url)
        self.wait_for_state("waiting")
        if self.browser_name != "chromium":
            self.script(DOWNLOAD_CATCHER)

    def forget_the_site(self):
        """Each test starts as a first visit: no service worker, cache or game kept from another. Where
        the browser's driver cannot clear an origin's storage, the test gets a server, an origin, of its own."""
        if self.browser_name == "chromium":
            self.browser.get("about:blank")
            self.browser.execute_cdp_cmd("Storage.clearDataForOrigin", {
                "origin": self.server.url.rstrip("/"),
                "storageTypes": "service_workers,cache_storage,indexeddb,file_systems,local_storage"})
            return
        self.server = SiteServer()
        self.addCleanup(self.server.stop)

    def tearDown(self):
        for folder in self.folders:
            shutil.rmtree(folder, ignore_errors=True)

    # ---- Game folders and the replay.

    def folder(self):
        folder = pathlib.Path(tempfile.mkdtemp(prefix="qzgfx-game-"))
        self.folders.append(folder)
        return folder

    def demo_folder(self):
        folder = self.folder()
        write_demo(folder)
        return folder

    def fixture_folder(self):
        folder = self.folder()
        write_fixture(folder)
        return folder

    def replay(self, game, tokens):
        replay = Replay(game, tokens)
        self.addCleanup(replay.close)
        return replay

    # ---- The page.

    def script(self, code, *arguments):
        return self.browser.execute_script(code, *arguments)

    def state(self):
        return self.script("return [document.body.dataset.state, document.body.dataset.exitStatus]")

    def wait_until(self, condition, what, seconds=WAIT_SECONDS):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.02)
        self.fail(f"timed out waiting for {what() if callable(what) else what}")

    def wait_for_state(self, state, exit_status=None, seconds=WAIT_SECONDS):
        self.wait_until(lambda: self.state() == [state, exit_status], f"state {state} ({exit_status})", seconds)

    def element(self, element_id):
        return self.browser.find_element(By.ID, element_id)

    def give_files(self, paths):
        self.element("open-files").send_keys("\n".join(str(path) for path in paths))

    def open_files(self, paths):
        self.give_files(paths)
        self.wait_for_state("running")

    def open_folder(self, folder):
        self.element("open-folder").send_keys(str(folder))
        self.wait_for_state("running")

    def open_demo(self):
        self.element("demo").click()
        self.wait_for_state("running")

    def press(self, tokens):
        """Types the keys of replay tokens on the screen; WheelUp and WheelDown turn the mouse wheel over it."""
        screen = self.element("screen")
        keys = []
        for token in tokens:
            if token.lower() in WHEEL_NOTCHES:
                if keys:
                    screen.send_keys(*typed(keys))
                    keys = []
                self.turn_wheel(screen, WHEEL_NOTCHES[token.lower()])
            else:
                keys.append(token)
        if keys:
            screen.send_keys(*typed(keys))

    def turn_wheel(self, element, delta_y):
        """One notch of the mouse wheel over the element: a real one where the browser's driver gives it
        (Chromium, Firefox), else the wheel event the page would get (WebKitGTK's driver has no wheel)."""
        if self.browser_name == "chromium":
            ActionChains(self.browser).scroll_from_origin(ScrollOrigin.from_element(element), 0, delta_y).perform()
        elif self.browser_name == "firefox":
            self.browser.wheel(element, delta_y)
        else:
            self.script("arguments[0].dispatchEvent(new WheelEvent('wheel', { deltaY: arguments[1], deltaMode: 0, "
                        "bubbles: true, cancelable: true }))", element, delta_y)

    def wait_until_kept_offline(self):
        """Waits until the page's service worker has kept every file of the page (on a first visit,
        every file but the engines')."""
        self.browser.set_script_timeout(WAIT_SECONDS)
        state = self.browser.execute_async_script(KEPT_OFFLINE)
        self.assertEqual(state, "activated")

    def wait_for_the_animation(self):
        """Waits until the side panel shows the animation of the entry shown, which comes once the engines
        have loaded after the game's first frame: the page is then done with what opening a game sets going."""
        self.wait_until(lambda: self.element("animation").is_displayed(), "the side panel's animation")

    def wait_until_engines_kept(self):
        """Waits until the page's service worker has kept the engines too."""
        self.browser.set_script_timeout(WAIT_SECONDS)
        self.assertTrue(self.browser.execute_async_script(ENGINES_KEPT, list(ENGINES)))

    def canvas_rgba(self):
        encoded = self.script("""
            const canvas = document.getElementById('screen');
            const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            let text = '';
            for (let at = 0; at < data.length; at += 0x8000)
              text += String.fromCharCode.apply(null, data.subarray(at, at + 0x8000));
            return btoa(text);""")
        return base64.b64decode(encoded)

    def assert_screen(self, expected):
        """The canvas comes to show exactly expected and stays so for a few frames."""
        def shown():
            return self.canvas_rgba() == expected
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            if shown():
                self.script("return new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)))")
                if shown():
                    return
            time.sleep(0.02)
        actual = self.canvas_rgba()
        differing = [at // 4 for at in range(0, len(expected), 4) if actual[at:at + 4] != expected[at:at + 4]]
        first = differing[0] if differing else 0
        self.fail(f"{len(differing)} pixels differ, the first at ({first % SCREEN_WIDTH}, {first // SCREEN_WIDTH}): "
                  f"{tuple(actual[4 * first:4 * first + 4])} for {tuple(expected[4 * first:4 * first + 4])}")

    def assert_shows_as_replay(self, game, tokens):
        replay = self.replay(game, tokens)
        self.assertEqual(replay.status, 0, replay.result.stderr)
        self.assert_screen(replay.rgba())
        return replay

    def text_screen_lines(self):
        return self.element("text-screen").get_attribute("textContent").rstrip("\n").split("\n")

    def wait_for_downloads(self, names):
        """The downloads of these names, complete, by name."""
        if self.browser_name != "chromium":
            return self.caught_downloads(names)

        def complete():
            present = {path.name for path in self.downloads.iterdir()}
            return set(names) <= present and not any(name.endswith(".crdownload") for name in present)
        self.wait_until(complete, f"the downloads {sorted(names)}")
        return {name: (self.downloads / name).read_bytes() for name in names}

    def caught_downloads(self, names):
        caught = {}

        def complete():
            caught.update(self.script("return window.caughtDownloads"))
            return set(names) <= set(caught)
        self.wait_until(complete, f"the downloads {sorted(names)}")
        return {name: base64.b64decode(caught[name]) for name in names}
