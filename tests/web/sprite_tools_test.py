"""The sprite tool on the page: an edited export given back as a zip, a
folder or a drop is built into archives byte for byte as `qzgfx-sprites
import` builds them, which the viewer then shows as qzgfx-replay shows them
in the game's place; what the import says names the file and the frame in
the page's words; the animations are `qzgfx-sprites anim`'s; and a control
that cannot do its work is disabled and says why."""

import base64
import io
import json
import pathlib
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from PIL import Image

from page_harness import SPRITES, PageTestCase

ARCHIVES = ["QZSHAPES", "QZGUMPS", "QZFONTS"]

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

# The bytes behind an image's blob URL, as base64.
IMAGE_BYTES = """
const done = arguments[arguments.length - 1];
fetch(document.getElementById('animation-picture').src).then((response) => response.arrayBuffer()).then((buffer) => {
  let text = '';
  const bytes = new Uint8Array(buffer);
  for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
  done(btoa(text));
});
"""


def sprites(*arguments):
    """Runs qzgfx-sprites; its exit status and what it said."""
    done = subprocess.run([str(SPRITES), "--quiet", *arguments], capture_output=True, text=True, check=False)
    return done.returncode, done.stderr


def export(game, folder):
    status, said = sprites("export", "--game", str(game), "--archive", "all", str(folder))
    assert status == 0, said


def zipped(folder, zip_path, prefix=""):
    with zipfile.ZipFile(zip_path, "w", zipfile.ZIP_DEFLATED) as archive:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.is_file():
                archive.write(path, prefix + path.relative_to(folder).as_posix())
    return zip_path


def manifest(folder, archive):
    return json.loads((pathlib.Path(folder) / f"{archive}.json").read_text())


def write_manifest(folder, archive, document):
    (pathlib.Path(folder) / f"{archive}.json").write_text(json.dumps(document, indent=2))


def entry_of(document, number):
    return next(entry for entry in document["entries"] if entry["entry"] == number)


def recolour(path, old_index, new_index):
    """Paints every pixel of one palette index in another, as an editor would."""
    with Image.open(path) as picture:
        picture.load()
        pixels = picture.load()
        changed = 0
        for y in range(picture.height):
            for x in range(picture.width):
                if pixels[x, y] == old_index:
                    pixels[x, y] = new_index
                    changed += 1
        picture.save(path)
    assert changed > 0


def edit(sprites_folder):
    """Three edits of the demo's shapes: a frame recoloured, a frame moved and
    one entry's frames dropped. Returns the entry and frame recoloured."""
    document = manifest(sprites_folder, "QZSHAPES")
    recoloured = entry_of(document, 3)["frames"][2]
    with Image.open(pathlib.Path(sprites_folder) / recoloured["file"]) as picture:
        used = sorted({index for index in picture.getdata()})
    recolour(pathlib.Path(sprites_folder) / recoloured["file"], used[-1], 40)
    entry_of(document, 2)["frames"][1]["xOffset"] += 7
    entry_of(document, 2)["frames"][1]["yOffset"] -= 3
    document["entries"] = [entry for entry in document["entries"] if entry["entry"] != 5]
    document["emptyEntries"] = sorted(document["emptyEntries"] + [5])
    write_manifest(sprites_folder, "QZSHAPES", document)
    return 3, 2


class SpriteToolsTest(PageTestCase):
    def work_folder(self):
        folder = pathlib.Path(tempfile.mkdtemp(prefix="qzgfx-sprite-tools-"))
        self.folders.append(folder)
        return folder

    def imported(self, manifest_path, archive_path):
        # --force, as the archive may be a game's own, which the tool keeps a copy of.
        status, said = sprites("import", "--force", str(manifest_path), str(archive_path))
        self.assertEqual(status, 0, said)
        return archive_path.read_bytes()

    def game_with(self, game, archives):
        """A copy of the game folder with archives (name to bytes) in place of its own."""
        copy = self.folder()
        shutil.copytree(game, copy, dirs_exist_ok=True)
        for name, data in archives.items():
            (copy / "STATIC" / f"{name}.FLX").write_bytes(data)
        return copy

    def game_built_by_import(self):
        """The demo with archives that an import of its export built, as a
        modder's game is after a first import: an unedited round trip of it
        gives its archives back byte for byte."""
        game = self.demo_folder()
        work = self.work_folder()
        export(game, work / "sprites")
        for archive in ARCHIVES:
            self.imported(work / "sprites" / f"{archive}.json", game / "STATIC" / f"{archive}.FLX")
        return game

    def label(self, archive, rebuilt, game):
        own = (game / "STATIC" / f"{archive}.FLX").read_bytes()
        return f"{archive}.FLX, " + ("byte for byte the game's own" if rebuilt == own else "shown in place of the game's")

    def drop(self, named_bytes):
        self.script(DROP_FILES, [[name, base64.b64encode(data).decode()] for name, data in named_bytes])

    def rebuilt_items(self):
        return dict(self.script("return [...document.querySelectorAll('#rebuilt-archives li')]"
                                ".map((item) => [item.dataset.file.replace(/\\.FLX$/, ''), item.textContent])"))

    def wait_for_rebuilt(self, archives):
        self.wait_until(lambda: sorted(self.rebuilt_items()) == sorted(archives), f"the archives {archives} rebuilt")
        self.wait_for_state("running")

    def import_messages(self):
        """What the import said, each line with its kind (refusal, warning, or work while it works)."""
        return [tuple(item) for item in self.script(
            "return [...document.querySelectorAll('#import-messages li')].map((item) => [item.className, "
            "item.textContent])")]

    def download_rebuilt(self, archive):
        self.element("rebuilt-archives").find_element("css selector", f"li[data-file='{archive}.FLX'] a").click()
        name = f"{archive}.FLX"
        data = self.wait_for_downloads([name])[name]
        (self.downloads / name).unlink()
        return data

    def test_an_edited_zip_is_rebuilt_as_the_sprite_tool_imports_it_and_shown_at_the_frame_shown(self):
        game = self.demo_folder()
        self.open_folder(game)
        position = ["]", "]", "Right", "Right"]
        self.press(position)
        self.assert_shows_as_replay(game, position)

        work = self.work_folder()
        export(game, work / "sprites")
        entry, frame = edit(work / "sprites")
        expected = {archive: self.imported(work / "sprites" / f"{archive}.json", work / f"{archive}.FLX")
                    for archive in ARCHIVES}
        self.assertNotEqual(expected["QZSHAPES"], (game / "STATIC" / "QZSHAPES.FLX").read_bytes())
        self.element("import-files").send_keys(str(zipped(work / "sprites", work / "edited.zip", "sprites/")))

        self.wait_for_rebuilt(ARCHIVES)
        for archive in ARCHIVES:
            self.assertEqual(self.rebuilt_items()[archive], self.label(archive, expected[archive], game))
            self.assertEqual(self.download_rebuilt(archive), expected[archive], archive)
        rebuilt = self.game_with(game, {"QZSHAPES": expected["QZSHAPES"]})
        # The viewer starts again and is brought back to the frame it showed.
        self.assert_shows_as_replay(rebuilt, ["F2", "type:3", "Enter", "F3", "type:2", "Enter"])
        self.assertEqual((entry, frame), (3, 2))
        keys = ["F2", "type:3", "Enter", "F3", "type:2", "Enter", "[", "[", "Right"]
        self.press(keys[6:])
        self.assert_shows_as_replay(rebuilt, keys)

        # What the page exports now is the rebuilt game's export.
        self.element("export-sprites").click()
        export(rebuilt, work / "again")
        with zipfile.ZipFile(io.BytesIO(self.wait_for_downloads(["sprites.zip"])["sprites.zip"])) as archive:
            self.assertEqual(archive.read("sprites/QZSHAPES.json"), (work / "again" / "QZSHAPES.json").read_bytes())
            self.assertEqual(archive.read(f"sprites/QZSHAPES/{entry:04d}_{frame:02d}.png"),
                             (work / "again" / "QZSHAPES" / f"{entry:04d}_{frame:02d}.png").read_bytes())

    def test_an_edited_folder_or_a_dropped_zip_is_rebuilt_and_compared_with_the_games_own(self):
        game = self.game_built_by_import()
        self.open_folder(game)
        work = self.work_folder()
        export(game, work / "sprites")
        edit(work / "sprites")
        shapes = self.imported(work / "sprites" / "QZSHAPES.json", work / "QZSHAPES.FLX")

        self.element("import-folder").send_keys(str(work / "sprites"))
        self.wait_for_rebuilt(ARCHIVES)
        self.assertEqual(self.rebuilt_items()["QZSHAPES"], "QZSHAPES.FLX, shown in place of the game's")
        self.assertEqual(self.rebuilt_items()["QZGUMPS"], "QZGUMPS.FLX, byte for byte the game's own")
        self.assertEqual(self.download_rebuilt("QZSHAPES"), shapes)
        self.assert_shows_as_replay(self.game_with(game, {"QZSHAPES": shapes}), ["F2", "type:1", "Enter"])

        # Given again unedited, the archive is the game's own once more: the
        # game's own was kept when the first import took its place.
        again = self.work_folder()
        export(game, again / "sprites")
        self.drop([("sprites.zip", zipped(again / "sprites", again / "sprites.zip", "sprites/").read_bytes())])
        self.wait_until(lambda: self.rebuilt_items().get("QZSHAPES") == "QZSHAPES.FLX, byte for byte the game's own",
                        "the unedited archive")
        self.wait_for_state("running")
        self.assertEqual(self.download_rebuilt("QZSHAPES"), (game / "STATIC" / "QZSHAPES.FLX").read_bytes())
        self.assert_shows_as_replay(game, ["F2", "type:1", "Enter"])

    def test_an_unedited_round_trip_gives_back_the_archives_byte_for_byte(self):
        game = self.game_built_by_import()
        self.open_folder(game)
        self.element("export-sprites").click()
        work = self.work_folder()
        (work / "sprites.zip").write_bytes(self.wait_for_downloads(["sprites.zip"])["sprites.zip"])
        (self.downloads / "sprites.zip").unlink()
        self.element("import-files").send_keys(str(work / "sprites.zip"))
        self.wait_for_rebuilt(ARCHIVES)
        for archive in ARCHIVES:
            self.assertEqual(self.rebuilt_items()[archive], f"{archive}.FLX, byte for byte the game's own")
            self.assertEqual(self.download_rebuilt(archive), (game / "STATIC" / f"{archive}.FLX").read_bytes())
        self.assert_shows_as_replay(game, ["F2", "type:1", "Enter"])

    def test_the_rebuilt_archives_take_the_place_of_the_games_own_under_their_names_in_any_case(self):
        game = self.fixture_folder()
        self.open_folder(game)
        work = self.work_folder()
        export(game, work / "sprites")
        own = {path.name.upper().removesuffix(".FLX"): path for path in (game / "static").glob("*.[Ff][Ll][Xx]")}
        expected = {archive: self.imported(work / "sprites" / f"{archive}.json", work / f"{archive}.FLX")
                    for archive in ARCHIVES}
        self.element("import-folder").send_keys(str(work / "sprites"))
        self.wait_for_rebuilt(ARCHIVES)
        for archive in ARCHIVES:
            self.assertEqual(self.download_rebuilt(archive), expected[archive], archive)
        rebuilt = self.folder()
        shutil.copytree(game, rebuilt, dirs_exist_ok=True)
        for archive, path in own.items():
            (rebuilt / "static" / path.name).write_bytes(expected[archive])
        keys = ["F2", "type:1", "Enter", "Right", "F", "3"]
        self.press(keys[3:])
        self.assert_shows_as_replay(rebuilt, keys)

    def test_what_the_import_refuses_is_said_naming_the_file_and_the_frame_and_the_game_stays(self):
        game = self.demo_folder()
        self.open_folder(game)
        self.press(["Right"])
        work = self.work_folder()
        export(game, work / "sprites")
        document = manifest(work / "sprites", "QZSHAPES")
        picture = work / "sprites" / entry_of(document, 2)["frames"][1]["file"]
        # One pixel made partly transparent, which no frame can hold.
        with Image.open(picture) as image:
            edited = image.convert("RGBA")
        edited.putpixel((0, 0), (255, 255, 255, 128))
        edited.save(picture)
        status, said = sprites("import", str(work / "sprites" / "QZSHAPES.json"), str(work / "out.FLX"))
        self.assertEqual(status, 1)
        # The tool's own line, without its name, the file named as in the zip.
        expected = said.strip().removeprefix("qzgfx-sprites: ").replace(f"{work}/", "edited.zip/")
        self.assertIn("entry 2, frame 1 (QZSHAPES/0002_01.png)", expected)
        self.element("import-files").send_keys(str(zipped(work / "sprites", work / "edited.zip", "sprites/")))
        self.wait_until(lambda: ("refusal", expected) in self.import_messages(), "the refusal")
        self.assertIn(("refusal", "QZSHAPES.FLX was not rebuilt:"), self.import_messages())
        self.wait_for_rebuilt(["QZGUMPS", "QZFONTS"])
        self.assert_shows_as_replay(game, ["F2", "type:1", "Enter", "F3", "type:1", "Enter"])

    def test_a_zip_that_would_fill_the_page_or_climb_out_of_its_folder_is_refused(self):
        game = self.demo_folder()
        self.open_folder(game)
        work = self.work_folder()
        export(game, work / "sprites")
        bomb = work / "bomb.zip"
        with zipfile.ZipFile(bomb, "w", zipfile.ZIP_DEFLATED) as archive:
            archive.writestr("sprites/QZSHAPES.json", b"\0" * (64 * 1024 * 1024))
        climbing = zipped(work / "sprites", work / "climbing.zip", "sprites/")
        with zipfile.ZipFile(climbing, "a") as archive:
            archive.writestr("../outside.png", b"\x89PNG")
        no_manifest = work / "pictures.zip"
        with zipfile.ZipFile(no_manifest, "w") as archive:
            archive.write(work / "sprites" / "QZSHAPES" / "0001_00.png", "0001_00.png")
        cases = [
            (bomb, "bomb.zip is refused: sprites/QZSHAPES.json unpacks to 1", "times its packed size, as no export's "
             "file does (a zip bomb?)."),
            (climbing, "climbing.zip is refused: ../outside.png names a place outside the zip's own folders.", ""),
            (no_manifest, "The files given hold no manifest of an export: the page rebuilds an archive from its "
                          "QZSHAPES.json, QZGUMPS.json or QZFONTS.json and the folder of pictures beside it, as "
                          "Export sprites gives them.", ""),
        ]
        for given, start, end in cases:
            with self.subTest(given=given.name):
                self.element("import-files").send_keys(str(given))
                self.wait_until(lambda: any(text.startswith(start) for _, text in self.import_messages()),
                                "the refusal")
                (kind, text), = self.import_messages()
                self.assertEqual(kind, "refusal")
                self.assertTrue(text.endswith(end), text)
                self.assertEqual(self.rebuilt_items(), {})
        self.assert_shows_as_replay(game, [])

    def test_the_shown_entrys_animation_plays_beside_the_screen_and_all_come_as_a_zip(self):
        game = self.demo_folder()
        self.open_folder(game)
        work = self.work_folder()
        steps = [([], "QZSHAPES", 1), (["]", "]"], "QZSHAPES", 3), (["F", "2"], "QZGUMPS", 0), (["]"], "QZGUMPS", 1)]
        for keys, archive, entry in steps:
            with self.subTest(archive=archive, entry=entry):
                self.press(keys)
                self.wait_until(lambda: self.element("animation").get_attribute("data-shows") == f"{archive} {entry}",
                                f"the animation of {archive} {entry}")
                contents = next(item for item in ("shapes", "gumps") if archive == f"QZ{item.upper()}")
                out = work / f"{archive}-{entry}"
                status, said = sprites("anim", "--game", str(game), "--archive", contents, "--entries", str(entry),
                                       str(out))
                self.assertEqual(status, 0, said)
                gif = out / archive / f"{entry:04d}.gif"
                if gif.exists():
                    shown = base64.b64decode(self.browser.execute_async_script(IMAGE_BYTES))
                    self.assertEqual(shown, gif.read_bytes())
                    self.assertEqual(self.element("animation-caption").text, f"Type {entry} of {archive}")
                else:
                    self.assertFalse(self.element("animation-picture").is_displayed())
                    self.assertEqual(self.element("animation-caption").text,
                                     f"Type {entry} of {archive} has one frame: nothing to animate.")

        self.element("export-animations").click()
        members = self.wait_for_downloads(["animations.zip"])["animations.zip"]
        status, said = sprites("anim", "--game", str(game), "--archive", "all", str(work / "all" / "animations"))
        self.assertEqual(status, 0, said)
        wanted = {path.relative_to(work / "all").as_posix(): path.read_bytes()
                  for path in sorted((work / "all").rglob("*.gif"))}
        self.assertGreater(len(wanted), 3)
        with zipfile.ZipFile(io.BytesIO(members)) as archive:
            self.assertEqual({name: archive.read(name) for name in archive.namelist()}, wanted)

    def test_the_animations_box_is_there_before_the_first_so_nothing_below_moves_as_it_comes(self):
        # The first animation comes once the engines have loaded after the
        # game's first frame, when the user may be reaching for a control
        # below it.
        box = "return document.getElementById('animation').getBoundingClientRect().height"
        before = self.script(box)
        self.assertFalse(self.element("animation").is_displayed())
        self.open_folder(self.demo_folder())
        self.wait_for_the_animation()
        self.assertGreater(before, 0)
        self.assertEqual(self.script(box), before)

    def test_a_control_that_cannot_do_its_work_is_disabled_and_says_why(self):
        for control in ("choose-import-files", "choose-import-folder", "export-sprites", "contact-sheet",
                        "export-animations"):
            self.assertFalse(self.element(control).is_enabled(), control)
        self.assertEqual(self.element("sprite-tools-why").text, "Open a game first.")
        self.assertEqual(self.element("exports-why").text, "Open a game first.")

        # A game without its shapes: the viewer cannot start, the sheet of
        # the shapes cannot be made, and the export holds the other archives.
        game = self.demo_folder()
        (game / "STATIC" / "QZSHAPES.FLX").unlink()
        self.give_files(sorted((game / "STATIC").iterdir()))
        self.wait_for_state("ended", "1")
        self.assertFalse(self.element("contact-sheet").is_enabled())
        self.assertEqual(self.element("exports-why").text, "The game has no STATIC\\QZSHAPES.FLX.")
        self.assertEqual(self.element("contact-sheet").get_attribute("title"), "The game has no STATIC\\QZSHAPES.FLX.")
        self.element("export-sprites").click()
        members = zipfile.ZipFile(io.BytesIO(self.wait_for_downloads(["sprites.zip"])["sprites.zip"])).namelist()
        work = self.work_folder()
        for contents in ("gumps", "fonts"):
            status, said = sprites("export", "--game", str(game), "--archive", contents, str(work / "sprites"))
            self.assertEqual(status, 0, said)
        self.assertEqual(sorted(members), sorted(path.relative_to(work).as_posix()
                                                 for path in work.rglob("*") if path.is_file()))
        self.assertEqual(self.element("message").text,
                         "The game has no STATIC\\QZSHAPES.FLX: the zip holds its other archives.")

        # A game without its palette: nothing can be drawn in its colours.
        self.browser.refresh()
        self.wait_for_state("waiting")
        game = self.demo_folder()
        (game / "STATIC" / "QZPAL.PAL").unlink()
        self.give_files(sorted((game / "STATIC").iterdir()))
        self.wait_for_state("ended", "1")
        for control in ("choose-import-files", "export-sprites", "contact-sheet", "export-animations"):
            self.assertFalse(self.element(control).is_enabled(), control)
        self.assertEqual(self.element("exports-why").text,
                         "The game has no STATIC\\QZPAL.PAL, whose colours the pictures are in.")


if __name__ == "__main__":
    unittest.main()
