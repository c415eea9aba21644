#!/usr/bin/env python3
"""The palettes that qzgfx-sprites palette writes, read by programs that are not ours.

For the demo's palette and the page tests' fixture game's: PIL's
GimpPaletteFile reads the .gpl, ImageMagick and PIL read the swatch's cells,
and the .act, JASC-PAL and .hex files are read here as their published
layouts say; each must give the game palette's 6-bit components widened as
the exported PNGs show them. Then palettes that PIL and ImageMagick wrote
(an indexed PNG of the colours, the swatch saved again as colours) go back
in with palette --into and give the game's palette file byte for byte.
"""

import os
import subprocess
import sys
import tempfile

from PIL import GimpPaletteFile, Image

CELL = 32


def widen(component):
    return ((component & 0x3F) * 255 + 31) // 63


def game_palette(game):
    static = next(name for name in os.listdir(game) if name.lower() == "static")
    name = next(name for name in os.listdir(os.path.join(game, static)) if name.lower() == "qzpal.pal")
    path = os.path.join(game, static, name)
    with open(path, "rb") as file:
        data = file.read()
    return path, data, [tuple(widen(data[4 + 3 * entry + part]) for part in range(3)) for entry in range(256)]


def check_gimp(path, colours):
    with open(path, "rb") as file:
        read = GimpPaletteFile.GimpPaletteFile(file).getpalette()[0]
    entries = [tuple(read[3 * entry:3 * entry + 3]) for entry in range(256)]
    # Pillow before 10 counts the lines of the header's fields (Name:, Columns:)
    # among its 256 entries, and so places colour k at entry k + 2.
    assert entries == colours or entries[2:] == colours[:254], f"{path}: PIL reads other colours"


def cells(pixels, width):
    return [pixels[(row * CELL + 24) * width + column * CELL + 16] for row in range(16) for column in range(16)]


def check_swatch(path, colours, convert):
    raw = subprocess.run([convert, path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    size = subprocess.run([convert, path, "-format", "%wx%h", "info:"], capture_output=True, text=True,
                          check=True).stdout
    assert size == "512x512", (path, size)
    shown = [tuple(raw[3 * pixel:3 * pixel + 3]) for pixel in range(512 * 512)]
    assert cells(shown, 512) == colours, f"{path}: ImageMagick shows other colours in the cells"
    with Image.open(path) as swatch:
        assert cells(list(swatch.convert("RGB").getdata()), 512) == colours, f"{path}: PIL shows other colours"


def check_layouts(folder, colours):
    with open(os.path.join(folder, "p.act"), "rb") as file:
        act = file.read()
    assert len(act) == 768 and [tuple(act[3 * k:3 * k + 3]) for k in range(256)] == colours, "the .act"
    with open(os.path.join(folder, "p.pal"), "rb") as file:
        jasc = file.read().split(b"\r\n")
    assert jasc[:3] == [b"JASC-PAL", b"0100", b"256"] and jasc[-1] == b"", "the JASC-PAL's header and CRLF lines"
    assert [tuple(map(int, line.split())) for line in jasc[3:-1]] == colours, "the JASC-PAL's colours"
    with open(os.path.join(folder, "p.hex")) as file:
        assert [tuple(bytes.fromhex(line.strip())) for line in file] == colours, "the .hex"


def run(*arguments, cwd):
    subprocess.run(list(arguments), cwd=cwd, check=True, stderr=subprocess.DEVNULL)


def check_game(tools, game, work):
    path, data, colours = game_palette(game)
    folder = tempfile.mkdtemp(dir=work)
    for name in ("p.gpl", "p.png", "p.act", "p.pal", "p.hex"):
        run(tools["sprites"], "palette", "--game", game, name, cwd=folder)
    check_gimp(os.path.join(folder, "p.gpl"), colours)
    check_swatch(os.path.join(folder, "p.png"), colours, tools["convert"])
    check_layouts(folder, colours)

    # An indexed picture that PIL wrote with the colours, and the swatch ImageMagick saved again as RGB.
    picture = Image.new("P", (16, 16))
    picture.putpalette([part for colour in colours for part in colour])
    picture.putdata(range(256))
    picture.save(os.path.join(folder, "indexed.png"))
    run(tools["convert"], "p.png", "PNG24:again.png", cwd=folder)
    for name in ("indexed.png", "again.png", "p.gpl"):
        run(tools["sprites"], "palette", "--game", game, "--into", "QZPAL.PAL", "--force", name, cwd=folder)
        with open(os.path.join(folder, "QZPAL.PAL"), "rb") as file:
            assert file.read() == data, f"{name} does not give {path} back"
    return 1


def main():
    tools = dict(zip(["mkdemo", "fixture", "sprites", "convert"], map(os.path.abspath, sys.argv[1:5])))
    with tempfile.TemporaryDirectory() as work:
        demo = os.path.join(work, "demo")
        subprocess.run([tools["mkdemo"], demo], check=True, stdout=subprocess.DEVNULL)
        fixture = os.path.join(work, "fixture")
        subprocess.run([tools["fixture"], fixture], check=True)
        checked = check_game(tools, demo, work) + check_game(tools, fixture, work)
    print(f"{checked} passed, 0 failed")


if __name__ == "__main__":
    main()
