#!/usr/bin/python3
"""The Windows zip as a user unpacks it: the four programs, the README and
the licence as text with Windows' line ends, qzgfx.exe a program of the
desktop with its icon and the others programs of the console, each with the
manifest that gives it UTF-8. Its programs, run from where the zip was
unpacked, write what the native ones write: the demo into a folder of a
non-ASCII name, a save and a batch of the viewer, and the sprite tool's
export, also of a game folder whose names are in mixed case.

Usage: check_zip.py ZIP NATIVE_BUILD WINE_RUN SOURCE_DIR ICON_PNG
"""

import filecmp
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

ZIP, NATIVE, WINE_RUN, SOURCE, ICON = (pathlib.Path(argument).resolve() for argument in sys.argv[1:6])
PROGRAMS = ["qzgfx.exe", "qzgfx-mkdemo.exe", "qzgfx-replay.exe", "qzgfx-sprites.exe"]
NATIVE_PROGRAMS = {
    "qzgfx-mkdemo": NATIVE / "tools/mkdemo/qzgfx-mkdemo",
    "qzgfx-replay": NATIVE / "tools/replay/qzgfx-replay",
    "qzgfx-sprites": NATIVE / "tools/sprites/qzgfx-sprites",
}
GUI_SUBSYSTEM = 2
CONSOLE_SUBSYSTEM = 3
LIMIT_SECONDS = 60
KEYS = ["Right", "Right", "]", "S", "type:saved", "Enter", "T", "Right", "T", "V", "type:tagged", "Enter"]
GAME = "ゲーム Ünïcode"


def subsystem(exe):
    """The PE header's subsystem: 2 for the desktop, 3 for the console."""
    data = exe.read_bytes()
    header = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[header:header + 4] == b"PE\0\0", f"{exe.name} is not a PE file"
    optional = header + 24
    return struct.unpack_from("<H", data, optional + 68)[0]


def tree(folder):
    return sorted(str(path.relative_to(folder)) for path in folder.rglob("*"))


class UnpackedZip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix="qzgfx-zip-"))
        cls.unzipped = cls.work / "unzipped"
        with zipfile.ZipFile(ZIP) as archive:
            archive.extractall(cls.unzipped)
        cls.unpacked = cls.unzipped / ZIP.stem

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def windows(self, program, arguments, folder):
        command = [str(WINE_RUN), str(self.unpacked / (program + ".exe"))] + arguments
        return subprocess.run(command, cwd=folder, capture_output=True, timeout=LIMIT_SECONDS)

    def native(self, program, arguments, folder):
        command = [str(NATIVE_PROGRAMS[program])] + arguments
        return subprocess.run(command, cwd=folder, capture_output=True, timeout=LIMIT_SECONDS)

    def assertSameFiles(self, native, windows):
        self.assertEqual(tree(native), tree(windows))
        for name in tree(native):
            if (native / name).is_file():
                self.assertTrue(filecmp.cmp(native / name, windows / name, shallow=False), f"{name} differs")

    def test_holds_the_programs_the_readme_and_the_licence(self):
        self.assertEqual(tree(self.unzipped), [ZIP.stem] + [f"{ZIP.stem}/{name}" for name in sorted(
            PROGRAMS + ["LICENSE.txt", "README.txt"])])
        for text, source in (("README.txt", "README.md"), ("LICENSE.txt", "LICENSE")):
            self.assertEqual((self.unpacked / text).read_bytes(),
                             (SOURCE / source).read_bytes().replace(b"\n", b"\r\n"), text)

    def test_the_viewer_is_a_desktop_program_with_its_icon_and_every_program_has_utf8(self):
        manifest = (SOURCE / "packaging/windows/qzgfx.manifest").read_bytes()
        self.assertIn(b"<activeCodePage", manifest)
        for program in PROGRAMS:
            exe = self.unpacked / program
            expected = GUI_SUBSYSTEM if program == "qzgfx.exe" else CONSOLE_SUBSYSTEM
            self.assertEqual(subsystem(exe), expected, program)
            self.assertIn(manifest, exe.read_bytes(), f"{program} has not the manifest")
        self.assertIn(ICON.read_bytes(), (self.unpacked / "qzgfx.exe").read_bytes(), "qzgfx.exe has not its icon")

    def test_the_programs_write_what_the_native_ones_do_in_a_folder_of_any_name(self):
        for side, run in (("native", self.native), ("windows", self.windows)):
            folder = self.work / side
            folder.mkdir()
            result = run("qzgfx-mkdemo", [GAME], folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            game = folder / GAME
            result = run("qzgfx-replay", ["--screen", "screen.png", "--text", "screen.txt"] + KEYS, game)
            self.assertEqual(result.returncode, 0, result.stderr)
            result = run("qzgfx-sprites", ["--quiet", "export"], game)
            self.assertEqual(result.returncode, 0, result.stderr)
            result = run("qzgfx-sprites", ["--quiet", "anim", "--game", GAME, "Animationen ゲーム"], folder)
            self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue((self.work / "windows" / GAME / "saved.BMP").is_file())
        self.assertTrue((self.work / "windows" / GAME / "sprites" / "QZSHAPES.json").is_file())
        self.assertTrue((self.work / "windows" / "Animationen ゲーム" / "QZSHAPES").is_dir())
        self.assertSameFiles(self.work / "native", self.work / "windows")

    def test_a_game_copied_in_mixed_case_shows_the_same(self):
        shown = {}
        for spelling in ("exact", "mixed"):
            game = self.work / spelling / GAME
            result = self.windows("qzgfx-mkdemo", [str(game)], self.work)
            self.assertEqual(result.returncode, 0, result.stderr)
            if spelling == "mixed":
                (game / "STATIC" / "QZSHAPES.FLX").rename(game / "STATIC" / "QzShapes.Flx")
                (game / "STATIC" / "QZPAL.PAL").rename(game / "STATIC" / "qzpal.pal")
                (game / "STATIC").rename(game / "Static")
            result = self.windows("qzgfx-replay", ["--screen", "screen.png"] + KEYS[:3], game)
            self.assertEqual(result.returncode, 0, result.stderr)
            shown[spelling] = (game / "screen.png").read_bytes()
        self.assertEqual(shown["exact"], shown["mixed"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
