#!/usr/bin/env python3
"""The atlases that qzgfx-sprites atlas writes, loaded by Phaser in headless Chromium.

For the demo and the page tests' fixture game (whose gumps hold frames of
every odd kind), in each layout: Phaser loads every page (load.atlas for the
hash and array layouts, load.aseprite and anims.createFromAseprite for
Aseprite's), and for sampled frames of each page the texture's rectangle
must hold the exported PNG of that frame where it draws, its pivot must lie
at the frame's origin, and the pixels Phaser draws at a point must be the
exported PNG placed there by its offsets. For the Aseprite layout every
entry must come out as an animation of its frames, at --fps.

Arguments: qzgfx-mkdemo, qzgfx-web-fixture, qzgfx-sprites, the readers'
folder (tests/readers' install), scripts/site-server. Ends with 77,
skipped, where Phaser, Chromium or its driver is not there.
"""

import base64
import json
import math
import os
import subprocess
import sys
import tempfile

from PIL import Image

SKIPPED = 77
CHROMEDRIVER = "/usr/bin/chromedriver"
SAMPLES_A_PAGE = 16
ROW_WIDTH = 1400
MARGIN = 4
FRAME_MS = 125  # at the default 8 frames a second


def skip(reason):
    print(f"skipped: {reason}")
    sys.exit(SKIPPED)


def visible(picture):
    return [(0, 0, 0, 0) if pixel[3] == 0 else pixel for pixel in picture.convert("RGBA").getdata()]


class ExportedFrames:
    """Each frame of an export by its atlas name, QZSHAPES/0005_02."""

    def __init__(self, export):
        self.frames = {}
        for name in sorted(os.listdir(export)):
            if not name.endswith(".json"):
                continue
            with open(os.path.join(export, name)) as file:
                manifest = json.load(file)
            archive = name[:-len(".json")]
            entries = {entry["entry"]: entry for entry in manifest["entries"]}
            for number, entry in entries.items():
                frames = entries[entry["sameShapeAs"]]["frames"] if "sameShapeAs" in entry else entry["frames"]
                for frame in frames:
                    self.frames[f"{archive}/{number:04d}_{frame['frame']:02d}"] = dict(frame, folder=export)

    def picture(self, name, scale):
        """The frame's PNG at the scale, and where the origin lies in it; no picture for one that draws nothing."""
        frame = self.frames[name]
        origin = ((frame["xOffset"] - frame.get("pictureLeft", 0)) * scale, frame["yOffset"] * scale)
        if frame["file"] is None:
            return None, origin
        with Image.open(os.path.join(frame["folder"], frame["file"])) as png:
            picture = png.convert("RGBA")
        return picture.resize((picture.width * scale, picture.height * scale), Image.NEAREST), origin

    def pivot(self, name):
        frame = self.frames[name]
        width = frame.get("pictureWidth", frame["width"])
        height = frame.get("pictureHeight", frame["height"])
        return (frame["xOffset"] - frame.get("pictureLeft", 0)) / width, frame["yOffset"] / height


def sampled(names):
    if len(names) <= SAMPLES_A_PAGE:
        return names
    return [names[round(k * (len(names) - 1) / (SAMPLES_A_PAGE - 1))] for k in range(SAMPLES_A_PAGE)]


def laid_out(frames, names):
    """A point for each sampled frame to be drawn at, so that no two frames' sources meet; and the canvas size."""
    points, x, y, row_height, width = {}, MARGIN, MARGIN, 0, 0
    for name in names:
        frame = frames[name]
        source_w, source_h = frame["sourceSize"]["w"], frame["sourceSize"]["h"]
        if x + source_w > ROW_WIDTH and x > MARGIN:
            x, y, row_height = MARGIN, y + row_height + MARGIN, 0
        points[name] = (x + math.floor(frame["pivot"]["x"] * source_w + 0.5),
                        y + math.floor(frame["pivot"]["y"] * source_h + 0.5))
        x += source_w + MARGIN
        width = max(width, x)
        row_height = max(row_height, source_h)
    # Phaser's camera turns about its middle, which for an odd side lies half a pixel off the pixels.
    height = y + row_height + MARGIN
    return points, (width + width % 2, height + height % 2)


LOAD_AND_DRAW = """
const [config, done] = [arguments[0], arguments[arguments.length - 1]];
new Phaser.Game({
  // Pixels as they are: pixelArt would round each picture's place and widen it by half a pixel to hide seams.
  type: Phaser.CANVAS, width: config.width, height: config.height, transparent: true, antialias: false,
  roundPixels: false, banner: false, audio: {noAudio: true},
  scene: {
    preload() {
      this.load.on('loaderror', (file) => done({error: 'Phaser could not load ' + file.src}));
      if (config.aseprite) this.load.aseprite('atlas', config.image, config.json);
      else this.load.atlas('atlas', config.image, config.json);
    },
    create() {
      const result = {frames: {}, names: this.textures.get('atlas').getFrameNames()};
      if (config.aseprite)
        result.anims = this.anims.createFromAseprite('atlas').map(
          (anim) => ({key: anim.key, frames: anim.frames.map((frame) => [frame.textureFrame, frame.duration])}));
      for (const [name, x, y] of config.samples) {
        const frame = this.textures.getFrame('atlas', name);
        result.frames[name] = {cutX: frame.cutX, cutY: frame.cutY, cutWidth: frame.cutWidth,
          cutHeight: frame.cutHeight, customPivot: frame.customPivot, pivotX: frame.pivotX, pivotY: frame.pivotY};
        this.add.image(x, y, 'atlas', name);
      }
      this.game.events.once('postrender', () => {
        const canvas = this.game.canvas;
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let binary = '';
        for (let at = 0; at < data.length; at += 0x8000)
          binary += String.fromCharCode.apply(null, data.subarray(at, at + 0x8000));
        result.pixels = btoa(binary);
        done(result);
      });
    }
  }
});
"""


class Browser:
    def __init__(self, site_server, folder):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        self.server = subprocess.Popen(["/usr/bin/python3", site_server, folder, "--port", "0"],
                                       stdout=subprocess.PIPE, text=True)
        self.url = self.server.stdout.readline().strip()
        options = webdriver.ChromeOptions()
        for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--force-color-profile=srgb"):
            options.add_argument(argument)
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.set_script_timeout(60)

    def load(self, page, config):
        self.driver.get(f"{self.url}/{page}")
        return self.driver.execute_async_script(LOAD_AND_DRAW, config)

    def close(self):
        self.driver.quit()
        self.server.terminate()
        self.server.wait(timeout=10)


def exported_names(atlas, names, aseprite):
    """The export's name of each frame of the page: the Aseprite layout numbers them, and its tags name the entries."""
    if not aseprite:
        return {name: name for name in names}
    shown = {}
    for tag in atlas["meta"]["frameTags"]:
        for frame, at in enumerate(range(tag["from"], tag["to"] + 1)):
            shown[names[at]] = f"{tag['name']}_{frame:02d}"
    return shown


def check_page(browser, site, page_json, layout, options, scale, exported):
    with open(os.path.join(site, page_json)) as file:
        atlas = json.load(file)
    aseprite = layout == "aseprite"
    if layout == "array":
        frames = {frame["filename"]: frame for frame in atlas["frames"]}
    else:
        frames = atlas["frames"]
    names = list(frames)
    exported_name = exported_names(atlas, names, aseprite)
    for tag in atlas["meta"]["frameTags"]:
        entry_frames = [name for name in exported.frames if name.startswith(tag["name"] + "_")]
        assert tag["to"] - tag["from"] + 1 == len(entry_frames), f"{page_json}: {tag['name']} is not whole"
    samples = sampled(names)
    points, size = laid_out(frames, samples)
    with open(os.path.join(site, "page.html"), "w") as file:
        file.write('<!doctype html><script src="phaser.min.js"></script>')
    result = browser.load("page.html", {
        "image": atlas["meta"]["image"], "json": page_json, "aseprite": aseprite, "width": size[0], "height": size[1],
        "samples": [[name, *points[name]] for name in samples]})
    assert "error" not in result, result.get("error")
    assert sorted(result["names"]) == sorted(names), \
        f"{page_json}: Phaser finds other frames: {sorted(set(names) ^ set(result['names']))}"
    if aseprite:
        anims = {anim["key"]: anim["frames"] for anim in result["anims"]}
        tags = atlas["meta"]["frameTags"]
        assert sorted(anims) == sorted(tag["name"] for tag in tags), f"{page_json}: Phaser makes other animations"
        for tag in tags:
            assert anims[tag["name"]] == [[str(at), FRAME_MS] for at in range(tag["from"], tag["to"] + 1)], tag

    with Image.open(os.path.join(site, atlas["meta"]["image"])) as page_picture:
        page_rgba = page_picture.convert("RGBA")
    expected = Image.new("RGBA", size, (0, 0, 0, 0))
    for name in samples:
        shown, frame = result["frames"][name], frames[name]
        rect, source = frame["frame"], frame["spriteSourceSize"]
        assert [shown["cutX"], shown["cutY"], shown["cutWidth"], shown["cutHeight"]] == \
            [rect["x"], rect["y"], rect["w"], rect["h"]], f"{page_json} {name}: Phaser's rectangle"
        assert shown["customPivot"], f"{page_json} {name}: no pivot"
        picture, origin = exported.picture(exported_name[name], scale)
        # In cells, a frame's pivot is its entry's origin on the cell, not its picture's.
        if "--uniform" not in options:
            want = exported.pivot(exported_name[name]) if picture is not None else None
            if want is not None:
                assert abs(shown["pivotX"] - want[0]) < 1e-9 and abs(shown["pivotY"] - want[1]) < 1e-9, \
                    f"{page_json} {name}: pivot ({shown['pivotX']}, {shown['pivotY']}), the origin is at {want}"
        if picture is None:
            continue
        # The texture's rectangle holds the PNG's pixels where it draws, the PNG
        # standing by its offsets from the source's pivot.
        source_size = (frame["sourceSize"]["w"], frame["sourceSize"]["h"])
        pivot = (round(shown["pivotX"] * source_size[0]), round(shown["pivotY"] * source_size[1]))
        within = Image.new("RGBA", source_size, (0, 0, 0, 0))
        within.paste(picture, (pivot[0] - origin[0], pivot[1] - origin[1]), picture)
        wanted = within.crop((source["x"], source["y"], source["x"] + source["w"], source["y"] + source["h"]))
        cut = page_rgba.crop((rect["x"], rect["y"], rect["x"] + rect["w"], rect["y"] + rect["h"]))
        assert visible(cut) == visible(wanted), f"{page_json} {name}: the rectangle holds other pixels"
        point = points[name]
        expected.paste(picture, (point[0] - origin[0], point[1] - origin[1]), picture)
    drawn = Image.frombytes("RGBA", size, base64.b64decode(result["pixels"]))
    assert visible(drawn) == visible(expected), f"{page_json}: Phaser draws other pixels at the frames' origins"
    return len(samples)


def check_game(tools, browser, site, game, layouts):
    export = tempfile.mkdtemp(dir=os.path.dirname(site))
    # 3: the export wrote everything, and says which frames an import would not bring back.
    assert subprocess.run([tools["sprites"], "-q", "export", "--game", game, export]).returncode in (0, 3)
    exported = ExportedFrames(export)
    checked = 0
    for run, (layout, options, scale, page_count) in enumerate(layouts):
        # A name of its own for each run, which the browser has not seen.
        stem = f"{os.path.basename(game)}-{run}"
        subprocess.run([tools["sprites"], "-q", "atlas", "--game", game, "--archive", "all", "--format", layout,
                        *options, os.path.join(site, stem + ".png")], check=True)
        pages = sorted(name for name in os.listdir(site) if name.startswith(stem) and name.endswith(".json"))
        assert len(pages) == page_count, (layout, options, pages)
        for page in pages:
            checked += check_page(browser, site, page, layout, options, scale, exported)
    return checked


def main():
    tools = dict(zip(["mkdemo", "fixture", "sprites", "readers", "site_server"], map(os.path.abspath, sys.argv[1:6])))
    phaser = os.path.join(tools["readers"], "node_modules/phaser/dist/phaser.min.js")
    if not os.path.exists(phaser):
        unavailable = os.path.join(tools["readers"], ".unavailable")
        skip(open(unavailable).read().strip() if os.path.exists(unavailable) else "Phaser is not installed")
    if not os.path.exists(CHROMEDRIVER):
        skip("Chromium's driver is not installed (scripts/install-deps installs chromium-driver)")
    # The layouts, each with the pages it takes: the demo on pages too small for all its frames, the
    # fixture's on pages no larger than its widest frame.
    layouts = {name: [("hash", [], 1, 1), ("array", ["--padding", "1", "--max-size", side], 1, pages),
                      ("aseprite", ["--uniform", "--scale", "2"], 2, 1), ("hash", ["--indexed"], 1, 1)]
               for name, side, pages in (("demo", "400", 3), ("fixture", "700", 1))}
    with tempfile.TemporaryDirectory() as work:
        site = os.path.join(work, "site")
        os.makedirs(site)
        os.symlink(phaser, os.path.join(site, "phaser.min.js"))
        browser = Browser(tools["site_server"], site)
        try:
            checked = 0
            for maker, name in ((tools["mkdemo"], "demo"), (tools["fixture"], "fixture")):
                game = os.path.join(work, name)
                subprocess.run([maker, game], check=True, stdout=subprocess.DEVNULL)
                checked += check_game(tools, browser, site, game, layouts[name])
        finally:
            browser.close()
    print(f"{checked} passed, 0 failed")


if __name__ == "__main__":
    main()
