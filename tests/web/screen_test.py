"""The page's canvas shows, pixel for pixel, what qzgfx-replay shows for the
same keys, and its tones are the replay's."""

import unittest

from page_harness import PageTestCase

# Each step's keys follow those of the steps before it; the screen is
# compared after each step.
DEMO_STEPS = [
    [],
    ["Right", "Right", "]", "c"],
    ["A", "End", "Home", "[", "Left"],
    ["F1"],
    ["x"],
    ["i"],
    ["Enter"],
    ["B", "Right", "Right", "Down", "Enter"],
    ["F2", "type:7", "Enter"],
    ["F3", "type:1", "Enter"],
    ["F2", "type:&H1F", "Enter", "F3", "type:0.5", "Enter"],
    ["f", "2"],
    ["Right", "Right", "Right"],
    ["F", "Esc"],
    ["F", "3", "Right"],
]

FIXTURE_STEPS = [
    [],
    ["Right", "Right", "Right", "Right"],
    ["]", "End", "C", "A"],
    ["[", "[", "Left"],
    ["F", "2", "Right"],
    ["F2", "type:4", "Enter", "F3", "type:3", "Enter"],
    ["I"],
    ["Esc", "F", "3", "End"],
]


class ScreenTest(PageTestCase):
    def assert_steps(self, game, steps):
        keys = []
        for step in steps:
            with self.subTest(keys=keys + step):
                self.press(step)
                keys += step
                self.assert_shows_as_replay(game, keys)
        return keys

    def test_demo_button_shows_the_demo_and_every_key_draws_what_the_replay_draws(self):
        self.open_demo()
        keys = self.assert_steps(self.demo_folder(), DEMO_STEPS)
        self.press(["Esc"])
        self.wait_for_state("ended", "0")
        self.assertEqual(self.text_screen_lines(), self.replay(self.demo_folder(), keys + ["Esc"]).text_lines())

    def test_a_fixture_folder_with_names_in_lower_case_shows_as_in_the_replay(self):
        game = self.fixture_folder()
        self.open_folder(game)
        self.assert_steps(game, FIXTURE_STEPS)

    def test_the_colour_picker_and_the_save_area_editor_end_as_in_the_replay(self):
        game = self.demo_folder()
        self.open_folder(game)
        self.assert_steps(game, [
            ["B", "Up", "Left", "Left", "Enter"],
            ["D", "Right", "Right", "Down", "Enter", "Left", "Up", "Up", "Enter", "A"],
            ["D", "Left", "Enter", "Esc", "Esc"],
        ])

    def test_the_tones_are_the_replays(self):
        game = self.demo_folder()
        self.open_folder(game)
        # No tags to step to, a tag, the tags erased, a save that cannot be written.
        keys = ["N", "T", "E", "S", "type:nowhere/x", "Enter", "Enter"]
        self.press(keys)
        replay = self.assert_shows_as_replay(game, keys)
        expected = []
        for sound in replay.tones():
            frequency, seconds = (800, 0.1) if sound == "bell" else (int(sound.split()[0]), int(sound.split()[1]) / 18.2)
            expected.append(("square", frequency, seconds))
        self.wait_until(lambda: len(self.script("return window.recordedTones")) >= len(expected), "the tones")
        played = [(kind, frequency, round(seconds, 3)) for kind, frequency, seconds in
                  self.script("return window.recordedTones")]
        self.assertEqual(played, [(kind, frequency, round(seconds, 3)) for kind, frequency, seconds in expected])
        self.assertGreaterEqual(len(expected), 3)


class TouchTest(PageTestCase):
    def setUp(self):
        self.browser.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        self.addCleanup(self.browser.execute_cdp_cmd, "Emulation.setTouchEmulationEnabled", {"enabled": False})
        super().setUp()

    def touch(self, kind, x, y):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y}]
        self.browser.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def swipe(self, dx):
        box = self.script("const r = document.getElementById('screen').getBoundingClientRect();"
                          "return [r.left + r.width / 2, r.top + r.height / 2]")
        x, y = box
        self.touch("touchStart", x, y)
        for step in range(1, 5):
            self.touch("touchMove", x + dx * step / 4, y + 3)
        self.touch("touchEnd", x + dx, y + 3)

    def test_the_touch_keys_and_swipes_act_as_keys(self):
        self.assertTrue(self.element("touch-keys").is_displayed())
        game = self.demo_folder()
        self.open_folder(game)
        self.element("touch-keys").find_element("css selector", "[data-key=']']").click()
        self.swipe(-150)
        self.swipe(-150)
        self.swipe(120)
        self.assert_shows_as_replay(game, ["]", "Right", "Right", "Left"])
        self.element("touch-keys").find_element("css selector", "[data-key='F1']").click()
        self.assert_shows_as_replay(game, ["]", "Right", "Right", "Left", "F1"])
        self.element("touch-keys").find_element("css selector", "[data-key='Escape']").click()
        self.element("touch-keys").find_element("css selector", "[data-key='Escape']").click()
        self.wait_for_state("ended", "0")


if __name__ == "__main__":
    unittest.main()
