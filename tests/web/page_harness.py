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
from selenium.webdriver.common.keys import Keys

ROOT = pathlib.Path(__file__).resolve().parents[2]
SITE = pathlib.Path(os.environ.get("QZGFX_SITE", ROOT / "build/web/site"))
NATIVE = pathlib.Path(os.environ.get("QZGFX_NATIVE_BUILD", ROOT / "build/release"))
REPLAY = NATIVE / "tools/replay/qzgfx-replay"
SPRITES = NATIVE / "tools/sprites/qzgfx-sprites"
MKDEMO = NATIVE / "tools/mkdemo/qzgfx-mkdemo"
FIXTURE = NATIVE / "tests/web/qzgfx-web-fixture"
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
    """scripts/site-server on a free port of 127.0.0.1, with its log of requests."""

    def __init__(self):
        self.log = pathlib.Path(tempfile.mkstemp(prefix="qzgfx-site-", suffix=".log")[1])
        self.process = subprocess.Popen(["/usr/bin/python3", str(SITE_SERVER), str(SITE), "--port", "0", "--log",
                                         str(self.log)], stdout=subprocess.PIPE, text=True)
        self.url = self.process.stdout.readline().strip()

    def requests(self):
        return [line.split(" ") for line in self.log.read_text().splitlines()]

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.log.unlink(missing_ok=True)


class PageTestCase(unittest.TestCase):
    """Each test class gets a server and a browser; each test a fresh page."""

    @classmethod
    def setUpClass(cls):
        for program in (REPLAY, SPRITES, MKDEMO, FIXTURE, SITE / "index.html"):
            if not program.exists():
                raise FileNotFoundError(f"{program} is missing: build the release and web presets first")
        cls.server = SiteServer()
        cls.downloads = pathlib.Path(tempfile.mkdtemp(prefix="qzgfx-downloads-"))
        options = webdriver.ChromeOptions()
        for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--window-size=1280,900",
                         "--autoplay-policy=no-user-gesture-required"):
            options.add_argument(argument)
        options.add_experimental_option("prefs", {
            "download.default_directory": str(cls.downloads),
            "download.prompt_for_download": False,
            "profile.default_content_setting_values.automatic_downloads": 1,
        })
        cls.browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        cls.browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": TONE_RECORDER})
        cls.browser.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": str(cls.downloads)})

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.stop()
        shutil.rmtree(cls.downloads, ignore_errors=True)

    def setUp(self):
        for download in self.downloads.iterdir():
            download.unlink()
        self.folders = []
        self.browser.get(self.server.url)
        self.wait_for_state("waiting")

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

    def wait_until(self, condition, what):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.02)
        self.fail(f"timed out waiting for {what}")

    def wait_for_state(self, state, exit_status=None):
        self.wait_until(lambda: self.state() == [state, exit_status], f"state {state} ({exit_status})")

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
        self.element("screen").send_keys(*typed(tokens))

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
        def complete():
            present = {path.name for path in self.downloads.iterdir()}
            return set(names) <= present and not any(name.endswith(".crdownload") for name in present)
        self.wait_until(complete, f"the downloads {sorted(names)}")
        return {name: (self.downloads / name).read_bytes() for name in names}
