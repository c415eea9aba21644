#!/usr/bin/env python3
"""Exported pictures saved again by an image editor, and imported.

ImageMagick writes each exported picture again, once as PNG8 (which gives
the picture a palette of its own colours in its own order) and once as
PNG32 (colours, no palette). Importing the manifest with the edited
pictures must give an archive whose export shows every picture exactly as
the first export did: import maps the colours back to the game palette,
and says so where the palette holds a colour twice.
"""

import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image


def rgba(path):
    with Image.open(path) as picture:
        pixels = list(picture.convert("RGBA").getdata())
    # A pixel that cannot be seen has no colour worth comparing.
    return [(0, 0, 0, 0) if alpha == 0 else (red, green, blue, alpha) for red, green, blue, alpha in pixels]


def pictures(folder):
    return sorted(name for name in os.listdir(folder) if name.endswith(".png"))


def round_trip(tools, demo, work, archive, kind):
    game = os.path.join(work, f"{archive}-{kind}")
    os.makedirs(os.path.join(game, "STATIC"))
    shutil.copy(os.path.join(demo, "STATIC", "QZPAL.PAL"), os.path.join(game, "STATIC"))
    shutil.copy(os.path.join(demo, "STATIC", archive + ".FLX"), os.path.join(game, "STATIC", "QZSHAPES.FLX"))
    sprites = tools["sprites"]
    subprocess.run([sprites, "-q", "export", "--archive", "shapes", "first"], cwd=game, check=True)
    folder = os.path.join(game, "first", "QZSHAPES")
    edited = 0
    for name in pictures(folder):
        path = os.path.join(folder, name)
        before = rgba(path)
        subprocess.run([tools["convert"], path, f"{kind}:{path}"], check=True)
        # PNG8 quantizes a picture of more colours than its palette holds: such an edit changes the picture.
        if rgba(path) != before:
            shutil.copy(os.path.join(game, "first", "QZSHAPES", name), path)
            continue
        edited += 1
    result = subprocess.run([sprites, "-q", "import", "first/QZSHAPES.json", "rebuilt.FLX"], cwd=game,
                            capture_output=True, text=True)
    assert result.returncode == 0, f"{archive} {kind}: {result.stderr}"
    # The demo's palette holds white twice: an edited picture's white takes the lower entry, with a warning.
    for line in result.stderr.splitlines():
        assert " is palette entries " in line and "; its pixels take entry " in line, f"{archive} {kind}: {line}"

    rebuilt = os.path.join(work, f"{archive}-{kind}-rebuilt")
    os.makedirs(os.path.join(rebuilt, "STATIC"))
    shutil.copy(os.path.join(demo, "STATIC", "QZPAL.PAL"), os.path.join(rebuilt, "STATIC"))
    shutil.copy(os.path.join(game, "rebuilt.FLX"), os.path.join(rebuilt, "STATIC", "QZSHAPES.FLX"))
    subprocess.run([sprites, "-q", "export", "--archive", "shapes", "again"], cwd=rebuilt, check=True)
    again = os.path.join(rebuilt, "again", "QZSHAPES")
    original = os.path.join(work, f"{archive}-original")
    if not os.path.isdir(original):
        shutil.copytree(os.path.join(demo, "STATIC"), os.path.join(original, "STATIC"))
        shutil.copy(os.path.join(demo, "STATIC", archive + ".FLX"), os.path.join(original, "STATIC", "QZSHAPES.FLX"))
        subprocess.run([sprites, "-q", "export", "--archive", "shapes", "out"], cwd=original, check=True)
    first = os.path.join(original, "out", "QZSHAPES")
    assert pictures(again) == pictures(first), f"{archive} {kind}: other pictures"
    for name in pictures(first):
        assert rgba(os.path.join(again, name)) == rgba(os.path.join(first, name)), f"{archive} {kind}: {name}"
    assert edited > len(pictures(first)) // 2, f"{archive} {kind}: only {edited} pictures edited"
    print(f"{archive} as {kind}: {edited} pictures edited, all {len(pictures(first))} come back as they were")


def main():
    tools = dict(zip(["mkdemo", "sprites", "convert"], sys.argv[1:4]))
    with tempfile.TemporaryDirectory() as work:
        demo = os.path.join(work, "demo")
        subprocess.run([tools["mkdemo"], demo], check=True)
        for archive in ("QZSHAPES", "QZGUMPS", "QZFONTS"):
            for kind in ("PNG8", "PNG32"):
                round_trip(tools, demo, work, archive, kind)


if __name__ == "__main__":
    main()
