"""The page beyond Chromium: what its users do most, run in WebKit (the
engine of Safari) and Firefox ESR, each against the replay and the sprite
tool as in Chromium: the load, the demo with every key of the README's
table, a game opened from files with its S and V saves, the sprite zip,
and what the page says and offers where the browser lacks something.

QZGFX_BROWSER names the browser (webkit or firefox). Alt+Enter, the
browser's own full screen, is tested in Chromium alone."""

import io
import pathlib
import subprocess
import tempfile
import unittest
import zipfile

from page_harness import SPRITES, PageTestCase
from usability_test import KEY_ROWS

SAVES = ["Right", "S", "type:one", "Enter", "T", "]", "T", "V", "type:two", "Enter"]


class BrowserTest(PageTestCase):
    def test_the_demo_and_every_key_of_the_table_show_what_the_replay_shows(self):
        self.open_demo()
        game = self.demo_folder()
        self.assert_shows_as_replay(game, [])
        keys = []
        for row, step in KEY_ROWS.items():
            with self.subTest(key=row):
                self.press(step)
                keys += step
                if row == "Esc":
                    self.wait_for_state("ended", "0")
                    self.assertEqual(self.text_screen_lines(), self.replay(game, keys).text_lines())
                else:
                    self.assert_shows_as_replay(game, keys)

    def test_a_game_opened_from_files_shows_and_saves_as_the_replay(self):
        game = self.fixture_folder()
        self.open_files(sorted((game / "static").iterdir()))
        self.press(["Right", "Right", "]", "End"])
        self.assert_shows_as_replay(game, ["Right", "Right", "]", "End"])
        keys = ["Right", "Right", "]", "End", *SAVES]
        self.press(SAVES)
        replay = self.assert_shows_as_replay(game, keys)
        saved = self.wait_for_downloads(["one.BMP", "two00.BMP", "two01.BMP"])
        for name, data in saved.items():
            self.assertEqual(data, replay.file(name), name)

    def test_the_sprite_zip_holds_what_the_sprite_tool_exports(self):
        game = self.demo_folder()
        self.open_files(sorted((game / "STATIC").iterdir()))
        expected = pathlib.Path(tempfile.mkdtemp(prefix="qzgfx-sprites-", dir=game)) / "sprites"
        done = subprocess.run([str(SPRITES), "--quiet", "export", "--game", str(game), "--archive", "all",
                               str(expected)], capture_output=True, text=True, check=False)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.element("export-sprites").click()
        with zipfile.ZipFile(io.BytesIO(self.wait_for_downloads(["sprites.zip"])["sprites.zip"])) as archive:
            members = {name: archive.read(name) for name in archive.namelist()}
        wanted = {f"sprites/{path.relative_to(expected).as_posix()}": path.read_bytes()
                  for path in expected.rglob("*") if path.is_file()}
        self.assertGreater(len(wanted), 3)
        self.assertEqual(members, wanted)

    def test_what_the_browser_lacks_is_said_and_what_it_has_is_offered(self):
        lacks = self.script("""
            return { folders: !('webkitdirectory' in document.createElement('input')),
                     fileSystem: !(navigator.storage?.getDirectory && self.FileSystemFileHandle
                                   && 'createWritable' in FileSystemFileHandle.prototype) }""")
        note = self.element("open-note")
        self.assertEqual(note.is_displayed(), lacks["folders"])
        self.assertEqual(self.element("choose-folder").is_enabled(), not lacks["folders"])
        if lacks["folders"]:
            self.assertIn("Files", note.text)

        game = self.demo_folder()
        self.open_files(sorted((game / "STATIC").iterdir()))
        # Offered once the page has looked at what this browser can keep, which a loaded machine may do late.
        self.wait_until(lambda: self.element("remember-game").is_enabled(), "Remember this game offered")
        self.wait_for_the_animation()
        self.element("remember-game").click()
        self.wait_until(lambda: self.element("remember").get_attribute("data-kept"),
                        lambda: f"the game kept ({self.element('remember-note').text})")
        self.assertIn("IndexedDB" if lacks["fileSystem"] else "private file system",
                      self.element("remember-note").text)
        self.browser.refresh()
        self.wait_for_state("running")
        self.assert_shows_as_replay(game, [])
        self.wait_for_the_animation()
        self.element("forget-game").click()
        self.wait_until(lambda: not self.element("remember-game").is_selected(), "the game forgotten")


if __name__ == "__main__":
    unittest.main()
