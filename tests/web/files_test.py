"""The files the page gives as downloads are byte for byte those that the
desktop's tools write: the viewer's saved BMPs as qzgfx-replay writes them,
the sprite export and the contact sheet as qzgfx-sprites writes them."""

import io
import pathlib
import subprocess
import tempfile
import unittest
import zipfile

from page_harness import FIXTURE, SPRITES, PageTestCase

# A save area, the view saved as SHOT.BMP, three frames tagged and saved in
# one batch as PIC00.BMP to PIC02.BMP.
SAVING = ["A", "D", *["Right"] * 30, *["Down"] * 20, "Enter", *["Left"] * 100, *["Up"] * 40, "Enter",
          "S", "type:shot", "Enter"]
BATCH = ["T", "Right", "]", "T", "]", "Right", "T", "V", "type:PIC", "Enter"]


def files_below(folder):
    return {path.relative_to(folder).as_posix(): path.read_bytes()
            for path in sorted(pathlib.Path(folder).rglob("*")) if path.is_file()}


def zip_members(data):
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        return {name: archive.read(name) for name in archive.namelist() if not name.endswith("/")}


class FilesTest(PageTestCase):
    def sprites(self, *arguments):
        done = subprocess.run([str(SPRITES), "--quiet", *arguments], capture_output=True, text=True, check=False)
        self.assertEqual(done.returncode, 0, done.stderr)

    def saved_list(self):
        return [link.text for link in self.element("saved-files").find_elements("css selector", "a")]

    def test_saved_bmps_download_as_the_replay_writes_them_and_zip_together(self):
        game = self.demo_folder()
        self.open_folder(game)
        self.press(SAVING)
        replay = self.replay(game, SAVING)
        shot = self.wait_for_downloads(["shot.BMP"])["shot.BMP"]
        self.assertEqual(shot, replay.file("shot.BMP"))

        self.press(BATCH)
        replay = self.replay(game, SAVING + BATCH)
        batch = ["PIC00.BMP", "PIC01.BMP", "PIC02.BMP"]
        downloaded = self.wait_for_downloads(batch)
        for name in batch:
            self.assertEqual(downloaded[name], replay.file(name), name)
        self.assert_screen(replay.rgba())
        self.assertEqual(self.saved_list(), ["shot.BMP", *batch])

        self.element("download-all").click()
        members = zip_members(self.wait_for_downloads(["qzgfx-saved.zip"])["qzgfx-saved.zip"])
        self.assertEqual(members, {name: replay.file(name) for name in ["shot.BMP", *batch]})

    def test_a_file_saved_again_is_offered_again_with_its_new_bytes(self):
        game = self.demo_folder()
        self.open_folder(game)
        first = ["S", "type:same", "Enter"]
        self.press(first)
        self.wait_for_downloads(["same.BMP"])
        (self.downloads / "same.BMP").unlink()
        again = first + ["Right", "S", "type:same", "Enter"]
        self.press(again[len(first):])
        replay = self.replay(game, again)
        self.assertEqual(self.wait_for_downloads(["same.BMP"])["same.BMP"], replay.file("same.BMP"))
        self.assertEqual(self.saved_list(), ["same.BMP"])

    def test_the_sprite_zip_holds_what_the_sprite_tool_exports(self):
        for make_game in (self.demo_folder, self.fixture_folder):
            with self.subTest(game=make_game.__name__):
                self.browser.refresh()
                self.wait_for_state("waiting")
                game = make_game()
                self.open_folder(game)
                expected = pathlib.Path(tempfile.mkdtemp(prefix="qzgfx-sprites-", dir=game))
                self.sprites("export", "--game", str(game), "--archive", "all", str(expected / "sprites"))
                self.element("export-sprites").click()
                members = zip_members(self.wait_for_downloads(["sprites.zip"])["sprites.zip"])
                (self.downloads / "sprites.zip").unlink()
                wanted = files_below(expected)
                self.assertGreater(len(wanted), 3)
                self.assertEqual(sorted(members), sorted(wanted))
                for name, data in wanted.items():
                    self.assertEqual(members[name], data, name)

    def test_the_contact_sheet_is_that_of_the_archive_shown(self):
        game = self.demo_folder()
        self.open_folder(game)
        for keys, archive, choice in ([], "QZSHAPES", "shapes"), (["F", "2"], "QZGUMPS", "gumps"):
            with self.subTest(archive=archive):
                self.press(keys)
                self.assert_shows_as_replay(game, keys)
                self.element("contact-sheet").click()
                name = f"{archive}-sheet.png"
                sheet = self.wait_for_downloads([name])[name]
                expected = pathlib.Path(game) / f"{archive}.png"
                self.sprites("sheet", "--game", str(game), "--archive", choice, str(expected))
                self.assertEqual(sheet, expected.read_bytes())

    def test_a_contact_sheet_of_several_pages_downloads_every_page(self):
        game = self.folder()
        subprocess.run([str(FIXTURE), str(game), "--many-sprites"], check=True)
        self.open_folder(game)
        self.element("contact-sheet").click()
        expected = pathlib.Path(tempfile.mkdtemp(prefix="qzgfx-sheet-", dir=game))
        self.sprites("sheet", "--game", str(game), str(expected / "sheet.png"))
        pages = sorted(path.name for path in expected.iterdir())
        self.assertEqual(pages[:2], ["sheet-001.png", "sheet-002.png"])
        downloaded = self.wait_for_downloads([f"QZSHAPES-{page}" for page in pages])
        for page in pages:
            self.assertEqual(downloaded[f"QZSHAPES-{page}"], (expected / page).read_bytes(), page)
        self.assertNotIn("QZSHAPES-sheet.png", [path.name for path in self.downloads.iterdir()])


if __name__ == "__main__":
    unittest.main()
