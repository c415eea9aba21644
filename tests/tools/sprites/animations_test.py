#!/usr/bin/env python3
"""Every animation that anim writes, read back by Pillow and by ImageMagick.

Each frame, as the reader shows it, must be that frame's PNG from export
standing at its offset on the animation's picture (the union of the
frames' rectangles, placed by their offsets), the rest transparent, or in
the viewer's background colour for an entry that uses every colour; the
animation loops, at 8 frames a second. It runs on every archive of the demo
and of the page tests' fixture game, whose gumps hold frames of every odd
kind, and once at --scale 2.
"""

import json
import math
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageSequence

BACKGROUND_INDEX = 255
ARCHIVES = ("QZSHAPES", "QZGUMPS", "QZFONTS")


def widen(component):
    return ((component & 0x3F) * 255 + 31) // 63


def visible(picture):
    """RGBA pixels, with every pixel that cannot be seen the same."""
    return [(0, 0, 0, 0) if alpha == 0 else (red, green, blue, alpha)
            for red, green, blue, alpha in picture.convert("RGBA").getdata()]


def palette_file(game):
    static = next(name for name in os.listdir(game) if name.lower() == "static")
    name = next(name for name in os.listdir(os.path.join(game, static)) if name.lower() == "qzpal.pal")
    with open(os.path.join(game, static, name), "rb") as file:
        return file.read()[4:]


def expected_frames(entry, export, scale, gap):
    """The frames of an entry as an animation must show them, and its size."""
    placed = []
    for frame in entry["frames"]:
        if frame["file"] is None:
            placed.append(None)
            continue
        with Image.open(os.path.join(export, frame["file"])) as picture:
            picture = picture.convert("RGBA")
        placed.append((frame.get("pictureLeft", 0) - frame["xOffset"], -frame["yOffset"], picture))
    shown = [place for place in placed if place is not None]
    left = min(x for x, _, _ in shown)
    top = min(y for _, y, _ in shown)
    right = max(x + picture.width for x, _, picture in shown)
    bottom = max(y + picture.height for _, y, picture in shown)
    size = ((right - left) * scale, (bottom - top) * scale)
    frames = []
    for place in placed:
        canvas = Image.new("RGBA", size, gap)
        if place is not None:
            x, y, picture = place
            picture = picture.resize((picture.width * scale, picture.height * scale), Image.NEAREST)
            canvas.paste(picture, ((x - left) * scale, (y - top) * scale), picture)
        frames.append(visible(canvas))
    return frames, size


def delays(count, fps=8):
    """Each frame ends at its own time, rounded to hundredths of a second."""
    ends = [math.floor(100 * k / fps + 0.5) for k in range(count + 1)]
    return [ends[k + 1] - ends[k] for k in range(count)]


def imagemagick_frames(convert, gif, work):
    folder = tempfile.mkdtemp(dir=work)
    subprocess.run([convert, gif, "-coalesce", os.path.join(folder, "frame-%04d.png")], check=True)
    frames = []
    for name in sorted(os.listdir(folder)):
        with Image.open(os.path.join(folder, name)) as picture:
            frames.append(visible(picture))
    return frames


def check_game(tools, game, work, scale):
    out = tempfile.mkdtemp(dir=work)
    export = os.path.join(out, "sprites")
    anims = os.path.join(out, "anims")
    subprocess.run([tools["sprites"], "-q", "export", "--game", game, export], check=False)
    done = subprocess.run([tools["sprites"], "anim", "--game", game, "--archive", "all", "--scale", str(scale), anims],
                          capture_output=True, text=True, check=True)
    palette = palette_file(game)
    background = tuple(widen(palette[3 * BACKGROUND_INDEX + part]) for part in range(3)) + (255,)
    checked = 0
    for archive in ARCHIVES:
        with open(os.path.join(export, archive + ".json")) as file:
            manifest = json.load(file)
        folder = os.path.join(anims, archive)
        written = sorted(os.listdir(folder))
        animated = [entry for entry in manifest["entries"]
                    if len(entry.get("frames", [])) > 1 and any(frame["file"] for frame in entry["frames"])]
        assert written == [f"{entry['entry']:04d}.gif" for entry in animated], (archive, written)
        for entry in animated:
            gif = os.path.join(folder, f"{entry['entry']:04d}.gif")
            with Image.open(gif) as animation:
                transparent = "transparency" in animation.info
                assert animation.info.get("loop") == 0, gif
                shown = []
                durations = []
                for frame in ImageSequence.Iterator(animation):
                    durations.append(frame.info["duration"])
                    shown.append(visible(frame))
                size = animation.size
            expected, expected_size = expected_frames(entry, export, scale, (0, 0, 0, 0))
            if not transparent and any(pixel[3] == 0 for frame in expected for pixel in frame):
                # No index was left for the gaps.
                assert f"entry {entry['entry']} uses all 256 colours" in done.stderr, (gif, done.stderr)
                expected, _ = expected_frames(entry, export, scale, background)
            assert size == expected_size, (gif, size, expected_size)
            assert durations == [10 * delay for delay in delays(len(expected))], (gif, durations)
            for reader, frames in (("Pillow", shown), ("ImageMagick", imagemagick_frames(tools["convert"], gif, work))):
                assert len(frames) == len(expected), (reader, gif, len(frames))
                for number, (got, wanted) in enumerate(zip(frames, expected)):
                    assert got == wanted, f"{reader}: {gif} frame {number} is not the exported picture at its offset"
            checked += 1
    return checked


def main():
    tools = dict(zip(["mkdemo", "fixture", "sprites", "convert"], map(os.path.abspath, sys.argv[1:5])))
    with tempfile.TemporaryDirectory() as work:
        demo = os.path.join(work, "demo")
        subprocess.run([tools["mkdemo"], demo], check=True, stdout=subprocess.DEVNULL)
        fixture = os.path.join(work, "fixture")
        subprocess.run([tools["fixture"], fixture], check=True)
        checked = check_game(tools, demo, work, 1) + check_game(tools, fixture, work, 1)
        checked += check_game(tools, demo, work, 2)
    print(f"{checked} passed, 0 failed")


if __name__ == "__main__":
    main()
