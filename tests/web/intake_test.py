"""What the page makes of what a user may give it that is not a plain game
folder: a palette of no bytes, damaged archives, thousands of other files
beside the game's, a file of a gigabyte, a folder dropped twice and two
games dropped one on the other. The page says what the desktop would say,
stays ready for the next game, and keeps every file the user saved."""

import base64
import io
import pathlib
import random
import struct
import subprocess
import tempfile
import unittest
import zipfile

from page_harness import SPRITES, PageTestCase
from session_test import DROP_FILES

# Dropping files twice in one go, as a second drop comes while the first is
# still being laid out.
DROP_TWICE = "{" + DROP_FILES + "}\n{" + DROP_FILES.replace("arguments[0]", "arguments[1]") + "}"

# A gigabyte's archive takes the browser a while to read into its memory.
LARGE_FILE_SECONDS = 60


def encoded(paths):
    return [[path.name, base64.b64encode(path.read_bytes()).decode()] for path in paths]


def truncated(data):
    return data[:len(data) // 2]


def tables_overwritten(data):
    damaged = bytearray(data)
    randomness = random.Random(21)
    for _ in range(300):
        damaged[randomness.randrange(128, min(len(damaged), 4096))] = randomness.randrange(256)
    return bytes(damaged)


def entry_count_raised(data):
    # The entry table runs on into the shapes, which are read as entries.
    return data[:84] + struct.pack("<H", 2048) + data[86:]


class IntakeTest(PageTestCase):
    def save_a_picture(self):
        """Saves the demo's first screen as KEEP.BMP, and gives its bytes."""
        self.open_demo()
        self.press(["S", "type:KEEP", "Enter"])
        return self.wait_for_downloads(["KEEP.BMP"])["KEEP.BMP"]

    def assert_saved_file_kept(self, saved):
        links = [link.text for link in self.element("saved-files").find_elements("css selector", "a")]
        self.assertEqual(links, ["KEEP.BMP"])
        (self.downloads / "qzgfx-saved.zip").unlink(missing_ok=True)
        self.element("download-all").click()
        data = self.wait_for_downloads(["qzgfx-saved.zip"])["qzgfx-saved.zip"]
        with zipfile.ZipFile(io.BytesIO(data)) as archive:
            self.assertEqual(archive.read("KEEP.BMP"), saved)

    def assert_runs_as_the_replay(self, game, keys):
        """The page shows what the replay shows for the keys, or ends as it ends."""
        replay = self.replay(game, keys)
        if replay.status == 0:
            self.press(keys)
            self.assert_screen(replay.rgba())
        else:
            self.press(keys)
            self.wait_for_state("ended", str(replay.status))
            self.assertEqual(self.text_screen_lines(), replay.text_lines())

    def test_a_palette_of_no_bytes_ends_the_viewer_with_its_message_and_what_was_saved_stays(self):
        saved = self.save_a_picture()
        game = self.demo_folder()
        (game / "STATIC/QZPAL.PAL").write_bytes(b"")
        self.give_files(sorted((game / "STATIC").iterdir()))
        replay = self.replay(game, [])
        self.assertEqual(replay.status, 1)
        self.wait_for_state("ended", "1")
        self.assertEqual(self.text_screen_lines(), replay.text_lines())
        self.assertEqual(self.text_screen_lines()[0], "STATIC\\QZPAL.PAL is too short: 0 of its 772 bytes!")
        self.assert_saved_file_kept(saved)
        # The page takes the next game.
        self.element("demo").click()
        self.wait_for_state("running")

    def test_damaged_archives_are_shown_and_exported_as_the_desktop_shows_and_exports_them(self):
        for damage in (truncated, tables_overwritten, entry_count_raised):
            with self.subTest(damage=damage.__name__):
                self.browser.refresh()
                self.wait_for_state("waiting")
                game = self.demo_folder()
                archive = game / "STATIC/QZSHAPES.FLX"
                archive.write_bytes(damage(archive.read_bytes()))
                self.open_folder(game)
                expected = pathlib.Path(tempfile.mkdtemp(prefix="qzgfx-sprites-", dir=game))
                done = subprocess.run([str(SPRITES), "-q", "export", "--game", str(game), "--archive", "all",
                                       str(expected / "sprites")], capture_output=True, text=True, check=False)
                self.element("export-sprites").click()
                if done.returncode in (0, 3):
                    data = self.wait_for_downloads(["sprites.zip"])["sprites.zip"]
                    (self.downloads / "sprites.zip").unlink()
                    with zipfile.ZipFile(io.BytesIO(data)) as exported:
                        members = {name: exported.read(name) for name in exported.namelist()
                                   if not name.endswith("/")}
                    wanted = {str(path.relative_to(expected)): path.read_bytes()
                              for path in expected.rglob("*") if path.is_file()}
                    self.assertEqual(members, wanted)
                else:
                    self.wait_until(lambda: self.element("message").text, "the export's message")
                self.assert_runs_as_the_replay(game, ["Right", "Right", "]", "End"])

    def test_thousands_of_other_files_beside_the_games_are_passed_over(self):
        game = self.demo_folder()
        for number in range(3000):
            (game / f"note{number:04d}.txt").write_bytes(b"not the game's")
        (game / "STATIC/QZPAL.PAL.bak").write_bytes(b"")
        self.open_folder(game)
        self.assert_runs_as_the_replay(game, ["Right", "S", "type:SHOT", "Enter"])
        self.assertEqual(self.wait_for_downloads(["SHOT.BMP"])["SHOT.BMP"],
                         self.replay(game, ["Right", "S", "type:SHOT", "Enter"]).file("SHOT.BMP"))

    def test_an_archive_of_a_gigabyte_is_opened(self):
        game = self.demo_folder()
        with open(game / "STATIC/QZSHAPES.FLX", "r+b") as archive:
            archive.truncate(1024 * 1024 * 1024)
        self.give_files(sorted((game / "STATIC").iterdir()))
        self.wait_for_state("running", seconds=LARGE_FILE_SECONDS)
        self.assert_runs_as_the_replay(game, ["Right", "]"])

    def test_the_last_of_two_games_dropped_at_once_is_the_one_opened_and_a_folder_dropped_twice_opens_once(self):
        # The second comes while the first is still being laid out.
        first = self.demo_folder()
        second = self.fixture_folder()
        self.script(DROP_TWICE, encoded(sorted((first / "STATIC").iterdir())),
                    encoded(sorted((second / "static").iterdir())))
        self.assert_shows_as_replay(second, [])
        self.assertEqual(self.state(), ["running", None])
        self.press(["S", "type:KEEP", "Enter"])
        saved = self.wait_for_downloads(["KEEP.BMP"])["KEEP.BMP"]

        files = encoded(sorted((first / "STATIC").iterdir()))
        self.script(DROP_TWICE, files, files)
        self.assert_shows_as_replay(first, [])
        self.assert_runs_as_the_replay(first, ["Right"])
        self.assert_saved_file_kept(saved)

if __name__ == "__main__":
    unittest.main()
