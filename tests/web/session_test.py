"""Opening a game in the ways the page offers, the viewer's ways out with
their messages, starting again, and a page that asks the server for its own
files and nothing else."""

import base64
import pathlib
import unittest

from page_harness import ENGINES, PageTestCase, site_paths

# Builds File objects of the given names and contents in the page and drops
# them on it, as a file manager would.
DROP_FILES = """
const transfer = new DataTransfer();
for (const [name, data] of arguments[0]) {
  const bytes = Uint8Array.from(atob(data), (character) => character.charCodeAt(0));
  transfer.items.add(new File([bytes], name));
}
document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
"""


class SessionTest(PageTestCase):
    def drop(self, paths):
        self.script(DROP_FILES, [[path.name, base64.b64encode(path.read_bytes()).decode()] for path in paths])

    def static_files(self, game):
        return sorted((pathlib.Path(game) / "STATIC").iterdir())

    def test_a_missing_archive_ends_the_viewer_with_its_message_or_is_refused_in_the_menu(self):
        game = self.demo_folder()
        (game / "STATIC" / "QZSHAPES.FLX").unlink()
        self.give_files(self.static_files(game))
        self.wait_for_state("ended", "1")
        replay = self.replay(game, [])
        self.assertEqual(replay.status, 1)
        self.assertEqual(self.text_screen_lines(), replay.text_lines())
        self.assertEqual(self.text_screen_lines()[0], "STATIC\\QZSHAPES.FLX not found!")

        self.browser.refresh()
        self.wait_for_state("waiting")
        game = self.demo_folder()
        (game / "STATIC" / "QZGUMPS.FLX").unlink()
        self.open_files(self.static_files(game))
        keys = ["Right", "F", "2"]
        self.press(keys)
        self.assert_shows_as_replay(game, keys)
        self.assertEqual(self.state(), ["running", None])

    def test_a_missing_palette_ends_the_viewer_before_it_starts(self):
        game = self.demo_folder()
        (game / "STATIC" / "QZPAL.PAL").unlink()
        self.give_files(self.static_files(game))
        self.wait_for_state("ended", "1")
        self.assertEqual(self.text_screen_lines(), self.replay(game, []).text_lines())
        self.assertEqual(self.text_screen_lines()[0], "STATIC\\QZPAL.PAL not found!")

    def test_a_frame_of_unknown_compression_ends_the_viewer_with_its_message(self):
        game = self.fixture_folder()
        self.open_folder(game)
        keys = ["F", "2", "]", "F3", "type:5", "Enter"]
        self.press(keys)
        self.wait_for_state("ended", "1")
        replay = self.replay(game, keys)
        self.assertEqual(replay.status, 1)
        self.assertEqual(self.text_screen_lines(), replay.text_lines())

    def test_esc_shows_the_title_lines_and_start_again_runs_the_same_game_anew(self):
        game = self.demo_folder()
        self.open_folder(game)
        self.press(["Right", "]", "Esc"])
        self.wait_for_state("ended", "0")
        self.assertEqual(self.text_screen_lines(), self.replay(game, ["Esc"]).text_lines())
        self.assertFalse(self.element("screen").is_displayed())
        self.assertTrue(self.element("choose-folder").is_displayed())
        self.element("start-again").click()
        self.wait_for_state("running")
        self.assert_shows_as_replay(game, [])
        self.press(["Right"])
        self.assert_shows_as_replay(game, ["Right"])

    def test_the_static_folder_itself_or_its_files_dropped_open_the_game(self):
        game = self.demo_folder()
        self.open_folder(game / "STATIC")
        self.press(["Right"])
        self.assert_shows_as_replay(game, ["Right"])

        self.browser.refresh()
        self.wait_for_state("waiting")
        self.drop(self.static_files(game))
        self.wait_for_state("running")
        self.assert_shows_as_replay(game, [])

    def test_a_game_dropped_while_the_viewer_runs_takes_its_place(self):
        first = self.demo_folder()
        second = self.fixture_folder()
        self.open_folder(first)
        self.press(["Right", "Right"])
        self.assert_shows_as_replay(first, ["Right", "Right"])
        self.drop(sorted((second / "static").iterdir()))
        self.assert_shows_as_replay(second, [])
        self.assertEqual(self.state(), ["running", None])

    def test_a_file_too_large_for_the_page_is_refused_with_a_message(self):
        game = self.demo_folder()
        huge = game / "STATIC" / "QZSHAPES.FLX"
        with open(huge, "r+b") as archive:
            archive.truncate(1536 * 1024 * 1024)
        self.give_files(self.static_files(game))
        self.wait_until(lambda: "too large" in self.element("message").text, "the message")
        self.assertEqual(self.element("message").text,
                         "QZSHAPES.FLX is too large for the page (1536 MB; it holds files of up to 1024 MB).")
        self.assertEqual(self.state(), ["waiting", None])

    def test_after_loading_the_page_asks_for_nothing(self):
        self.wait_until_kept_offline()
        # The worker is fetched once to be installed and once more by the visit's
        # check for a new build, which a loaded machine may make after the worker
        # is active.
        self.wait_until(lambda: [path for _, path, _ in self.server.requests()].count("/service-worker.js") >= 2,
                        "the visit's check for a new build")
        loaded = self.server.requests()
        self.open_demo()
        self.press(["Right", "S", "type:A", "Enter", "T", "V", "type:B", "Enter", "F", "2"])
        self.wait_for_downloads(["A.BMP", "B00.BMP"])
        self.element("export-sprites").click()
        self.element("contact-sheet").click()
        self.element("download-all").click()
        self.wait_for_downloads(["sprites.zip", "QZGUMPS-sheet.png", "qzgfx-saved.zip"])
        self.press(["Esc"])
        self.wait_for_state("ended", "0")
        self.element("start-again").click()
        self.wait_for_state("running")
        # Nothing more is asked for but the engines, which the page loads once the game is shown and
        # the worker keeps then (each from the browser's cache, where that still holds it).
        later = self.server.requests()[len(loaded):]
        self.assertLessEqual({path for _, path, _ in later}, {f"/{name}" for name in ENGINES})
        self.assertLessEqual(len(later), 2 * len(ENGINES))
        # The service worker asks once more for each file it keeps: the page's, and the demo's.
        self.assertEqual({path for _, path, _ in loaded} | {f"/{name}" for name in ENGINES}, site_paths())
        self.assertLessEqual({(method, status) for method, _, status in loaded + later},
                             {("GET", "200"), ("GET", "304")})


if __name__ == "__main__":
    unittest.main()
