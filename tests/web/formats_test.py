"""What the sprite tool writes for the editors, on the page, each the same
as the command line writes for the same game: the palette in each format,
an edited palette taken back into QZPAL.PAL and shown at once as
qzgfx-replay shows the game with it, the atlas of the archive shown, the
export with its Aseprite files and their import, and the comparison with
the game as it was opened, its report and the picture of the frame shown."""

import base64
import io
import pathlib
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from page_harness import FIXTURE, SPRITES, PageTestCase
from sprite_tools_test import ARCHIVES, edit, export, sprites, zipped

PALETTE_FILES = {"gpl": "palette.gpl", "jasc": "palette.pal", "act": "palette.act", "hex": "palette.hex",
                 "png": "palette.png"}

# The bytes behind the comparison's picture, as base64.
PICTURE_BYTES = """
const done = arguments[arguments.length - 1];
fetch(document.querySelector('#diff-pictures img').src).then((response) => response.arrayBuffer()).then((buffer) => {
  let text = '';
  const bytes = new Uint8Array(buffer);
  for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
  done(btoa(text));
});
"""


# The keys that bring the viewer where the palette test leaves it.
SHOWN = ["F2", "type:3", "Enter", "F3", "type:2", "Enter"]


def files_below(folder):
    return {path.relative_to(folder).as_posix(): path.read_bytes()
            for path in sorted(pathlib.Path(folder).rglob("*")) if path.is_file()}


def members(data):
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        return {name: archive.read(name) for name in archive.namelist()}


class FormatsTest(PageTestCase):
    def work_folder(self):
        folder = pathlib.Path(tempfile.mkdtemp(prefix="qzgfx-formats-"))
        self.folders.append(folder)
        return folder

    def download(self, name):
        data = self.wait_for_downloads([name])[name]
        (self.downloads / name).unlink()
        return data

    def compared(self):
        """The comparison's report, once a press of its button has given one: the engines it needs may
        still be loading when the game's first frame is shown."""
        self.element("compare").click()
        self.wait_until(lambda: self.element("diff-report").is_displayed(), "the comparison's report")
        return self.element("diff-report")

    def messages(self, list_id):
        return [tuple(item) for item in self.script(
            f"return [...document.querySelectorAll('#{list_id} li')].map((item) => [item.className, item.textContent])")]

    def choose(self, select_id, value):
        self.script(f"document.getElementById('{select_id}').value = arguments[0]", value)

    def test_the_palette_in_each_format_is_the_sprite_tools(self):
        game = self.demo_folder()
        self.open_folder(game)
        work = self.work_folder()
        for format_name, name in PALETTE_FILES.items():
            with self.subTest(format=format_name):
                self.choose("palette-format", format_name)
                self.element("export-palette").click()
                status, said = sprites("palette", "--game", str(game), "--format", format_name, str(work / name))
                self.assertEqual(status, 0, said)
                self.assertEqual(self.download(name), (work / name).read_bytes())

    def test_an_edited_palette_becomes_the_games_and_is_shown_at_once_and_a_bad_one_is_refused(self):
        game = self.demo_folder()
        self.open_folder(game)
        self.press(["]", "]", "Right", "Right"])
        work = self.work_folder()
        status, said = sprites("palette", "--game", str(game), str(work / "edited.gpl"))
        self.assertEqual(status, 0, said)
        # One colour made another of the game's 6-bit palette, and one made
        # a colour the game cannot show, which takes the nearest.
        lines = (work / "edited.gpl").read_text().splitlines()
        lines[3 + 1] = " 81   0 170\tIndex 1"
        lines[3 + 2] = "  1   2   3\tIndex 2"
        (work / "edited.gpl").write_text("\n".join(lines) + "\n")
        done = subprocess.run([str(SPRITES), "--quiet", "palette", "--game", str(game), "--into", str(work / "QZPAL.PAL"),
                               str(work / "edited.gpl")], capture_output=True, text=True, check=False)
        self.assertEqual(done.returncode, 0, done.stderr)
        warning = done.stderr.strip().removeprefix(f"qzgfx-sprites: warning: {work}/")
        self.assertTrue(warning.startswith("edited.gpl: index 2, #010203,"), warning)
        self.assertNotEqual((work / "QZPAL.PAL").read_bytes(), (game / "STATIC" / "QZPAL.PAL").read_bytes())

        self.element("palette-into").send_keys(str(work / "edited.gpl"))
        self.wait_until(lambda: self.messages("palette-messages"), "the palette in place")
        self.assertEqual(self.messages("palette-messages"),
                         [("warning", warning), ("", "QZPAL.PAL, shown in place of the game's")])
        self.wait_for_state("running")
        self.element("palette-messages").find_element("css selector", "li[data-file='QZPAL.PAL'] a").click()
        self.assertEqual(self.download("QZPAL.PAL"), (work / "QZPAL.PAL").read_bytes())
        darker = self.folder()
        shutil.copytree(game, darker, dirs_exist_ok=True)
        (darker / "STATIC" / "QZPAL.PAL").write_bytes((work / "QZPAL.PAL").read_bytes())
        # The viewer starts again on the new palette at the frame it showed.
        self.assert_shows_as_replay(darker, SHOWN)

        # A palette of too few colours is refused as the tool refuses it, and
        # the game's palette stays.
        (work / "short.hex").write_text("ff0000\n00ff00\n")
        status, said = sprites("palette", "--game", str(game), "--into", str(work / "short.PAL"), str(work / "short.hex"))
        self.assertEqual(status, 1)
        self.element("palette-into").send_keys(str(work / "short.hex"))
        self.wait_until(lambda: self.messages("palette-messages")[-1:] == [("refusal", "The game's palette is as it was.")],
                        "the refusal")
        refusal = self.messages("palette-messages")[0]
        self.assertEqual(refusal[0], "refusal")
        self.assertIn("short.hex", refusal[1])
        self.assertNotIn("qzgfx-sprites", refusal[1])
        self.assertNotIn("/tmp/", refusal[1])
        self.assert_shows_as_replay(darker, SHOWN)

    def test_the_atlas_of_the_archive_shown_is_the_sprite_tools(self):
        game = self.demo_folder()
        self.open_folder(game)
        work = self.work_folder()
        for keys, archive, contents, layout in ((["]", "["], "QZSHAPES", "shapes", "hash"),
                                                (["F", "2", "]"], "QZGUMPS", "gumps", "aseprite")):
            with self.subTest(archive=archive, layout=layout):
                self.press(keys)
                self.wait_until(lambda: self.element("animation").get_attribute("data-shows") == f"{archive} 1",
                                f"{archive} shown")
                self.choose("atlas-layout", layout)
                self.element("export-atlas").click()
                out = work / archive
                out.mkdir()
                status, said = sprites("atlas", "--game", str(game), "--archive", contents, "--format", layout,
                                       str(out / f"{archive}.png"))
                self.assertEqual(status, 0, said)
                self.assertEqual(members(self.download(f"{archive}-atlas.zip")), files_below(out))

    def test_an_atlas_of_a_frame_larger_than_a_page_is_refused_in_the_pages_words(self):
        # The tests' damaged archive of frames 32,767 pixels wide and tall.
        damaged = self.work_folder()
        subprocess.run([str(FIXTURE), str(damaged), "--damaged"], check=True)
        game = damaged / "TallFrames"
        self.open_folder(game)
        status, said = sprites("atlas", "--game", str(game), "--archive", "shapes", str(damaged / "atlas.png"))
        self.assertNotEqual(status, 0)
        line = next(line for line in said.splitlines() if "(--max-size)" in line)
        self.element("export-atlas").click()
        self.wait_until(lambda: "nothing written" in self.element("message").text, "the atlas's refusal")
        self.assertEqual(self.element("message").text,
                         line.removeprefix("qzgfx-sprites: ").replace(" (--max-size)",
                                                                      ", the largest the page's atlases take"))
        self.assertTrue(self.element("export-atlas").is_enabled())

    def test_the_export_with_aseprite_files_is_the_sprite_tools_and_comes_back_as_its_import_gives(self):
        game = self.demo_folder()
        self.open_folder(game)
        self.element("export-aseprite").click()
        given = members(self.download("sprites.zip"))
        work = self.work_folder()
        status, said = sprites("export", "--game", str(game), "--archive", "all", "--with-aseprite",
                               str(work / "sprites"))
        self.assertEqual(status, 0, said)
        self.assertEqual(given, {f"sprites/{name}": data for name, data in files_below(work / "sprites").items()})
        self.assertTrue(any(name.endswith(".aseprite") for name in given))

        # The PNGs taken out, the import reads the Aseprite files.
        for picture in (work / "sprites").rglob("*.png"):
            picture.unlink()
        expected = {}
        for archive in ARCHIVES:
            status, said = sprites("import", str(work / "sprites" / f"{archive}.json"), str(work / f"{archive}.FLX"))
            self.assertEqual(status, 0, said)
            expected[archive] = (work / f"{archive}.FLX").read_bytes()
        self.element("import-files").send_keys(str(zipped(work / "sprites", work / "edited.zip", "sprites/")))
        self.wait_until(lambda: len(self.script("return document.querySelectorAll('#rebuilt-archives li')")) == 3,
                        "the archives rebuilt")
        self.wait_for_state("running")
        for archive in ARCHIVES:
            self.element("rebuilt-archives").find_element("css selector", f"li[data-file='{archive}.FLX'] a").click()
            self.assertEqual(self.download(f"{archive}.FLX"), expected[archive], archive)

    def test_the_comparison_with_the_game_as_opened_is_the_sprite_tools(self):
        game = self.demo_folder()
        self.open_folder(game)
        self.assertEqual(self.compared().text, "The game draws as it did when it was opened.")

        work = self.work_folder()
        export(game, work / "sprites")
        entry, frame = edit(work / "sprites")
        self.element("import-folder").send_keys(str(work / "sprites"))
        self.wait_until(lambda: len(self.script("return document.querySelectorAll('#rebuilt-archives li')")) == 3,
                        "the archives rebuilt")
        self.wait_for_state("running")
        self.press(["F2", f"type:{entry}", "Enter", "F3", f"type:{frame}", "Enter"])
        self.wait_until(lambda: self.element("animation").get_attribute("data-shows") == f"QZSHAPES {entry}",
                        "the edited entry shown")

        now = self.folder()
        shutil.copytree(game, now, dirs_exist_ok=True)
        for archive in ARCHIVES:
            status, said = sprites("import", "--force", str(work / "sprites" / f"{archive}.json"),
                                   str(now / "STATIC" / f"{archive}.FLX"))
            self.assertEqual(status, 0, said)
        done = subprocess.run([str(SPRITES), "--quiet", "diff", "--pictures", str(work / "pictures"), str(game),
                               str(now)], capture_output=True, text=True, check=False)
        self.assertEqual(done.returncode, 1, done.stderr)
        report = self.compared()
        self.assertEqual(report.get_attribute("textContent"), done.stdout)
        self.assertEqual(report.get_attribute("data-status"), "1")
        picture = self.browser.find_element("css selector", "#diff-pictures img")
        name = f"QZSHAPES/{entry:04d}_{frame:02d}.png"
        self.assertEqual(picture.get_attribute("data-picture"), name)
        self.assertEqual(base64.b64decode(self.browser.execute_async_script(PICTURE_BYTES)),
                         (work / "pictures" / name).read_bytes())

        # The picture follows the frame shown: none for a frame that draws
        # the same, the tool's for the frame moved.
        self.press(["Left"])
        self.wait_until(lambda: not self.script("return document.querySelector('#diff-pictures img')"),
                        "no picture of a frame that draws the same")
        self.assertFalse((work / "pictures" / f"QZSHAPES/{entry:04d}_{frame - 1:02d}.png").exists())
        self.press(["F2", "type:2", "Enter", "F3", "type:1", "Enter"])
        self.wait_until(lambda: self.script("return document.querySelector('#diff-pictures img')?.dataset.picture")
                        == "QZSHAPES/0002_01.png", "the picture of the frame moved")
        self.assertEqual(base64.b64decode(self.browser.execute_async_script(PICTURE_BYTES)),
                         (work / "pictures" / "QZSHAPES/0002_01.png").read_bytes())

    def test_a_control_that_cannot_do_its_work_is_disabled_and_says_why_in_the_pages_words(self):
        controls = ("palette-format", "export-palette", "choose-palette-into", "atlas-layout", "export-atlas",
                    "export-aseprite", "compare")
        for control in controls:
            self.assertFalse(self.element(control).is_enabled(), control)
        self.assertEqual(self.element("palette-why").text, "Open a game first.")
        self.assertEqual(self.element("formats-why").text, "Open a game first.")

        # A game without its gumps, given the demo's export: the gumps are
        # rebuilt, and the comparison says why it cannot be made.
        demo = self.demo_folder()
        work = self.work_folder()
        export(demo, work / "sprites")
        game = self.demo_folder()
        (game / "STATIC" / "QZGUMPS.FLX").unlink()
        self.open_folder(game)
        for control in controls:
            self.assertTrue(self.element(control).is_enabled(), control)
        self.element("import-folder").send_keys(str(work / "sprites"))
        self.wait_until(lambda: len(self.script("return document.querySelectorAll('#rebuilt-archives li')")) == 3,
                        "the archives rebuilt")
        self.wait_for_state("running")
        self.element("compare").click()
        self.assertEqual(self.messages("diff-messages"), [
            ("refusal", "The game had no STATIC\\QZGUMPS.FLX when it was opened, so nothing is compared.")])

        # A game without its palette: there are no colours to write or take.
        self.browser.refresh()
        self.wait_for_state("waiting")
        game = self.demo_folder()
        (game / "STATIC" / "QZPAL.PAL").unlink()
        self.give_files(sorted((game / "STATIC").iterdir()))
        self.wait_for_state("ended", "1")
        for control in ("palette-format", "export-palette", "choose-palette-into", "export-atlas", "compare"):
            self.assertFalse(self.element(control).is_enabled(), control)
        self.assertEqual(self.element("palette-why").text, "The game has no STATIC\\QZPAL.PAL to take the colours of.")
        self.assertEqual(self.element("choose-palette-into").get_attribute("title"),
                         "The game has no STATIC\\QZPAL.PAL to take the colours of.")


if __name__ == "__main__":
    unittest.main()
