#!/usr/bin/env python3
"""Exported pictures carry their palette only up to the index they need.

Pictures of chosen indices are written with Pillow, built into an archive
by import and exported again. Each exported indexed PNG must hold a PLTE
chunk of exactly the entries up to the highest index it uses or the one
for its gaps, and a tRNS chunk that ends at the gaps' index; and every
pixel must still read back with its index and the game's colour of it:
its index and colour in Pillow, its colour in ImageMagick (which reads
PNGs through libpng), and its index in libpng through a second import,
which must build the very same archive.
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

from PIL import Image

PALETTE_FILE_HEADER = 4  # bytes before the 768 components of the palette file
GAP = None

# Each picture: a name and its rows of indices, GAP for a pixel the frame does not draw.
PICTURES = [
    # Gaps, and indices 0 to 9: the gaps take index 10, one past the highest used.
    ("low_indices_and_gaps", [list(range(10)) + [GAP], [GAP] + list(range(9, -1, -1))]),
    # The highest index there is, with gaps, which take index 0.
    ("highest_index", [[255, GAP, 7], [GAP, 128, 255]]),
    # No gaps: no tRNS at all.
    ("no_gaps", [[3, 200, 3], [200, 3, 200]]),
    # One index, with gaps: a palette of two entries.
    ("one_index", [[0, GAP], [GAP, 0]]),
    # Every index but the last, with gaps, which take the last.
    ("all_but_one", [[index for index in range(255)] + [GAP]]),
    # Every index, without gaps.
    ("every_index", [list(range(256))]),
]


def chunks(path):
    with open(path, "rb") as file:
        data = file.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, found = 8, {}
    while at < len(data):
        (length,) = struct.unpack(">I", data[at : at + 4])
        found.setdefault(data[at + 4 : at + 8].decode("ascii"), data[at + 8 : at + 8 + length])
        at += 12 + length
    return found


def widen(component):
    return ((component & 0x3F) * 255 + 31) // 63


def gap_index(rows):
    """The lowest index the picture does not use, where it has gaps."""
    if not any(index is GAP for row in rows for index in row):
        return None
    return min(set(range(256)) - {index for row in rows for index in row})


def write_input(path, rows, colours):
    """An indexed PNG of the rows in the game palette, its gaps an index it does not use."""
    gap = gap_index(rows)
    picture = Image.new("P", (len(rows[0]), len(rows)))
    picture.putpalette([component for colour in colours for component in colour])
    picture.putdata([gap if index is GAP else index for row in rows for index in row])
    if gap is None:
        picture.save(path)
    else:
        picture.save(path, transparency=bytes(0 if index == gap else 255 for index in range(256)))


def check_export(name, path, rows, colours, convert):
    width, height = len(rows[0]), len(rows)
    used = {index for row in rows for index in row if index is not GAP}
    gap = gap_index(rows)

    found = chunks(path)
    needed = max(max(used), gap if gap is not None else 0) + 1
    assert len(found["PLTE"]) == 3 * needed, f"{name}: PLTE of {len(found['PLTE']) // 3} entries, {needed} needed"
    if gap is None:
        assert "tRNS" not in found, f"{name}: a tRNS without gaps"
    else:
        assert found["tRNS"] == bytes([255] * gap + [0]), f"{name}: tRNS {found['tRNS'].hex()}"

    with Image.open(path) as picture:
        assert picture.mode == "P" and picture.size == (width, height), f"{name}: {picture.mode} {picture.size}"
        indices = list(picture.getdata())
        palette = picture.getpalette()
    for at, index in enumerate(index for row in rows for index in row):
        shown = indices[at]
        if index is GAP:
            assert shown == gap, f"{name}: the gap at {at} is index {shown}, not {gap}"
            continue
        assert shown == index, f"{name}: pixel {at} is index {shown}, not {index}"
        assert tuple(palette[3 * shown : 3 * shown + 3]) == colours[index], f"{name}: colour of index {index}"

    shown = subprocess.run([convert, path, "rgba:-"], check=True, capture_output=True).stdout
    assert len(shown) == 4 * width * height, f"{name}: ImageMagick read {len(shown)} bytes"
    for at, index in enumerate(index for row in rows for index in row):
        pixel = shown[4 * at : 4 * at + 4]
        if index is GAP:
            assert pixel[3] == 0, f"{name}: ImageMagick shows the gap at {at} as {pixel.hex()}"
        else:
            assert tuple(pixel) == colours[index] + (255,), f"{name}: ImageMagick shows {pixel.hex()} at {at}"


def main():
    mkdemo, sprites, convert = map(os.path.abspath, sys.argv[1:4])
    with tempfile.TemporaryDirectory() as work:
        game = os.path.join(work, "game")
        subprocess.run([mkdemo, game], check=True, capture_output=True)
        with open(os.path.join(game, "STATIC", "QZPAL.PAL"), "rb") as file:
            components = file.read()[PALETTE_FILE_HEADER:]
        colours = [tuple(widen(component) for component in components[3 * at : 3 * at + 3]) for at in range(256)]

        made = os.path.join(work, "made")
        os.makedirs(made)
        entries = []
        for entry, (name, rows) in enumerate(PICTURES):
            write_input(os.path.join(made, name + ".png"), rows, colours)
            entries.append({"entry": entry, "frames": [{"file": name + ".png", "xOffset": 0, "yOffset": 0}]})
        manifest = {"archive": "QZSHAPES", "entryCount": len(PICTURES), "emptyEntries": [], "entries": entries,
                    "palette": components.hex()}
        with open(os.path.join(made, "made.json"), "w") as file:
            json.dump(manifest, file)
        archive = os.path.join(game, "STATIC", "QZSHAPES.FLX")
        # The demo's own archive is written over, which the tool does only when forced.
        subprocess.run([sprites, "-q", "import", os.path.join(made, "made.json"), archive, "--force"], check=True)
        subprocess.run([sprites, "-q", "export", "--archive", "shapes", "out"], cwd=game, check=True)

        with open(os.path.join(game, "out", "QZSHAPES.json")) as file:
            exported = json.load(file)
        for entry, (name, rows) in zip(exported["entries"], PICTURES):
            (frame,) = entry["frames"]
            assert frame["format"] == "indexed", name
            check_export(name, os.path.join(game, "out", frame["file"]), rows, colours, convert)

        again = os.path.join(work, "again.FLX")
        subprocess.run([sprites, "-q", "import", os.path.join(game, "out", "QZSHAPES.json"), again], check=True)
        with open(archive, "rb") as first, open(again, "rb") as second:
            assert first.read() == second.read(), "the export's pictures import to another archive"
    print(f"{len(PICTURES)} passed, 0 failed")


if __name__ == "__main__":
    main()
