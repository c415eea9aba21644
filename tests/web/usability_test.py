"""The page as a user expects it: every key of the README's table (the wheel
too) does on the page what the replay shows, another game can be opened
while one runs, the screen keeps the largest whole scale that fits beside
the side panel, Tab reaches every control with its focus shown, and the
status rows are offered as text."""

import pathlib
import re
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from page_harness import ROOT, SCREEN_HEIGHT, SCREEN_WIDTH, PageTestCase

# Keys for each row of the README's table, in the order they are pressed,
# each step's keys following those before.
KEY_ROWS = {
    "F1": ["F1", "x"],
    "Left, Right": ["Right", "Right", "Left"],
    "Mouse wheel": ["WheelDown", "WheelDown", "WheelUp"],
    "Home, End": ["End", "Home"],
    "`[`, `]`": ["]", "]", "["],
    "F2": ["F2", "type:7", "Enter"],
    "F3": ["F3", "type:1", "Enter"],
    "C": ["C"],
    "A": ["A"],
    "B": ["B", "Right", "Down", "Enter"],
    "I": ["I", "Enter"],
    "F": ["F", "2", "Right"],
    "D": ["D", "Right", "Right", "Down", "Enter", "Left", "Up", "Enter"],
    "S": ["S", "type:shot", "Enter"],
    "T": ["T"],
    "N, P": ["]", "T", "N", "P"],
    "E": ["E"],
    "V": ["T", "V", "type:tagged", "Enter"],
    "Esc": ["Esc"],
}
# Alt+Enter never reaches the viewer: it is the browser's full screen.
BROWSER_KEYS = {"Alt+Enter"}

# The window sizes the page is laid out for: the side panel's place and the
# screen's whole scale (at one display pixel a CSS pixel).
LAYOUTS = [
    (800, 600, "below", 2),
    (1280, 800, "beside", 3),
    (1920, 1080, "beside", 5),
    (390, 844, "below", 1),
]


def readme_key_rows():
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    table = readme[readme.index("| Key | Does |"):]
    rows = []
    for line in table.splitlines()[2:]:
        if not line.startswith("|"):
            break
        rows.append(line.split("|")[1].strip())
    return rows


class KeysTest(PageTestCase):
    def test_every_key_of_the_readmes_table_does_what_the_replay_shows(self):
        rows = readme_key_rows()
        self.assertEqual(set(rows), set(KEY_ROWS) | BROWSER_KEYS)
        game = self.demo_folder()
        self.open_folder(game)
        keys = []
        for row, step in KEY_ROWS.items():
            if row == "Esc":
                continue
            with self.subTest(key=row):
                self.press(step)
                keys += step
                self.assert_shows_as_replay(game, keys)
        # E erased the tags before: V saves the one tagged after.
        downloaded = self.wait_for_downloads(["shot.BMP", "tagged00.BMP"])
        replay = self.replay(game, keys)
        for name, data in downloaded.items():
            self.assertEqual(data, replay.file(name), name)

        with self.subTest(key="Alt+Enter"):
            screen = self.element("screen")
            screen.send_keys(Keys.ALT, Keys.ENTER)
            self.wait_until(lambda: self.script("return document.fullscreenElement?.id") == "screen-area",
                            "full screen")
            screen.send_keys(Keys.ALT, Keys.ENTER)
            self.wait_until(lambda: self.script("return document.fullscreenElement") is None, "the window again")
            self.assert_shows_as_replay(game, keys)

        with self.subTest(key="Esc"):
            self.press(["Esc"])
            self.wait_for_state("ended", "0")
            self.assertEqual(self.text_screen_lines(), self.replay(game, keys + ["Esc"]).text_lines())

    def test_the_wheel_is_passed_over_by_a_panel_and_a_prompt_and_small_steps_add_up(self):
        game = self.demo_folder()
        self.open_folder(game)
        keys = ["F1", "WheelDown", "x", "F2", "WheelDown", "type:3", "Enter", "WheelDown"]
        self.press(keys)
        self.assert_shows_as_replay(game, keys)
        # A touchpad's small steps of 20 pixels add up to a notch of 50, and what is left waits for more.
        self.script("""
            const canvas = document.getElementById('screen');
            for (let step = 0; step < 3; ++step)
              canvas.dispatchEvent(new WheelEvent('wheel', { deltaY: -20, deltaMode: 0, cancelable: true }));""")
        self.assert_shows_as_replay(game, keys + ["WheelUp"])


class OpeningTest(PageTestCase):
    def test_the_open_controls_carry_the_pages_words_and_stay_while_the_viewer_runs(self):
        labels = [self.element(name).text for name in ("choose-folder", "choose-files", "demo")]
        self.assertEqual(labels, ["Folder…", "Files…", "Try the demo"])
        for name in ("open-folder", "open-files"):
            self.assertFalse(self.element(name).is_displayed(), name)

        first = self.demo_folder()
        second = self.fixture_folder()
        self.open_demo()
        self.press(["Right", "Right"])
        self.assert_shows_as_replay(first, ["Right", "Right"])
        self.assertTrue(self.element("choose-files").is_displayed())

        self.give_files(sorted((second / "static").iterdir()))
        self.assert_shows_as_replay(second, [])
        self.assertEqual(self.state(), ["running", None])
        self.press(["Right"])
        self.assert_shows_as_replay(second, ["Right"])

        self.element("open-folder").send_keys(str(first))
        self.assert_shows_as_replay(first, [])
        self.element("demo").click()
        self.wait_until(lambda: self.element("screen").is_displayed(), "the screen")
        self.press(["]"])
        self.assert_shows_as_replay(first, ["]"])


class LayoutTest(PageTestCase):
    def set_viewport(self, width, height):
        self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                     {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        self.addCleanup(self.browser.execute_cdp_cmd, "Emulation.clearDeviceMetricsOverride", {})

    def rect(self, element_id):
        return self.script(f"const r = document.getElementById('{element_id}').getBoundingClientRect();"
                           "return [r.left, r.top, r.right, r.bottom]")

    def test_the_screen_keeps_the_largest_whole_scale_beside_or_above_the_side_panel(self):
        self.open_demo()
        for width, height, place, scale in LAYOUTS:
            with self.subTest(size=f"{width}x{height}"):
                self.set_viewport(width, height)
                self.wait_until(lambda: self.script("return document.body.dataset.scale") == str(scale)
                                and self.script(f"return document.body.classList.contains('{place}')"),
                                f"scale {scale}, side panel {place}")
                left, top, right, bottom = self.rect("screen")
                self.assertEqual((right - left, bottom - top), (SCREEN_WIDTH * scale, SCREEN_HEIGHT * scale))
                side = self.rect("side")
                for box in ([left, top, right, bottom], side):
                    self.assertTrue(0 <= box[0] and 0 <= box[1] and box[2] <= width and box[3] <= height, box)
                if place == "beside":
                    self.assertLessEqual(right, side[0])
                else:
                    self.assertLessEqual(bottom, side[1])
                # Every control of the side panel can be reached, scrolled to where the panel is short.
                for button in self.element("side").find_elements(By.CSS_SELECTOR, "button:not([hidden])"):
                    self.script("arguments[0].scrollIntoView({ block: 'nearest' })", button)
                    self.assertTrue(button.is_displayed(), button.text)
                    box = self.script("const r = arguments[0].getBoundingClientRect();"
                                      "return [r.left, r.top, r.right, r.bottom]", button)
                    self.assertTrue(side[1] <= box[1] and box[3] <= side[3] + 1, (button.text, box, side))
                self.assert_shows_as_replay(self.demo_folder(), [])


class AccessTest(PageTestCase):
    def focused(self):
        return self.script("""
            const element = document.activeElement;
            const style = getComputedStyle(element);
            return [element === document.body ? null : element.id || element.textContent.trim(), style.outlineStyle,
                    parseFloat(style.outlineWidth)]""")

    def test_tab_reaches_every_control_with_its_focus_shown_and_every_button_is_named(self):
        game = self.demo_folder()
        self.open_folder(game)
        self.press(["T", "S", "type:one", "Enter"])
        self.wait_for_downloads(["one.BMP"])
        controls = self.script("""
            return [...document.querySelectorAll('button, a[href], input, select, canvas[tabindex], [tabindex="0"]')]
              .filter((element) => element.tabIndex >= 0 && !element.disabled && element.getClientRects().length)
              .map((element) => element.id || element.textContent.trim())""")
        self.assertIn("screen", controls)
        self.assertIn("remember-game", controls)
        reached = []
        for _ in range(2 * len(controls) + 2):
            self.browser.switch_to.active_element.send_keys(Keys.TAB)
            name, outline, width = self.focused()
            if name is None:
                # The focus left the page for the browser's own controls.
                continue
            if name in reached:
                break
            reached.append(name)
            with self.subTest(control=name):
                self.assertNotEqual(outline, "none")
                self.assertGreater(width, 0)
        self.assertEqual(sorted(reached), sorted(controls))
        unnamed = self.script("""
            return [...document.querySelectorAll('button')]
              .filter((button) => !(button.getAttribute('aria-label') || button.textContent.trim()))
              .map((button) => button.outerHTML)""")
        self.assertEqual(unnamed, [])

    def test_the_status_rows_are_offered_as_text_as_they_change(self):
        game = self.demo_folder()
        self.open_folder(game)
        region = self.element("status-rows")
        self.assertEqual(region.get_attribute("aria-live"), "polite")
        for keys in ([], ["Right", "]"], ["Right", "]", "F2", "type:1"], ["Right", "]", "F2", "type:1", "Esc", "Esc",
                                                                          "S", "type:nowhere/x", "Enter"]):
            with self.subTest(keys=keys):
                self.browser.refresh()
                self.wait_for_state("waiting")
                self.open_folder(game)
                self.press(keys)
                replay = self.assert_shows_as_replay(game, keys)
                rows = (replay.text_lines() + [""] * 25)[23:25]
                self.wait_until(lambda: self.element("status-rows").get_attribute("textContent") == "\n".join(rows),
                                f"the status rows {rows}")


if __name__ == "__main__":
    unittest.main()
