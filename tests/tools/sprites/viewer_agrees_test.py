#!/usr/bin/env python3
"""Exported PNGs, read by PIL, against the screens the viewer itself draws.

Each archive of the demo is put in a game folder of its own as QZSHAPES.FLX,
so that the viewer opens it; its frames are exported, and then for every
frame the viewer is stepped to it with Right (qzgfx-replay) and the frame's
rectangle on the screen must show the PNG's palette indices where the PNG is
opaque and the background (colour 255) where it is transparent.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

ORIGIN_X, ORIGIN_Y = 160, 158  # where QZSHAPES.FLX frames have their origin
INTERIOR = (1, 1, 318, 181)  # the view area inside its frame
BACKGROUND = 255
SCREEN_WIDTH = 320


def frames_in_order(manifest):
    for entry in manifest["entries"]:
        assert entry["frames"], "the viewer passes over no entry with frames"
        for number, frame in enumerate(entry["frames"]):
            yield entry["entry"], number, frame


def alpha_of_indices(picture):
    transparency = picture.info.get("transparency")
    alpha = [255] * 256
    if isinstance(transparency, int):
        alpha[transparency] = 0
    elif transparency is not None:
        alpha[: len(transparency)] = transparency
    return alpha


def check_frame(picture, frame, screen):
    """Returns the number of pixels compared; raises on a difference."""
    # The picture's column 0 is the frame's column pictureLeft, where the manifest gives one.
    left = ORIGIN_X - frame["xOffset"] + frame.get("pictureLeft", 0)
    top = ORIGIN_Y - frame["yOffset"]
    indexed = picture.mode == "P"
    assert indexed == (frame["format"] == "indexed"), frame["file"]
    alpha = alpha_of_indices(picture) if indexed else None
    if not indexed:
        picture = picture.convert("RGBA")
    compared = 0
    for y in range(picture.height):
        for x in range(picture.width):
            sx, sy = left + x, top + y
            if not (INTERIOR[0] <= sx <= INTERIOR[2] and INTERIOR[1] <= sy <= INTERIOR[3]):
                continue
            shown = screen[sy * SCREEN_WIDTH + sx]
            value = picture.getpixel((x, y))
            opaque = alpha[value] == 255 if indexed else value[3] == 255
            if indexed and opaque:
                expected = value
            elif not opaque:
                expected = BACKGROUND
            else:
                continue  # a colour picture names no index; the round trip tests check those
            if shown != expected:
                raise AssertionError(
                    f"{frame['file']}: pixel ({x}, {y}) is {expected} in the PNG, {shown} on the screen")
            compared += 1
    return compared


def check_archive(tools, demo, archive, work):
    game = os.path.join(work, archive)
    os.makedirs(os.path.join(game, "STATIC"))
    shutil.copy(os.path.join(demo, "STATIC", "QZPAL.PAL"), os.path.join(game, "STATIC", "QZPAL.PAL"))
    shutil.copy(os.path.join(demo, "STATIC", archive + ".FLX"), os.path.join(game, "STATIC", "QZSHAPES.FLX"))
    subprocess.run([tools["sprites"], "--quiet", "export", "--archive", "shapes", "out"], cwd=game, check=True)
    with open(os.path.join(game, "out", "QZSHAPES.json")) as file:
        manifest = json.load(file)

    frames = compared = shown_frames = 0
    for steps, (entry, number, frame) in enumerate(frames_in_order(manifest)):
        if frame["file"] is None:
            continue
        keys = ["Right"] * steps
        subprocess.run([tools["replay"], "--screen", "s.raw", "--text", "t.txt"] + keys, cwd=game, check=True)
        with open(os.path.join(game, "t.txt"), encoding="utf-8") as file:
            status = file.read().split("\n")[23]
        # A frame that reaches over the status rows hides them; the frames after it still show where the steps led.
        shown = re.match(r"Type: (\d+)/\d+\s+Frame: (\d+)/", status)
        assert not shown or (int(shown[1]), int(shown[2])) == (entry, number), f"{archive}: {status!r}"
        shown_frames += 1 if shown else 0
        with open(os.path.join(game, "s.raw"), "rb") as file:
            screen = file.read()
        with Image.open(os.path.join(game, "out", frame["file"])) as picture:
            size = (frame.get("pictureWidth", frame["width"]), frame.get("pictureHeight", frame["height"]))
            assert picture.size == size, frame["file"]
            compared += check_frame(picture, frame, screen)
        frames += 1
    assert compared > 0 and shown_frames > frames // 2, archive
    print(f"{archive}: {frames} frames, {compared} pixels as the viewer shows them")
    return frames


def main():
    tools = dict(zip(["mkdemo", "sprites", "replay"], map(os.path.abspath, sys.argv[1:4])))
    with tempfile.TemporaryDirectory() as work:
        demo = os.path.join(work, "demo")
        subprocess.run([tools["mkdemo"], demo], check=True)
        checked = sum(check_archive(tools, demo, archive, work) for archive in ("QZSHAPES", "QZGUMPS", "QZFONTS"))
    print(f"{checked} passed, 0 failed")


if __name__ == "__main__":
    main()
