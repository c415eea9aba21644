#!/usr/bin/env python3
"""The Aseprite files that qzgfx-sprites aseprite writes, read by ase-parser.

For the demo, the page tests' fixture game and each of the tests' damaged
archives: ase-parser (npm, pinned in tests/readers) must find in each
entry's file the game palette widened as the PNGs show it, one layer, one
frame for each of the entry's frames at --fps, each drawn frame's cel
holding the exported PNG of that frame and standing where its offsets put
it from the pivot of the slice named "origin" (a frame that shares a
record a cel linked to the first), and a tag named after the entry. Then an
export with --with-aseprite, imported, must give back byte for byte what the
import of its PNGs gives, for every entry but those the export said it wrote
in RGBA under a palette that holds a colour twice.

Arguments: qzgfx-mkdemo, qzgfx-web-fixture, qzgfx-sprites, the readers'
folder, node. Ends with 77, skipped, where ase-parser is not installed.
"""

import base64
import json
import os
import subprocess
import sys
import tempfile

from PIL import Image

SKIPPED = 77
FRAME_MS = 125
HERE = os.path.dirname(os.path.abspath(__file__))


def widen(component):
    return ((component & 0x3F) * 255 + 31) // 63


def game_palette(game):
    static = next(name for name in os.listdir(game) if name.lower() == "static")
    name = next(name for name in os.listdir(os.path.join(game, static)) if name.lower() == "qzpal.pal")
    with open(os.path.join(game, static, name), "rb") as file:
        data = file.read()[4:]
    return [tuple(widen(data[3 * entry + part]) for part in range(3)) for entry in range(256)]


def png_pixels(path):
    with Image.open(path) as png:
        return [(0, 0, 0, 0) if pixel[3] == 0 else pixel for pixel in png.convert("RGBA").getdata()]


def cel_pixels(cel, depth, palette, transparent):
    raw = base64.b64decode(cel["pixels"])
    if depth == 8:
        return [(0, 0, 0, 0) if index == transparent else palette[index] + (255,) for index in raw]
    return [(0, 0, 0, 0) if raw[at + 3] == 0 else tuple(raw[at:at + 4]) for at in range(0, len(raw), 4)]


def check_file(read, archive, entry, frames, export, palette):
    name = f"{archive}/{entry:04d}"
    where = read["file"]
    assert (read["palette"]) == [list(colour) + [255] for colour in palette], f"{where}: another palette"
    assert read["layers"] == [{"name": "frames", "visible": True, "blendMode": 0, "opacity": 255}], where
    assert read["tags"] == [{"name": name, "from": 0, "to": len(frames) - 1, "direction": "Forward"}], where
    origin = [slice_ for slice_ in read["slices"] if slice_["name"] == "origin"]
    assert len(origin) == 1 and len(origin[0]["keys"]) == 1, f"{where}: no origin slice"
    pivot = origin[0]["keys"][0]["pivot"]
    assert [frame["duration"] for frame in read["frames"]] == [FRAME_MS] * len(frames), where
    first_of_file = {}
    for number, (frame, shown) in enumerate(zip(frames, read["frames"])):
        if frame["file"] is None:
            assert shown["cels"] == [], f"{where} frame {number}: a cel for a frame that draws nothing"
            continue
        assert len(shown["cels"]) == 1, f"{where} frame {number}: {len(shown['cels'])} cels"
        cel = shown["cels"][0]
        if frame["file"] in first_of_file:
            assert cel["type"] == 1 and cel["link"] == first_of_file[frame["file"]], \
                f"{where} frame {number}: not linked to the frame it shares a record with"
            cel = read["frames"][cel["link"]]["cels"][0]
        first_of_file.setdefault(frame["file"], number)
        with Image.open(os.path.join(export, frame["file"])) as png:
            size = png.size
        assert (cel["w"], cel["h"]) == size, f"{where} frame {number}: a cel of {cel['w']}x{cel['h']}, not {size}"
        stands = (cel["x"] - pivot["x"], cel["y"] - pivot["y"])
        assert stands == (frame.get("pictureLeft", 0) - frame["xOffset"], -frame["yOffset"]), \
            f"{where} frame {number}: stands at {stands} from the origin"
        assert cel_pixels(cel, read["colorDepth"], palette, read["paletteIndex"]) == \
            png_pixels(os.path.join(export, frame["file"])), f"{where} frame {number}: other pixels than the PNG's"


def without_aseprite(manifest_path):
    with open(manifest_path) as file:
        manifest = json.load(file)
    for entry in manifest["entries"]:
        entry.pop("aseprite", None)
    plain = manifest_path[:-len(".json")] + "-plain.json"
    with open(plain, "w") as file:
        json.dump(manifest, file)
    return plain


def check_game(tools, game, work):
    palette = game_palette(game)
    out = tempfile.mkdtemp(dir=work)
    export, files, both = (os.path.join(out, name) for name in ("export", "aseprite", "both"))
    exported = subprocess.run([tools["sprites"], "-q", "export", "--game", game, export],
                              stderr=subprocess.DEVNULL).returncode
    assert exported in (0, 3, 4)
    # A damaged archive's files hold what the viewer draws of it, and say so by the export's status.
    written = subprocess.run([tools["sprites"], "-q", "aseprite", "--game", game, "--archive", "all", files],
                             capture_output=True, text=True)
    assert written.returncode == (4 if exported == 4 else 0), (written.returncode, written.stderr)
    checked = 0
    for archive in ("QZSHAPES", "QZGUMPS", "QZFONTS"):
        with open(os.path.join(export, archive + ".json")) as file:
            entries = [entry for entry in json.load(file)["entries"] if "frames" in entry]
        drawn = [entry for entry in entries if any(frame["file"] for frame in entry["frames"])]
        names = sorted(os.listdir(os.path.join(files, archive)))
        assert names == [f"{entry['entry']:04d}.aseprite" for entry in drawn], (archive, names)
        if not drawn:
            continue
        read = json.loads(subprocess.run(
            [tools["node"], os.path.join(HERE, "ase_parser_dump.js"), tools["readers"],
             *(os.path.join(files, archive, name) for name in names)], capture_output=True, check=True).stdout)
        for entry, file in zip(drawn, read):
            check_file(file, archive, entry["entry"], entry["frames"], export, palette)
            checked += 1

    # Imported, the export's Aseprite files give what its PNGs give.
    assert subprocess.run([tools["sprites"], "-q", "export", "--with-aseprite", "--game", game, both],
                          stderr=subprocess.DEVNULL).returncode in (0, 3, 4)
    repeating = len(set(palette)) < 256
    for archive in ("QZSHAPES", "QZGUMPS", "QZFONTS"):
        manifest = os.path.join(both, archive + ".json")
        plain = without_aseprite(manifest)
        for source, archive_file in ((manifest, "aseprite.flx"), (plain, "plain.flx")):
            subprocess.run([tools["sprites"], "-q", "import", source, os.path.join(out, archive_file)],
                           stderr=subprocess.DEVNULL, check=True)
        with open(os.path.join(out, "aseprite.flx"), "rb") as one, open(os.path.join(out, "plain.flx"), "rb") as other:
            same = one.read() == other.read()
        # The archive is named by the path it was opened by, in the letters the game's folder has.
        rgba = any(line.startswith("qzgfx-sprites: warning: ") and f"{archive.lower()}.flx entry" in line.lower()
                   and "written in RGBA" in line for line in written.stderr.splitlines())
        assert same or (rgba and repeating), f"{game}: {archive} from the Aseprite files is another archive"
    return checked


def main():
    tools = dict(zip(["mkdemo", "fixture", "sprites", "readers", "node"], map(os.path.abspath, sys.argv[1:6])))
    if not os.path.isdir(os.path.join(tools["readers"], "node_modules", "ase-parser")):
        unavailable = os.path.join(tools["readers"], ".unavailable")
        print("skipped: " + (open(unavailable).read().strip() if os.path.exists(unavailable)
                             else "ase-parser is not installed"))
        sys.exit(SKIPPED)
    with tempfile.TemporaryDirectory() as work:
        games = []
        for maker, name, option in ((tools["mkdemo"], "demo", []), (tools["fixture"], "fixture", []),
                                    (tools["fixture"], "damaged", ["--damaged"])):
            folder = os.path.join(work, name)
            subprocess.run([maker, folder, *option], check=True, stdout=subprocess.DEVNULL)
            games += [os.path.join(folder, game) for game in sorted(os.listdir(folder))] if option else [folder]
        checked = sum(check_game(tools, game, work) for game in games)
    print(f"{checked} passed, 0 failed")


if __name__ == "__main__":
    main()
